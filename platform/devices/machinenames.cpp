#include "platform/devices/machinenames.h"

#include <QSysInfo>
#include <QtGlobal>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

QString computerName()
{
    QString name = QSysInfo::machineHostName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.toUpper();
}

QString userName()
{
    // The effective user, not whatever the environment claims; the
    // environment only where the user database has no entry.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd pw {};
    passwd *result = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result
        && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    const QString fromEnv = qEnvironmentVariable("USER");
    return fromEnv.isEmpty() ? qEnvironmentVariable("LOGNAME") : fromEnv;
}

} // namespace platform
