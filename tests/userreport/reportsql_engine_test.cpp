#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportsql.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/wizard/viewcolumns.h"

#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

// The demo book's sale views with a few bills of 2003 and 2004, and a report
// over them: sales per commodity since a date, totals above 100, largest first.
class ReportSqlEngineTest : public SalesReportSqlTest
{
protected:
    void SetUp() override
    {
        SalesReportSqlTest::SetUp();
        if (HasFatalFailure())
            return;
        runner = &sql->runner();
        generator = &sql->generator();

        addSaleViews(q);
        addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("商品名称"));
        addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QStringLiteral("合计"),
            QStringLiteral("金额合计"));
        addParameter(q, QStringLiteral("起始日期"), QStringLiteral("日期"), QStringLiteral("01/01/2004"));
        q.WhereText = QStringLiteral(" [销售单.时间] >= 参数(\"起始日期\")");
        q.FilterText = QStringLiteral(" [查询结果.金额合计] > 100");
        addSortKey(
            q, QStringLiteral("查询结果"), QStringLiteral("金额合计"), QString(), QStringLiteral("降序"));
    }

    // The report's rows as "name=total" lines.
    QStringList rows()
    {
        platform::Query result;
        sql->open(result, &q);
        QStringList out;
        for (result.First(); !result.Eof(); result.Next())
            out << result.Fields(0)->AsString() + QLatin1Char('=')
                    + QString::number(result.Fields(1)->AsFloat());
        return out;
    }
    int commodities() { return scalar(QStringLiteral("select count(*) from Commodity")).toInt(); }

    TRepQuery q;
    ReportStatementRunner *runner = nullptr;
    SqlGenerator *generator = nullptr;
};

TEST_P(ReportSqlEngineTest, ReportReturnsItsRows)
{
    EXPECT_EQ(rows(),
        QStringList({ QStringLiteral("天然矿泉水550ml=1100"), QStringLiteral("冰红茶饮料500ml=300") }));
    q.Parameters[0]->Value = QStringLiteral("02/01/2004");
    EXPECT_EQ(rows(), QStringList({ QStringLiteral("天然矿泉水550ml=500") }));
    EXPECT_TRUE(messages.shown.isEmpty());

    QString message = QStringLiteral("untouched");
    EXPECT_TRUE(sql->ValidateJoins(&q, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(sql->ValidateWhere(&q, message));
    EXPECT_TRUE(sql->ValidateHaving(&q, message));
    EXPECT_TRUE(sql->statementText(&q).contains(QStringLiteral("a.billtime >= '02/01/2004'")));
}

TEST_P(ReportSqlEngineTest, EveryColumnTotalledKeepsTheFilter)
{
    q.Fields.removeAt(0);
    q.WhereText.clear();
    platform::Query result;
    runner->open(result, generator->BuildQuerySQL(&q));
    ASSERT_EQ(result.RecordCount(), 1);
    EXPECT_EQ(result.Fields(0)->AsFloat(), 3450.0);
    q.FilterText = QStringLiteral("[金额合计] > 5000");
    runner->open(result, generator->BuildQuerySQL(&q));
    EXPECT_EQ(result.RecordCount(), 0);
    QString message;
    EXPECT_TRUE(ValidateHaving(*generator, *runner, &q, message)) << message.toStdString();
}

// Totals made in SQL add amounts exactly on both engines (SQLite on its own
// adds REAL as doubles: ten times 0.10 is 0.9999999999999999 there), and the
// filter on totals compares the exact total.
TEST_P(ReportSqlEngineTest, TotalsInSqlAreExact)
{
    exec(QStringLiteral("delete from PosComputerBillDetail"));
    for (int i = 1; i <= 10; ++i)
        exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitPrice) "
                            "values ('B1', %1, 1, 0.1)")
                .arg(i));
    exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitPrice) "
                        "values ('B2', 1, 3, 1234567.8901), ('B2', 2, 3, 0.0099)"));
    // Unit prices are four-decimal amounts on both engines (REAL on SQLite).
    q.Fields[1]->EName = QStringLiteral("UnitPrice");
    addField(q, QStringLiteral("销售明细"), QStringLiteral("UnitPrice"), QStringLiteral("平均"), QStringLiteral("单价平均"));
    q.WhereText.clear();
    q.FilterText = QStringLiteral(" [查询结果.金额合计] = 1 or [查询结果.金额合计] = 1234567.9");
    platform::Query result;
    runner->open(result, generator->BuildQuerySQL(&q));
    QStringList seen;
    for (result.First(); !result.Eof(); result.Next()) {
        seen << result.Fields(0)->AsString();
        const double total = result.Fields(1)->AsFloat();
        const double average = result.Fields(2)->AsFloat();
        if (seen.size() == 1) {
            EXPECT_EQ(total, 1234567.9);
            EXPECT_EQ(average, 1234567.9 / 2);
        } else {
            EXPECT_EQ(total, 1.0);
            EXPECT_EQ(average, 0.1);
        }
    }
    EXPECT_EQ(seen.size(), 2) << seen.join(u',').toStdString();
}

// A total of values that are no four-decimal amounts (weighed quantities at
// four-decimal prices, a user field without ROUND) is the decimal sum on both
// engines, read as the double nearest it; three lines of 0.1, 0.2 and -0.3
// total 0 on both, so a filter on the total finds their bill on both.
TEST_P(ReportSqlEngineTest, UnroundedTotalsAreOneExactFigureOnBothEngines)
{
    exec(QStringLiteral("delete from PosComputerBillDetail"));
    exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice) "
                        "values ('B1', 1, 1, 1, 0.1), ('B1', 2, 1, 1, 0.2), ('B1', 3, 1, 1, -0.3)"));
    const char *const lines[][2] = { { "1.234", "12.3456" }, { "0.375", "3.3333" }, { "2.718", "0.0007" },
        { "12.345", "99.9999" } };
    QStringList values;
    for (int i = 0; i < 400; ++i)
        values << QStringLiteral("('B2', %1, 3, %2, %3)").arg(i + 1).arg(QLatin1String(lines[i % 4][0]), QLatin1String(lines[i % 4][1]));
    exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice) values ")
        + values.join(QStringLiteral(", ")));
    TRepQuery byBill;
    addSaleViews(byBill);
    addField(byBill, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
    addField(byBill, QStringLiteral("自定义字段"), QStringLiteral("[销售明细.数量]*[销售明细.单价]"), QStringLiteral("合计"),
        QStringLiteral("金额"));
    addField(byBill, QStringLiteral("自定义字段"), QStringLiteral("[销售明细.数量]*[销售明细.单价]"), QStringLiteral("平均"),
        QStringLiteral("均额"));
    addSortKey(byBill, QStringLiteral("查询结果"), QStringLiteral("单号"), QString(), QStringLiteral("升序"));
    platform::Query result;
    runner->open(result, generator->BuildQuerySQL(&byBill));
    QStringList seen;
    for (result.First(); !result.Eof(); result.Next()) {
        const QString bill = result.Fields(0)->AsString();
        seen << bill;
        const double total = result.Fields(1)->AsFloat();
        const double average = result.Fields(2)->AsFloat();
        if (bill == QStringLiteral("B1")) {
            EXPECT_EQ(total, 0.0);
            EXPECT_EQ(average, 0.0);
        } else if (bill == QStringLiteral("B2")) {
            // 100 times 15.2344704 + 1.2499875 + 0.0019026 + 1234.4987655, exactly.
            EXPECT_EQ(total, 125098.5126);
            EXPECT_EQ(average, 312.7462815);
        }
    }
    EXPECT_EQ(seen, (QStringList{ QStringLiteral("B1"), QStringLiteral("B2") }));
    byBill.FilterText = QStringLiteral(" [查询结果.金额] = 0");
    runner->open(result, generator->BuildQuerySQL(&byBill));
    ASSERT_EQ(result.RecordCount(), 1);
    EXPECT_EQ(result.Fields(0)->AsString(), QStringLiteral("B1"));
}

// A text that is no number adds 0 to a total on SQLite, 'nan' and 'inf' as
// much as 'abc', as SQLite's own sum reads them: one such cell never blanks
// its group's total.
// A text that reads as no number is left out of a total, as a NULL is.
TEST_P(ReportSqlEngineTest, TextsThatAreNoNumbersAreLeftOut)
{
    if (db().engine() != platform::Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL refuses to total a text";
    platform::Query result;
    runner->open(result, ReportStatement { QStringLiteral("select ExactSum(v), ExactAvg(v), sum(v) from (select 'nan' as v "
                                                          "union all select 'inf' union all select '1.5' union all "
                                                          "select 'abc' union all select '-Infinity' union all select NULL)"),
                             {} });
    ASSERT_EQ(result.RecordCount(), 1);
    EXPECT_EQ(result.Fields(0)->AsFloat(), 1.5);
    EXPECT_EQ(result.Fields(1)->AsFloat(), 1.5);
    EXPECT_EQ(result.Fields(2)->AsFloat(), 1.5);
}

// A backslash in a LIKE pattern is a plain character on both engines, as on
// the old server; an ESCAPE of the pattern's own still holds.
TEST_P(ReportSqlEngineTest, LikePatternsMeanTheSameOnBothEngines)
{
    exec(QStringLiteral("update Commodity set Name = :name where CommodityID = 1"),
        { { QStringLiteral("name"), QStringLiteral("C:\\temp\\药 100%") } });
    q.FilterText.clear();
    const struct
    {
        const char *where;
        QStringList rows;
    } cases[] = {
        { "[商品.名称] 类似 '%\\%'", { QStringLiteral("C:\\temp\\药 100%=1100") } },
        { "[商品.名称] 类似 'C:\\temp\\药%'", { QStringLiteral("C:\\temp\\药 100%=1100") } },
        { "[商品.名称] LIKE '%\\_%'", { QStringLiteral("C:\\temp\\药 100%=1100") } },
        { "[商品.名称] like '%!%' ESCAPE '!'", { QStringLiteral("C:\\temp\\药 100%=1100") } },
        { "[商品.名称] 类似 '%' || '\\' || '%' 并且 [商品.名称] 类似 '%药%'", { QStringLiteral("C:\\temp\\药 100%=1100") } },
        { "not ([商品.名称] like '%\\%')", { QStringLiteral("冰红茶饮料500ml=2300"), QStringLiteral("纯牛奶250ml=50") } },
    };
    for (const auto &c : cases) {
        q.WhereText = QLatin1Char(' ') + QString::fromUtf8(c.where);
        EXPECT_EQ(rows(), c.rows) << c.where;
    }
}

// A dollar-quoted body is text: a LIKE written in it is no operator and gets no ESCAPE.
TEST_P(ReportSqlEngineTest, LikeInADollarQuotedBodyStaysText)
{
    if (GetParam() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "dollar quotes are PostgreSQL's";
    exec(QStringLiteral("update Commodity set Name = :name where CommodityID = 1"),
        { { QStringLiteral("name"), QStringLiteral("C:\\temp\\药 100%") } });
    q.FilterText.clear();
    q.WhereText = QStringLiteral(" [商品.名称] || ' like x' = $$C:\\temp\\药 100% like x$$ 并且 [商品.名称] like '%\\%'");
    EXPECT_EQ(rows(), QStringList({ QStringLiteral("C:\\temp\\药 100%=1100") }));
}

// Where the PostgreSQL dialect gives LIKE an ESCAPE '': on every LIKE node without an ESCAPE of
// its own, never for a LIKE inside a text, a name, a comment or a dollar-quoted body. Texts come
// out in the one form both engines read, and a comment as a blank.
TEST(ReportDialectTest, LikeGetsAnEscapeOnlyWhereItIsCode)
{
    const struct
    {
        const char *sql;
        const char *finished;
    } cases[] = {
        { "n like '%\\%'", "n like '%\\%' ESCAPE ''" },
        { "$$a like b$$ = t", "'a like b' = t" },
        { "$f$x LIKE 'y'$f$ = n and n LIKE 'p%' || $$q like r$$",
            "'x LIKE ''y''' = n and n LIKE 'p%' || 'q like r' ESCAPE ''" },
        { "n like m and m like 'x' escape '!'", "n like m ESCAPE '' and m like 'x' escape '!'" },
        { "1=1 -- like\nand \"like\" like 'like'", "1=1  \nand \"like\" like 'like' ESCAPE ''" },
        { "n::text like upper(m) || '%'", "TextOf(n) like SimpleUpper(TextOf(m)) || '%' ESCAPE ''" },
        // Read as PostgreSQL reads them: a backslash-escaped literal, nested comments, a tag with a digit.
        { "a like E'it\\'s'", "a like 'it''s' ESCAPE ''" },
        { "1 /* a /* like */ b like c */ = 1 and a like 'x'", "1   = 1 and a like 'x' ESCAPE ''" },
        { "$a1$ like x $a1$ = a and a like 'x'", "' like x ' = a and a like 'x' ESCAPE ''" },
        { "a like b || 'x'", "a like TextOf(b) || 'x' ESCAPE ''" },
        // A comment inside the pattern is a blank: the ESCAPE goes after the whole pattern.
        { "'x' like 'y' || /* c */ 'z'", "'x' like 'y' ||   'z' ESCAPE ''" },
        { "'x' like /* c */ 'y' -- d\n|| 'z' and 1=1", "'x' like   'y'  \n|| 'z' ESCAPE '' and 1=1" },
        { "a like 'x' /* own */ escape '!'", "a like 'x'   escape '!'" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(engineSql(platform::Engine::PostgreSQL, QString::fromUtf8(c.sql)).toStdString(), c.finished) << c.sql;
}

TEST_P(ReportSqlEngineTest, GroupPutInFrontKeepsAllItsRows)
{
    // All commodities, sold or not: the commodity view goes in front of the bill group.
    q.Relations.removeAt(1);
    addRelation(q, QStringLiteral("商品"), QStringLiteral("销售明细"), QStringLiteral("左联"),
        QStringLiteral("[销售明细.商品]=[商品.商品]"));
    q.Fields[1]->AggeRate = QStringLiteral("计数");
    q.WhereText.clear();
    q.FilterText.clear();
    const ReportStatement st = generator->BuildQuerySQL(&q);
    EXPECT_TRUE(st.sql.contains(QStringLiteral("    Commodity c  Left Join (    PosComputerBill a")))
        << st.sql.toStdString();
    platform::Query result;
    runner->open(result, st);
    EXPECT_EQ(result.RecordCount(), commodities());
    int lines = 0;
    for (result.First(); !result.Eof(); result.Next())
        lines += result.Fields(1)->AsInteger();
    EXPECT_EQ(lines, 5);
}

TEST_P(ReportSqlEngineTest, FailedTestsShowTheirMessageAndTheDatabases)
{
    q.WhereText = QStringLiteral("[销售单.没有这列] > 0");
    QString message;
    EXPECT_FALSE(ValidateWhere(*generator, *runner, &q, message));
    const QStringList lines = message.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "查询过滤表达式有错,请检查!");
    EXPECT_FALSE(lines[1].isEmpty());

    q.Relations[0]->JoinOn = QStringLiteral("[销售明细.单号]=");
    EXPECT_FALSE(ValidateJoins(*generator, *runner, &q, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("联接条件格式有错,请检查!\n")));

    q.Fields[1]->AggeRate.clear();
    EXPECT_FALSE(ValidateHaving(*generator, *runner, &q, message));
    EXPECT_EQ(message, "统计结果过滤表达式有错,请检查!");
}

// A condition typed with the input method's full-width marks is refused at the
// step, naming the mark and the one to write; inside a quoted text, a reference
// or a parameter's name such marks are the user's own and pass.
TEST_P(ReportSqlEngineTest, AFullWidthMarkIsNamedWithTheMarkToWrite)
{
    const struct
    {
        const char *where;
        const char *mark;
    } cases[] = {
        { "[商品.名称] = ‘普通’", "表达式中的全角字符“‘”应改为半角的“'”" },
        { "（[销售单.金额] > 0） 并且 [销售单.金额] < 100", "表达式中的全角字符“（”应改为半角的“(”" },
        { "[销售单.金额] ＞ 0", "表达式中的全角字符“＞”应改为半角的“>”" },
        { "[商品.名称] = “普通”", "表达式中的全角字符““”应改为半角的“\"”" },
        { "[商品.名称] = '（普通）' 或者 [商品.名称] = '‘新’'", "" },
    };
    for (const auto &c : cases) {
        q.WhereText = QString::fromUtf8(c.where);
        QString message;
        const bool passed = ValidateWhere(*generator, *runner, &q, message);
        if (*c.mark) {
            EXPECT_FALSE(passed) << c.where;
            EXPECT_EQ(message, QStringLiteral("查询过滤表达式有错,请检查!\n") + QString::fromUtf8(c.mark)) << c.where;
        } else {
            EXPECT_TRUE(passed) << c.where << ": " << message.toStdString();
        }
    }
    q.WhereText.clear();
    q.FilterText = QStringLiteral(" [查询结果.金额合计] ＞ 100");
    QString message;
    EXPECT_FALSE(ValidateHaving(*generator, *runner, &q, message));
    EXPECT_TRUE(message.endsWith(QStringLiteral("“＞”应改为半角的“>”"))) << message.toStdString();
    q.Relations[0]->JoinOn = QStringLiteral("[销售明细.单号]＝[销售单.单号]");
    EXPECT_FALSE(ValidateJoins(*generator, *runner, &q, message));
    EXPECT_TRUE(message.endsWith(QStringLiteral("“＝”应改为半角的“=”"))) << message.toStdString();
}

// Names sort in one stated order on both engines, by code point, whatever the
// server's collation (here a PostgreSQL column collated by pinyin, as a shop's
// server may be set up).
TEST_P(ReportSqlEngineTest, TextsSortByCodePointOnEveryEngine)
{
    exec(isSQLite() ? QStringLiteral("create table Names (Name TEXT, Qty INTEGER)")
                    : QStringLiteral("create table Names (Name varchar(20) collate \"zh-x-icu\", Qty integer)"));
    exec(QStringLiteral("insert into Names values ('阿胶', 1), ('北京', 2), ('中药', 3), ('b', 4), ('B', 5)"));
    exec(QStringLiteral("insert into MAKEREPORTDATAVIEW (View_Id, View_Name, Type_ID, Visible) values ('Names', '名录', 99, 1)"));
    exec(QStringLiteral("insert into MAKEREPORTSELECTFIELD (View_Id, CName, EName, Order_Id) values "
                        "('Names', '名称', 'Name', 1), ('Names', '数量', 'Qty', 2)"));
    TRepQuery names;
    names.Name = QStringLiteral("名录");
    TRepView *view = addView(names, QStringLiteral("名录"), QStringLiteral("Names"));
    for (const TRepField &column : catalogueColumns(db(), *view))
        addField(names, view->Alias, column.EName, QString(), column.CName)->DataType = column.DataType;
    addSortKey(names, QStringLiteral("名录"), QStringLiteral("名称"), QStringLiteral("Name"), QStringLiteral("升序"));
    platform::Query result;
    sql->open(result, &names);
    QStringList order;
    for (result.First(); !result.Eof(); result.Next())
        order << result.Fields(0)->AsString();
    EXPECT_EQ(order, QStringList({ QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("中药"), QStringLiteral("北京"),
                         QStringLiteral("阿胶") }));
}

TEST_P(ReportSqlEngineTest, ParameterValuesCannotChangeTheStatement)
{
    const int before = commodities();
    addParameter(q, QStringLiteral("名称"), QStringLiteral("字符"), QStringLiteral("x' or '1'='1"));
    q.WhereText += QStringLiteral(" 并且 [商品.名称] = 参数(\"名称\")");
    EXPECT_TRUE(rows().isEmpty());
    q.Parameters[1]->Value = QStringLiteral("'天然矿泉水550ml'");
    EXPECT_EQ(rows(), QStringList({ QStringLiteral("天然矿泉水550ml=1100") }));

    struct Bad
    {
        const char *type;
        const char *value;
    };
    for (const Bad &bad : { Bad { "整数", "1 or 1=1" }, Bad { "实数", "0; delete from Commodity" },
             Bad { "日期", "01/01/2004' or '1'='1" }, Bad { "逻辑", "1) or (1=1" } }) {
        TRepQuery other;
        addView(other, QStringLiteral("商品"), QStringLiteral("Commodity"));
        addField(other, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
        addParameter(other, QStringLiteral("p"), QString::fromUtf8(bad.type), QString::fromUtf8(bad.value));
        other.WhereText = QStringLiteral("[商品.商品] > 参数(\"p\")");
        EXPECT_THROW(generator->BuildQuerySQL(&other), platform::Exception) << bad.type;
    }
    EXPECT_EQ(commodities(), before);
}

TEST_P(ReportSqlEngineTest, OneReadingStatementOnly)
{
    const int before = commodities();
    QString message;
    q.WhereText = QStringLiteral("1=1; delete from Commodity");
    EXPECT_FALSE(ValidateWhere(*generator, *runner, &q, message));
    EXPECT_THROW(rows(), platform::Exception);
    // An imported definition carries its join conditions as written.
    q.WhereText = QStringLiteral("[商品.名称] <> 'a;b'");
    EXPECT_TRUE(ValidateWhere(*generator, *runner, &q, message)) << message.toStdString();
    q.Relations[1]->JoinOn = QStringLiteral("1=1); delete from Commodity; select (1");
    EXPECT_FALSE(ValidateJoins(*generator, *runner, &q, message));
    EXPECT_FALSE(ValidateHaving(*generator, *runner, &q, message));

    // A statement that would write is refused by the connection itself.
    const int keys = scalar(QStringLiteral("select count(*) from KeyValues")).toInt();
    EXPECT_THROW(
        runner->check(
            { QStringLiteral("with d as (delete from KeyValues returning 1) select count(*) from d"), {} }),
        platform::Exception);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KeyValues")).toInt(), keys);
    EXPECT_THROW(
        runner->check({ QStringLiteral("select dbo.FetchKeyValue('REPORTX') as A"), {} }), std::exception);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from KeyValues where TableName = 'REPORTX'")).toInt(), 0);
    EXPECT_EQ(commodities(), before);
    if (GetParam() == platform::Engine::SQLite) {
        QSqlQuery pragma = runner->database().run(QStringLiteral("PRAGMA query_only"));
        ASSERT_TRUE(pragma.next());
        EXPECT_EQ(pragma.value(0).toInt(), 1);
    }
    // The book's own connection still writes.
    exec(QStringLiteral("update Commodity set Spec = Spec where CommodityID = 1"));
}

// Every name a report's text writes is one of the report's: a bracket naming
// nothing, a typed literal, a field selection or a relation beside the views is
// refused by name before the statement reaches the engine, whichever place of the
// definition holds it; the views' own columns and relations read on.
TEST_P(ReportSqlEngineTest, EveryNameIsTheReportsOrRefusedByName)
{
    const struct
    {
        const char *text;
        const char *named; // empty: the report runs
    } cases[] = {
        { "[pg_sleep](0) IS NULL", "“[pg_sleep]”" },
        { "[pg_logical_emit_message](false,'p','x') IS NOT NULL", "“[pg_logical_emit_message]”" },
        { "U&[\\0076ersion]() IS NOT NULL", "“[\\0076ersion]”" },
        { "[销售单.没有这列] IS NULL", "“[销售单.没有这列]”" },
        { "regprocedure 'pg_sleep(float8)' IS NOT NULL", "“regprocedure '…'”" },
        { "(SELECT count(s.row_to_json) FROM PosComputerBill s) > 0", "“s.row_to_json”" },
        { "EXISTS (TABLE Operator)", "“Operator”" },
        { "EXISTS (SELECT 1 FROM Operator * WHERE 1 = 1)", "“*”前缺少运算符" },
        { "EXISTS (SELECT 1 FROM (Operator CROSS JOIN PosComputerBill))", "“Operator”" },
        { "EXISTS (SELECT 1 FROM (PosComputerBill s CROSS JOIN Commodity m) WHERE s.billtime IS NOT NULL "
          "AND m.Name <> '')",
            "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString named = QString::fromUtf8(c.named);
        // In the row filter, and as a user field, printed or totalled alike.
        for (const bool asField : { false, true }) {
            TRepQuery where;
            addSaleViews(where);
            addField(where, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("商品名称"));
            if (asField)
                addField(where, UserFieldAlias, QStringLiteral("CASE WHEN (%1) THEN 1 ELSE 0 END").arg(QString::fromUtf8(c.text)),
                    QStringLiteral("合计"), QStringLiteral("标记"));
            else
                where.WhereText = QString::fromUtf8(c.text);
            QString failure;
            try {
                platform::Query result;
                sql->open(result, &where);
            } catch (const platform::Exception &e) {
                failure = e.message();
            }
            if (named.isEmpty())
                EXPECT_EQ(failure, QString());
            else
                EXPECT_TRUE(failure.contains(named)) << failure.toStdString();
        }
    }
}

TEST_P(ReportSqlEngineTest, FunctionsInTheOldSpelling)
{
    platform::Query result;
    runner->open(result,
        { QStringLiteral("Select dbo.UserCompareNumber(2, 1) as A, dbo.UserCompareString('a', 'b') as B, "
                         "dbo.NoUpUserCompareString('a', 'A') as C, "
                         "dbo.UserCompareDate('2004-01-02', '2004-01-01 10:00:00') as D, "
                         "dbo.NumberQuery2('2004-01-02', '2004-01-01', 1, 2) as E, "
                         "dbo.NumberQuery1('2004-01-01', '2004-01-31', '2004-01-15', 1, 2) as F, "
                         "YEAR('2004-03-05') as G, MONTH('2004-03-05') as H, DAY('2004-03-05') as I"),
            {} });
    ASSERT_EQ(result.RecordCount(), 1);
    const int expected[] = { 1, -1, 0, 1, 1, 1, 2004, 3, 5 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(result.Fields(i)->AsInteger(), expected[i]) << i;

    // Through the translator: renamed where the engine spells it otherwise.
    TRepQuery fn;
    addView(fn, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addField(fn, UserFieldAlias, QStringLiteral("LEFT([商品.名称], 2)"), QString(), QStringLiteral("前两字"));
    addField(fn, UserFieldAlias, QStringLiteral("ISNULL(NULL, '规格')"), QString(), QStringLiteral("规格"));
    addField(fn, UserFieldAlias, QStringLiteral("YEAR(GETDATE())"), QString(), QStringLiteral("年"));
    fn.WhereText = QStringLiteral("[商品.商品] = 1 并且 dbo.UserCompareString([商品.名称], 'a') <> 0");
    runner->open(result, generator->BuildQuerySQL(&fn));
    ASSERT_EQ(result.RecordCount(), 1);
    EXPECT_EQ(result.Fields(0)->AsString(), "天然");
    EXPECT_EQ(result.Fields(1)->AsString(), "规格");
    EXPECT_GE(result.Fields(2)->AsInteger(), 2026);
}

// Every function of the editors' catalogue runs with the old server's meaning.
TEST_P(ReportSqlEngineTest, EveryCatalogueFunctionRunsAsTheOldServerMeantIt)
{
    struct Case
    {
        const char *expression;
        QVariant expected; // a number is compared to 6 places
    };
    const Case cases[] = {
        { "ABS(-2)", 2 }, { "ACOS(1)", 0 }, { "ASIN(0)", 0 }, { "ATAN(1)", 0.785398 }, { "ATAN2(1, 1)", 0.785398 },
        { "CEILING(1.2)", 2 }, { "COS(0)", 1 }, { "COT(1)", 0.642093 }, { "DEGREES(PI())", 180 }, { "EXP(0)", 1 },
        { "FLOOR(1.5)", 1 }, { "LOG(EXP(2))", 2 }, { "LOG10(100)", 2 }, { "PI()", 3.141593 },
        { "POWER(2, 3)", 8 }, { "RADIANS(180)", 3.141593 }, { "ROUND(1.25, 1)", 1.3 }, { "SIN(0)", 0 },
        { "SQUARE(3)", 9 }, { "SQRT(4)", 2 }, { "TAN(0)", 0 }, { "ASC('A')", 65 },
        { "CHARINDEX('b', 'abcb')", 2 }, { "LEFT('abc', 2)", "ab" }, { "LENGTH('abc')", 3 },
        { "LOWER('AB')", "ab" }, { "LTRIM('  a')", "a" }, { "REPLACE('abcb', 'b', 'x')", "axcx" },
        { "REVERSE('abc')", "cba" }, { "RIGHT('abc', 2)", "bc" }, { "RTRIM('a  ')", "a" },
        { "LENGTH(SPACE(3))", 3 }, { "STUFF('abcdef', 2, 3, 'X')", "aXef" }, { "SUBSTRING('abcd', 2, 2)", "bc" },
        { "UPPER('ab')", "AB" }, { "DATEPART(day, DATEADD(day, 3, '2004-01-30'))", 2 },
        { "DATEPART(month, DATEADD(mm, 1, '2004-01-15'))", 2 }, { "DATEDIFF('2004-01-05', '2004-02-10')", 36 },
        { "DATEPART(yy, '2004-03-05')", 2004 }, { "DATEPART(weekday, '2004-03-05')", 6 },
        { "DATEPART(quarter, '2004-08-05')", 3 }, { "DAY('2004-03-05')", 5 }, { "MONTH('2004-03-05')", 3 },
        { "YEAR('2004-03-05')", 2004 }, { "YEAR(GETDATE()) - YEAR(GETDATE())", 0 },
        { "dbo.UserCompareNumber(2, 1)", 1 }, { "dbo.UserCompareString('a', 'b')", -1 },
        { "dbo.NoUpUserCompareString('a', 'A')", 0 }, { "dbo.UserCompareDate('2004-01-02', '2004-01-01')", 1 },
        { "ISNULL(NULL, 'x')", "x" }, { "dbo.NumberQuery2('2004-01-02', '2004-01-01', 1, 2)", 1 },
        { "dbo.NumberQuery1('2004-01-01', '2004-01-31', '2004-01-15', 1, 2)", 1 },
        // Commas in quotes and calls inside calls.
        { "REPLACE('a,b', ',', '-')", "a-b" }, { "CHARINDEX('c', REPLACE('abc', 'b', ''))", 2 },
        { "SQUARE(ABS(-2) + 1)", 9 },
    };
    for (const SqlFunctionEntry &entry : SqlFunctionCatalogue::entries()) {
        if (entry.Name == QStringLiteral("CASE") || entry.Name == QStringLiteral("RAND"))
            continue;
        bool covered = false;
        for (const Case &c : cases)
            covered = covered || QString::fromUtf8(c.expression).contains(entry.Name + QLatin1Char('('));
        EXPECT_TRUE(covered) << entry.Name.toStdString();
    }
    auto value = [&](const QString &expression) {
        TRepQuery fn;
        addView(fn, QStringLiteral("商品"), QStringLiteral("Commodity"));
        addField(fn, UserFieldAlias, expression, QString(), QStringLiteral("值"));
        fn.WhereText = QStringLiteral("[商品.商品] = 1");
        platform::Query result;
        runner->open(result, generator->BuildQuerySQL(&fn));
        EXPECT_EQ(result.RecordCount(), 1);
        return result.Fields(0)->AsVariant();
    };
    for (const Case &c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        try {
            const QVariant got = value(expression);
            if (c.expected.typeId() == QMetaType::QString)
                EXPECT_EQ(got.toString(), c.expected.toString()) << c.expression;
            else
                EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-6) << c.expression;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.expression << ": " << e.message().toStdString();
        }
    }
    // RAND draws a fraction; its seed is not kept.
    const double r = value(QStringLiteral("RAND(7)")).toDouble();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
}

TAVOR_ENGINE_TEST_SUITE(ReportSqlEngineTest);

} // namespace
