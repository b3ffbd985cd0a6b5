#include "platform/settings/serveraliases.h"

#include "platform/settings/inifile.h"

namespace platform {

QMap<QString, QString> serverAliases()
{
    // A bare name lies in the settings root.
    IniFile ini(QStringLiteral("Servers.ini"));
    const QString section = QStringLiteral("Servers");
    QMap<QString, QString> aliases;
    for (const QString &name : ini.ReadSection(section))
        aliases.insert(name, ini.ReadString(section, name, QString()));
    return aliases;
}

} // namespace platform
