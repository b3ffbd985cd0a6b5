#include "platform/settings/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

// Explicit choices of the program; empty means "not chosen", so the environment is
// consulted on every call and a test may point it elsewhere at any time.
QMutex s_mutex;
QString s_home;
QString s_root;

QString cleaned(const QString &dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath());
}

} // namespace

QString programHome()
{
    {
        QMutexLocker locker(&s_mutex);
        if (!s_home.isEmpty())
            return s_home;
    }
    const QString env = qEnvironmentVariable("TAVOR_HOME");
    if (!env.isEmpty())
        return cleaned(env);
    // applicationDirPath needs an application object; without one, fall back to /proc.
    if (QCoreApplication::instance())
        return cleaned(QCoreApplication::applicationDirPath());
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.isEmpty() ? cleaned(QDir::currentPath()) : cleaned(QFileInfo(exe).absolutePath());
}

void setProgramHome(const QString &dir)
{
    QMutexLocker locker(&s_mutex);
    s_home = dir.isEmpty() ? QString() : cleaned(dir);
}

namespace {

// An XDG base folder: the variable when it holds an absolute path (the rules ignore a relative
// one), else the given folder under the user's home.
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() || QDir::isRelativePath(value) ? QDir::homePath() + QLatin1Char('/') + fallback : value;
}

} // namespace

QString userDataFolder()
{
    return cleaned(xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Vantrel"));
}

QString settingsRoot()
{
    {
        QMutexLocker locker(&s_mutex);
        if (!s_root.isEmpty())
            return s_root;
    }
    const QString env = qEnvironmentVariable("TAVOR_SETTINGS_ROOT");
    if (!env.isEmpty())
        return cleaned(env);
    return cleaned(xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Vantrel"));
}

void setSettingsRoot(const QString &dir)
{
    QMutexLocker locker(&s_mutex);
    s_root = dir.isEmpty() ? QString() : cleaned(dir);
}

} // namespace platform
