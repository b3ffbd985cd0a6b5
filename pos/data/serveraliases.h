#pragma once

#include <QMap>
#include <QString>

namespace platform {
class Database;
}

namespace posdata {

// Server aliases of this machine: section "Servers" of "Servers.ini" in the
// settings root (name=target, as platform::ServerResolver takes them).
QMap<QString, QString> serverAliases();

// Points a database at a server name and database, with a login; the name
// resolves through the aliases and the program home. Closes it first when open.
void setDatabaseTarget(platform::Database &database, const QString &serverName, const QString &databaseName,
                       const QString &user, const QString &password);

} // namespace posdata
