#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace testsupport {

namespace {

QString deviceNode(const QString &dir, const QString &name, unsigned minor, const char *system)
{
    const QString path = QDir(dir).filePath(name);
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, minor)) == 0)
        return path;
    // The system's node is safe only where a broken writer could not replace it.
    if (::access("/dev", W_OK) != 0)
        return QString::fromLatin1(system);
    return QString();
}

} // namespace

QString nullDevice(const QString &dir)
{
    return deviceNode(dir, QStringLiteral("null"), 3, "/dev/null");
}

QString fullDevice(const QString &dir)
{
    return deviceNode(dir, QStringLiteral("full"), 7, "/dev/full");
}

bool isCharacterDevice(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = (long long)limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_soft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

void limitFileSize(QProcess &process, long long bytes)
{
    process.setChildProcessModifier([bytes] {
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
}

} // namespace testsupport
