#pragma once

#include <QString>

namespace platform {
class Database;
}

namespace posdata {

// Points a database at a server name and database, with a login; the name
// resolves through the machine's aliases (platform::serverAliases) and the
// program home. Closes it first when open.
void setDatabaseTarget(platform::Database &database, const QString &serverName, const QString &databaseName,
                       const QString &user, const QString &password);

} // namespace posdata
