/*
 * Sends PostgreSQL statements through runPostgresStatement and leaves those for any other engine
 * to Database::run.
 */
#include "platform/db/singlestatement.h"

namespace platform {

QSqlQuery runSingleStatement(const Database &db, const QString &sql, const BoundValues &params)
{
    if (db.engine() == Engine::PostgreSQL)
        return runPostgresStatement(db, sql, params);
    return db.run(sql, params);
}

} // namespace platform
