/*
 * Copies server rows into the local database so that a bill can be read there with its joins
 * intact. CopyBillBaseDataToLocal drives the work: it replaces the Class table, adds the operator
 * if absent, then refreshes each distinct commodity on the bill. The actual transfer is done by
 * copyRows, which matches columns by name and so tolerates differences between the two schemas.
 * Nothing here starts or commits a transaction; that is left to the caller, and a failed statement
 * must be undone there.
 */
#include "pos/frontend/sale/hungbillcopies.h"

#include "platform/db/database.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace posfront {

namespace {

// Inserts every row of the query into the local table, all columns the local table shares.
// The rows share one shape: the insert is built and prepared once, each row only binds.
void copyRows(QSqlQuery &rows, platform::Database &local, const QString &table)
{
    // The condition is never true, so this yields the local column names without reading a row.
    QSqlQuery probe = local.run(QStringLiteral("select * from %1 where 1 = 0").arg(table));
    const QSqlRecord localColumns = probe.record();
    probe.finish();
    QList<int> shared;
    QString insert;
    QVariantList values;
    while (rows.next()) {
        if (insert.isEmpty()) {
            const QSqlRecord rec = rows.record();
            QStringList cols;
            QStringList marks;
            for (int i = 0; i < rec.count(); ++i) {
                // Server columns unknown to the local table are dropped. With source columns A, B,
                // C and no local B, shared becomes 0, 2 and the insert reads (A,C) values
                // (:p0,:p2).
                if (localColumns.indexOf(rec.fieldName(i)) < 0)
                    continue;
                shared << i;
                cols << rec.fieldName(i);
                marks << QStringLiteral(":p%1").arg(i);
            }
            insert = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            values.resize(shared.size());
        }
        // Values follow the order of shared, which is also the order of the placeholders; the two
        // must stay in step.
        for (int k = 0; k < shared.size(); ++k)
            values[k] = rows.value(shared.at(k));
        local.execPrepared(insert, values);
    }
}

} // namespace

void CopyOperatorToLocal(platform::Database &server, platform::Database &local, int operatorId)
{
    const platform::BoundValues id { { QStringLiteral("OperatorID"), operatorId } };
    QSqlQuery here = local.run(QStringLiteral("Select OperatorID From OPERATOR where OperatorID = :OperatorID"), id);
    // An operator already present is kept as it is, not refreshed, unlike a commodity.
    if (here.next())
        return;
    here.finish();
    QSqlQuery row = server.run(QStringLiteral("select * From OPERATOR Where OperatorID = :OperatorID"), id);
    copyRows(row, local, QStringLiteral("Operator"));
}

void CopyCommodityToLocal(platform::Database &server, platform::Database &local, int commodityId)
{
    const platform::BoundValues id { { QStringLiteral("CommodityID"), commodityId } };
    // Units are deleted before their commodity and inserted after it, the order a foreign key
    // between the tables would need. If the server has no such commodity, the local one stays
    // deleted.
    local.execSQL(QStringLiteral("delete from CommodityUnit where CommodityID = :CommodityID"), id);
    local.execSQL(QStringLiteral("delete from Commodity where CommodityID = :CommodityID"), id);
    QSqlQuery commodity = server.run(QStringLiteral("select * From Commodity G Where G.CommodityID = :CommodityID"), id);
    copyRows(commodity, local, QStringLiteral("Commodity"));
    commodity.finish();
    QSqlQuery units = server.run(QStringLiteral("select * From CommodityUnit U Where U.CommodityID = :CommodityID"), id);
    copyRows(units, local, QStringLiteral("CommodityUnit"));
}

void CopyBillBaseDataToLocal(platform::Database &server, platform::Database &local, const OpenBill &bill, int operatorId)
{
    // The whole table is replaced, so classes removed on the server disappear here too.
    local.execSQL(QStringLiteral("delete from Class"));
    QSqlQuery classes = server.run(QStringLiteral("select ClassID,ClassCode,ClassName,IsUpComplete from Class"));
    copyRows(classes, local, QStringLiteral("Class"));
    classes.finish();
    CopyOperatorToLocal(server, local, operatorId);
    // Lines for commodities 5, 7, 5 copy 5 and 7 once each; lines without a positive id are
    // skipped.
    QSet<int> done;
    for (const SaleLine &l : bill.lines)
        if (l.COMMODITYID > 0 && !done.contains(l.COMMODITYID)) {
            done.insert(l.COMMODITYID);
            CopyCommodityToLocal(server, local, l.COMMODITYID);
        }
}

} // namespace posfront
