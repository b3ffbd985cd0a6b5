#pragma once

// Statements that travel to PostgreSQL together: libpq's pipeline mode sends them all and one
// Sync, and reads their results in one round trip. Without a BEGIN of their own the server runs
// them as one implicit transaction, committed at the Sync: a statement that fails rolls back the
// ones before it and the rest are skipped, so they are written all together or not at all.

#include "platform/db/postgresprepared.h"

#include <QString>
#include <functional>
#include <libpq-fe.h>
#include <vector>

namespace platform {

class PostgresValues;

struct PipelinedStatement
{
    const PostgresPrepared *statement = nullptr;
    const PostgresPrepared::Form *form = nullptr; // null: unprepared
    const PostgresValues *values = nullptr;
    QString shown; // the text an error names
};

// Runs the statements as one transaction and commits it. `meanwhile`, when given, runs once they
// are sent, while the server works on them. Throws EDBEngineError with the first failure (a
// statement's or the commit's) once every result is read, the connection back out of pipeline
// mode and ready for the next statement; after that, what `meanwhile` threw.
void runPostgresPipeline(PGconn *conn, const std::vector<PipelinedStatement> &statements,
                         const std::function<void()> &meanwhile = {});

} // namespace platform
