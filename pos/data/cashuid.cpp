#include "pos/data/cashuid.h"

#include "corelink/bookindexes.h"

#include <QSqlError>
#include <QSqlQuery>

namespace posdata {

bool carriesCashUid(const platform::Database &db)
{
    return corelink::hasColumn(db, QStringLiteral("TurnoverCash"), QStringLiteral("CashUid"));
}

bool cashMovementHeld(platform::Database &server, const QString &uid)
{
    const QString sql = QStringLiteral("select count(*) from TurnoverCash where CashUid = :u");
    QSqlQuery q = server.run(sql, {{QStringLiteral("u"), uid}});
    const bool held = q.next() && q.value(0).toInt() > 0;
    if (q.lastError().isValid())
        throw platform::EDBEngineError::fromSqlError(server.engine(), q.lastError(), sql);
    return held;
}

} // namespace posdata
