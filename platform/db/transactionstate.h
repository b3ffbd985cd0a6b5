#pragma once

#include "platform/db/database.h"

#include <QString>

// The outcome of a server transaction whose COMMIT went unanswered. PostgreSQL
// finishes a COMMIT whatever became of its client, so rows not yet visible to
// another session say nothing: the transaction itself is asked, by its id. An id
// says nothing alone either: a server that crashed before the COMMIT reached its
// log hands the same id to its next transaction, so only a row the transaction
// stamped with its id shows the COMMIT came through.

namespace platform {

// The id of the transaction open on this thread's connection, as text; empty
// on SQLite, whose commit ends with the call that made it. Raises the
// database's error when it cannot be read.
QString currentTransaction(Database &db);

// Committed says that some transaction with the id committed, not which: ask a row it stamped.
// Unissued: the server has not handed the id out (again) since it lost it in a crash, so that
// transaction never committed.
enum class TransactionState { Committed, Aborted, InProgress, Unknown, Unissued };

// What became of a transaction noted by currentTransaction, asked over any
// connection to the same database. Unknown when the server cannot tell (an id
// it no longer keeps). Raises the database's error when the server cannot be read.
TransactionState transactionState(Database &db, const QString &transaction);

} // namespace platform
