#include "corelink/bookindexes.h"
#include "corelink/reportbookfunctions.h"
#include "schemadb.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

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
        for (const BookIndex &ix : indexes())
            exec(QStringLiteral("drop index %1").arg(ix.name));
    }
    void addCash(int id, int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator) "
                                "values (:id, :at, 12.3456, 0, 1, '张丽')"),
                { { QStringLiteral("id"), id }, { QStringLiteral("at"), QDateTime(QDate(2026, 5, 1), QTime(9, i)) } });
    }
    const QList<BookIndex> &indexes() { return laterBookIndexes(db().engine()); }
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
    for (const BookIndex &ix : indexes())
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
    for (const BookIndex &ix : indexes())
        made << describe(ix);
    makeOlder();
    ASSERT_TRUE(bringBookUpToDate(db()).failed.isEmpty());
    QStringList brought;
    for (const BookIndex &ix : indexes())
        brought << describe(ix);
    EXPECT_EQ(brought, made);
    EXPECT_FALSE(made.contains(QString()));
}

// Every index a new book has, as the engine lists them (those of primary keys aside), is one
// the list makes on an older book: an index added to the schema alone would be missing there.
TEST_P(BookIndexesTest, TheListHoldsEveryIndexTheSchemaMakes)
{
    const QString sql = db().engine() == platform::Engine::SQLite
        ? QStringLiteral("select lower(name) from sqlite_master where type = 'index' and sql is not null")
        : QStringLiteral("select c.relname from pg_index i join pg_class c on c.oid = i.indexrelid "
                         "join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public' "
                         "and not exists (select 1 from pg_constraint k where k.conindid = i.indexrelid)");
    QSqlQuery q = db().run(sql);
    QStringList made;
    while (q.next())
        made << q.value(0).toString();
    QStringList listed;
    for (const BookIndex &ix : indexes())
        listed << ix.name.toLower();
    made.sort();
    listed.sort();
    EXPECT_EQ(listed, made);
    EXPECT_GT(made.size(), 30);
}

TEST_P(BookIndexesTest, AnOlderBookGetsEveryIndexItLacksOnce)
{
    makeOlder();
    addCash(0, 2); // movements written on line share id 0
    addCash(5, 1);
    for (const BookIndex &ix : indexes())
        ASSERT_FALSE(hasIndex(db(), ix.name)) << qPrintable(ix.name);

    const BookUpgrade done = bringBookUpToDate(db());
    EXPECT_EQ(done.created, names(indexes()));
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    EXPECT_TRUE(bringBookUpToDate(db()).created.isEmpty());
    // The cash key now refuses a numbered movement twice and still takes unnumbered ones.
    EXPECT_THROW(addCash(5, 1), platform::EDBEngineError);
    addCash(0, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TurnoverCash")).toInt(), 4);
}

// A PostgreSQL book made before the report functions were functions of the
// book: it gets them once, its old case-blind comparison is replaced, and only
// the login that could call the reports' functions may call the new ones.
TEST_P(BookIndexesTest, AnOlderBookGetsTheReportFunctionsOnceAndOnlyTheReportsMayCallThem)
{
    if (db().engine() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite registers the report functions on each connection";
    const QString reports = QStringLiteral("tavor_rpt_fn_%1").arg(QCoreApplication::applicationPid());
    exec(QStringLiteral("create role %1").arg(reports));
    exec(QStringLiteral("drop function dbo.ReportPower(numeric, numeric), dbo.ReportExp(numeric), "
                        "dbo.SimpleUpper(text) cascade"));
    exec(QStringLiteral("create or replace function dbo.NoUpUserCompareString(a text, b text) returns integer "
                        "language sql immutable as $$ select dbo.UserCompareString(upper($1), upper($2)) $$"));
    exec(QStringLiteral("revoke all on all functions in schema dbo from public"));
    exec(QStringLiteral("grant execute on function dbo.UserCompareString(text, text) to %1").arg(reports));

    const BookUpgrade done = bringBookUpToDate(db(), kAccountBookSchema, reports);
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    EXPECT_EQ(done.created, QStringList { QStringLiteral("报表函数") });
    EXPECT_TRUE(bringBookUpToDate(db(), kAccountBookSchema, reports).created.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select dbo.NoUpUserCompareString('äσ', 'ÄΣ')")).toInt(), 0);
    for (const QString &f : { QStringLiteral("dbo.ReportPower(numeric, numeric)"), QStringLiteral("dbo.SimpleUpper(text)"),
             QStringLiteral("dbo.NumberOf(text)") }) {
        EXPECT_TRUE(scalar(QStringLiteral("select has_function_privilege('%1', '%2', 'EXECUTE')").arg(reports, f)).toBool())
            << qPrintable(f);
        EXPECT_FALSE(scalar(QStringLiteral("select bool_or(a.grantee = 0) from pg_proc p, aclexplode(p.proacl) a "
                                           "where p.oid = '%1'::regprocedure").arg(f))
                         .toBool())
            << qPrintable(f);
    }
    exec(QStringLiteral("revoke all on all functions in schema dbo from %1").arg(reports));
    exec(QStringLiteral("drop role %1").arg(reports));
}

// Roles of the book's rights tests, dropped with what they were granted.
class BookRoles
{
public:
    BookRoles(platform::Database &db, const QStringList &names)
        : m_db(db)
        , m_names(names)
    {
        for (const QString &r : m_names)
            m_db.execSQL(QStringLiteral("create role %1").arg(r));
    }
    ~BookRoles()
    {
        for (const QString &r : m_names) {
            m_db.execSQL(QStringLiteral("revoke all on all functions in schema dbo from %1").arg(r));
            m_db.execSQL(QStringLiteral("revoke all on all tables in schema public from %1").arg(r));
            m_db.execSQL(QStringLiteral("drop role %1").arg(r));
        }
    }

private:
    platform::Database &m_db;
    QStringList m_names;
};

// A book the previous release's set-up made: every function of the book granted to the
// registers' login, the report functions of that time to the reports' login too, and the
// newer ones missing. The server's start makes them, and afterwards only the reports'
// login may call any report function: not the registers, not PUBLIC. A second start
// changes nothing.
TEST_P(BookIndexesTest, AnOlderSetUpsBookLeavesTheReportFunctionsToTheReportsAlone)
{
    if (db().engine() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite registers the report functions on each connection";
    const QString reports = QStringLiteral("tavor_rpt_old_%1").arg(QCoreApplication::applicationPid());
    const QString registers = QStringLiteral("tavor_pos_old_%1").arg(QCoreApplication::applicationPid());
    const BookRoles roles(db(), { reports, registers });
    exec(QStringLiteral("drop function dbo.ReportPower(numeric, numeric), dbo.ReportLog10(numeric), "
                        "dbo.LeftText(text, integer) cascade"));
    exec(QStringLiteral("revoke all on all functions in schema dbo from public"));
    exec(QStringLiteral("grant execute on all functions in schema dbo to %1").arg(registers));
    for (const char *f : { "year(timestamp)", "getdate()", "UserCompareString(text, text)", "NumberQuery1(timestamp, timestamp, timestamp, numeric, numeric)" })
        exec(QStringLiteral("grant execute on function dbo.%1 to %2").arg(QString::fromLatin1(f), reports));

    const BookUpgrade done = bringBookUpToDate(db(), kAccountBookSchema, reports);
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    EXPECT_EQ(done.created, QStringList { QStringLiteral("报表函数") });
    EXPECT_TRUE(bringBookUpToDate(db(), kAccountBookSchema, reports).created.isEmpty());

    const QString names = QStringLiteral("{%1}").arg(reportFunctionNames().join(u','));
    const auto callers = [&](const QString &role) {
        return scalar(QStringLiteral("select count(*) from pg_proc p where p.pronamespace = 'dbo'::regnamespace "
                                     "and lower(p.proname) = any(:n) and has_function_privilege(:r, p.oid, 'EXECUTE')"),
            { { QStringLiteral("n"), names }, { QStringLiteral("r"), role } })
            .toInt();
    };
    const int functions = scalar(QStringLiteral("select count(*) from pg_proc p where p.pronamespace = 'dbo'::regnamespace "
                                                "and lower(p.proname) = any(:n)"),
        { { QStringLiteral("n"), names } })
                              .toInt();
    EXPECT_GT(functions, 40);
    EXPECT_EQ(callers(reports), functions);
    EXPECT_EQ(callers(registers), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_proc p, aclexplode(p.proacl) a "
                                    "where p.pronamespace = 'dbo'::regnamespace and lower(p.proname) = any(:n) "
                                    "and a.grantee = 0"),
                  { { QStringLiteral("n"), names } })
                  .toInt(),
        0);
    // The registers keep the book's other functions.
    EXPECT_TRUE(scalar(QStringLiteral("select has_function_privilege('%1', 'dbo.CriterionTruncateCurrency(numeric)', 'EXECUTE')")
                           .arg(registers))
                    .toBool());

    // A start after the registers were given them again takes them back.
    exec(QStringLiteral("grant execute on function dbo.ReportLog10(numeric) to %1, public").arg(registers));
    EXPECT_EQ(bringBookUpToDate(db(), kAccountBookSchema, reports).created, QStringList { QStringLiteral("报表函数") });
    EXPECT_EQ(callers(registers), 0);
}

// With no reports' login set up yet, a start that makes missing report functions
// leaves them to their owner: no other login may call them through PUBLIC.
TEST_P(BookIndexesTest, WithoutAReportsLoginTheReportFunctionsMadeAreTheOwnersAlone)
{
    if (db().engine() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite registers the report functions on each connection";
    const QString anyone = QStringLiteral("tavor_any_%1").arg(QCoreApplication::applicationPid());
    const BookRoles roles(db(), { anyone });
    exec(QStringLiteral("drop function dbo.ReportLog10(numeric), dbo.LeftText(text, integer) cascade"));
    EXPECT_EQ(bringBookUpToDate(db(), kAccountBookSchema, QString()).created, QStringList { QStringLiteral("报表函数") });
    for (const char *f : { "dbo.ReportLog10(numeric)", "dbo.LeftText(text, integer)", "dbo.year(timestamp)" })
        EXPECT_FALSE(scalar(QStringLiteral("select has_function_privilege(:r, :f, 'EXECUTE')"),
            { { QStringLiteral("r"), anyone }, { QStringLiteral("f"), QString::fromUtf8(f) } })
                         .toBool())
            << f;
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select dbo.ReportLog10(1000)")).toDouble(), 3.0);
}

// A function whose result changed is made anew with the rights it had; while the shop's own
// view stands on it the change stops, named with the server's words, and nothing is half-made.
TEST_P(BookIndexesTest, AFunctionOfAnotherResultIsMadeAnewUnlessTheShopsViewNeedsIt)
{
    if (db().engine() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite registers the report functions on each connection";
    const QString reports = QStringLiteral("tavor_rpt_result_%1").arg(QCoreApplication::applicationPid());
    const BookRoles roles(db(), { reports });
    exec(QStringLiteral("drop function dbo.ReportLog10(numeric)"));
    exec(QStringLiteral("create function dbo.ReportLog10(x numeric) returns text language sql as $$ select 'x' $$"));
    exec(QStringLiteral("create or replace function dbo.FetchSystemTime(OUT SYSTEMTIME timestamp(3)) "
                        "language sql as $$ select cast('2001-01-01' as timestamp(3)) $$"));
    exec(QStringLiteral("create view shop_log as select dbo.ReportLog10(100) as l"));
    BookUpgrade done = bringBookUpToDate(db(), kAccountBookSchema, reports);
    ASSERT_EQ(done.failed.size(), 1) << qPrintable(done.failed.join(u','));
    const QString why = done.failed.first();
    EXPECT_TRUE(why.contains(QStringLiteral("dbo.reportlog10(numeric)"))) << qPrintable(why);
    // The shop is told what to do with its view, not only which one stands in the way.
    EXPECT_TRUE(why.contains(QStringLiteral("shop_log 依赖于它：删除它，再运行一次，然后重新创建它"))) << qPrintable(why);
    EXPECT_FALSE(why.contains(QStringLiteral("General SQL error"))) << qPrintable(why);
    EXPECT_EQ(scalar(QStringLiteral("select dbo.ReportLog10(100)")).toString(), QStringLiteral("x"));
    EXPECT_EQ(scalar(QStringLiteral("select dbo.FetchSystemTime()")).toDateTime().date(), QDate(2001, 1, 1));

    exec(QStringLiteral("drop view shop_log"));
    done = bringBookUpToDate(db(), kAccountBookSchema, reports);
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    EXPECT_TRUE(done.created.contains(QStringLiteral("报表函数"))) << qPrintable(done.created.join(u','));
    EXPECT_TRUE(done.created.contains(QStringLiteral("函数 dbo.fetchsystemtime()"))) << qPrintable(done.created.join(u','));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select dbo.ReportLog10(1000)")).toDouble(), 3.0);
    EXPECT_NE(scalar(QStringLiteral("select dbo.FetchSystemTime()")).toDateTime().date(), QDate(2001, 1, 1));
    EXPECT_TRUE(scalar(QStringLiteral("select has_function_privilege(:r, 'dbo.ReportLog10(numeric)', 'EXECUTE')"),
        { { QStringLiteral("r"), reports } }).toBool());
    EXPECT_TRUE(bringBookUpToDate(db(), kAccountBookSchema, reports).created.isEmpty());
}

// A book the previous release made: its price function multiplied a timed rate unrounded and
// its view of the bills' days had a column less. Both come as the schema writes them now, the
// view with the rights it had and the price function with the registers' right alone, and the
// price is the registers' own (1.41 at 0.875: 1.2338, as off line).
TEST_P(BookIndexesTest, TheBooksFunctionsAndViewsComeAsTheSchemaWritesThem)
{
    if (db().engine() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite registers its functions on each connection";
    const QString registers = QStringLiteral("tavor_pos_views_%1").arg(QCoreApplication::applicationPid());
    const BookRoles roles(db(), { registers });
    const QString fetch = QStringLiteral("dbo.FetchCommmodityData(varchar, varchar, date)");
    const QString text = scalar(QStringLiteral("select pg_get_functiondef(cast(:f as regprocedure))"),
        { { QStringLiteral("f"), fetch } }).toString();
    const QString view = scalar(QStringLiteral("select pg_get_viewdef('PosComputerDateView')")).toString();
    QString old = text;
    old.replace(QRegularExpression(QStringLiteral("CASE WHEN abs\\(d\\.rate\\).*?END END\\)"),
                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption),
        QStringLiteral("COALESCE(U.SPrice, 0) * CAST(D.Rate AS numeric) END)"));
    ASSERT_NE(old, text);
    exec(old);
    exec(QStringLiteral("grant execute on function %1 to public").arg(fetch));
    exec(QStringLiteral("drop view PosComputerDateView"));
    exec(QStringLiteral("create view PosComputerDateView as select bilLevelCode as Code, billid as BillID from PosComputerBill"));
    exec(QStringLiteral("grant select on PosComputerDateView to %1").arg(registers));
    exec(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (9901, 'R1', 'rate')"));
    exec(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, BarCode, SPrice, Rate) values (9901, 9901, 'R1', 1.41, 1)"));
    exec(QStringLiteral("insert into CommodityDiscountount (CommodityDiscountOuntID) values (9901)"));
    exec(QStringLiteral("insert into CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, UnitPrice, Rate, UseFlag) "
                        "values (9901, 1, 9901, 0, 0.875, 1)"));
    const auto price = [this] {
        return scalar(QStringLiteral("select DiscountPRICE from dbo.FetchCommmodityData('R1', 'F', current_date)")).toString();
    };
    EXPECT_EQ(price(), QStringLiteral("1.23375"));

    const BookUpgrade done = bringBookUpToDate(db(), kAccountBookSchema, QString(), registers);
    EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
    EXPECT_TRUE(done.created.contains(QStringLiteral("函数 dbo.fetchcommmoditydata(character varying, character varying, date)")))
        << qPrintable(done.created.join(u','));
    EXPECT_TRUE(done.created.contains(QStringLiteral("视图 poscomputerdateview"))) << qPrintable(done.created.join(u','));
    EXPECT_EQ(price(), QStringLiteral("1.2338"));
    EXPECT_EQ(scalar(QStringLiteral("select pg_get_functiondef(cast(:f as regprocedure))"), { { QStringLiteral("f"), fetch } }).toString(),
        text);
    EXPECT_EQ(scalar(QStringLiteral("select pg_get_viewdef('PosComputerDateView')")).toString(), view);
    EXPECT_TRUE(scalar(QStringLiteral("select has_table_privilege(:r, 'PosComputerDateView', 'SELECT')"),
        { { QStringLiteral("r"), registers } }).toBool());
    EXPECT_TRUE(scalar(QStringLiteral("select has_function_privilege(:r, cast(:f as regprocedure), 'EXECUTE')"),
        { { QStringLiteral("r"), registers }, { QStringLiteral("f"), fetch } }).toBool());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_proc p, aclexplode(p.proacl) a "
                                    "where p.oid = cast(:f as regprocedure) and a.grantee = 0"),
                  { { QStringLiteral("f"), fetch } }).toInt(),
        0);
    EXPECT_TRUE(bringBookUpToDate(db(), kAccountBookSchema, QString(), registers).created.isEmpty());
}

// What a book holds is read against the schema's own text: a function changed in the book
// (or in the schema) is made again, with no mark to keep up by hand.
TEST_P(BookIndexesTest, AReportFunctionThatDiffersFromTheSchemaIsMadeAgain)
{
    if (db().engine() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite registers the report functions on each connection";
    EXPECT_TRUE(bringBookUpToDate(db()).created.isEmpty());
    exec(QStringLiteral("create or replace function dbo.ReportLog10(x numeric) returns double precision "
                        "language sql immutable as $$ select 0::double precision $$"));
    EXPECT_EQ(bringBookUpToDate(db()).created, QStringList { QStringLiteral("报表函数") });
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select dbo.ReportLog10(1000)")).toDouble(), 3.0);
    exec(QStringLiteral("alter function dbo.NumberOf(text) volatile"));
    EXPECT_EQ(bringBookUpToDate(db()).created, QStringList { QStringLiteral("报表函数") });
    EXPECT_TRUE(bringBookUpToDate(db()).created.isEmpty());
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
    EXPECT_FALSE(hasIndex(db(), kCashKeyIndex));

    const BookUpgrade done = bringBookUpToDate(db());
    EXPECT_EQ(done.failed, QStringList { why });
    QStringList others = names(indexes());
    others.removeOne(kCashKeyIndex);
    EXPECT_EQ(done.created, others);

    // Once the movements are told apart, the next opening makes the key.
    exec(QStringLiteral("update TurnoverCash set id = 10 where id = 7 and InvoiceDate > :t"),
        { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
    exec(QStringLiteral("delete from TurnoverCash where id = 9 and InvoiceDate > :t"),
        { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
    EXPECT_EQ(ensureCashKey(db()), QString());
    EXPECT_TRUE(hasIndex(db(), kCashKeyIndex));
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
// A book, or a register's own database, made before bills and cash movements carried their
// identities: it gains each column and its key, once; its older records keep none, and no
// identity goes to two records.
void gainsTheIdentities(platform::Database &db, const QString &schema)
{
    struct Identity
    {
        const char *table;
        const char *column;
        const char *index;
        const char *insert; // one record; :u its identity
    };
    const Identity identities[] = {
        { "PosComputerBill", "BillUid", "PosComputerBill_Uid",
            "insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, returntag%1) "
            "values (:c, 1, '2026-05-01 09:00:00.000', 1, 1, 1%2)" },
        { "TurnoverCash", "CashUid", "TurnoverCash_Uid",
            "insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator%1) "
            "values (0, '2026-05-01 09:00:00.000', 50, 1, :c%2)" },
    };
    const QString uid = QStringLiteral("0b6f2c1e-5a3d-4c8e-9f10-2a7b3c4d5e6f");
    for (const Identity &i : identities) {
        SCOPED_TRACE(i.column);
        const QString table = QString::fromLatin1(i.table), column = QString::fromLatin1(i.column);
        const auto add = [&](const QString &code, bool withUid) {
            const QString sql = QString::fromLatin1(i.insert)
                                    .arg(withUid ? QLatin1Char(',') + column : QString(), withUid ? QStringLiteral(", :u") : QString());
            platform::BoundValues v { { QStringLiteral("c"), code } };
            if (withUid)
                v.push_back({ QStringLiteral("u"), uid });
            db.execSQL(sql, v);
        };
        db.execSQL(QStringLiteral("delete from %1").arg(table));
        db.execSQL(QStringLiteral("drop index %1").arg(QString::fromLatin1(i.index)));
        db.execSQL(QStringLiteral("alter table %1 drop column %2").arg(table, column));
        add(QStringLiteral("OLD1"), false);
        ASSERT_FALSE(hasColumn(db, table, column));

        const BookUpgrade done = bringBookUpToDate(db, schema);
        EXPECT_EQ(done.created, (QStringList { table + QLatin1Char('.') + column, QString::fromLatin1(i.index) }));
        EXPECT_TRUE(done.failed.isEmpty()) << qPrintable(done.failed.join(u','));
        EXPECT_TRUE(bringBookUpToDate(db, schema).created.isEmpty());
        EXPECT_TRUE(hasColumn(db, table, column));
        EXPECT_EQ(schemaColumn(db.engine(), schema, table, column).type,
            db.engine() == platform::Engine::SQLite ? QStringLiteral("TEXT") : QStringLiteral("varchar(36)"));
        add(QStringLiteral("OLD2"), false);
        add(QStringLiteral("NEW1"), true);
        EXPECT_THROW(add(QStringLiteral("NEW2"), true), platform::EDBEngineError);
        QSqlQuery without = db.run(QStringLiteral("select count(*) from %1 where %2 is null").arg(table, column));
        ASSERT_TRUE(without.next());
        EXPECT_EQ(without.value(0).toInt(), 2) << "older records keep none";
    }
}

TEST_P(BookIndexesTest, ABookMadeBeforeTheIdentitiesGainsThemAndTheirKeys)
{
    gainsTheIdentities(db(), kAccountBookSchema);
}

class RegisterDbIndexesTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return kRegisterSchema; }
};

TEST_P(RegisterDbIndexesTest, ARegistersDatabaseMadeBeforeTheIdentitiesGainsThemAndTheirKeys)
{
    gainsTheIdentities(db(), kRegisterSchema);
}

TAVOR_ENGINE_TEST_SUITE(RegisterDbIndexesTest);
TAVOR_ENGINE_TEST_SUITE(BookIndexesTest);

// The later columns are one list, the schema folder's, which scripts/setup-postgres reads
// too: each is declared by both engines' scripts of every schema holding its table, so a
// book or a register's database made before gains it on either engine.
TEST(LaterColumns, EachOneListedIsDeclaredByEveryScriptHoldingItsTable)
{
    const QStringList columns = laterColumnNames();
    // The identities the upload and the cash upload compare by.
    EXPECT_TRUE(columns.contains(QStringLiteral("PosComputerBill.BillUid"))) << qPrintable(columns.join(u','));
    EXPECT_TRUE(columns.contains(QStringLiteral("TurnoverCash.CashUid"))) << qPrintable(columns.join(u','));
    for (const QString &schema : { kAccountBookSchema, kRegisterSchema })
        for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL })
            for (const QString &qualified : columns) {
                SCOPED_TRACE((schema + u' ' + qualified).toStdString());
                const BookColumn column = schemaColumn(engine, schema, qualified.section(u'.', 0, 0), qualified.section(u'.', 1));
                EXPECT_FALSE(column.type.isEmpty());
            }
}

} // namespace
