#include "corelink/bookindexes.h"

#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/exception.h"

#include <QSqlQuery>

#include <algorithm>
#include <QVariant>

namespace corelink {

namespace {

BookIndex index(const char *name, const char *table, const char *definition, bool unique = false)
{
    return BookIndex { QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(definition), unique };
}

// The report figures filter one dimension and a range of days: with the day
// second, a figure reads the rows of its code and days, not every row of the days.
QList<BookIndex> makeLaterIndexes()
{
    return {
        index("TurnoverCash_Numbered", "TurnoverCash", "(id) WHERE id <> 0", true),
        index("SaleDetailLine_Commodity", "SaleDetailLine", "(Commodity_Code, InvoiceDate)"),
        index("SaleDetailLine_Client", "SaleDetailLine", "(Client_Code, InvoiceDate)"),
        index("SaleDetailLine_Salesman", "SaleDetailLine", "(Exeman_Name, InvoiceDate)"),
        index("SaleDetailLine_Store", "SaleDetailLine", "(Store_Name, InvoiceDate)"),
        index("StockMovementLine_Commodity", "StockMovementLine", "(Commodity_Code, InvoiceDate)"),
        index("StockMovementLine_Store", "StockMovementLine", "(Store_Name, InvoiceDate)"),
        index("PurchaseDetailLine_Commodity", "PurchaseDetailLine", "(Commodity_Code, InvoiceDate)"),
        index("PurchaseDetailLine_Vendor", "PurchaseDetailLine", "(Vendor_Code, InvoiceDate)"),
        index("PurchaseDetailLine_Salesman", "PurchaseDetailLine", "(Exeman_Name, InvoiceDate)"),
        index("PurchaseDetailLine_Store", "PurchaseDetailLine", "(Store_Name, InvoiceDate)"),
        // After its column (laterColumns).
        index("PosComputerBill_Uid", "PosComputerBill", "(BillUid)", true),
    };
}

// Made before any later index, which may be on them.
QList<BookColumn> makeLaterColumns()
{
    return {
        BookColumn { QStringLiteral("PosComputerBill"), QStringLiteral("BillUid"), QStringLiteral("TEXT"),
                     QStringLiteral("varchar(36)") },
    };
}

const QList<BookColumn> &laterColumns()
{
    static const QList<BookColumn> list = makeLaterColumns();
    return list;
}

QString errorText(const std::exception &e)
{
    if (const auto *p = dynamic_cast<const platform::Exception *>(&e))
        return p->message();
    return QString::fromLocal8Bit(e.what());
}

// Another connection's lock outlived the connection's lock time-out (a till's open
// transaction): the index is made at a later try, not waited for.
bool waitedOnALock(const std::exception &e)
{
    const auto *engine = dynamic_cast<const platform::EDBEngineError *>(&e);
    return engine && engine->errorCode() == platform::DBIERR_DEADLOCK;
}

// Made where missing; `if not exists` as well, for a program that made it meanwhile. On
// PostgreSQL without blocking the tills' writes to the table, and an index such a build
// left unfinished (invalid) is dropped first.
void create(platform::Database &db, const BookIndex &ix)
{
    if (hasIndex(db, ix.name))
        return;
    const bool postgres = db.engine() == platform::Engine::PostgreSQL;
    if (postgres)
        db.execSQL(QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS %1").arg(ix.name));
    db.execSQL(ix.createStatement(postgres));
}

} // namespace

QString BookIndex::createStatement(bool concurrently) const
{
    return QStringLiteral("CREATE %1INDEX %2IF NOT EXISTS %3 ON %4 %5")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), concurrently ? QStringLiteral("CONCURRENTLY ") : QString(),
            name, table, definition);
}

QString BookColumn::addStatement(const platform::Database &db) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(table, name, db.engine() == platform::Engine::SQLite ? sqliteType : postgresType);
}

const BookColumn &billUidColumn()
{
    return laterColumns().first();
}

const BookIndex &billUidIndex()
{
    return laterBookIndexes().last();
}

bool hasColumn(const platform::Database &db, const BookColumn &column)
{
    const QString sql = db.engine() == platform::Engine::SQLite
        ? QStringLiteral("select 1 from pragma_table_info(:t) where lower(name) = lower(:c)")
        : QStringLiteral("select 1 from pg_attribute where attrelid = to_regclass(:t) and attname = lower(:c) "
                         "and attnum > 0 and not attisdropped");
    QSqlQuery q = db.run(sql, { { QStringLiteral("t"), column.table }, { QStringLiteral("c"), column.name } });
    return q.next();
}

QString ensureBillUid(platform::Database &db)
{
    try {
        if (!hasColumn(db, billUidColumn()))
            db.execSQL(billUidColumn().addStatement(db));
        create(db, billUidIndex());
        return {};
    } catch (const std::exception &e) {
        return QStringLiteral("%1.%2: %3").arg(billUidColumn().table, billUidColumn().name, errorText(e));
    }
}

const QList<BookIndex> &laterBookIndexes()
{
    static const QList<BookIndex> list = makeLaterIndexes();
    return list;
}

const BookIndex &cashKeyIndex()
{
    return laterBookIndexes().first();
}

bool hasIndex(const platform::Database &db, const QString &name)
{
    const QString sql = db.engine() == platform::Engine::SQLite
        ? QStringLiteral("select 1 from sqlite_master where type = 'index' and lower(name) = lower(:name)")
        // An index a concurrent build left unfinished is not there.
        : QStringLiteral("select 1 from pg_index i join pg_class c on c.oid = i.indexrelid join pg_namespace n on "
                         "n.oid = c.relnamespace where n.nspname = 'public' and c.relname = lower(:name) and i.indisvalid");
    QSqlQuery q = db.run(sql, { { QStringLiteral("name"), name } });
    return q.next();
}

QStringList duplicateNumberedCash(const platform::Database &db)
{
    QSqlQuery q = db.run(QStringLiteral("select id, count(*) from TurnoverCash where id <> 0 group by id "
                                        "having count(*) > 1 order by id limit 5"));
    QStringList ids;
    while (q.next())
        ids << QStringLiteral("id %1 (%2 行)").arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong());
    return ids;
}

namespace {

// Duplicate numbered movements, named; empty once the key is there. Throws the database's refusal.
QString makeCashKey(platform::Database &db)
{
    if (hasIndex(db, cashKeyIndex().name))
        return {};
    const QStringList duplicates = duplicateNumberedCash(db);
    if (!duplicates.isEmpty())
        return QStringLiteral("服务器上的出入款编号有重复：%1。请先更正这些出入款，出入款数据未提交。")
            .arg(duplicates.join(QStringLiteral("，")));
    create(db, cashKeyIndex());
    return {};
}

} // namespace

QString ensureCashKey(platform::Database &db)
{
    try {
        return makeCashKey(db);
    } catch (const std::exception &e) {
        return QStringLiteral("服务器缺少出入款编号的唯一索引 %1，且无法建立：%2。出入款数据未提交。")
            .arg(cashKeyIndex().name, errorText(e));
    }
}

BookUpgrade bringBookUpToDate(platform::Database &db)
{
    BookUpgrade result;
    for (const BookColumn &column : laterColumns()) {
        try {
            if (db.matchTableName(column.table).isEmpty() || hasColumn(db, column))
                continue;
            db.execSQL(column.addStatement(db));
            result.created << column.table + QLatin1Char('.') + column.name;
        } catch (const std::exception &e) {
            if (waitedOnALock(e))
                result.waiting << column.table + QLatin1Char('.') + column.name;
            else
                result.failed << QStringLiteral("%1.%2: %3").arg(column.table, column.name, errorText(e));
        }
    }
    const QStringList columnsWaiting = result.waiting;
    for (const BookIndex &ix : laterBookIndexes()) {
        try {
            if (db.matchTableName(ix.table).isEmpty() || hasIndex(db, ix.name))
                continue;
            // An index on a column still to come waits with it.
            const bool onAWaitingColumn = std::any_of(columnsWaiting.cbegin(), columnsWaiting.cend(),
                [&ix](const QString &c) { return c.section(QLatin1Char('.'), 0, 0) == ix.table
                    && ix.definition.contains(c.section(QLatin1Char('.'), 1), Qt::CaseInsensitive); });
            if (onAWaitingColumn) {
                result.waiting << ix.name;
                continue;
            }
            // SQLite locks the whole file: the next index would only wait as long again.
            if (!result.waiting.isEmpty() && db.engine() == platform::Engine::SQLite) {
                result.waiting << ix.name;
                continue;
            }
            if (&ix == &cashKeyIndex()) {
                const QString why = makeCashKey(db);
                if (!why.isEmpty()) {
                    result.failed << why;
                    continue;
                }
            } else {
                create(db, ix);
            }
            result.created << ix.name;
        } catch (const std::exception &e) {
            if (waitedOnALock(e))
                result.waiting << ix.name;
            else if (&ix == &cashKeyIndex())
                result.failed << QStringLiteral("服务器缺少出入款编号的唯一索引 %1，且无法建立：%2。出入款数据未提交。")
                                     .arg(ix.name, errorText(e));
            else
                result.failed << QStringLiteral("%1: %2").arg(ix.name, errorText(e));
        }
    }
    return result;
}

} // namespace corelink
