/*
 * Opens a path, checks the open descriptor and then reads it in chunks into memory. Problems leave
 * as EFileReadError, whose kind lets a caller tell a missing file from one of the wrong type or
 * size.
 */
#include "platform/filereader.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

EFileReadError::EFileReadError(const QString &path, Kind kind, const QString &reason)
    : Exception(path + QStringLiteral(": ") + reason)
    , m_kind(kind)
    , m_reason(reason)
{
}

QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    // Non-blocking, so opening a pipe without a writer returns at once; fstat then refuses it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFileReadError(path, errno == ENOENT ? EFileReadError::Kind::Missing : EFileReadError::Kind::Unreadable,
            QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // On success the QFile owns the descriptor and closes it on every later return or throw; on
    // failure it must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFileReadError(path, EFileReadError::Kind::Unreadable, file.errorString());
    }
    struct stat st;
    // Asks the descriptor, not the path, so the file checked is the one read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        throw EFileReadError(path, EFileReadError::Kind::Unreadable, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw EFileReadError(path, EFileReadError::Kind::NotRegular,
            S_ISDIR(st.st_mode) ? QStringLiteral("是一个目录") : QStringLiteral("不是普通文件"));
    if (st.st_size > maxBytes)
        throw EFileReadError(path, EFileReadError::Kind::TooLarge,
            QStringLiteral("文件太大 (%1 字节, 最多 %2 字节)").arg(st.st_size).arg(maxBytes));
    QByteArray bytes;
    // The size only serves as a hint: reading goes on to the end of the file, since files such as
    // those in /proc can report 0.
    bytes.reserve(qsizetype(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            throw EFileReadError(path, EFileReadError::Kind::Unreadable, file.errorString());
        if (n == 0)
            return bytes;
        // Bounded even if the file grows while it is read.
        if (bytes.size() + n > maxBytes)
            throw EFileReadError(path, EFileReadError::Kind::TooLarge, QStringLiteral("文件太大 (超过 %1 字节)").arg(maxBytes));
        bytes.append(chunk, qsizetype(n));
    }
}

} // namespace platform
