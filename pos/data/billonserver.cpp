#include "pos/data/billonserver.h"

#include "pos/data/billuid.h"
#include "pos/data/sqlhelpers.h"

#include "platform/db/field.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace posdata {

namespace {

// A quantity or price as a book keeping four decimals may hold it, in ten-thousandths: a value on
// a fifth-decimal tie (to a double's error, 2.00005 being 2.0000499...) is rounded up by one
// engine and kept below by another, so both count.
QList<qint64> fourDecimalReadings(double value)
{
    const double scaled = value * 10000.0;
    const double below = std::floor(scaled);
    if (std::fabs(scaled - below - 0.5) < 1e-6)
        return {qint64(below), qint64(below) + 1};
    return {qint64(std::llround(scaled))};
}

bool sameAtFourDecimals(double a, double b)
{
    const QList<qint64> readings = fourDecimalReadings(b);
    for (const qint64 r : fourDecimalReadings(a))
        if (readings.contains(r))
            return true;
    return false;
}

bool sameWallClock(const QDateTime &a, const QDateTime &b)
{
    // Wall-clock values, as both databases store them; either side may come back in another time spec.
    return a.isValid() && b.isValid() && a.date() == b.date()
        && a.time().msecsSinceStartOfDay() == b.time().msecsSinceStartOfDay();
}

QList<SentBillLine> sortedLines(QList<SentBillLine> lines)
{
    std::sort(lines.begin(), lines.end(), [](const SentBillLine &x, const SentBillLine &y) {
        return std::tie(x.item, x.commodity, x.quantity, x.price) < std::tie(y.item, y.commodity, y.quantity, y.price);
    });
    return lines;
}

} // namespace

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

bool sameBillUnderCode(platform::Database &server, const QString &code, const SentBill &bill)
{
    using platform::Field;
    const platform::BoundValues byCode = {{QStringLiteral("c"), code}};
    const QList<QSqlRecord> there = readAllRows(
        server, QStringLiteral("select ComputerNoid,Amount,BillTime from PosComputerBill where bilLevelCode=:c"), byCode);
    if (there.isEmpty())
        return false;
    const QSqlRecord &head = there.first();
    if (Field::convertValue(platform::ftInteger, head.value(0)) != Field::convertValue(platform::ftInteger, bill.till)
        || std::fabs(Field::convertValue(platform::ftFloat, head.value(1)).toDouble() - bill.amount) >= 0.0001
        || !sameWallClock(Field::convertValue(platform::ftDateTime, head.value(2)).toDateTime(), bill.time))
        return false;
    QList<SentBillLine> lines;
    for (const QSqlRecord &l : readAllRows(server, QStringLiteral("select itemno,Commodityid,UnitQty,UnitPrice from PosComputerBillDetail "
                                                              "where bilLevelCode=:c"), byCode))
        lines.append({l.value(0).toLongLong(), l.value(1).toLongLong(), l.value(2).toDouble(), l.value(3).toDouble()});
    // Compared as values: the book may have rounded a fifth decimal the register kept.
    const QList<SentBillLine> held = sortedLines(lines);
    const QList<SentBillLine> sent = sortedLines(bill.lines);
    return held.size() == sent.size()
        && std::equal(held.begin(), held.end(), sent.begin(), [](const SentBillLine &x, const SentBillLine &y) {
               return x.item == y.item && x.commodity == y.commodity && sameAtFourDecimals(x.quantity, y.quantity)
                   && sameAtFourDecimals(x.price, y.price);
           });
}

bool serverHoldsLocalBill(platform::Database &server, platform::Database &local, const QString &code, const QSqlRecord &bill)
{
    using namespace platform;
    const auto value = [&bill](const char *name, TFieldType type) {
        return Field::convertValue(type, bill.value(QLatin1String(name)));
    };
    // A bill made with an identity is known by it alone, under whatever code; one made without,
    // by the identity its values give (the upload sends it with that one, and keeps it when it
    // gives the bill another code), or else by the older rule under its code.
    switch (findBillByUid(server, code, billIdentityOf(bill))) {
    case BillOnServer::Found:
        return true;
    case BillOnServer::Absent:
        return false;
    case BillOnServer::ByOldRule:
        break;
    }
    SentBill sent{value("COMPUTERNOID", ftInteger), value("AMOUNT", ftFloat).toDouble(), value("BILLTIME", ftDateTime).toDateTime(), {}};
    for (const QSqlRecord &l : readAllRows(local, QStringLiteral("select itemno,Commodityid,UnitQty,UnitPrice from PosComputerBillDetail "
                                                             "where bilLevelCode=:c"), {{QStringLiteral("c"), code}}))
        sent.lines.append({l.value(0).toLongLong(), l.value(1).toLongLong(), l.value(2).toDouble(), l.value(3).toDouble()});
    return sameBillUnderCode(server, code, sent);
}

bool serverHoldsLocalBill(platform::Database &server, platform::Database &local, const QString &code)
{
    const QList<QSqlRecord> head
        = readAllRows(local, QStringLiteral("select * from PosComputerBill where bilLevelCode = :c"), {{QStringLiteral("c"), code}});
    return !head.isEmpty() && serverHoldsLocalBill(server, local, code, head.first());
}

bool serverHoldsCode(platform::Database &server, const QString &code)
{
    return !readAllRows(server, QStringLiteral("select 1 from PosComputerBill where bilLevelCode = :c"), {{QStringLiteral("c"), code}})
                .isEmpty();
}

bool billWrittenBy(platform::Database &server, const QString &billCode, const QString &transaction)
{
    QSqlQuery q = server.run(QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :code "
                                            "and WriterXact = cast(cast(:xact as text) as xid8)"),
                             {{QStringLiteral("code"), billCode}, {QStringLiteral("xact"), transaction}});
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace posdata
