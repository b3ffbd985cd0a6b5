#pragma once

// The rows of one select read a batch at a time, for reads that copy or walk a table of any
// size: memory holds one batch, never the whole result, and the rows are all the select
// gives, whatever else runs on the connection meanwhile. A fetch that fails throws; a
// stream never ends early without saying so.
//
// On PostgreSQL the select runs as a cursor of the thread's connection (declared WITH HOLD,
// so a commit does not end it; a rollback of the transaction it was declared in does, and
// the next fetch then fails). On SQLite the statement steps row by row.

#include "platform/db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace platform {

class RowStream
{
public:
    // Runs `select` (`:name` markers bound from `params`, as run() binds them).
    // Throws EDBEngineError when the statement fails.
    RowStream(const Database &db, const QString &select, const BoundValues &params = {},
        int batchRows = kBatchRows);
    // Keeps a reference to the database: never a temporary one.
    RowStream(Database &&, const QString &, const BoundValues & = {}, int = kBatchRows) = delete;
    ~RowStream();

    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Moves to the next row; false after the last. Throws EDBEngineError when the rows
    // cannot be read (a lost connection, a cursor a rollback took).
    bool next();
    QVariant value(int column) const { return m_rows.value(column); }
    // The columns (known before the first row) with the current row's values.
    QSqlRecord record() const { return m_rows.isValid() ? m_rows.record() : m_record; }
    // Rows read so far.
    qint64 rowsRead() const { return m_read; }
    // Frees the rows (and the server's cursor) before the end.
    void close();

    static constexpr int kBatchRows = 1000;

private:
    void fetch();

    const Database &m_db;
    QString m_select;
    QString m_cursor; // PostgreSQL: the open cursor; empty once it is closed
    QSqlQuery m_rows; // the current batch, or SQLite's stepping statement
    QSqlRecord m_record;
    int m_batchRows;
    bool m_open = true;
    bool m_lastBatch = false;
    qint64 m_read = 0;
};

} // namespace platform
