#include "previousupload.h"

#include "pos/data/billcode.h"
#include "pos/data/billonserver.h"
#include "pos/data/sqlhelpers.h"

#include "platform/db/field.h"

#include <QSqlRecord>

namespace posdatatest {

namespace {

using platform::TFieldType;

// A table's columns as that release sent them, each with the type it was read as; billid was 0.
struct Column
{
    const char *name;
    TFieldType type;
};

void send(platform::Database &server, const char *table, const QList<Column> &columns, const QSqlRecord &row,
          const platform::BoundValues &set)
{
    QStringList names;
    platform::BoundValues values = set;
    for (const auto &[name, v] : set)
        names << name;
    for (const Column &c : columns) {
        names << QLatin1String(c.name);
        values.push_back({names.last(), platform::Field::convertValue(c.type, row.value(names.last()))});
    }
    server.execSQL(QStringLiteral("insert into %1 (%2) values (:%3)").arg(QLatin1String(table), names.join(u','), names.join(QStringLiteral(",:"))),
                   values);
}

const QList<Column> kHeader = {{"ComputerNoid", platform::ftInteger}, {"billtime", platform::ftDateTime},
                               {"OperatorID", platform::ftInteger},   {"classid", platform::ftInteger},
                               {"returntag", platform::ftInteger},    {"Discountount", platform::ftFloat},
                               {"amount", platform::ftFloat},         {"VIPID", platform::ftInteger}};
const QList<Column> kLine = {{"itemno", platform::ftInteger},   {"Commodityid", platform::ftInteger}, {"unitid", platform::ftInteger},
                             {"unitprice", platform::ftFloat}, {"unitQty", platform::ftFloat},       {"amount", platform::ftFloat},
                             {"price", platform::ftFloat},     {"Discountount", platform::ftFloat},  {"BatchCode", platform::ftString}};
const QList<Column> kPayment = {{"itemNo", platform::ftInteger}, {"amount", platform::ftFloat}, {"Paytypeid", platform::ftInteger},
                                {"card", platform::ftString}};

// Whether the server holds the bill, by that release's rule: its own identity under any code,
// or, for a bill without one, the older rule under its code.
bool sentBefore(platform::Database &server, platform::Database &local, const QString &code, const QSqlRecord &bill)
{
    switch (posdata::findBillByUid(server, code, bill.value(QStringLiteral("BillUid")).toString())) {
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
    for (const char *table : {"PosComputerBillDetail", "MoneyDetail", "PosComputerBill"})
        local.execSQL(QStringLiteral("delete from %1 where bilLevelCode = :c").arg(QLatin1String(table)), {{QStringLiteral("c"), code}});
}

} // namespace

int previousReleaseUpload(platform::Database &server, platform::Database &local, PreviousUploadCut cut)
{
    int renumbered = 0;
    QString newCode;
    for (bool restart = true; restart;) {
        restart = false;
        const QList<QSqlRecord> waiting = posdata::readAllRows(
            local, QStringLiteral("select * from PosComputerBill where returntag > 0 order by bilLevelCode"));
        for (const QSqlRecord &bill : waiting) {
            const QString code = bill.value(QStringLiteral("bilLevelCode")).toString();
            const platform::BoundValues byCode = {{QStringLiteral("c"), code}};
            if (posdata::serverHoldsCode(server, code)) {
                if (sentBefore(server, local, code, bill)) {
                    deleteHere(local, code);
                    continue;
                }
                // Another bill's code: the bill takes the next free serial here, still without identity.
                newCode = posdata::freeBillCodeUnder(&server, local, posdata::billCodePrefix(code)).value();
                local.execSQL(QStringLiteral("update PosComputerBill set bilLevelCode = :n where bilLevelCode = :c"),
                              {{QStringLiteral("n"), newCode}, {QStringLiteral("c"), code}});
                ++renumbered;
                if (cut == PreviousUploadCut::AfterRenumbering)
                    return renumbered;
                restart = true;
                break;
            }
            const QString own = bill.value(QStringLiteral("BillUid")).toString();
            server.StartTransaction();
            send(server, "PosComputerBill", kHeader, bill,
                 {{QStringLiteral("billid"), 0}, {QStringLiteral("bilLevelCode"), code}, {QStringLiteral("filialeid"), 1},
                  {QStringLiteral("StoreID"), 1}, {QStringLiteral("flag"), QStringLiteral("F")},
                  {QStringLiteral("BillUid"), own.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(own)}});
            for (const QSqlRecord &line : posdata::readAllRows(local, QStringLiteral("select * from PosComputerBillDetail where bilLevelCode = :c"), byCode))
                send(server, "PosComputerBillDetail", kLine, line, {{QStringLiteral("billid"), 0}, {QStringLiteral("bilLevelCode"), code}});
            for (const QSqlRecord &payment : posdata::readAllRows(local, QStringLiteral("select * from MoneyDetail where bilLevelCode = :c"), byCode))
                send(server, "MoneyDetail", kPayment, payment, {{QStringLiteral("billid"), 0}, {QStringLiteral("bilLevelCode"), code}});
            server.Commit();
            if (cut == PreviousUploadCut::AfterCommit && code == newCode)
                return renumbered;
            deleteHere(local, code);
        }
    }
    return renumbered;
}

} // namespace posdatatest
