#include "platform/db/transactionstate.h"

#include <QSqlQuery>

namespace platform {

QString currentTransaction(Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return {};
    QSqlQuery q = db.run(QStringLiteral("select cast(pg_current_xact_id() as text)"));
    return q.next() ? q.value(0).toString() : QString();
}

TransactionState transactionState(Database &db, const QString &transaction)
{
    // pg_xact_status raises for an id not handed out yet; the asking's own new id is the
    // server's next one, so an id at or past it was lost with the server's log.
    QSqlQuery q = db.run(QStringLiteral("select case when cast(cast(:xact as text) as xid8) >= pg_current_xact_id() "
                                        "then 'unissued' else pg_xact_status(cast(cast(:xact as text) as xid8)) end"),
                         {{QStringLiteral("xact"), transaction}});
    const QString state = q.next() ? q.value(0).toString() : QString();
    if (state == QLatin1String("unissued"))
        return TransactionState::Unissued;
    if (state == QLatin1String("committed"))
        return TransactionState::Committed;
    if (state == QLatin1String("aborted"))
        return TransactionState::Aborted;
    if (state == QLatin1String("in progress"))
        return TransactionState::InProgress;
    return TransactionState::Unknown;
}

} // namespace platform
