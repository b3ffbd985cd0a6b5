#include "platform/db/rowstream.h"

#include "platform/db/postgresstatement.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <algorithm>
#include <utility>

namespace platform {

RowStream::RowStream(Database &db, const QString &select, const BoundValues &params, int batchRows)
    : m_db(db)
    , m_select(select)
    , m_batchRows(std::max(1, batchRows))
{
    if (db.engine() != Engine::PostgreSQL) {
        // SQLite steps the statement on its own; nothing else on the connection ends it.
        m_rows = db.run(select, params);
        m_record = m_rows.record();
        return;
    }
    static QAtomicInteger<quint64> nextCursor { 1 };
    const QString cursor = QStringLiteral("tavor_rows%1").arg(nextCursor.fetchAndAddRelaxed(1));
    // A cursor declared outside a transaction is made whole at once, on the server's disk.
    if (!db.InTransaction()) {
        db.StartTransaction();
        m_ownTransaction = true;
    }
    // NO SCROLL: the server keeps nothing behind the position; WITH HOLD (in the caller's
    // transaction): a commit meanwhile does not end it. The stream's own transaction ends only
    // with the stream, and a cursor held past it would be made whole at its commit.
    // The select goes as the cursor's one statement, its values typed.
    try {
        runPostgresStatement(db,
            QStringLiteral("DECLARE %1 NO SCROLL CURSOR %2 FOR ")
                    .arg(cursor, m_ownTransaction ? QString() : QStringLiteral("WITH HOLD"))
                + select,
            params);
    } catch (...) {
        close();
        throw;
    }
    m_cursor = cursor;
    try {
        fetch();
    } catch (...) {
        close();
        throw;
    }
    m_record = m_rows.record();
}

RowStream::~RowStream()
{
    try {
        close();
    } catch (...) {
        // The server frees the cursor with the connection.
    }
}

void RowStream::fetch()
{
    m_rows = runPostgresStatement(
        m_db, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_batchRows).arg(m_cursor), {});
    m_lastBatch = m_rows.size() < m_batchRows;
}

bool RowStream::next()
{
    while (m_open) {
        if (m_rows.next()) {
            ++m_read;
            return true;
        }
        if (m_cursor.isEmpty()) {
            // SQLite: the end, or a step that failed.
            const QSqlError error = m_rows.lastError();
            close();
            if (error.isValid())
                throw EDBEngineError::fromSqlError(m_db.engine(), error, m_select);
            return false;
        }
        if (m_lastBatch) {
            close();
            return false;
        }
        fetch();
    }
    return false;
}

void RowStream::close()
{
    m_open = false;
    m_rows = QSqlQuery();
    if (!std::exchange(m_ownTransaction, false)) {
        if (!m_cursor.isEmpty())
            m_db.releaseOnServer(QStringLiteral("CLOSE ") + std::exchange(m_cursor, QString()));
        return;
    }
    // The end of the stream's own transaction closes its cursor.
    m_cursor.clear();
    if (m_db.InTransaction())
        m_db.Commit();
}

} // namespace platform
