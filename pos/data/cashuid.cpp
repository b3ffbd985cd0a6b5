#include "pos/data/cashuid.h"

#include "corelink/bookindexes.h"
#include "platform/db/field.h"
#include "platform/text/wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace posdata {

namespace {

// The namespace of identities made from a movement's values; fixed for good, as every
// register and every copy of a book must make the same ones.
const QUuid kMovementValuesSpace(QStringLiteral("{6f1d2c3e-58a4-4b7e-9c0d-2a41f3e8b705}"));

corelink::Currency movementMoney(const QVariant &v)
{
    // Null is no money; a book keeps four decimals.
    return v.isNull() ? corelink::Currency() : corelink::Currency::fromDouble(v.toDouble()).rounded(4);
}

QDateTime movementTime(const QVariant &v)
{
    return platform::Field::convertValue(platform::ftDateTime, v).toDateTime();
}

} // namespace

CashMovement cashMovementOf(const QSqlRecord &row)
{
    CashMovement m;
    m.operatorId = platform::Field::convertValue(platform::ftInteger, row.value(QStringLiteral("OperatorID"))).toInt();
    m.time = movementTime(row.value(QStringLiteral("InvoiceDate")));
    m.in = movementMoney(row.value(QStringLiteral("incash")));
    m.out = movementMoney(row.value(QStringLiteral("outcash")));
    if (row.contains(QStringLiteral("CashUid")))
        m.uid = row.value(QStringLiteral("CashUid")).toString();
    return m;
}

QString identityFromValues(const CashMovement &movement, int occurrence)
{
    const QString what = QStringLiteral("%1|%2T%3|%4|%5|%6")
                             .arg(movement.operatorId)
                             .arg(movement.time.date().toString(Qt::ISODate), movement.time.time().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(movement.in.raw)
                             .arg(movement.out.raw)
                             .arg(occurrence);
    return QUuid::createUuidV5(kMovementValuesSpace, what).toString(QUuid::WithoutBraces);
}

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

ServerCash::ServerCash(platform::Database &server)
    : m_server(server)
    , m_serverUid(carriesCashUid(server))
{
}

bool ServerCash::holds(const CashMovement &movement)
{
    const QString key = identityFromValues(movement);
    const QString uid = movement.uid.isEmpty() ? identityFromValues(movement, ++m_made[key]) : movement.uid;
    if (m_serverUid && cashMovementHeld(m_server, uid))
        return true;
    if (m_matched.value(key) >= withoutIdentity(movement))
        return false;
    ++m_matched[key];
    return true;
}

int ServerCash::withoutIdentity(const CashMovement &movement)
{
    if (!movement.time.isValid())
        return 0;
    // Rows of the cashier around that time, compared here: a book may hold the time as a text
    // with or without its milliseconds, and the amounts in its own kind. The test for a missing
    // identity is written so that no index serves it: SQLite would otherwise read every row
    // without one through the identity's index, once per movement, instead of the cashier's
    // few rows around that time.
    const QString sql = QStringLiteral("select InvoiceDate, incash, outcash from TurnoverCash where OperatorID = :op "
                                       "and InvoiceDate >= :from and InvoiceDate < :to%1")
                            .arg(m_serverUid ? QStringLiteral(" and case when CashUid is null then 1 end = 1") : QString());
    const QDateTime second = movement.time.addMSecs(-movement.time.time().msec());
    QSqlQuery q = m_server.run(sql, {{QStringLiteral("op"), movement.operatorId},
                                     {QStringLiteral("from"), second.addSecs(-1)},
                                     {QStringLiteral("to"), second.addSecs(1)}});
    int same = 0;
    while (q.next())
        same += platform::compareWallClock(movementTime(q.value(0)), movement.time) == 0 && movementMoney(q.value(1)) == movement.in && movementMoney(q.value(2)) == movement.out;
    if (q.lastError().isValid())
        throw platform::EDBEngineError::fromSqlError(m_server.engine(), q.lastError(), sql);
    return same;
}

} // namespace posdata
