#pragma once

// Runs a statement whose text carries outside SQL so that the engine itself
// accepts exactly one statement. Qt's PostgreSQL driver sends plain and
// prepared statements alike through the simple query protocol, which runs
// every statement in the text; here the text goes through the extended
// protocol (postgresstatement.h), which refuses a text holding more than one.
// SQLite's driver compiles one statement and already refuses a text with more.

#include "platform/db/database.h"
#include "platform/db/postgresstatement.h"

#include <QSqlQuery>
#include <QString>

namespace platform {

// `:name` markers bind `params` as Database::run does. The rows come back as
// the driver gives them (names, types, sizes, values, NULLs), so a Query reads
// them alike. Throws EDBEngineError with the server's message.
QSqlQuery runSingleStatement(const Database &db, const QString &sql, const BoundValues &params = {});

} // namespace platform
