#include "pos/data/serveraliases.h"

#include "platform/db/database.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"

namespace posdata {

QMap<QString, QString> serverAliases()
{
    QMap<QString, QString> aliases;
    platform::IniFile ini(QStringLiteral("Servers.ini"));
    const QString section = QStringLiteral("Servers");
    for (const QString &name : ini.ReadSection(section))
        aliases.insert(name, ini.ReadString(section, name, QString()));
    return aliases;
}

void setDatabaseTarget(platform::Database &database, const QString &serverName, const QString &databaseName,
                       const QString &user, const QString &password)
{
    if (database.Connected())
        database.Close();
    database.setServers(serverAliases());
    database.setHome(platform::programHome());
    auto &params = database.Params();
    params.setValue(QStringLiteral("SERVER NAME"), serverName);
    params.setValue(QStringLiteral("DATABASE NAME"), databaseName);
    params.setValue(QStringLiteral("USER NAME"), user);
    params.setValue(QStringLiteral("PASSWORD"), password);
}

} // namespace posdata
