/*
 * Reads a settings file whole and changes it by read, edit and replace under a lock. update()
 * takes the lock, reads the current content, passes it to the caller's edit function and hands the
 * result to replace(). Calling read() alone takes no lock. Failures come back as false with a
 * message in *error, while an exception from the edit function passes through to the caller.
 */
#include "platform/settings/settingsfile.h"

#include "platform/filelock.h"
#include "platform/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Far beyond any settings file; a bigger one is a mistake that would cost the reader its memory.
constexpr qint64 kMaxSettingsBytes = qint64(16) << 20;

// strerror() gives its text in the encoding of the locale, hence the conversion.
QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Closes a descriptor on every path out of a function.
class FdGuard
{
public:
    explicit FdGuard(int fd)
        : m_fd(fd)
    {
    }
    ~FdGuard()
    {
        // A failed open() leaves -1 here, which must not be closed.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, and by then the number might belong to another
    // file.
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

// The path is resolved once, so reading, locking and writing all work on the same file.
SettingsFile::SettingsFile(const QString &path, bool ownerOnly)
    : m_path(resolvedWritePath(path))
    , m_ownerOnly(ownerOnly)
{
}

bool SettingsFile::read(Content *content, QString *error) const
{
    *content = Content();
    const QByteArray name = QFile::encodeName(m_path);
    // Not blocking: a pipe put at a settings path would hold the reader (a program's start) for ever.
    FdGuard fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // A missing file, or a missing folder above it, is success with exists left false, so
        // callers can tell it from an empty file.
        if (errno == ENOENT)
            return true;
        *error = QStringLiteral("Cannot read the settings file '%1': %2").arg(m_path, systemError(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("Cannot read the settings file '%1': it is a directory").arg(m_path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("Cannot read the settings file '%1': it is no plain file (a pipe or a device)").arg(m_path);
        return false;
    }
    // Refuses by the reported size before reading anything; exactly 16 MiB still passes.
    if (st.st_size > kMaxSettingsBytes) {
        *error = QStringLiteral("Cannot read the settings file '%1': it is larger than %2 MiB, more than settings ever are")
                     .arg(m_path)
                     .arg(kMaxSettingsBytes >> 20);
        return false;
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        // The file may grow after its size was checked. Testing before each read bounds the
        // memory: at most 16 MiB plus one buffer of 16 KiB is ever collected.
        if (bytes.size() > kMaxSettingsBytes) {
            *error = QStringLiteral("Cannot read the settings file '%1': it grew past %2 MiB while read")
                         .arg(m_path)
                         .arg(kMaxSettingsBytes >> 20);
            return false;
        }
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the call before any data came; trying again loses nothing.
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("Cannot read the settings file '%1': %2").arg(m_path, systemError(errno));
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    // Filled in only after the last byte, so a failed read never hands out part of a file.
    content->exists = true;
    content->bytes = bytes;
    return true;
}

bool SettingsFile::update(const Edit &edit, QString *error) const
{
    const QFileInfo info(m_path);
    // First write under a fresh settings root: create the folder (private for private files).
    const QString dir = info.absolutePath();
    if (!QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir)) {
            *error
                = QStringLiteral("Cannot write the settings file '%1': cannot create its folder").arg(m_path);
            return false;
        }
        // Only a folder created here is narrowed to its owner; one that already exists keeps its
        // mode. The execute bit is needed to reach files inside it.
        if (m_ownerOnly)
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The lock is released when `lock` goes, also when edit throws.
    FileLock lock(dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock"));
    QString why;
    // Waits at most m_lockWaitMs. The lock is a hidden file beside the settings: "user.reg" is
    // guarded by ".user.reg.lock", so the folder has to exist by now.
    switch (lock.lock(m_lockWaitMs, &why)) {
    case FileLock::Result::Taken:
        break;
    case FileLock::Result::HeldElsewhere:
        *error = QStringLiteral("Cannot write the settings file '%1': another program has kept it locked "
                                "for more than %2 ms")
                     .arg(m_path)
                     .arg(m_lockWaitMs);
        return false;
    case FileLock::Result::Failed:
        *error = QStringLiteral("Cannot lock the settings file '%1': %2").arg(m_path, why);
        return false;
    }
    // Must come after the lock: content read earlier could be out of date, and writing it back
    // would undo another program's change.
    Content current;
    if (!read(&current, error))
        return false;
    const std::optional<QByteArray> bytes = edit(current);
    // No bytes means that the edit changed nothing; this is success, and the file is not touched.
    if (!bytes)
        return true;
    return replace(*bytes, error);
}

// Takes no lock itself; update() calls it while holding one. Only EFileWriteError is turned into a
// message, and other exceptions pass through.
bool SettingsFile::replace(const QByteArray &bytes, QString *error) const
{
    try {
        writeFile(m_path, bytes, m_ownerOnly ? FileAccess::OwnerOnly : FileAccess::KeepMode);
    } catch (const EFileWriteError &e) {
        *error = QStringLiteral("Cannot write the settings file '%1': %2").arg(m_path, e.reason());
        return false;
    }
    return true;
}

} // namespace platform
