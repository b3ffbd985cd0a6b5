#include "platform/filelock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens the lock file as it may be: writable (created owner-only when missing), or only
// readable in a place this user cannot write, which locks as well.
int openLockFile(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        return ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return fd;
}

// Takes the lock within `waitMs` (negative: no bound); false with `err` set otherwise,
// EWOULDBLOCK when another kept it.
bool flockWithin(int fd, int waitMs, int *err)
{
    if (waitMs < 0) {
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                *err = errno;
                return false;
            }
        }
        return true;
    }
    QElapsedTimer waited;
    waited.start();
    int pauseMs = 1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            *err = errno;
            return false;
        }
        const qint64 left = waitMs - waited.elapsed();
        if (left <= 0) {
            *err = EWOULDBLOCK;
            return false;
        }
        QThread::msleep(ulong(std::min<qint64>(pauseMs, left)));
        pauseMs = std::min(pauseMs * 2, 50);
    }
}

QString reason(int err)
{
    // O_NOFOLLOW answers a link with ELOOP, whose own text says nothing to the reader.
    if (err == ELOOP)
        return QStringLiteral("it is a symbolic link; a lock is never taken through one");
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

FileLock::FileLock(const QString &path)
    : m_path(path)
{
}

FileLock::~FileLock()
{
    unlock();
}

FileLock::Result FileLock::lock(int waitMs, QString *error)
{
    if (m_fd >= 0)
        return Result::Taken;
    const int fd = openLockFile(QFile::encodeName(m_path));
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_path, reason(errno));
        return Result::Failed;
    }
    // A lock file left open to others (by an older version) is narrowed when it is ours:
    // whoever can open it can hold it and stall every holder.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    int err = 0;
    if (!flockWithin(fd, waitMs, &err)) {
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldElsewhere;
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_path, reason(err));
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Taken;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
