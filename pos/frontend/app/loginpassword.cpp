#include "pos/frontend/app/loginpassword.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <string.h>

namespace posfront {

QString checkLoginValue(const QString &value)
{
    const QStringList parts = value.split(u':');
    // The login window's own words for an empty box: refused before anything is made.
    if (parts.size() == 2 && parts.at(0).trimmed().isEmpty())
        return QStringLiteral("%1 is not CODE:SHIFT: 收银员编号不能为空").arg(value);
    if (parts.size() == 2 && parts.at(1).trimmed().isEmpty())
        return QStringLiteral("%1 is not CODE:SHIFT: 班次不能为空").arg(value);
    // The login compares them as given: a blank around one is a cashier or shift no book has.
    if (parts.size() == 2 && (parts.at(0) != parts.at(0).trimmed() || parts.at(1) != parts.at(1).trimmed()))
        return QStringLiteral("'%1' is not CODE:SHIFT: blanks around the cashier's code or the shift").arg(value);
    if (parts.size() == 2)
        return {};
    if (parts.size() > 2)
        return QStringLiteral("the password does not go on the command line, where other users can read it: give "
                              "--login CODE:SHIFT and the password through --password-env VAR or --password-file FILE");
    return QStringLiteral("%1 is not CODE:SHIFT").arg(value);
}

std::optional<QString> readLoginPassword(const QString &variable, const QString &file, QString *fault)
{
    if (!variable.isEmpty() && !file.isEmpty()) {
        *fault = QStringLiteral("option --login: give the password through --password-env or --password-file, not both");
        return std::nullopt;
    }
    if (!variable.isEmpty()) {
        const QByteArray name = variable.toLocal8Bit();
        if (!qEnvironmentVariableIsSet(name.constData())) {
            *fault = QStringLiteral("option --password-env: the environment variable %1 is not set").arg(variable);
            return std::nullopt;
        }
        const QString password = qEnvironmentVariable(name.constData());
        // The value lies in the block the process started with, which /proc/PID/environ
        // shows for its life: blanked there, not only dropped from the list.
        if (char *value = std::getenv(name.constData()))
            explicit_bzero(value, std::strlen(value));
        qunsetenv(name.constData());
        return password;
    }
    if (file.isEmpty()) {
        *fault = QStringLiteral("option --login needs the cashier's password: --password-env VAR or --password-file FILE");
        return std::nullopt;
    }
    const QFileInfo info(file);
    // A pipe or a device would block the start, or never end.
    if (!info.isFile()) {
        *fault = QStringLiteral("option --password-file: %1 is not a file").arg(file);
        return std::nullopt;
    }
    if (info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)) {
        *fault = QStringLiteral("option --password-file: other users can read or change %1 (chmod 600 it)").arg(file);
        return std::nullopt;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *fault = QStringLiteral("option --password-file: cannot read %1: %2").arg(file, in.errorString());
        return std::nullopt;
    }
    // The first line; an editor's line end is no part of the password.
    QByteArray bytes = in.read(4096);
    if (const qsizetype end = bytes.indexOf('\n'); end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

} // namespace posfront
