#pragma once

// One statement to PostgreSQL through libpq's extended protocol, on the calling thread's own
// connection of the database: each value goes with its type (a real is no integer because
// the server guessed so from `:p * 2`), the server accepts exactly one statement, and the
// rows arrive whole, so nothing run on the connection afterwards can cut them short.

#include "platform/db/database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace platform {

// `:name` markers bind `params` by name. The rows come back as the Qt driver gives them
// (names, types, sizes, values, NULLs), so a Query reads them alike. Throws EDBEngineError
// with the server's message.
QSqlQuery runPostgresStatement(const Database &db, const QString &sql, const BoundValues &params);

// The text PostgreSQL is sent: each `:name` outside literals, names, comments
// and dollar quotes (not `::`) becomes $1, $2 ...; a name used again gets its
// number again. `names` receives the names by number.
QString postgresMarkers(const QString &sql, QStringList *names);

} // namespace platform
