#pragma once

#include <QString>

// A lock on a file that lasts while its holder does: an advisory, exclusive
// lock on the open file, which the system drops when the holder closes it or
// its process ends, so a crash leaves nothing that holds the next one back.
// Two holders in one process exclude each other as two processes do.

namespace platform {

class FileLock
{
public:
    explicit FileLock(const QString &path);
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    enum class Result { Taken, HeldElsewhere, Failed };
    // Takes the lock without waiting; the file is made owner-only when missing.
    // `error` receives why on Failed.
    Result tryLock(QString *error = nullptr);
    bool held() const { return m_fd >= 0; }
    void unlock();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace platform
