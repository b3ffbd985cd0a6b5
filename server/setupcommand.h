#pragma once

#include <QString>

namespace server {

// A word as a shell reads it back unchanged.
QString shellWord(const QString &word);

// The options scripts/setup-postgres was given for this shop, as its settings hold them:
// the name the registers know the server by, the databases' prefix and the three roles.
// An empty part was not given (or is not the set-up's to take, as "." or an address).
struct SetupOptions
{
    QString alias;
    QString databasePrefix;
    QString serverRole;
    QString registerRole;
    QString reportRole;

    // Read from the server's "Sets.ini" and the machine's settings.
    static SetupOptions stored();
};

// The set-up's command that renews the stored logins a database server refuses, with every
// option the shop was set up with: without them a run would point the server at another name,
// other databases or other roles. `postgres` is the database server as the set-up takes it,
// "postgresql://ADMIN@HOST:PORT".
QString repairLoginsCommand(const QString &postgres, const QString &home, const QString &settingsRoot,
    const SetupOptions &options);

} // namespace server
