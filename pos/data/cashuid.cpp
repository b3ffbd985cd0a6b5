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

bool cashMovementHeld(platform::Database &db, const QString &uid)
{
    const QString sql = QStringLiteral("select count(*) from TurnoverCash where CashUid = :u");
    QSqlQuery q = db.run(sql, {{QStringLiteral("u"), uid}});
    const bool held = q.next() && q.value(0).toInt() > 0;
    if (q.lastError().isValid())
        throw platform::EDBEngineError::fromSqlError(db.engine(), q.lastError(), sql);
    return held;
}

ServerCash::ServerCash(platform::Database &server, platform::Database &local)
    : m_server(server)
    , m_local(local)
    , m_serverUid(carriesCashUid(server))
    , m_localUid(carriesCashUid(local))
{
}

bool ServerCash::holds(const CashMovement &movement)
{
    Alike *group = alike(movement);
    const bool own = !movement.uid.isEmpty();
    if (own) {
        if (group) {
            for (ServerRow &row : group->rows) {
                if (!row.taken && row.uid == movement.uid) {
                    row.taken = true;
                    return true;
                }
            }
        }
        if (m_serverUid && cashMovementHeld(m_server, movement.uid))
            return true;
    }
    if (!group)
        return false;
    ++group->asked;
    // A row with another identity first: a movement of its own identity may need a row without
    // one (sent to a book that had no column yet), and may take no other.
    if (!own || madeFromValues(movement, *group)) {
        for (ServerRow &row : group->rows) {
            if (!row.taken && !row.uid.isEmpty() && !heldHere(row.uid)) {
                row.taken = true;
                return true;
            }
        }
    }
    for (ServerRow &row : group->rows) {
        if (!row.taken && row.uid.isEmpty()) {
            row.taken = true;
            return true;
        }
    }
    return false;
}

ServerCash::Alike *ServerCash::alike(const CashMovement &movement)
{
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(movement.operatorId)
                            .arg(movement.time.date().toJulianDay())
                            .arg(movement.time.time().msecsSinceStartOfDay())
                            .arg(movement.in.raw)
                            .arg(movement.out.raw);
    if (const auto found = m_alike.find(key); found != m_alike.end())
        return &*found;
    QList<ServerRow> rows = readAlike(movement);
    if (rows.isEmpty())
        return nullptr;
    return &*m_alike.insert(key, Alike{std::move(rows), 0, {}});
}

QList<ServerCash::ServerRow> ServerCash::readAlike(const CashMovement &movement)
{
    if (!movement.time.isValid())
        return {};
    // Rows of the cashier around that time, compared here: a book may hold the time as a text
    // with or without its milliseconds, and the amounts in its own kind. A SQLite book may also
    // hold a 'T' between date and time, which sorts apart from the blank: its own range, so that
    // the cashier-and-time index serves both.
    const QDateTime second = movement.time.addMSecs(-movement.time.time().msec());
    const QString select = QStringLiteral("select InvoiceDate, incash, outcash%1 from TurnoverCash where OperatorID = :op%2 "
                                          "and InvoiceDate >= :from%2 and InvoiceDate < :to%2")
                               .arg(m_serverUid ? QStringLiteral(", CashUid") : QString());
    QString sql = select.arg(QString());
    platform::BoundValues params = {{QStringLiteral("op"), movement.operatorId},
                                    {QStringLiteral("from"), second.addSecs(-1)},
                                    {QStringLiteral("to"), second.addSecs(1)}};
    if (m_server.engine() == platform::Engine::SQLite) {
        const QString tForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
        sql += QStringLiteral(" union all ") + select.arg(QStringLiteral("T"));
        params += platform::BoundValues{{QStringLiteral("opT"), movement.operatorId},
                                        {QStringLiteral("fromT"), second.addSecs(-1).toString(tForm)},
                                        {QStringLiteral("toT"), second.addSecs(1).toString(tForm)}};
    }
    QSqlQuery q = m_server.run(sql, params);
    QList<ServerRow> rows;
    while (q.next()) {
        if (platform::compareWallClock(movementTime(q.value(0)), movement.time) == 0 && movementMoney(q.value(1)) == movement.in
            && movementMoney(q.value(2)) == movement.out)
            rows.append({m_serverUid ? q.value(3).toString() : QString(), false});
    }
    if (q.lastError().isValid())
        throw platform::EDBEngineError::fromSqlError(m_server.engine(), q.lastError(), sql);
    return rows;
}

bool ServerCash::madeFromValues(const CashMovement &movement, Alike &group)
{
    // Alike rows are numbered by occurrence; none here can be numbered past the rows seen on
    // both sides.
    for (int occurrence = group.fromValues.size() + 1; occurrence <= group.asked + group.rows.size(); ++occurrence)
        group.fromValues.insert(identityFromValues(movement, occurrence));
    return group.fromValues.contains(movement.uid);
}

bool ServerCash::heldHere(const QString &uid)
{
    if (!m_localUid)
        return false;
    const auto known = m_heldHere.constFind(uid);
    if (known != m_heldHere.constEnd())
        return *known;
    return *m_heldHere.insert(uid, cashMovementHeld(m_local, uid));
}

} // namespace posdata
