#include "platform/filewriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qsizetype BufferSize = 64 * 1024;

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The process umask without changing it (umask() itself is not thread-safe to probe).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 022;
}

int openNode(const QByteArray &path, mode_t type)
{
    if (!S_ISFIFO(type))
        return ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    // A pipe nobody reads would block the open for ever: refuse it instead.
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

QString resolvedWritePath(const QString &path)
{
    // As far as the system itself follows a chain; a longer one (or a loop) stays a link, which
    // the writer then refuses with the system's own reason.
    constexpr int MaxLinks = 40;
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < MaxLinks; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            break;
        target.truncate(n);
        // Joined, not cleaned: "dir/../x" is the system's to resolve when dir is itself a link.
        current = target.startsWith('/') ? QFile::decodeName(target)
                                         : current.left(current.lastIndexOf(u'/') + 1) + QFile::decodeName(target);
    }
    return current;
}

EFileWriteError::EFileWriteError(const QString &path, const QString &reason)
    : Exception(QStringLiteral("无法写入文件 %1: %2").arg(path, reason))
    , m_reason(reason)
{
}

FileWriter::FileWriter(const QString &path, FileAccess access, FileDurability durability)
    : m_path(path)
    , m_access(access)
    , m_durability(durability)
{
}

FileWriter::~FileWriter()
{
    discard();
}

void FileWriter::fail(const QString &reason)
{
    discard();
    throw EFileWriteError(m_path, reason);
}

void FileWriter::start()
{
    discard();
    m_errno = 0;
    m_buffer.clear();
    // Replacing a symbolic link by rename would cut the link: write through to its target.
    m_target = QFile::encodeName(resolvedWritePath(m_path));
    struct stat st;
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        fail(systemError(errno)); // a loop of links, a folder that cannot be searched
    if (exists && S_ISDIR(st.st_mode))
        fail(QStringLiteral("这是一个目录"));
    if (exists && !S_ISREG(st.st_mode)) {
        m_fd = openNode(m_target, st.st_mode);
        if (m_fd < 0)
            fail(S_ISFIFO(st.st_mode) && errno == ENXIO ? QStringLiteral("管道没有读取方") : systemError(errno));
    } else {
        const qsizetype slash = m_target.lastIndexOf('/');
        m_temporary = m_target.left(slash + 1) + '.' + m_target.mid(slash + 1) + ".tmp-XXXXXX";
        m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
        if (m_fd < 0) {
            const int err = errno;
            m_temporary.clear();
            fail(systemError(err));
        }
        mode_t mode = 0600;
        if (m_access == FileAccess::KeepMode)
            mode = exists ? (st.st_mode & 07777) : (0666 & ~currentUmask());
        if (::fchmod(m_fd, mode) != 0)
            fail(systemError(errno));
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool FileWriter::writeThrough(const char *data, qint64 left)
{
    while (left > 0 && m_errno == 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_errno = n < 0 ? errno : EIO;
            setErrorString(systemError(m_errno));
            break;
        }
        data += n;
        left -= n;
    }
    return m_errno == 0;
}

bool FileWriter::flushBuffer()
{
    const bool written = writeThrough(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

qint64 FileWriter::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_errno != 0)
        return -1;
    // Small pieces (a PDF is written in many) are gathered; large ones go straight through.
    if (m_buffer.size() + size < BufferSize) {
        m_buffer.append(data, size);
        return size;
    }
    if (!flushBuffer() || !writeThrough(data, size))
        return -1;
    return size;
}

qint64 FileWriter::readData(char *, qint64)
{
    return -1;
}

void FileWriter::commit()
{
    if (m_fd < 0)
        fail(QStringLiteral("文件没有打开"));
    if (!flushBuffer())
        fail(systemError(m_errno));
    if (!m_temporary.isEmpty() && m_durability == FileDurability::Synced && ::fsync(m_fd) != 0)
        fail(systemError(errno));
    const int fd = m_fd;
    m_fd = -1;
    QIODevice::close();
    if (::close(fd) != 0 && errno != EINTR)
        fail(systemError(errno));
    if (m_temporary.isEmpty())
        return;
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(systemError(errno));
    m_temporary.clear();
    if (m_durability == FileDurability::Synced) {
        // The rename itself is on disk only once the folder is.
        const qsizetype slash = m_target.lastIndexOf('/');
        const int dir = ::open(slash > 0 ? m_target.left(slash).constData() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

void FileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void writeFile(const QString &path, const QByteArray &bytes, FileAccess access, FileDurability durability)
{
    FileWriter file(path, access, durability);
    file.start();
    file.write(bytes);
    file.commit();
}

} // namespace platform
