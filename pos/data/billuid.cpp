#include "pos/data/billuid.h"

#include "corelink/bookindexes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace posdata {

QString newBillUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool carriesBillUid(const platform::Database &db)
{
    return corelink::hasColumn(db, QStringLiteral("PosComputerBill"), QStringLiteral("BillUid"));
}

BillOnServer findBillByUid(platform::Database &server, const QString &code, const QString &uid)
{
    if (!carriesBillUid(server))
        return BillOnServer::ByOldRule;
    // One look at both: the bill with the identity, and the bill under the code.
    const QString sql = QStringLiteral("select bilLevelCode, BillUid from PosComputerBill where bilLevelCode = :c or BillUid = :u");
    QSqlQuery q = server.run(sql, {{QStringLiteral("c"), code},
                                   {QStringLiteral("u"), uid.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(uid)}});
    bool underCodeWithout = false;
    while (q.next()) {
        const QVariant there = q.value(1);
        if (!uid.isEmpty() && there.toString() == uid)
            return BillOnServer::Found;
        if (q.value(0).toString() == code && there.isNull())
            underCodeWithout = true;
    }
    if (q.lastError().isValid())
        throw platform::EDBEngineError::fromSqlError(server.engine(), q.lastError(), sql);
    return underCodeWithout ? BillOnServer::ByOldRule : BillOnServer::Absent;
}

} // namespace posdata
