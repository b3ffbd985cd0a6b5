/*
 * Holds a register home for one process by an flock on a file inside it. The open descriptor
 * carries the lock, so take() may be tried again after HeldByAnother without reopening.
 */
#include "pos/frontend/app/homelock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace posfront {

HomeLock::HomeLock(const QString &home)
    : m_path(QDir(home).filePath(fileName()))
{
}

HomeLock::~HomeLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HomeLock::State HomeLock::take(QString *error)
{
    if (m_fd < 0) {
        // Close-on-exec keeps a started program from inheriting the descriptor and holding the
        // lock after this one ends.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            return State::Failed;
        }
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return State::Taken;
    if (errno == EWOULDBLOCK)
        return State::HeldByAnother;
    if (error)
        *error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    return State::Failed;
}

} // namespace posfront
