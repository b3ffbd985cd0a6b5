// Values a report's statement reads and gives back, one rule on both engines:
// numbers beyond 32 bits, dates written with slashes or inside a zone's
// summer-time gap, LIKE patterns built from columns, calls the engines must
// never see, and the order of rows nobody sorted. ctest runs it under several
// time zones as well (tests/userreport/CMakeLists.txt).

#include "platform/db/query.h"
#include "platform/exception.h"
#include "goodsreportfixture.h"
#include "sqlfakes.h"
#include "support/localzone.h"
#include "platform/db/schemarunner.h"
#include "userreport/formula/formulavalue.h"
#include "userreport/sql/argumenttext.h"
#include "userreport/sql/reportdate.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportsql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace userreport;
using namespace userreporttest;

namespace {

// Codes from T01; names with NULL, the empty text and mixed case.
const TableGood RuleTableGoods[] = {
    { 100, "T01", nullptr },
    { 101, "T02", "" },
    { 102, "T03", "Coca-Cola" },
    { 103, "T04", "冰红茶" },
    { 104, "T05", "cola" },
    { 105, "T06", nullptr },
};

class ReportValueRulesTest : public GoodsReportTest
{
protected:
    void SetUp() override
    {
        GoodsReportTest::SetUp();
        if (HasFatalFailure())
            return;
        insertGoods(RuleTableGoods);
    }
};

// Whole numbers are 64 bits on both engines, whatever a column's first row
// holds; a column whose first row is whole keeps the fractions of the others.
TEST_P(ReportValueRulesTest, WholeNumbersBeyond32BitsKeepTheirValue)
{
    const ExpressionCase cases[] = {
        { "FLOOR(6901234500007)", "6901234500007" },
        { "[商品.商品] * 3000000000", "306000000000" },
        { "6901234500007 + [商品.商品]", "6901234500109" },
        { "-2147483649 * [商品.商品] / 102", "-2147483649" },
        { "CEILING(6901234500007.5)", "6901234500008" },
    };
    expectValues(cases);

    TRepQuery q = report(QString(),
        { QStringLiteral("CASE WHEN [商品.商品] = 100 THEN 1 ELSE [商品.商品] / 4.0 END"),
            QStringLiteral("6901234500000 + [商品.商品]") });
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
    EXPECT_EQ(rows(q, 2),
        QStringList({ "1|6901234500100", "25.25|6901234500101", "25.5|6901234500102", "25.75|6901234500103",
            "26|6901234500104", "26.25|6901234500105" }));

    // The wizard's total over 13-digit codes.
    TRepQuery total;
    addView(total, QStringLiteral("商品"), QStringLiteral("Commodity"));
    TRepField *sum = addField(total, UserFieldAlias, QStringLiteral("6901234500000 + [商品.商品]"), QString(),
        QStringLiteral("合计码"));
    sum->AggeRate = QStringLiteral("合计");
    total.WhereText = QStringLiteral("[商品.商品] >= 100");
    EXPECT_EQ(rows(total), QStringList({ "41407407000615" }));
}

// A date written 'yyyy/MM/dd' reads as the same date in every function that
// wants one, in a field and in a condition; a mixed or impossible one is no date.
TEST_P(ReportValueRulesTest, ADateWrittenWithSlashesIsThatDate)
{
    const ExpressionCase cases[] = {
        { "DATEDIFF('2023/07/03', '2023-07-05 10:00')", "2" },
        { "DATEDIFF('2023/07/03', '2023/07/03')", "0" },
        { "DAY('2024/02/29')", "29" },
        { "MONTH(' 2024/02/29 23:59:59.999 ')", "2" },
        { "YEAR('2024/02/29T08:00')", "2024" },
        { "DATEADD(day, 1, '2023/07/03 10:00')", "2023-07-04 10:00:00.000" },
        { "DATEPART(weekday, '2023/07/03')", "2" },
        { "dbo.UserCompareDate('2023/07/04', '2023-07-03')", "1" },
        { "DAY('2023/02/29')", "∅" },
        { "DAY('2023/07-03')", "∅" },
        { "DAY('2023-07/03')", "∅" },
        { "DAY('03/07/2023')", "7" }, // month first, as everywhere
    };
    expectValues(cases);
    EXPECT_EQ(codesWhere(QStringLiteral("DATEDIFF('2023/07/03', '2023-07-05') >= 0 并且 [商品.编码] <= 'T02'")),
        QStringLiteral("T01 T02"));
}

// A date in a zone's summer-time gap, midnight among them, reads as written.
TEST_P(ReportValueRulesTest, DatesInsideASummerTimeGapReadAsWritten)
{
    const struct
    {
        const char *zone;
        ExpressionCase cases[5];
    } zones[] = {
        { "America/Santiago",
            { { "YEAR('2024-09-08')", "2024" }, { "DAY('2024-09-08 00:30')", "8" },
                { "DATEDIFF('2024-09-07', '2024-09-08')", "1" },
                { "DATEADD(month, 1, '2024-08-08')", "2024-09-08 00:00:00.000" },
                { "dbo.UserCompareDate('2024-09-08', '2024-09-07')", "1" } } },
        { "Europe/Berlin",
            { { "DAY('2025-03-30 02:30')", "30" }, { "DATEPART(hour, '2025-03-30 02:30')", "2" },
                { "DATEADD(minute, 1, '2025-03-30 02:30')", "2025-03-30 02:31:00.000" },
                { "DATEADD(year, 1, '2024-03-30 02:30')", "2025-03-30 02:30:00.000" },
                { "MONTH('2025/03/30 02:59:59.999')", "3" } } },
    };
    for (const auto &z : zones) {
        testsupport::LocalZone zone(z.zone);
        SCOPED_TRACE(z.zone);
        expectValues(z.cases);
    }
}

// A LIKE pattern joined from a column keeps its ESCAPE after the whole pattern
// on PostgreSQL, which compares its text columns by code point.
TEST_P(ReportValueRulesTest, APatternJoinedFromAColumnIsMatchedWhole)
{
    const ExpressionCase cases[] = {
        { "[商品.编码] like [商品.编码] || '_'", "" },
        { "[商品.编码] || 'x' like [商品.编码] || '_'", "T01 T02 T03 T04 T05 T06" },
        { "[商品.名称] like [商品.编码] || '%'", "" },
        { "'T0' || [商品.编码] like 'T0' || [商品.编码] 并且 [商品.编码] like '%' || '1'", "T01" },
        { "[商品.名称] like UPPER([商品.名称]) || '%'", "T02 T04" },
        { "[商品.名称] not like [商品.名称] || '_' 并且 [商品.编码] <= 'T03'", "T02 T03" },
    };
    for (const ExpressionCase &c : cases) {
        try {
            EXPECT_EQ(codesWhere(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
}

// The rewrite's placing of the ESCAPE in the statements themselves: after the
// pattern's casts and collations, before what binds looser than LIKE.
TEST(ReportDialectLike, TheEscapeFollowsTheWholePattern)
{
    const ExpressionCase cases[] = {
        { "a LIKE b COLLATE \"C\" || '_'", "a LIKE TextOf(b COLLATE \"C\") || '_' ESCAPE ''" },
        { "a LIKE b::TEXT || '_' AND c", "a LIKE TextOf(b) || '_' ESCAPE '' AND c" },
        { "a LIKE b :: NUMERIC(10,2) || '%'", "a LIKE TextOf(ROUND(NumberOf(b),2)) || '%' ESCAPE ''" },
        { "a LIKE (b) COLLATE \"C\" = TRUE", "a LIKE (b) COLLATE \"C\" ESCAPE '' = TRUE" },
        { "a LIKE 'x' ESCAPE '!' OR b LIKE c", "a LIKE 'x' ESCAPE '!' OR b LIKE c ESCAPE ''" },
    };
    for (const ExpressionCase &c : cases)
        EXPECT_EQ(engineSql(platform::Engine::PostgreSQL, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// A name the report language does not know is refused before the statement
// runs, quoted or with a comment before its parenthesis.
TEST_P(ReportValueRulesTest, AnUnknownFunctionIsRefusedHoweverItIsWritten)
{
    const ExpressionCase unknown[] = {
        { "\"pg_sleep\"(5)", "pg_sleep" },
        { "pg_sleep/**/(5)", "pg_sleep" },
        { "pg_sleep /* 等 */ (5)", "pg_sleep" },
        { "pg_sleep--\n(5)", "pg_sleep" },
        { "ABS(\"sleep\" (1))", "sleep" },
        { "pg_catalog.\"pg_sleep\"(1)", "pg_catalog.pg_sleep" },
    };
    for (const auto &[text, name] : unknown) {
        const QString named = QStringLiteral("“%1”").arg(QString::fromUtf8(name));
        TRepQuery q = report(QString(), { QString::fromUtf8(text) });
        try {
            rows(q);
            ADD_FAILURE() << text << " ran";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(named)) << text << ": " << e.message().toStdString();
        }
    }
    // Known functions stay callable so written.
    EXPECT_EQ(value(QStringLiteral("ABS/* 绝对值 */(-2) + ABS (1)")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("'a'/**/||'b'")), QStringLiteral("ab"));
}

// A report nobody sorted lists its rows in one order on both engines: by its
// columns in turn, NULL first.
TEST_P(ReportValueRulesTest, RowsNobodySortedComeInOneOrder)
{
    TRepQuery q = report(QString());
    QStringList codes;
    for (const QString &row : rows(q))
        codes << row.section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("T01 T06 T02 T03 T05 T04"));
}

// A product beyond a double is NULL on both engines, as every other value out
// of range is: the report prints an empty cell instead of stopping.
TEST_P(ReportValueRulesTest, AProductBeyondADoubleIsNull)
{
    const ExpressionCase cases[] = {
        { "1e200 * 1e200", "∅" },
        { "[商品.商品] * 1e307", "∅" },
        { "-1e300 * [商品.商品] * 1e10", "∅" },
        { "1e150 * 1e150", "1e+300" },
    };
    expectValues(cases);
    TRepQuery q = report(QString(), { QStringLiteral("[商品.商品] * 1.75e306") });
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
    EXPECT_EQ(rows(q, 1),
        QStringList({ "T01|1.75e+308", "T02|1.7675e+308", "T03|1.785e+308", "T04|∅", "T05|∅", "T06|∅" }));
}

// A text reads as a number by one rule in a statement and in the report
// language: a decimal comma is a point where it cannot separate thousands.
TEST_P(ReportValueRulesTest, ATextReadsAsANumberByOneRule)
{
    const char *const texts[] = { "1,5", " 1,25 ", "1,2345", ",5", "1,", "-0,5", "1,5e2", "12", "1.5", ".5",
        "1,234", "1,234,567", "1.234,5", "12,345.6", "1,234e2", ",", "1,5x", "" };
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        QString formula = NullCell;
        try {
            formula = QString::number(std::fabs(formulaTextToDouble(text)), 'g', 15);
        } catch (const platform::EConvertError &) {
        }
        try {
            EXPECT_EQ(value(QStringLiteral("ABS('%1')").arg(text)), formula) << t;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << t << ": " << e.message().toStdString();
        }
    }
    EXPECT_EQ(value(QStringLiteral("ABS('1,5')")), QStringLiteral("1.5"));
    EXPECT_EQ(value(QStringLiteral("ABS('1,234')")), NullCell);
    EXPECT_EQ(value(QStringLiteral("LEFT('abc', '2,5')")), QStringLiteral("ab"));
}

// A number joined to a text, by "||" or by "+" beside a text, is its text as
// the text functions read it: a 4-decimal price without its trailing zeros, a
// double by its 15 digits, a whole number as it is; NULL stays NULL.
TEST_P(ReportValueRulesTest, ANumberJoinsATextAsItsText)
{
    exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                        "returntag, amount) values ('J1', 1, '2026-06-15 10:30:00.000', 1, 1, 1, 0)"));
    const struct
    {
        QVariant item;
        double quantity;
        const char *price;
        double amount;
    } lines[] = {
        { 1, 1.5, "3.55", 1.5 * 3.55 },
        { 2, 2, "45.505", 91.01 },
        { QVariant(QMetaType(QMetaType::Int)), 0.1, "12", 0.1 + 0.2 },
    };
    for (const auto &l : lines)
        exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, "
                            "amount) values ('J1', :item, 100, :quantity, :price, :amount)"),
            { { QStringLiteral("item"), l.item }, { QStringLiteral("quantity"), l.quantity },
                { QStringLiteral("price"), QString::fromUtf8(l.price).toDouble() },
                { QStringLiteral("amount"), l.amount } });

    const ExpressionCase cases[] = {
        { "[销售明细.单价] || '元'", "3.55元 45.505元 12元" },
        { "[销售明细.单价] + '元'", "3.55元 45.505元 12元" },
        { "'单价' + [销售明细.单价]", "单价3.55 单价45.505 单价12" },
        { "[销售明细.金额] + '元'", "5.325元 91.01元 0.3元" },
        { "[销售明细.数量] * [销售明细.单价] + '元'", "5.325元 91.01元 1.2元" },
        { "'合计：' + [销售明细.数量] * [销售明细.单价]", "合计：5.325 合计：91.01 合计：1.2" },
        { "[销售明细.行号] + '行'", "1行 2行 ∅" },
        { "'第' + [销售明细.行号] + '行'", "第1行 第2行 ∅" },
        { "'第' || ([销售明细.行号] + 1) || '行'", "第2行 第3行 ∅" },
        { "([销售明细.数量] + 1) || ''", "2.5 3 1.1" },
        { "'x' || -[销售明细.单价] * 2", "x-7.1 x-91.01 x-24" },
        { "ISNULL([销售明细.行号], 0) + 1", "2 3 1" },
        { "LEFT('价' + [销售明细.单价], 3) + '|'", "价3.| 价45| 价12|" },
    };
    for (const ExpressionCase &c : cases) {
        TRepQuery q;
        addView(q, QStringLiteral("销售明细"), QStringLiteral("PosComputerBillDetail"));
        addField(q, QStringLiteral("销售明细"), QStringLiteral("UnitQty"), QString(), QStringLiteral("数量"));
        addField(q, UserFieldAlias, QString::fromUtf8(c.text), QString(), QStringLiteral("值"));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("数量"), QString(), QStringLiteral("升序"));
        q.WhereText = QStringLiteral("[销售明细.单号] = 'J1'");
        try {
            QStringList values;
            for (const QString &row : rows(q, 1))
                values << row;
            // Sorted by quantity: 0.1 (no line number) first.
            values.append(values.takeFirst());
            EXPECT_EQ(values.join(QLatin1Char(' ')), QString::fromUtf8(c.expected)) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
}

TAVOR_ENGINE_TEST_SUITE(ReportValueRulesTest);

} // namespace

namespace {

// PostgreSQL's functions read a text by the same patterns as SQLite's and the
// report language: a pattern changed on one side alone gives two answers.
TEST(ReportRulePatterns, TheBooksFunctionsReadTextsByTheRulesPatterns)
{
    QFile file(QDir(platform::SchemaRunner::defaultRoot()).filePath(QStringLiteral("accountbook/postgresql.sql")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString schema = QString::fromUtf8(file.readAll());
    for (const QString *pattern : { &numberTextPattern(), &reportDatePattern() })
        EXPECT_TRUE(schema.contains(QLatin1Char('\'') + *pattern + QLatin1Char('\''))) << pattern->toStdString();
}

} // namespace
