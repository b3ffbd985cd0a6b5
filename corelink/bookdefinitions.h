#pragma once

// The functions and views a PostgreSQL database's schema script makes
// (schema/<name>/postgresql.sql) are the project's own: a database made by an
// older script gets each one as the script writes it now, and the rights on
// the functions a fresh set-up gives. Every way a shop upgrades (the server's
// start, the set-up tool, scripts/setup-postgres through the tool) runs this.

#include "corelink/corelink_export.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace platform {
class Database;
}

namespace corelink {

// Who may call the book's own functions besides their owner: the reports'
// login the report functions, the registers' login every other one. An
// empty name leaves that login's rights as they are (PUBLIC goes all the same).
struct BookLogins
{
    QString registers;
    QString reports;
};

struct DefinitionsUpgrade
{
    // What was made or replaced ("函数 dbo.fetchcommmoditydata(varchar, varchar, date)",
    // "视图 poscomputerdateview", "报表函数" for the report functions as one), and "权限 ..." for
    // rights taken or given.
    QStringList changed;
    // Why nothing changed although something differs: the statement and the server's words.
    QString failed;
    // The database server's own functions the set-up takes from the shop's logins
    // (schema/revoked-functions.txt) that the logins given may still call: only the
    // server's administrator may revoke them (scripts/setup-postgres).
    QStringList stillCallable;
    // Waited on another connection's lock past the lock time-out: nothing changed, try again later.
    bool waiting = false;
};

// The database server's own functions (schema/revoked-functions.txt) the logins given
// may still call in this database; none on SQLite or without a login named.
CORELINK_EXPORT QStringList functionsStillCallable(platform::Database &db, const BookLogins &logins);

// One warning for the functions above, naming every database of the shop that keeps
// them (the name and what it keeps, a pair each); empty when none keeps any.
CORELINK_EXPORT QString stillCallableWarning(const QList<std::pair<QString, QStringList>> &byDatabase);

// Compares every function and view of `schema`'s script with what the database holds
// (their definitions as PostgreSQL prints them, in a transaction it rolls back) and, when
// one differs or is missing, makes them all in one transaction: a view or function that
// cannot be replaced in place (its columns or result changed) is dropped and made again
// with the rights it had, a view whose tables the database lacks is left out, and
// anything of the shop's that depends on what must be dropped stops the whole change,
// named. Nothing on SQLite, and nothing for a login that does not own the schema dbo
// (it may not change them). Never throws.
CORELINK_EXPORT DefinitionsUpgrade bringDefinitionsUpToDate(platform::Database &db, const QString &schema,
                                                            const BookLogins &logins = {});

} // namespace corelink
