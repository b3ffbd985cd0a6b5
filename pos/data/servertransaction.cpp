/*
 * Notes a PostgreSQL transaction's id while it is open and later asks the server how it ended. The
 * id must be read before the COMMIT is sent.
 */
#include "pos/data/servertransaction.h"

#include <QSqlQuery>

namespace posdata {

QString currentTransaction(platform::Database &server)
{
    if (server.engine() != platform::Engine::PostgreSQL)
        return {};
    QSqlQuery q = server.run(QStringLiteral("select cast(pg_current_xact_id() as text)"));
    return q.next() ? q.value(0).toString() : QString();
}

TransactionState transactionState(platform::Database &server, const QString &transaction)
{
    // The inner cast fixes the parameter's type as text before it becomes an xid8.
    QSqlQuery q = server.run(QStringLiteral("select pg_xact_status(cast(cast(:xact as text) as xid8))"),
                             {{QStringLiteral("xact"), transaction}});
    const QString state = q.next() ? q.value(0).toString() : QString();
    if (state == QLatin1String("committed"))
        return TransactionState::Committed;
    if (state == QLatin1String("aborted"))
        return TransactionState::Aborted;
    if (state == QLatin1String("in progress"))
        return TransactionState::InProgress;
    // A NULL status reads as an empty string and ends up here.
    return TransactionState::Unknown;
}

} // namespace posdata
