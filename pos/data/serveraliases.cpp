/*
 * Points a database session at a server, database and login by filling in its parameters; opening
 * it is left to the caller.
 */
#include "pos/data/serveraliases.h"

#include "platform/db/database.h"
#include "platform/settings/paths.h"
#include "platform/settings/serveraliases.h"

namespace posdata {

void setDatabaseTarget(platform::Database &database, const QString &serverName, const QString &databaseName,
                       const QString &user, const QString &password)
{
    // Closed first, so that no live connection goes on under parameters that no longer describe
    // it.
    if (database.Connected())
        database.Close();
    database.setServers(platform::serverAliases());
    database.setHome(platform::programHome());
    auto &params = database.Params();
    params.setValue(QStringLiteral("SERVER NAME"), serverName);
    params.setValue(QStringLiteral("DATABASE NAME"), databaseName);
    params.setValue(QStringLiteral("USER NAME"), user);
    params.setValue(QStringLiteral("PASSWORD"), password);
}

} // namespace posdata
