#pragma once

#include "platform/db/database.h"

#include <QString>

// The outcome of a server transaction whose COMMIT went unanswered. PostgreSQL
// finishes a COMMIT whatever became of its client, so rows not yet visible to
// another session say nothing: the transaction itself is asked, by its id.

namespace posdata {

// The id of the transaction open on this thread's connection, as text; empty
// on SQLite, whose commit ends with the call that made it. Raises the
// database's error when it cannot be read.
QString currentTransaction(platform::Database &server);

enum class TransactionState { Committed, Aborted, InProgress, Unknown };

// What became of a transaction noted by currentTransaction, asked over any
// connection to the same database. Unknown when the server cannot tell (an id
// it no longer keeps). Raises the database's error when the server cannot be read.
TransactionState transactionState(platform::Database &server, const QString &transaction);

} // namespace posdata
