#include "platform/db/postgrespipeline.h"

#include "platform/db/postgreswire.h"

#include <exception>
#include <memory>

namespace platform {

namespace {

struct ResultFree
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Leaves pipeline mode whatever was read; a connection that broke is left for the database to
// replace, as after any lost connection.
void leavePipeline(PGconn *conn)
{
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF)
        return;
    if (PQexitPipelineMode(conn) == 1 || PQstatus(conn) != CONNECTION_OK)
        return;
    // Results still queued (an error came before all were read): read them to their end.
    for (int guard = 0; guard < 1'000'000 && PQexitPipelineMode(conn) != 1; ++guard) {
        Result r(PQgetResult(conn));
        if (!r && PQstatus(conn) != CONNECTION_OK)
            return;
    }
}

} // namespace

void runPostgresPipeline(PGconn *conn, const std::vector<PipelinedStatement> &statements,
                         const std::function<void()> &meanwhile)
{
    if (statements.empty()) {
        if (meanwhile)
            meanwhile();
        return;
    }
    if (PQenterPipelineMode(conn) != 1)
        throwPostgresError(conn, nullptr, statements.front().shown);
    Result failure;
    QString failed;
    std::exception_ptr meanwhileFailure;
    try {
        for (const PipelinedStatement &s : statements) {
            if (!s.statement->send(conn, s.form, *s.values))
                throwPostgresError(conn, nullptr, s.shown);
        }
        if (PQpipelineSync(conn) != 1)
            throwPostgresError(conn, nullptr, statements.front().shown);
        // Sent (the Sync flushes): the server's answer is read whatever happens here.
        if (meanwhile) {
            try {
                meanwhile();
            } catch (...) {
                meanwhileFailure = std::current_exception();
            }
        }
        // One result per statement, each followed by a null; a statement after a failure gives
        // PIPELINE_ABORTED. A commit that fails reports before the Sync's own result.
        size_t next = 0;
        for (;;) {
            Result r(PQgetResult(conn));
            if (!r) {
                if (PQstatus(conn) != CONNECTION_OK)
                    throwPostgresError(conn, nullptr, failed.isEmpty() ? statements.front().shown : failed);
                // The end of one statement's results; more ends than statements: no Sync is coming.
                if (++next > statements.size())
                    throwPostgresError(conn, nullptr, statements.back().shown);
                continue;
            }
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_PIPELINE_SYNC)
                break;
            if ((status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR) && !failure) {
                failed = next < statements.size() ? statements.at(next).shown : QStringLiteral("COMMIT");
                failure = std::move(r);
            }
        }
    } catch (...) {
        leavePipeline(conn);
        throw;
    }
    leavePipeline(conn);
    if (failure)
        throwPostgresError(conn, failure.release(), failed);
    if (meanwhileFailure)
        std::rethrow_exception(meanwhileFailure);
}

} // namespace platform
