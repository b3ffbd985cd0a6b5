#include "pos/data/cashuid.h"

#include "corelink/bookindexes.h"
#include "platform/db/field.h"
#include "platform/text/wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <utility>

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
    const bool own = !movement.uid.isEmpty();
    bool ownThere = false;
    Alike *group = alike(movement, &ownThere);
    if (ownThere) {
        // Its own row needs no claim: the others pass over an identity this book holds.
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

ServerCash::Alike *ServerCash::alike(const CashMovement &movement, bool *ownThere)
{
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(movement.operatorId)
                            .arg(movement.time.date().toJulianDay())
                            .arg(movement.time.time().msecsSinceStartOfDay())
                            .arg(movement.in.raw)
                            .arg(movement.out.raw);
    if (const auto found = m_alike.find(key); found != m_alike.end()) {
        const bool inGroup = std::any_of(found->rows.cbegin(), found->rows.cend(),
                                         [&](const ServerRow &row) { return !movement.uid.isEmpty() && row.uid == movement.uid; });
        *ownThere = inGroup || (!movement.uid.isEmpty() && m_serverUid && cashMovementHeld(m_server, movement.uid));
        return &*found;
    }
    QList<ServerRow> rows = readAlike(movement, ownThere);
    if (rows.isEmpty())
        return nullptr;
    return &*m_alike.insert(key, Alike{std::move(rows), 0, {}});
}

QList<ServerCash::ServerRow> ServerCash::readAlike(const CashMovement &movement, bool *ownThere)
{
    *ownThere = false;
    // One statement a movement: the rows of the cashier around that time, compared here (a book
    // may hold the time as a text with or without its milliseconds, and the amounts in its own
    // kind), and the row under the movement's identity. A SQLite book may also hold a 'T'
    // between date and time, which sorts apart from the blank: its own range, so that the
    // cashier-and-time index serves both.
    const bool byUid = m_serverUid && !movement.uid.isEmpty();
    QStringList parts;
    platform::BoundValues params;
    if (movement.time.isValid()) {
        const QString near = QStringLiteral("select InvoiceDate, incash, outcash, %1, 0 from TurnoverCash where OperatorID = :op%2 "
                                            "and InvoiceDate >= :from%2 and InvoiceDate < :to%2")
                                 .arg(m_serverUid ? QStringLiteral("CashUid") : QStringLiteral("null"));
        // From a second before the movement's second to a second after, as readings: local-time
        // arithmetic asks the zone each time, once per movement adds up.
        const QDate day = movement.time.date();
        const int second = movement.time.time().msecsSinceStartOfDay() / 1000;
        const auto reading = [&day](int s) {
            const int days = s < 0 ? -1 : s >= 86400 ? 1 : 0;
            return std::pair{day.addDays(days), QTime::fromMSecsSinceStartOfDay((s - days * 86400) * 1000)};
        };
        const auto [fromDay, fromTime] = reading(second - 1);
        const auto [toDay, toTime] = reading(second + 1);
        parts << near.arg(QString());
        if (m_server.engine() == platform::Engine::SQLite) {
            // The stored text; and with a 'T' for the blank, which sorts apart from it.
            const auto text = [](const QDate &d, const QTime &t, char separator) {
                return QString::asprintf("%04d-%02d-%02d%c%02d:%02d:%02d.000", d.year(), d.month(), d.day(), separator, t.hour(),
                                         t.minute(), t.second());
            };
            parts << near.arg(QStringLiteral("T"));
            params += platform::BoundValues{{QStringLiteral("op"), movement.operatorId},
                                            {QStringLiteral("from"), text(fromDay, fromTime, ' ')},
                                            {QStringLiteral("to"), text(toDay, toTime, ' ')},
                                            {QStringLiteral("opT"), movement.operatorId},
                                            {QStringLiteral("fromT"), text(fromDay, fromTime, 'T')},
                                            {QStringLiteral("toT"), text(toDay, toTime, 'T')}};
        } else {
            params += platform::BoundValues{{QStringLiteral("op"), movement.operatorId},
                                            {QStringLiteral("from"), platform::wallClock(fromDay, fromTime)},
                                            {QStringLiteral("to"), platform::wallClock(toDay, toTime)}};
        }
    }
    if (byUid) {
        parts << QStringLiteral("select null, null, null, null, 1 from TurnoverCash where CashUid = :u");
        params.append({QStringLiteral("u"), movement.uid});
    }
    if (parts.isEmpty())
        return {};
    const QString sql = parts.join(QStringLiteral(" union all "));
    QSqlQuery q = m_server.run(sql, params);
    QList<ServerRow> rows;
    while (q.next()) {
        if (q.value(4).toInt() == 1)
            *ownThere = true;
        else if (platform::compareWallClock(movementTime(q.value(0)), movement.time) == 0 && movementMoney(q.value(1)) == movement.in
                 && movementMoney(q.value(2)) == movement.out)
            rows.append({q.value(3).toString(), false});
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
