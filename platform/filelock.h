#pragma once

#include <QString>

// A lock on a file that lasts while its holder does: an advisory, exclusive
// lock on the open file, which the system drops when the holder closes it or
// its process ends, so a crash leaves nothing that holds the next one back.
// Two holders in one process exclude each other as two processes do.
// The lock file is owner-only and never reached through a symbolic link: a link
// planted in its place would otherwise make the lock create or hold another file.

namespace platform {

class FileLock
{
public:
    explicit FileLock(const QString &path);
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // How long lock() waits for another holder to let go, in milliseconds.
    static constexpr int NoWait = 0;
    static constexpr int WaitForever = -1;

    enum class Result { Taken, HeldElsewhere, Failed };
    // Takes the lock, waiting at most `waitMs` (WaitForever: as long as it takes); the file is
    // made owner-only when missing. HeldElsewhere once the wait is over; `error` receives why
    // on Failed ("<path>: <reason>").
    Result lock(int waitMs, QString *error = nullptr);
    Result tryLock(QString *error = nullptr) { return lock(NoWait, error); }
    bool held() const { return m_fd >= 0; }
    void unlock();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace platform
