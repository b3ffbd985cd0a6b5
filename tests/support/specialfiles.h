#pragma once

#include <QString>

class QProcess;

// Paths that are not regular files, for tests of writers: a writer must write into them in
// place or refuse them, never replace them with a file of its own.

namespace testsupport {

// A character device in `dir` that accepts everything (like /dev/null) or refuses every
// write with "no space left" (like /dev/full). Made with mknod where the test may; else the
// system's own node when the test cannot replace it (its folder is not writable to us);
// else empty, and the caller skips.
QString nullDevice(const QString &dir);
QString fullDevice(const QString &dir);

bool isCharacterDevice(const QString &path);

// A file-size limit (ulimit -f) for this process, in bytes, with SIGXFSZ ignored so that a
// write past it fails with EFBIG instead of ending the process: a disk that fills up.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    long long m_soft;
    void (*m_handler)(int);
};

// The same limit for the program the process starts, as a plain "ulimit -f" sets it: SIGXFSZ
// keeps its default action, so a program that does not ignore it dies at the limit.
void limitFileSize(QProcess &process, long long bytes);

} // namespace testsupport
