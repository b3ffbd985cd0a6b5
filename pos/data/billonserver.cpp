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

namespace {

// A server bill's till, amount and time against a bill sent.
bool sameHead(const QVariant &till, const QVariant &amount, const QVariant &time, const SentBill &bill)
{
    using platform::Field;
    return Field::convertValue(platform::ftInteger, till) == Field::convertValue(platform::ftInteger, bill.till)
        && std::fabs(Field::convertValue(platform::ftFloat, amount).toDouble() - bill.amount) < 0.0001
        && sameWallClock(Field::convertValue(platform::ftDateTime, time).toDateTime(), bill.time);
}

bool sameLinesUnderCode(platform::Database &server, const QString &code, const QList<SentBillLine> &sentLines)
{
    QList<SentBillLine> lines;
    for (const QSqlRecord &l : readAllRows(server, QStringLiteral("select itemno,Commodityid,UnitQty,UnitPrice from PosComputerBillDetail "
                                                              "where bilLevelCode=:c"), {{QStringLiteral("c"), code}}))
        lines.append({l.value(0).toLongLong(), l.value(1).toLongLong(), l.value(2).toDouble(), l.value(3).toDouble()});
    // Compared as values: the book may have rounded a fifth decimal the register kept.
    const QList<SentBillLine> held = sortedLines(lines);
    const QList<SentBillLine> sent = sortedLines(sentLines);
    return held.size() == sent.size()
        && std::equal(held.begin(), held.end(), sent.begin(), [](const SentBillLine &x, const SentBillLine &y) {
               return x.item == y.item && x.commodity == y.commodity && sameAtFourDecimals(x.quantity, y.quantity)
                   && sameAtFourDecimals(x.price, y.price);
           });
}

} // namespace

bool sameBillUnderCode(platform::Database &server, const QString &code, const SentBill &bill)
{
    const QList<QSqlRecord> there = readAllRows(
        server, QStringLiteral("select ComputerNoid,Amount,BillTime from PosComputerBill where bilLevelCode=:c"), {{QStringLiteral("c"), code}});
    return !there.isEmpty() && sameHead(there.first().value(0), there.first().value(1), there.first().value(2), bill)
        && sameLinesUnderCode(server, code, bill.lines);
}

namespace {

// The server's bills of `till` in the second of `time`, as (code, till, amount, time, identity):
// the till-and-time index finds them. A SQLite book keeps times as text, with a blank or a 'T'
// and with or without milliseconds as it was written, so the second is asked in both forms.
QList<QSqlRecord> tillBillsInSecond(platform::Database &server, const QVariant &till, const QDateTime &time)
{
    const QString uid = carriesBillUid(server) ? QStringLiteral("BillUid") : QStringLiteral("null");
    const QString select = QStringLiteral("select bilLevelCode,ComputerNoid,Amount,BillTime,%1 from PosComputerBill "
                                          "where ComputerNoid=:t and billtime>=:from%2 and billtime<:to%2 and returntag>0")
                               .arg(uid);
    const QDateTime second(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
    const QVariant tillNo = platform::Field::convertValue(platform::ftInteger, till);
    if (server.engine() != platform::Engine::SQLite)
        return readAllRows(server, select.arg(QString()),
                           {{QStringLiteral("t"), tillNo}, {QStringLiteral("from"), second}, {QStringLiteral("to"), second.addSecs(1)}});
    const QDateTime next = second.addSecs(1);
    return readAllRows(server, select.arg(QString()) + QStringLiteral(" union all ") + select.arg(QStringLiteral("T")),
                       {{QStringLiteral("t"), tillNo},
                        {QStringLiteral("from"), second.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {QStringLiteral("to"), next.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {QStringLiteral("fromT"), second.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                        {QStringLiteral("toT"), next.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}});
}

} // namespace

QString codeOfBillByValues(platform::Database &server, const SentBill &bill)
{
    if (!bill.time.isValid())
        return {};
    for (const QSqlRecord &c : tillBillsInSecond(server, bill.till, bill.time)) {
        // A bill made with a random identity is another bill, whatever its values; one the upload
        // never sends (hung, a test bill) is no upload's copy.
        if (billUidForm(c.value(4).toString()) == BillUidForm::Random)
            continue;
        const QString code = c.value(0).toString();
        if (sameHead(c.value(1), c.value(2), c.value(3), bill) && sameLinesUnderCode(server, code, bill.lines))
            return code;
    }
    return {};
}

bool serverHoldsBill(platform::Database &server, const QString &code, const QSqlRecord &bill, const SentBill &sent)
{
    const QString own = bill.value(QStringLiteral("BillUid")).toString();
    if (billUidForm(own) == BillUidForm::Random) {
        // Known by its identity alone, under whatever code; by the older rule where only it can tell.
        switch (findBillByUid(server, code, own)) {
        case BillOnServer::Found:
            return true;
        case BillOnServer::Absent:
            return false;
        case BillOnServer::ByOldRule:
            return sameBillUnderCode(server, code, sent);
        }
    }
    // Made without one, or with one an upload made from its values: by the identity this release's
    // upload gives it (or the one it carries), else by its values under any code and whatever
    // identity from values any release gave the server's copy.
    const QString fromValues = billIdentityFromValues(sent);
    for (const QString &uid : {fromValues, own == fromValues ? QString() : own}) {
        if (uid.isEmpty())
            continue;
        switch (findBillByUid(server, code, uid)) {
        case BillOnServer::Found:
            return true;
        case BillOnServer::ByOldRule:
            // The code's bill has no identity either (a hung bill saved on line among them).
            if (sameBillUnderCode(server, code, sent))
                return true;
            break;
        case BillOnServer::Absent:
            break;
        }
    }
    return !codeOfBillByValues(server, sent).isEmpty();
}

bool serverHoldsLocalBill(platform::Database &server, platform::Database &local, const QString &code, const QSqlRecord &bill)
{
    return serverHoldsBill(server, code, bill, sentBillOf(local, code, bill));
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
