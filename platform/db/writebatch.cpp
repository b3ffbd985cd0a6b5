/*
 * Groups writes into one transaction, by queueing them for PostgreSQL's pipeline or by running
 * them at once inside an open transaction on other engines. The engine is looked at once, in the
 * constructor, and m_pipelined steers every later step.
 */
#include "platform/db/writebatch.h"

namespace platform {

WriteBatch::WriteBatch(Database &db)
    : m_db(db)
    , m_pipelined(db.engine() == Engine::PostgreSQL)
{
    if (!m_pipelined)
        m_db.StartTransaction();
    else if (m_db.InTransaction())
        throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                             QStringLiteral("A transaction is already active on '%1'").arg(m_db.DatabaseName()));
}

WriteBatch::~WriteBatch()
{
    // An uncommitted pipelined batch was never sent, so dropping the queue is enough.
    if (m_finished || m_pipelined)
        return;
    // An exception leaving a destructor would end the program.
    try {
        if (m_db.InTransaction())
            m_db.Rollback();
    } catch (const std::exception &) {
        // The connection went; its transaction went with it.
    }
}

void WriteBatch::exec(const QString &sql, const BoundValues &params)
{
    if (m_pipelined)
        m_statements.append({sql, params});
    else
        m_db.execSQL(sql, params);
}

void WriteBatch::commit(const std::function<void()> &meanwhile)
{
    if (m_pipelined) {
        m_finished = true;
        m_db.execPipelined(m_statements, meanwhile);
        return;
    }
    if (meanwhile)
        meanwhile(); // a failure here leaves the batch to the destructor's rollback
    m_finished = true;
    m_db.Commit();
}

} // namespace platform
