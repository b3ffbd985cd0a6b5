#include "corelink/bookindexes.h"
#include "schemadb.h"

#include <QRegularExpression>
#include <QSet>

using namespace corelink;

namespace {

// An account book as the schema makes it, and as a book made before the later
// indexes is: the same tables without them.
class BookIndexesTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("accountbook"); }

    void makeOlder()
    {
        for (const BookIndex &ix : laterBookIndexes())
            exec(QStringLiteral("drop index %1").arg(ix.name));
    }
    void addCash(int id, int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator) "
                                "values (:id, :at, 12.3456, 0, 1, '张丽')"),
                { { QStringLiteral("id"), id }, { QStringLiteral("at"), QDateTime(QDate(2026, 5, 1), QTime(9, i)) } });
    }
    QStringList names(const QList<BookIndex> &list)
    {
        QStringList out;
        for (const BookIndex &ix : list)
            out << ix.name;
        return out;
    }
};

TEST_P(BookIndexesTest, ANewBookHasEveryLaterIndexAndNeedsNothing)
{
    for (const BookIndex &ix : laterBookIndexes())
        EXPECT_TRUE(hasIndex(db(), ix.name)) << qPrintable(ix.name);
    const BookUpgrade done = bringBookUpToDate(db());
    EXPECT_TRUE(done.created.isEmpty()) << qPrintable(done.created.join(u','));
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
}

// The list and the schema describe each later index alike: an older book brought up
// to date holds the indexes a new book is made with, as the engine itself reads them.
TEST_P(BookIndexesTest, TheListMakesEachIndexAsTheSchemaDoes)
{
    const auto describe = [this](const BookIndex &ix) {
        if (db().engine() == platform::Engine::PostgreSQL)
            return scalar(QStringLiteral("select indexdef from pg_indexes where schemaname = 'public' and indexname = lower(:n)"),
                { { QStringLiteral("n"), ix.name } }).toString();
        // SQLite keeps the statement as written: compare it without case, blanks or IF NOT EXISTS.
        QString sql = scalar(QStringLiteral("select sql from sqlite_master where type = 'index' and lower(name) = lower(:n)"),
            { { QStringLiteral("n"), ix.name } }).toString().toLower();
        sql.remove(QStringLiteral("if not exists"));
        sql.remove(QRegularExpression(QStringLiteral("\\s")));
        return sql;
    };
    QStringList made;
    for (const BookIndex &ix : laterBookIndexes())
        made << describe(ix);
    makeOlder();
    ASSERT_TRUE(bringBookUpToDate(db()).failed.isEmpty());
    QStringList brought;
    for (const BookIndex &ix : laterBookIndexes())
        brought << describe(ix);
    EXPECT_EQ(brought, made);
    EXPECT_FALSE(made.contains(QString()));
}

TEST_P(BookIndexesTest, AnOlderBookGetsEveryIndexItLacksOnce)
{
    makeOlder();
    addCash(0, 2); // movements written on line share id 0
    addCash(5, 1);
    for (const BookIndex &ix : laterBookIndexes())
        ASSERT_FALSE(hasIndex(db(), ix.name)) << qPrintable(ix.name);

    const BookUpgrade done = bringBookUpToDate(db());
    EXPECT_EQ(done.created, names(laterBookIndexes()));
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    EXPECT_TRUE(bringBookUpToDate(db()).created.isEmpty());
    // The cash key now refuses a numbered movement twice and still takes unnumbered ones.
    EXPECT_THROW(addCash(5, 1), platform::EDBEngineError);
    addCash(0, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TurnoverCash")).toInt(), 4);
}

TEST_P(BookIndexesTest, DuplicateNumberedCashIsNamedAndKeepsOnlyTheCashKeyAway)
{
    makeOlder();
    addCash(0, 3);
    addCash(9, 3);
    addCash(7, 2);
    addCash(8, 1);
    EXPECT_EQ(duplicateNumberedCash(db()), (QStringList { QStringLiteral("id 7 (2 行)"), QStringLiteral("id 9 (3 行)") }));

    const QString why = ensureCashKey(db());
    EXPECT_TRUE(why.contains(QStringLiteral("id 7 (2 行)，id 9 (3 行)"))) << qPrintable(why);
    EXPECT_TRUE(why.contains(QStringLiteral("出入款数据未提交"))) << qPrintable(why);
    EXPECT_FALSE(hasIndex(db(), cashKeyIndex().name));

    const BookUpgrade done = bringBookUpToDate(db());
    EXPECT_EQ(done.failed, QStringList { why });
    EXPECT_EQ(done.created, names(laterBookIndexes().mid(1)));

    // Once the movements are told apart, the next opening makes the key.
    exec(QStringLiteral("update TurnoverCash set id = 10 where id = 7 and InvoiceDate > :t"),
        { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
    exec(QStringLiteral("delete from TurnoverCash where id = 9 and InvoiceDate > :t"),
        { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
    EXPECT_EQ(ensureCashKey(db()), QString());
    EXPECT_TRUE(hasIndex(db(), cashKeyIndex().name));
}

TEST_P(BookIndexesTest, ABookWithoutTheFigureTablesIsLeftAsItIs)
{
    makeOlder();
    exec(QStringLiteral("drop view ViewSaleDetail"));
    exec(QStringLiteral("drop table SaleDetailLine"));
    const BookUpgrade done = bringBookUpToDate(db());
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    for (const QString &name : done.created)
        EXPECT_FALSE(name.startsWith(QStringLiteral("SaleDetailLine"))) << qPrintable(name);
    EXPECT_TRUE(hasIndex(db(), QStringLiteral("PurchaseDetailLine_Vendor")));
}

// A book, or a register's own database, made before bills carried their identity: it gains the
// column and its key, once; its older bills keep none, and no identity goes to two bills.
TEST_P(BookIndexesTest, ADatabaseMadeBeforeTheBillsIdentityGainsItAndItsKey)
{
    const auto addBill = [this](const QString &code, const QVariant &uid) {
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, returntag) "
                            "values (:c, 1, :t, 1, 1, 1)"),
            { { QStringLiteral("c"), code }, { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
        if (!uid.isNull())
            exec(QStringLiteral("update PosComputerBill set BillUid = :u where bilLevelCode = :c"),
                { { QStringLiteral("c"), code }, { QStringLiteral("u"), uid } });
    };
    const QString uid = QStringLiteral("0b6f2c1e-5a3d-4c8e-9f10-2a7b3c4d5e6f");
    for (const bool byBookUpgrade : { true, false }) {
        SCOPED_TRACE(byBookUpgrade ? "the book brought up to date" : "a register's database opened");
        exec(QStringLiteral("delete from PosComputerBill"));
        exec(QStringLiteral("drop index %1").arg(billUidIndex().name));
        exec(QStringLiteral("alter table PosComputerBill drop column BillUid"));
        addBill(QStringLiteral("OLD1"), QVariant());
        ASSERT_FALSE(hasColumn(db(), billUidColumn()));

        if (byBookUpgrade) {
            const BookUpgrade done = bringBookUpToDate(db());
            EXPECT_EQ(done.created, (QStringList { QStringLiteral("PosComputerBill.BillUid"), billUidIndex().name }));
            EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
            EXPECT_TRUE(bringBookUpToDate(db()).created.isEmpty());
        } else {
            EXPECT_EQ(ensureBillUid(db()), QString());
            EXPECT_EQ(ensureBillUid(db()), QString());
        }
        EXPECT_TRUE(hasColumn(db(), billUidColumn()));
        EXPECT_TRUE(scalar(QStringLiteral("select BillUid from PosComputerBill where bilLevelCode = 'OLD1'")).isNull());
        addBill(QStringLiteral("OLD2"), QVariant());
        addBill(QStringLiteral("NEW1"), uid);
        EXPECT_THROW(addBill(QStringLiteral("NEW2"), uid), platform::EDBEngineError);
    }
}

TAVOR_ENGINE_TEST_SUITE(BookIndexesTest);

} // namespace
