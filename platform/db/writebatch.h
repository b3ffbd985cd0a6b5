#pragma once

// Writes that commit together, as one transaction of their own: all of them or none. On
// PostgreSQL they wait until commit() and then go to the server in one round trip (libpq's
// pipeline mode), each text prepared once per connection and reused, so a batch of a dozen
// rows costs one round trip instead of one per row plus the BEGIN and the COMMIT. On SQLite,
// which has no round trips to save, each runs as it is given, inside a transaction the batch
// begins. A batch that was not committed is rolled back when it goes.

#include "platform/db/database.h"

#include <functional>

namespace platform {

class WriteBatch
{
public:
    // Throws EDBEngineError when this thread has a transaction open on `db` already.
    explicit WriteBatch(Database &db);
    explicit WriteBatch(Database &&) = delete;
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    // One statement, its values bound by marker name as execSQL binds them. A failure is
    // thrown here on SQLite and by commit() on PostgreSQL.
    void exec(const QString &sql, const BoundValues &params);
    // Throws EDBEngineError with the first failure; nothing of the batch is written then.
    // `meanwhile`, when given, runs while the server works on the batch (PostgreSQL: once it
    // is sent; SQLite: before the commit), for work that is to be kept only when the batch is,
    // such as a local transaction committed after it. What it throws is thrown after the
    // batch's outcome is known; on PostgreSQL the batch may have been committed by then.
    void commit(const std::function<void()> &meanwhile = {});

private:
    Database &m_db;
    bool m_pipelined;
    bool m_finished = false;
    QList<QPair<QString, BoundValues>> m_statements;
};

} // namespace platform
