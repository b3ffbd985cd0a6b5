/*
 * Replays the bill upload of earlier releases against a test's own databases.
 * previousReleaseUpload takes the local bills with a positive returntag in code order, asks
 * whether the server holds each code, and then deletes the bill here, gives it a new code or sends
 * it. A send is one server transaction, and the local deletion follows the commit, so a stop
 * between the two leaves the bill in both books. sentBefore is what recognises such a bill on a
 * later run. uidSent supplies the same identity to the check, the renumbering and the send.
 */
#include "previousupload.h"

#include "pos/data/billcode.h"
#include "pos/data/billonserver.h"
#include "pos/data/sqlhelpers.h"

#include "corelink/currency.h"
#include "platform/db/field.h"

#include <QSqlRecord>
#include <QUuid>

namespace posdatatest {

namespace {

using platform::TFieldType;

// A table's columns as that release sent them, each with the type it was read as; billid was 0.
struct Column
{
    // Read from the local row and written to the server under this one spelling. It may differ in
    // case from the local column, as unitQty does from UnitQty, because QSqlRecord finds names
    // regardless of case.
    const char *name;
    TFieldType type;
};

// The entries of set are values that do not come from the row. A name must not stand in both set
// and columns, or the insert would list that column twice.
void send(platform::Database &server, const char *table, const QList<Column> &columns, const QSqlRecord &row,
          const platform::BoundValues &set)
{
    QStringList names;
    platform::BoundValues values = set;
    for (const auto &[name, v] : set)
        names << name;
    for (const Column &c : columns) {
        names << QLatin1String(c.name);
        // names.last() is the column appended just above, so the look-up, the parameter and the
        // column list share one name.
        values.push_back({names.last(), platform::Field::convertValue(c.type, row.value(names.last()))});
    }
    server.execSQL(QStringLiteral("insert into %1 (%2) values (:%3)").arg(QLatin1String(table), names.join(u','), names.join(QStringLiteral(",:"))),
                   values);
}

// The code, billid and BillUid are left out here and in the two lists below where they apply,
// because the caller passes them through set.
const QList<Column> kHeader = {{"ComputerNoid", platform::ftInteger}, {"billtime", platform::ftDateTime},
                               {"OperatorID", platform::ftInteger},   {"classid", platform::ftInteger},
                               {"returntag", platform::ftInteger},    {"Discountount", platform::ftFloat},
                               {"amount", platform::ftFloat},         {"VIPID", platform::ftInteger}};
const QList<Column> kLine = {{"itemno", platform::ftInteger},   {"Commodityid", platform::ftInteger}, {"unitid", platform::ftInteger},
                             {"unitprice", platform::ftFloat}, {"unitQty", platform::ftFloat},       {"amount", platform::ftFloat},
                             {"price", platform::ftFloat},     {"Discountount", platform::ftFloat},  {"BatchCode", platform::ftString}};
const QList<Column> kPayment = {{"itemNo", platform::ftInteger}, {"amount", platform::ftFloat}, {"Paytypeid", platform::ftInteger},
                                {"card", platform::ftString}};

// The identity the last release gave a bill made without one, from its values and the code it
// held then, as its source wrote it.
QString valuesWithCodeUid(const QSqlRecord &bill)
{
    using platform::Field;
    const QDateTime time = Field::convertValue(platform::ftDateTime, bill.value(QStringLiteral("billtime"))).toDateTime();
    const QVariant amount = bill.value(QStringLiteral("amount"));
    // A null amount counts as 0. Rounding to four decimals before taking the raw integer keeps
    // binary noise in the double from changing the identity.
    const qint64 money = amount.isNull() ? 0 : corelink::Currency::fromDouble(amount.toDouble()).rounded(4).raw;
    // Till 1, code S1 and 2024-01-15 10:00 give "1|S1|2024-01-15T10:00:00.000|" followed by the
    // raw amount. This text is what gets hashed, so a change of format would change every
    // identity.
    const QString what = QStringLiteral("%1|%2|%3T%4|%5")
                             .arg(Field::convertValue(platform::ftInteger, bill.value(QStringLiteral("ComputerNoid"))).toLongLong())
                             .arg(bill.value(QStringLiteral("bilLevelCode")).toString().trimmed(), time.date().toString(Qt::ISODate),
                                  time.time().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(money);
    // A version 5 id is a hash of namespace and text, so the same bill values give the same id in
    // every run.
    return QUuid::createUuidV5(QUuid(QStringLiteral("{b3a0e7d2-4c19-4f86-a5d1-7e2c90f4b618}")), what).toString(QUuid::WithoutBraces);
}

// The identity that release sent the bill with; empty for none.
QString uidSent(const QSqlRecord &bill, PreviousBillUid uid)
{
    const QString own = bill.value(QStringLiteral("BillUid")).toString();
    // An identity stored in the bill wins under either setting; only a bill without one gets the
    // computed value, and with None it stays empty.
    return own.isEmpty() && uid == PreviousBillUid::FromValuesWithCode ? valuesWithCodeUid(bill) : own;
}

// Whether the server holds the bill, by that release's rule: the identity it sends under any
// code, or, for a bill without one, the older rule under its code.
bool sentBefore(platform::Database &server, platform::Database &local, const QString &code, const QSqlRecord &bill, PreviousBillUid uid)
{
    // Found and Absent settle the question; only ByOldRule leaves the switch and goes on to
    // compare the bills under the code.
    switch (posdata::findBillByUid(server, code, uidSent(bill, uid))) {
    case posdata::BillOnServer::Found:
        return true;
    case posdata::BillOnServer::Absent:
        return false;
    case posdata::BillOnServer::ByOldRule:
        break;
    }
    return posdata::sameBillUnderCode(server, code, posdata::sentBillOf(local, code, bill));
}

void deleteHere(platform::Database &local, const QString &code)
{
    // The header goes last, because the upload finds its bills by their headers: a deletion that
    // stops halfway is picked up again by the next query.
    for (const char *table : {"PosComputerBillDetail", "MoneyDetail", "PosComputerBill"})
        local.execSQL(QStringLiteral("delete from %1 where bilLevelCode = :c").arg(QLatin1String(table)), {{QStringLiteral("c"), code}});
}

} // namespace

int previousReleaseUpload(platform::Database &server, platform::Database &local, PreviousUploadCut cut, PreviousBillUid uid)
{
    int renumbered = 0;
    // The last code given out by renumbering. The AfterCommit cut compares against it, so an
    // ordinary bill does not stop the upload.
    QString newCode;
    const auto sendsUid = [uid](const QSqlRecord &bill) {
        const QString sent = uidSent(bill, uid);
        // An empty identity is sent as a typed null, so the column holds NULL and not an empty
        // text.
        return sent.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(sent);
    };
    // A renumbering makes the list read before it stale, so the waiting bills are read again after
    // each one. The loop ends with the first pass that renumbers nothing; bills sent in earlier
    // passes are already deleted here.
    for (bool restart = true; restart;) {
        restart = false;
        const QList<QSqlRecord> waiting = posdata::readAllRows(
            local, QStringLiteral("select * from PosComputerBill where returntag > 0 order by bilLevelCode"));
        for (const QSqlRecord &bill : waiting) {
            const QString code = bill.value(QStringLiteral("bilLevelCode")).toString();
            const platform::BoundValues byCode = {{QStringLiteral("c"), code}};
            if (posdata::serverHoldsCode(server, code)) {
                // The server already has this very bill and only the local deletion is
                // outstanding, so nothing is sent a second time.
                if (sentBefore(server, local, code, bill, uid)) {
                    deleteHere(local, code);
                    continue;
                }
                // Another bill's code: the bill takes the next free serial here, still without identity.
                newCode = posdata::freeBillCodeUnder(&server, local, posdata::billCodePrefix(code)).value();
                local.execSQL(QStringLiteral("update PosComputerBill set bilLevelCode = :n, BillUid = :u where bilLevelCode = :c"),
                              {{QStringLiteral("n"), newCode}, {QStringLiteral("c"), code}, {QStringLiteral("u"), sendsUid(bill)}});
                ++renumbered;
                if (cut == PreviousUploadCut::AfterRenumbering)
                    return renumbered;
                restart = true;
                break;
            }
            // Header, lines and payments are committed together, so the server does not show a
            // bill without its parts.
            server.StartTransaction();
            send(server, "PosComputerBill", kHeader, bill,
                 {{QStringLiteral("billid"), 0}, {QStringLiteral("bilLevelCode"), code}, {QStringLiteral("filialeid"), 1},
                  {QStringLiteral("StoreID"), 1}, {QStringLiteral("flag"), QStringLiteral("F")},
                  {QStringLiteral("BillUid"), sendsUid(bill)}});
            for (const QSqlRecord &line : posdata::readAllRows(local, QStringLiteral("select * from PosComputerBillDetail where bilLevelCode = :c"), byCode))
                send(server, "PosComputerBillDetail", kLine, line, {{QStringLiteral("billid"), 0}, {QStringLiteral("bilLevelCode"), code}});
            for (const QSqlRecord &payment : posdata::readAllRows(local, QStringLiteral("select * from MoneyDetail where bilLevelCode = :c"), byCode))
                send(server, "MoneyDetail", kPayment, payment, {{QStringLiteral("billid"), 0}, {QStringLiteral("bilLevelCode"), code}});
            server.Commit();
            // Checked between commit and deletion, which leaves the bill in both books. The codes
            // are equal only in the pass after a renumbering, when the bill comes up again under
            // its new code.
            if (cut == PreviousUploadCut::AfterCommit && code == newCode)
                return renumbered;
            deleteHere(local, code);
        }
    }
    return renumbered;
}

} // namespace posdatatest
