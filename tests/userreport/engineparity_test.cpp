// One report, one answer on both engines: a shared table of expressions,
// conditions, sort keys and groups over the same rows, run through the report
// SQL on SQLite and on PostgreSQL, each expecting the same text. ctest runs it
// under several time zones as well (tests/userreport/CMakeLists.txt).
//
// A new SQL translation or function adds its rows here.

#include "goodsreportfixture.h"
#include "platform/db/query.h"
#include "platform/exception.h"
#include "platform/text/simplecase.h"
#include "sqlfakes.h"
#include "support/localzone.h"
#include "userreport/sql/reportsql.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/wizard/resultrows.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

using namespace userreport;
using namespace userreporttest;

namespace {

// Commodities of the table: NULL and empty names, mixed case, a quote, Han
// characters whose code-point order differs from their pinyin order, a
// character beyond the basic plane.
const TableGood TableGoods[] = {
    { 100, "T01", nullptr },
    { 101, "T02", "" },
    { 102, "T03", "Coca-Cola® Zero™" },
    { 103, "T04", "O'Brien牌" },
    { 104, "T05", "cola lite" },
    { 105, "T06", "冰红茶" },
    { 106, "T07", "罐装水" },
    { 107, "T08", "中药" },
    { 108, "T09", "北京" },
    { 109, "T10", "阿胶" },
    { 110, "T11", "🍎苹果" },
    { 111, "T12", nullptr },
};

// A call of each catalogue function for each argument it reads as one of
// `kinds`: that argument %1, the others plain values of their kind.
QStringList callsReading(std::initializer_list<ArgumentKind> kinds)
{
    const auto plain = [](ArgumentKind kind) {
        switch (kind) {
        case ArgumentKind::Number:
        case ArgumentKind::Count:
            return QStringLiteral("2");
        case ArgumentKind::Text:
            return QStringLiteral("'x12.5'");
        case ArgumentKind::Date:
            return QStringLiteral("'2000-01-01'");
        default:
            return QStringLiteral("day");
        }
    };
    QStringList calls;
    for (const SqlFunctionEntry &f : SqlFunctionCatalogue::entries())
        for (qsizetype i = 0; i < f.Reads.size(); ++i) {
            if (std::find(kinds.begin(), kinds.end(), f.Reads[i]) == kinds.end())
                continue;
            QStringList arguments;
            for (qsizetype j = 0; j < f.Reads.size(); ++j)
                arguments << (j == i ? QStringLiteral("%1") : plain(f.Reads[j]));
            calls << f.Name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    return calls;
}

class EngineParityTest : public GoodsReportTest
{
protected:
    void SetUp() override
    {
        GoodsReportTest::SetUp();
        if (HasFatalFailure())
            return;
        insertGoods(TableGoods);
        if (!isSQLite()) {
            // A book set up on a Chinese system: its text columns order by pinyin,
            // and the server's clock runs in UTC.
            exec(QStringLiteral("alter table Commodity alter column Name type varchar(100) collate \"zh-x-icu\""));
            exec(QStringLiteral("alter database \"%1\" set TimeZone = 'UTC'").arg(databaseName()));
        }
    }

    // Three bills around a day's end and a summer-time change, L1 to L3.
    void addBills()
    {
        for (const char *bill : { "'L1', 1, '2025-03-09 23:59:59.999'", "'L2', 1, '2025-03-10 00:00:00.000'",
                 "'L3', 1, '2025-11-02 01:30:00.000'" })
            exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, "
                                "classid, returntag) values (%1, 1, 1, 1)")
                    .arg(QString::fromUtf8(bill)));
    }
    // A report of the bills' numbers, in order, that the condition selects.
    static TRepQuery billsReport(const QString &condition)
    {
        TRepQuery q;
        addView(q, QStringLiteral("销售单"), QStringLiteral("PosComputerBill"));
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("单号"), QString(), QStringLiteral("升序"));
        q.WhereText = QStringLiteral("[销售单.单号] like 'L%' 并且 ") + condition;
        return q;
    }
    // The numbers of the bills the condition selects, in order.
    QString billsWhere(const QString &condition)
    {
        TRepQuery q = billsReport(condition);
        QStringList bills;
        for (const QString &row : rows(q))
            bills << row.section(QLatin1Char('|'), 0, 0);
        return bills.join(QLatin1Char(' '));
    }
    // Each condition selects the bills expected.
    void expectBills(std::span<const ExpressionCase> cases)
    {
        for (const ExpressionCase &c : cases) {
            try {
                EXPECT_EQ(billsWhere(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
            } catch (const platform::Exception &e) {
                ADD_FAILURE() << c.text << ": " << e.message().toStdString();
            }
        }
    }

    // Each condition selects the goods of the codes expected.
    void expectCodes(std::span<const ExpressionCase> cases)
    {
        for (const ExpressionCase &c : cases) {
            try {
                EXPECT_EQ(codesWhere(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
            } catch (const platform::Exception &e) {
                ADD_FAILURE() << c.text << ": " << e.message().toStdString();
            }
        }
    }

    // Each call (%1 its argument) gives the same value over each case's text
    // as over its expected argument.
    void expectAlike(const QStringList &calls, std::span<const ExpressionCase> cases)
    {
        for (const QString &f : calls) {
            QStringList both; // each case's call, then the call on what it is to read as
            for (const ExpressionCase &c : cases)
                both << f.arg(QString::fromUtf8(c.text)) << f.arg(QString::fromUtf8(c.expected));
            const QStringList got = values(both);
            for (qsizetype i = 0; i < both.size(); i += 2) {
                if (got[i].startsWith(Refused) || got[i + 1].startsWith(Refused))
                    ADD_FAILURE() << qPrintable(both[i]) << ": " << qPrintable(got[i]) << " / " << qPrintable(got[i + 1]);
                else
                    EXPECT_EQ(got[i], got[i + 1]) << qPrintable(both[i]);
            }
        }
    }
};

// What each engine would leave open: the dialect fixes one answer.
TEST_P(EngineParityTest, ExpressionsGiveOneValue)
{
    const ExpressionCase cases[] = {
        // A zero divisor and a value outside a function's domain: an empty cell.
        { "[商品.商品] / 0", "∅" },
        { "[商品.商品] / ([商品.商品] - 102)", "∅" },
        { "10.5 / (2 - 2) + 1", "∅" },
        { "[商品.商品] % 0", "∅" },
        { "[商品.商品] / 2", "51" },
        { "SQRT(-4)", "∅" },
        { "SQRT(102 - [商品.商品])", "0" },
        { "LOG(0)", "∅" },
        { "LOG10(0)", "∅" },
        { "ACOS(2)", "∅" },
        { "SQRT(16) / 2", "2" },
        // Month ends stay month ends.
        { "DATEADD(month, 1, '2025-01-31')", "2025-02-28 00:00:00.000" },
        { "DATEADD(mm, 1, '2025-03-31 18:45:10.250')", "2025-04-30 18:45:10.250" },
        { "DATEADD(month, -1, '2025-03-31')", "2025-02-28 00:00:00.000" },
        { "DATEADD(year, 1, '2024-02-29')", "2025-02-28 00:00:00.000" },
        { "DATEADD(yy, -4, '2024-02-29 23:59:59.999')", "2020-02-29 23:59:59.999" },
        { "DATEADD(quarter, 1, '2024-11-30')", "2025-02-28 00:00:00.000" },
        { "DATEADD(day, 1, '2025-02-28 23:59:59.999')", "2025-03-01 23:59:59.999" },
        // Characters, not UTF-16 units.
        { "LEFT('🍎苹果', 2)", "🍎苹" },
        { "LEFT('🍎苹果', 1)", "🍎" },
        { "RIGHT('苹果🍎', 1)", "🍎" },
        { "RIGHT('🍎苹果', 5)", "🍎苹果" },
        // Words end at every character that cannot be part of a name.
        { "[商品.编码]||'-'||[商品.名称]", "T03-Coca-Cola® Zero™" },
        { "'x'||ISNULL(NULL,'无')||[商品.编码]", "x无T03" },
        { "ISNULL(NULL,'无')\u3000||\u3000'-'", "无-" },
        { "UPPER(\r\n[商品.编码])", "T03" },
        // "+" between texts joins them, as on the old server; between numbers it adds.
        { "[商品.编码] + '-' + [商品.名称]", "T03-Coca-Cola® Zero™" },
        { "'🍎' +'苹果'", "🍎苹果" },
        { "[商品.商品] + 1", "103" },
        { "[商品.商品] + [商品.商品]", "204" },
        // One reading of the expression: joins, casts, quoting forms and collations on their nodes.
        { "CASE WHEN [商品.商品] > 100 THEN 'a' ELSE 'b' END + [商品.商品]", "a102" },
        { "[商品.商品] + CASE WHEN 1=1 THEN '号' END", "102号" },
        { "NULLIF([商品.编码],'') + [商品.商品]", "T03102" },
        { "COALESCE(NULLIF([商品.编码],'T03'),'无') + [商品.商品] * 2", "无204" },
        { "CAST([商品.商品] AS VARCHAR(20)) + '元'", "102元" },
        { "[商品.商品]::double precision / 4", "25.5" },
        { "$$O'Brien$$ || [商品.编码]", "O'BrienT03" },
        { "$t$a$$b$t$ + /* /* nested */ */ [商品.编码]", "a$$bT03" },
        { "E'a\\'b' || U&'\\4E2D' || U&'!4E2D' UESCAPE '!'", "a'b中中" },
        { "[商品.名称] COLLATE \"C\" || [商品.编码] COLLATE pg_catalog.\"C\"", "Coca-Cola® Zero™T03" },
        { "CASE WHEN [商品.名称] like CASE WHEN 1=1 THEN '%Cola%' ELSE '%' END THEN 1 ELSE 0 END", "1" },
        { "CASE WHEN [商品.名称] like any ('x%', '%Zero%') THEN 1 ELSE 0 END", "1" },
        { "DATEADD(day, 1, DATEADD(day, 1, DATEADD(day, 1, '2025-02-27')))", "2025-03-02 00:00:00.000" },
        { "DATEADD(day, 9999999, '2025-02-27')", "∅" },
        // A product beyond a double: an empty cell, not a stopped report.
        { "[商品.商品] * 1e300 * 1e300", "∅" },
    };
    expectValues(cases);
}

// Every function the expression editors offer, over NULL, 0, a negative number,
// a fraction and, where it takes a text, the empty text and one outside GBK
// (🍎 lies beyond the basic plane): one value on both engines, the old
// server's where the engines part.
const ExpressionCase FunctionCases[] = {
    { "ABS(NULL)", "∅" }, { "ABS(0)", "0" }, { "ABS(-2.5)", "2.5" }, { "ABS(0.25)", "0.25" },
    { "ACOS(NULL)", "∅" }, { "ACOS(0)", "1.5707963267949" }, { "ACOS(-2.5)", "∅" }, { "ACOS(0.25)", "1.31811607165282" },
    { "ASIN(NULL)", "∅" }, { "ASIN(0)", "0" }, { "ASIN(-2.5)", "∅" }, { "ASIN(0.25)", "0.252680255142079" },
    { "ATAN(NULL)", "∅" }, { "ATAN(0)", "0" }, { "ATAN(-2.5)", "-1.19028994968253" }, { "ATAN(0.25)", "0.244978663126864" },
    { "ATAN2(NULL, 1)", "∅" }, { "ATAN2(0, 0)", "0" }, { "ATAN2(-2.5, 0.25)", "-1.47112767430373" },
    { "CEILING(NULL)", "∅" }, { "CEILING(0)", "0" }, { "CEILING(-2.5)", "-2" }, { "CEILING(0.25)", "1" },
    { "COS(NULL)", "∅" }, { "COS(0)", "1" }, { "COS(-2.5)", "-0.801143615546934" }, { "COS(0.25)", "0.968912421710645" },
    { "COT(NULL)", "∅" }, { "COT(0)", "∅" }, { "COT(-2.5)", "1.33864812830415" }, { "COT(0.25)", "3.91631736464594" },
    { "DEGREES(NULL)", "∅" }, { "DEGREES(0)", "0" }, { "DEGREES(-2.5)", "-143.239448782706" },
    { "DEGREES(0.25)", "14.3239448782706" },
    { "EXP(NULL)", "∅" }, { "EXP(0)", "1" }, { "EXP(-2.5)", "0.0820849986238988" }, { "EXP(0.25)", "1.28402541668774" },
    { "FLOOR(NULL)", "∅" }, { "FLOOR(0)", "0" }, { "FLOOR(-2.5)", "-3" }, { "FLOOR(0.25)", "0" },
    { "LOG(NULL)", "∅" }, { "LOG(0)", "∅" }, { "LOG(-2.5)", "∅" }, { "LOG(0.25)", "-1.38629436111989" },
    { "LOG10(NULL)", "∅" }, { "LOG10(0)", "∅" }, { "LOG10(-2.5)", "∅" }, { "LOG10(0.25)", "-0.602059991327962" },
    // C's log10 on both engines, never ln(x) / ln(10), which misses these in the 15th digit.
    { "LOG10(8)", "0.903089986991944" }, { "LOG10(160)", "2.20411998265593" }, { "LOG10(625)", "2.79588001734408" },
    { "LOG10('1000')", "3" },
    { "PI()", "3.14159265358979" }, { "ROUND(PI(), 2)", "3.14" },
    { "POWER(NULL, 2)", "∅" }, { "POWER(2, NULL)", "∅" }, { "POWER(0, 2)", "0" }, { "POWER(0, 0)", "1" },
    { "POWER(0, -1)", "∅" }, { "POWER(-2.5, 2)", "6.25" }, { "POWER(-8, 0.5)", "∅" }, { "POWER(-8, -1)", "-0.125" },
    { "POWER(0.25, 0.5)", "0.5" },
    { "RADIANS(NULL)", "∅" }, { "RADIANS(0)", "0" }, { "RADIANS(-2.5)", "-0.0436332312998582" },
    { "RADIANS(0.25)", "0.00436332312998582" },
    // A fresh number each call, from 0 up to 1.
    { "CASE WHEN RAND() >= 0 AND RAND(NULL) < 1 AND RAND(-2.5) >= 0 THEN 1 ELSE 0 END", "1" },
    { "CASE WHEN RAND(0) < 1 AND RAND(0.25) < 1 THEN 1 ELSE 0 END", "1" },
    { "ROUND(NULL, 1)", "∅" }, { "ROUND(2.5, NULL)", "∅" }, { "ROUND(0, 1)", "0" }, { "ROUND(-2.5, 0)", "-3" },
    { "ROUND(0.25, 1)", "0.3" }, { "ROUND(2.675, -1)", "0" }, { "ROUND(1234567.89, -1)", "1234570" },
    { "ROUND(1234567.89, -2)", "1234600" }, { "ROUND(-15, -1)", "-20" }, { "ROUND(-1234567.89, -3)", "-1235000" },
    { "SIN(NULL)", "∅" }, { "SIN(0)", "0" }, { "SIN(-2.5)", "-0.598472144103957" }, { "SIN(0.25)", "0.247403959254523" },
    { "SQUARE(NULL)", "∅" }, { "SQUARE(0)", "0" }, { "SQUARE(-2.5)", "6.25" }, { "SQUARE(0.25)", "0.0625" },
    { "SQRT(NULL)", "∅" }, { "SQRT(0)", "0" }, { "SQRT(-2.5)", "∅" }, { "SQRT(0.25)", "0.5" },
    { "TAN(NULL)", "∅" }, { "TAN(0)", "0" }, { "TAN(-2.5)", "0.74702229723866" }, { "TAN(0.25)", "0.255341921221036" },
    // Texts: characters, never bytes or UTF-16 units.
    { "ASC(NULL)", "∅" }, { "ASC('')", "∅" }, { "ASC('A')", "65" }, { "ASC('🍎苹果')", "127822" }, { "ASC('中')", "20013" },
    { "CHARINDEX(NULL, 'abc')", "∅" }, { "CHARINDEX('b', NULL)", "∅" }, { "CHARINDEX('', 'abc')", "1" },
    { "CHARINDEX('x', '')", "0" }, { "CHARINDEX('果', '🍎苹果')", "3" }, { "CHARINDEX('🍎', 'a🍎')", "2" },
    { "LEFT(NULL, 2)", "∅" }, { "LEFT('abc', NULL)", "∅" }, { "LEFT('', 2)", "" }, { "LEFT('🍎苹果', 0)", "" },
    { "LEFT('🍎苹果', -1)", "" }, { "LEFT('🍎苹果', 2)", "🍎苹" },
    { "LENGTH(NULL)", "∅" }, { "LENGTH('')", "0" }, { "LENGTH('🍎苹果')", "3" }, { "LENGTH('a ')", "2" },
    { "LOWER(NULL)", "∅" }, { "LOWER('')", "" }, { "LOWER('🍎AbC')", "🍎abc" },
    { "LTRIM(NULL)", "∅" }, { "LTRIM('')", "" }, { "LTRIM('  🍎 ')", "🍎 " },
    { "REPLACE(NULL, 'a', 'b')", "∅" }, { "REPLACE('', 'a', 'b')", "" }, { "REPLACE('🍎a🍎', '🍎', '-')", "-a-" },
    { "REVERSE(NULL)", "∅" }, { "REVERSE('')", "" }, { "REVERSE('🍎苹果')", "果苹🍎" },
    { "RIGHT(NULL, 2)", "∅" }, { "RIGHT('', 2)", "" }, { "RIGHT('🍎苹果', 0)", "" }, { "RIGHT('🍎苹果', -1)", "" },
    { "RIGHT('苹果🍎', 2)", "果🍎" },
    { "RTRIM(NULL)", "∅" }, { "RTRIM('')", "" }, { "RTRIM(' 🍎  ')", " 🍎" },
    { "SPACE(NULL)", "∅" }, { "SPACE(0)", "" }, { "SPACE(-2)", "∅" }, { "'[' || SPACE(2.5) || ']'", "[  ]" },
    { "STUFF(NULL, 1, 1, 'x')", "∅" }, { "STUFF('🍎苹果', 2, 1, '-')", "🍎-果" }, { "STUFF('abc', 0, 1, 'x')", "∅" },
    { "STUFF('', 1, 0, 'x')", "∅" }, { "STUFF('abc', 4, 0, 'x')", "∅" },
    { "SUBSTRING(NULL, 1, 2)", "∅" }, { "SUBSTRING('', 1, 2)", "" }, { "SUBSTRING('🍎苹果', 2, 5)", "苹果" },
    { "SUBSTRING('abc', 0, 2)", "a" }, { "SUBSTRING('abc', -1, 3)", "a" }, { "SUBSTRING('abc', 2, -1)", "" },
    { "UPPER(NULL)", "∅" }, { "UPPER('')", "" }, { "UPPER('🍎aBc')", "🍎ABC" },
    // Dates: a fractional count loses its fraction, as on the old server.
    { "DATEADD(day, NULL, '2025-01-31')", "∅" }, { "DATEADD(month, 1, NULL)", "∅" },
    { "DATEADD(month, 0, '2025-01-31')", "2025-01-31 00:00:00.000" },
    { "DATEADD(month, -1, '2025-03-31')", "2025-02-28 00:00:00.000" },
    { "DATEADD(month, 1.5, '2025-01-31')", "2025-02-28 00:00:00.000" },
    { "DATEADD(month, 1.5, '2025-02-15')", "2025-03-15 00:00:00.000" },
    { "DATEADD(quarter, 1.5, '2025-01-31')", "2025-04-30 00:00:00.000" },
    { "DATEADD(day, -1.5, '2025-03-01 10:00:00.000')", "2025-02-28 10:00:00.000" },
    { "DATEADD(hour, 0.9, '2025-03-01 10:00:00.000')", "2025-03-01 10:00:00.000" },
    { "DATEDIFF(NULL, '2025-01-01')", "∅" }, { "DATEDIFF('2025-01-01', '2025-01-01')", "0" },
    { "DATEDIFF('2025-03-01', '2025-02-28')", "-1" }, { "DATEDIFF('2025-01-01 23:59:00', '2025-01-02 00:01:00')", "1" },
    { "DATEPART(month, NULL)", "∅" }, { "DATEPART(weekday, '2025-03-09')", "1" }, { "DATEPART(week, '2025-01-01')", "1" },
    { "DATEPART(dayofyear, '2024-12-31')", "366" }, { "DATEPART(quarter, '2025-11-02')", "4" },
    { "DATEPART(hour, '2025-03-09 23:59:59.999')", "23" },
    { "DAY(NULL)", "∅" }, { "DAY('2025-02-28 23:59:59.999')", "28" },
    { "MONTH(NULL)", "∅" }, { "MONTH('2025-02-28')", "2" },
    { "YEAR(NULL)", "∅" }, { "YEAR('2024-12-31 23:59:59.999')", "2024" },
    { "CASE WHEN DATEDIFF(GETDATE(), GETDATE()) = 0 THEN 1 ELSE 0 END", "1" },
    { "CASE WHEN GETDATE() > '2025-01-01' THEN 1 ELSE 0 END", "1" },
    // The book's own comparisons: -1, 0 or 1; texts by code point.
    { "dbo.UserCompareNumber(NULL, 1)", "∅" }, { "dbo.UserCompareNumber(0, 0)", "0" },
    { "dbo.UserCompareNumber(-2.5, 0.25)", "-1" }, { "dbo.UserCompareNumber(0.25, -2.5)", "1" },
    { "dbo.UserCompareString(NULL, 'a')", "∅" }, { "dbo.UserCompareString('', '')", "0" },
    { "dbo.UserCompareString('', 'a')", "-1" }, { "dbo.UserCompareString('ｚ', '🍎')", "-1" },
    { "dbo.NoUpUserCompareString('abc', 'ABC')", "0" }, { "dbo.NoUpUserCompareString(NULL, 'a')", "∅" },
    { "dbo.NoUpUserCompareString('🍎a', '🍎B')", "-1" },
    { "dbo.UserCompareDate(NULL, '2025-01-01')", "∅" },
    { "dbo.UserCompareDate('2025-01-01 10:00:00', '2025-01-01 09:00:00')", "0" },
    { "dbo.UserCompareDate('2024-12-31', '2025-01-01')", "-1" },
    { "dbo.NumberQuery2(NULL, '2025-01-01', 1, 2)", "2" }, { "dbo.NumberQuery2('2025-01-02', '2025-01-01', 1, 2)", "1" },
    { "dbo.NumberQuery2('2025-01-01', '2025-01-01 23:00:00', 1, 2)", "2" },
    { "dbo.NumberQuery1('2025-01-01', '2025-01-31', '2025-01-31 18:00:00', 1, 2)", "1" },
    { "dbo.NumberQuery1('2025-01-01', '2025-01-31', NULL, 1, 2)", "2" },
    { "dbo.NumberQuery1('2025-01-01', '2025-01-31', '2025-02-01', 0.25, -2.5)", "-2.5" },
    { "ISNULL(NULL, '🍎')", "🍎" }, { "ISNULL('', 'x')", "" }, { "ISNULL(0, 1)", "0" }, { "ISNULL(NULL, NULL)", "∅" },
    { "ISNULL (NULL, 'x')", "x" }, { "isnull\t(NULL, -2.5)", "-2.5" },
    { " CASE  NULL  When NULL then 1 else 2 end ", "2" }, { " CASE  ''  When '' then '🍎' else 'x' end ", "🍎" },
};

TEST_P(EngineParityTest, EveryFunctionGivesOneValue)
{
    expectValues(FunctionCases);
}

// A text given where a number, a count or a date is wanted: a text that reads
// as one is that value, any other text is NULL, never a refused statement
// (PostgreSQL would stop the report, SQLite read 0 or the digits in front).
const ExpressionCase TextArgumentCases[] = {
    // Numbers: blanks around, a sign, a point, an exponent; nothing else.
    { "ABS(' -12 ')", "12" }, { "ABS('1e3')", "1000" }, { "ABS('-.5')", "0.5" }, { "ABS('5.')", "5" },
    { "ABS('+2.5E-1')", "0.25" }, { "ABS('')", "∅" }, { "ABS(' ')", "∅" }, { "ABS('SP001')", "∅" },
    { "ABS('12abc')", "∅" }, { "ABS('1,234')", "∅" }, { "ABS('0x1A')", "∅" }, { "ABS('Infinity')", "∅" },
    { "ABS('NaN')", "∅" }, { "ABS('１２')", "∅" }, { "ABS('1e999')", "∅" }, { "ABS('2025-01-01')", "∅" },
    { "ABS('12\n')", "∅" },
    { "ABS([商品.编码])", "∅" }, { "ABS([商品.名称])", "∅" }, { "ABS([商品.商品] - 200)", "98" },
    { "ATAN2('', 1)", "∅" }, { "ATAN2(' 0 ', '0')", "0" },
    { "POWER('SP001', 2)", "∅" }, { "POWER(2, ' 3 ')", "8" }, { "POWER('-8', '0.5')", "∅" },
    { "ROUND('1234567.89', '-1')", "1234570" }, { "ROUND(' 2.5 ', 0)", "3" }, { "ROUND(2.5, 'SP001')", "∅" },
    { "ROUND(2.25, 1.9)", "2.3" }, { "ROUND(1234.5, -1.9)", "1230" }, { "ROUND(2.5, '')", "∅" },
    { "dbo.UserCompareNumber('', 1)", "∅" }, { "dbo.UserCompareNumber(' 12 ', '1e1')", "1" },
    { "dbo.UserCompareNumber([商品.编码], 1)", "∅" },
    // Counts: the number's fraction goes; beyond a count, NULL.
    { "LEFT('🍎苹果', '')", "∅" }, { "LEFT('🍎苹果', ' 2 ')", "🍎苹" }, { "RIGHT('🍎苹果', '1.9')", "果" },
    { "LEFT('abc', 2.9)", "ab" }, { "LEFT('abc', 1e10)", "∅" }, { "LEFT('abc', [商品.编码])", "∅" },
    { "SUBSTRING('abc', 'x', 1)", "∅" }, { "SUBSTRING('abc', '2', '1e1')", "bc" }, { "SUBSTRING('abc', 1.5, 1.5)", "a" },
    { "STUFF('abc', '2', '1', 'x')", "axc" }, { "STUFF('abc', 2, 'SP001', 'x')", "∅" },
    { "SPACE('')", "∅" }, { "'[' || SPACE(' 2 ') || ']'", "[  ]" }, { "SPACE('SP001')", "∅" },
    { "DATEADD(day, '', '2025-01-01')", "∅" }, { "DATEADD(day, ' 2 ', '2025-01-01')", "2025-01-03 00:00:00.000" },
    { "DATEADD(month, 'SP001', '2025-01-01')", "∅" },
    // Dates: a real day in a form of the report's date reader, a time after blanks or a T; nothing else.
    { "DATEADD(day, 1, '')", "∅" }, { "DATEADD(month, 1, 'SP001')", "∅" }, { "DATEADD(month, 1, '2025-02-30')", "∅" },
    { "DATEADD(month, 1, ' 2025-01-31T10:00 ')", "2025-02-28 10:00:00.000" },
    { "DATEADD(second, 1, '2025-01-31 10:00:59.5')", "2025-01-31 10:01:00.500" },
    { "DATEADD(day, 1, [商品.编码])", "∅" }, { "DATEADD(day, 1, 20250101)", "∅" },
    { "DATEDIFF('', '2025-01-01')", "∅" }, { "DATEDIFF('2025-01-01', 'now')", "∅" },
    { "DATEDIFF('2025-01-01 23:00', '2025-01-02')", "1" }, { "DATEDIFF('2025-01-01', '01/02/2025')", "1" },
    { "DATEPART(month, '')", "∅" }, { "DATEPART(hour, '2025-01-01 24:00:00')", "∅" },
    { "DATEPART(minute, '2025-01-01 10:59')", "59" },
    { "DAY('')", "∅" }, { "DAY('2025-01-01garbage')", "∅" }, { "DAY('2024-02-29')", "29" }, { "DAY('2023-02-29')", "∅" },
    { "MONTH('SP001')", "∅" }, { "MONTH('2025-13-01')", "∅" }, { "MONTH('2025-1-5')", "1" },
    { "YEAR('0000-01-01')", "∅" }, { "YEAR('2000-02-29')", "2000" }, { "YEAR('1900-02-29')", "∅" },
    { "YEAR(2025)", "∅" }, { "YEAR([商品.名称])", "∅" },
    { "dbo.UserCompareDate('', '2025-01-01')", "∅" }, { "dbo.UserCompareDate('2025-01-01', 'x')", "∅" },
    { "dbo.UserCompareDate(' 2025-01-02 ', '2025-01-01 23:59')", "1" },
    { "dbo.NumberQuery2('', '2025-01-01', 1, 2)", "2" }, { "dbo.NumberQuery2('2025-01-02', '2025-01-01', '1e1', 2)", "10" },
    { "dbo.NumberQuery2('2025-01-02', '2025-01-01', 'SP001', 2)", "∅" },
    { "dbo.NumberQuery1('2025-01-01', '2025-01-31', '', 1, 2)", "2" },
    { "dbo.NumberQuery1('2025-01-01', '', '2025-01-15', 1, ' 2 ')", "2" },
};

TEST_P(EngineParityTest, TextArgumentsAreReadByOneRule)
{
    expectValues(TextArgumentCases);
}

// A value beyond a double or a count, or a date outside the years 1 to 9999:
// NULL on both engines (PostgreSQL would stop the report, SQLite give infinity),
// never a refused statement; a result below a double's least is 0.
const ExpressionCase BeyondRangeCases[] = {
    { "EXP(1000)", "∅" }, { "EXP('710')", "∅" }, { "EXP([商品.商品] * 10)", "∅" }, { "EXP(-1000)", "0" },
    { "CASE WHEN EXP(709) > 8e307 THEN 1 ELSE 0 END", "1" },
    { "POWER(10, 400)", "∅" }, { "POWER(-10, 401)", "∅" }, { "POWER('1e99', 4)", "∅" }, { "POWER(0.5, 2000)", "0" },
    { "POWER(10, -400)", "0" }, { "POWER([商品.商品], 200)", "∅" }, { "POWER(2, [商品.商品] * 11)", "∅" },
    { "CASE WHEN POWER(2, 1023) > 8e307 THEN 1 ELSE 0 END", "1" }, { "POWER(1, 1e300)", "1" },
    { "SQUARE(1e200)", "∅" }, { "SQUARE('-1e200')", "∅" }, { "SQUARE(1e-200)", "0" }, { "SQUARE([商品.商品])", "10404" },
    { "DEGREES(1e307)", "∅" }, { "DEGREES(-1e307)", "∅" }, { "CASE WHEN DEGREES(1e306) > 5e307 THEN 1 ELSE 0 END", "1" },
    { "COT(POWER(10, -310))", "∅" }, { "ROUND(2.5, -400)", "0" }, { "ROUND(NULL, -400)", "∅" },
    // Counts beyond 32 bits, and dates beyond the calendar.
    { "LEFT('abc', 10000000000)", "∅" }, { "SUBSTRING('abc', 1, 99999999999)", "∅" }, { "SPACE(10000000000)", "∅" },
    { "DATEADD(day, 10000000000, '2025-01-01')", "∅" }, { "DATEADD(day, '1e10', '2025-01-01')", "∅" },
    { "DATEADD(day, 3660000, '2025-01-01')", "∅" }, { "DATEADD(week, 600000, '2025-01-01')", "∅" },
    { "DATEADD(month, 120001, '2025-01-01')", "∅" }, { "DATEADD(quarter, -40001, '2025-01-01')", "∅" },
    { "DATEADD(year, 8000, '2025-01-01')", "∅" }, { "DATEADD(year, -2025, '2025-01-01')", "∅" },
    { "DATEADD(hour, -87700001, '2025-01-01')", "∅" }, { "DATEADD(minute, -2147483648, '2025-01-01')", "∅" },
    { "DATEADD(year, 7974, '2025-01-01')", "9999-01-01 00:00:00.000" },
    { "DATEADD(second, 2147483647, '2025-01-01')", "2093-01-19 03:14:07.000" },
    { "DATEADD(minute, 2147483647, '2025-01-01')", "6108-01-25 02:07:00.000" },
    { "DATEADD(hour, -17700000, '2025-01-01')", "0005-10-18 00:00:00.000" },
};

TEST_P(EngineParityTest, ValuesBeyondTheirRangeAreNull)
{
    expectValues(BeyondRangeCases);
    // A number's text, or digits, beyond a double; 301 digits are within it.
    const QString beyond = QStringLiteral("1") + QString(400, u'0');
    EXPECT_EQ(value(QStringLiteral("ABS('%1')").arg(beyond)), NullCell);
    EXPECT_EQ(value(QStringLiteral("ABS(-%1)").arg(beyond)), NullCell);
    EXPECT_EQ(value(QStringLiteral("CASE WHEN ABS('1%1') > 9e299 THEN 1 ELSE 0 END").arg(QString(300, u'0'))),
        QStringLiteral("1"));
}

// Every function of the catalogue that wants a number reads a number's text as
// the number and any other text as NULL.
TEST_P(EngineParityTest, EveryNumberFunctionReadsATextAsItsNumberOrNull)
{
    const QStringList calls = callsReading({ ArgumentKind::Number, ArgumentKind::Count });
    ASSERT_FALSE(calls.isEmpty());
    const ExpressionCase readAs[] = { { "' 0.25 '", "0.25" }, { "'-2.5'", "-2.5" }, { "'2.5e-1'", "0.25" }, { "'0'", "0" } };
    const char *const noNumber[] = { "''", "'SP001'", "'0.25x'", "'🍎'", "[商品.编码]" };
    expectAlike(calls, readAs);
    for (const QString &f : calls) {
        QStringList given { f.arg(QStringLiteral("NULL")) };
        for (const char *text : noNumber)
            given << f.arg(QString::fromUtf8(text));
        const QStringList got = values(given);
        for (qsizetype i = 0; i < given.size(); ++i) {
            if (got[i].startsWith(Refused)) {
                ADD_FAILURE() << qPrintable(given[i]) << ": " << got[i].toStdString();
            } else if (i > 0) {
                EXPECT_EQ(got[i], got[0]) << given[i].toStdString();
            }
        }
    }
}

// A number given where a text is wanted is read as its text as the result
// grid shows it: up to 15 significant digits, no trailing zeros, no exponent,
// whatever type the engine holds it in (a money column is '12.5' on both, never
// '12.5000' on one). PostgreSQL would refuse the statement.
TEST_P(EngineParityTest, EveryTextFunctionReadsANumberAsItsText)
{
    const QStringList calls = callsReading({ ArgumentKind::Text });
    ASSERT_FALSE(calls.isEmpty());
    const ExpressionCase readAs[] = { { "12.5000", "'12.5'" }, { "[商品.商品] / 4.0", "'25.5'" }, { "-2.5", "'-2.5'" },
        { "0.0000", "'0'" }, { "[商品.商品]", "'102'" }, { "1.0 / 3", "'0.333333333333333'" },
        { "1e20", "'100000000000000000000'" }, { "0.00001", "'0.00001'" }, { "SQRT(2)", "'1.4142135623731'" },
        { "[商品.商品] * 1.25", "'127.5'" } };
    expectAlike(calls, readAs);
    // Never through a text of the engine's own: three-digit exponents, a
    // double's last digits.
    const ExpressionCase exponents[] = { { "LENGTH(CAST(1e100 AS FLOAT))", "101" }, { "LENGTH(CAST(1e-100 AS FLOAT))", "102" },
        { "LEFT(CAST(-1.5e-120 AS FLOAT), 6)", "-0.000" }, { "REVERSE(POWER(2, 0.5))", "1373265312414.1" },
        { "LEFT(1.0 / 3 * 3, 20)", "1" } };
    expectValues(exponents);
    const ExpressionCase cases[] = { { "LENGTH(12.5000)", "4" }, { "LEFT(12.5, 2)", "12" }, { "REVERSE(-2.5)", "5.2-" },
        { "LENGTH(NULL)", "∅" }, { "UPPER([商品.名称])", "COCA-COLA® ZERO™" }, { "LEFT(DATEADD(day, 1, '2025-01-01'), 4)", "2025" } };
    expectValues(cases);
}

// SUM and AVG of a field declared a number whose values are texts: a text that
// reads as a number adds that number, any other is left out as a NULL is (on
// SQLite it added 0, on PostgreSQL the statement stopped). A count still counts
// every value.
TEST_P(EngineParityTest, TotalsReadTextsByTheNumberRule)
{
    const QString texts = QStringLiteral(
        "CASE [商品.商品] WHEN 101 THEN 'x' WHEN 102 THEN ' 2.5 ' WHEN 103 THEN '1e1' WHEN 104 THEN 'SP001' "
        "WHEN 105 THEN '' WHEN 106 THEN '-0.5' WHEN 107 THEN '🍎' END");
    const ExpressionCase cases[] = { { "合计", "12" }, { "平均", "4" }, { "计数", "7" } };
    for (const ExpressionCase &c : cases) {
        TRepQuery q;
        addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
        addField(q, UserFieldAlias, texts, QString::fromUtf8(c.text), QStringLiteral("值"));
        q.Fields[0]->DataType = QStringLiteral("实数");
        q.WhereText = QStringLiteral("[商品.商品] >= 100");
        try {
            EXPECT_EQ(rows(q), QStringList(QString::fromUtf8(c.expected))) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
    // A text column totalled in a stored definition: no name is a number.
    TRepQuery q;
    addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QStringLiteral("合计"), QStringLiteral("名称"));
    q.WhereText = QStringLiteral("[商品.商品] >= 100");
    try {
        EXPECT_EQ(rows(q), QStringList(NullCell));
    } catch (const platform::Exception &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}

// Capitals and small letters by Unicode's simple case mapping, whatever the
// cluster's locale or the column's collation: one character for one.
TEST_P(EngineParityTest, LowerAndUpperFollowTheSimpleCaseMapping)
{
    const ExpressionCase cases[] = {
        { "UPPER('äéσǆǅßａ🍎ﬀᾳ')", "ÄÉΣǄǄßＡ🍎ﬀᾼ" }, { "LOWER('ÄÉΣǄǅ ΣΑΣ İ Ａ🍎𐐀')", "äéσǆǆ σασ i ａ🍎𐐨" },
        { "UPPER('ı ſ ﬁ')", "I S ﬁ" }, { "LOWER('K Å')", "k å" }, { "UPPER([商品.名称])", "COCA-COLA® ZERO™" },
        { "LOWER([商品.名称])", "coca-cola® zero™" }, { "UPPER(12)", "12" }, { "LOWER('中药 ABC')", "中药 abc" },
        { "dbo.NoUpUserCompareString('straße', 'STRASSE')", "1" }, { "dbo.NoUpUserCompareString('äσ', 'ÄΣ')", "0" },
        { "dbo.NoUpUserCompareString('ǆ', 'ǅ')", "0" },
    };
    expectValues(cases);
    // Every letter the mapping changes, at once.
    for (const bool upper : { true, false }) {
        const platform::CaseTable &table = platform::nonAsciiCaseTable(upper);
        QString quoted = table.from;
        const QString call = (upper ? QStringLiteral("UPPER('%1')") : QStringLiteral("LOWER('%1')")).arg(quoted);
        EXPECT_EQ(value(call), table.to) << (upper ? "UPPER" : "LOWER");
    }
    // The same letters read from a column, whose collation on PostgreSQL maps
    // case by its own rules ("ß" to "SS", a final "Σ" to "ς", "İ" to "i̇"),
    // a piece at a time (the column holds 100 characters).
    exec(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (150, 'T50', :n)"),
        { { QStringLiteral("n"), QStringLiteral("ßﬀᾳ ΣΑΣ İ ǅ") } });
    const auto mapped = [&](const QString &call) {
        TRepQuery q = report(QStringLiteral("[商品.编码] = 'T50'"), { call });
        const QStringList r = rows(q, 2);
        return r.size() == 1 ? r.front() : QStringLiteral("%1 rows").arg(r.size());
    };
    EXPECT_EQ(mapped(QStringLiteral("UPPER([商品.名称])")), QStringLiteral("ßﬀᾼ ΣΑΣ İ Ǆ"));
    EXPECT_EQ(mapped(QStringLiteral("LOWER([商品.名称])")), QStringLiteral("ßﬀᾳ σασ i ǆ"));
    for (const bool upper : { true, false }) {
        const platform::CaseTable &table = platform::nonAsciiCaseTable(upper);
        const QList<uint> from = table.from.toUcs4();
        const QList<uint> to = table.to.toUcs4();
        for (qsizetype i = 0; i < from.size(); i += 90) {
            const auto piece = [&](const QList<uint> &codes) {
                return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData() + i),
                    std::min<qsizetype>(90, codes.size() - i));
            };
            exec(QStringLiteral("update Commodity set Name = :n where CommodityID = 150"),
                { { QStringLiteral("n"), piece(from) } });
            EXPECT_EQ(mapped(upper ? QStringLiteral("UPPER([商品.名称])") : QStringLiteral("LOWER([商品.名称])")),
                piece(to))
                << (upper ? "UPPER" : "LOWER") << " from " << i;
        }
    }
}

// Money and quantities round as the register rounds them: the exact decimal
// of quantity x price, half away from zero at the cent. The line's quantity is
// a double, its price exact; the product is a double a hair below the half
// cent (1.5 x 3.55 is 5.324999999999999), which read through its 17-digit text
// rounded down on PostgreSQL. The reference is integer arithmetic, not an engine.
TEST_P(EngineParityTest, AmountsRoundAtTheCentOfTheirExactDecimal)
{
    // Quantities in thousandths, prices in ten-thousandths, as the book holds them.
    const std::pair<qint64, qint64> lines[] = { { 1500, 35500 }, { 1500, 11500 }, { 1500, 124500 }, { 3000, 26750 },
        { 300, 20500 }, { -1500, 35500 }, { 2000, 25000 } };
    exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                        "returntag) values ('R1', 1, '2025-03-09 10:00:00.000', 1, 1, 1)"));
    const auto cents = [](qint64 quantity, qint64 price) {
        const qint64 product = quantity * price; // in 1e-7
        const qint64 whole = (std::abs(product) + 50000) / 100000;
        return product < 0 ? -whole : whole;
    };
    const auto money = [](qint64 c) {
        const QString digits = QString::number(std::abs(c) / 100) + QLatin1Char('.')
            + QStringLiteral("%1").arg(std::abs(c) % 100, 2, 10, QLatin1Char('0'));
        QString text = (c < 0 ? QStringLiteral("-") : QString()) + digits;
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    };
    QStringList expected;
    qint64 total = 0;
    int item = 0;
    for (const auto &[quantity, price] : lines) {
        exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, price) "
                            "values ('R1', %1, 1, %2, %3)")
                .arg(++item)
                .arg(QString::number(quantity / 1000.0, 'g', 17), QString::number(price / 10000.0, 'g', 17)));
        expected << money(cents(quantity, price));
        total += cents(quantity, price);
    }
    const auto report = [&](const QString &aggregate) {
        TRepQuery q;
        addView(q, QStringLiteral("明细"), QStringLiteral("PosComputerBillDetail"));
        if (aggregate.isEmpty()) {
            addField(q, QStringLiteral("明细"), QStringLiteral("itemno"), QString(), QStringLiteral("行"));
            addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("行"), QString(), QStringLiteral("升序"));
        }
        addField(q, UserFieldAlias, QStringLiteral("ROUND([明细.UnitQty] * [明细.price], 2)"), aggregate,
            QStringLiteral("金额"));
        q.WhereText = QStringLiteral("[明细.bilLevelCode] = 'R1'");
        return q;
    };
    try {
        TRepQuery lineQuery = report(QString());
        QStringList amounts;
        for (const QString &row : rows(lineQuery))
            amounts << row.section(QLatin1Char('|'), -1);
        EXPECT_EQ(amounts, expected);
        TRepQuery totalQuery = report(QStringLiteral("合计"));
        const QStringList totals = rows(totalQuery);
        ASSERT_EQ(totals.size(), 1);
        EXPECT_EQ(totals.front().section(QLatin1Char('|'), -1), money(total));
    } catch (const platform::Exception &e) {
        ADD_FAILURE() << qPrintable(e.message());
    }
    // The same rule over a double alone, and over the exact type.
    const ExpressionCase cases[] = { { "ROUND(CAST(1.5 AS FLOAT) * 3.55, 2)", "5.33" }, { "ROUND(3 * 2.675, 2)", "8.03" },
        { "ROUND(-0.3 * 2.05, 2)", "-0.62" }, { "ROUND(0.125, 2)", "0.13" }, { "ROUND(-0.125, 2)", "-0.13" } };
    expectValues(cases);
}

// The table above keeps up with the editors' list.
TEST(EngineParityTable, CoversEveryFunctionTheEditorsOffer)
{
    for (const SqlFunctionEntry &f : SqlFunctionCatalogue::entries()) {
        const QString call = f.Name == QStringLiteral("CASE") ? QStringLiteral(" CASE ") : f.Name + QLatin1Char('(');
        int rows = 0;
        for (const ExpressionCase &c : FunctionCases)
            rows += QString::fromUtf8(c.text).contains(call, Qt::CaseInsensitive) ? 1 : 0;
        EXPECT_GE(rows, 2) << f.Name.toStdString();
    }
}

// A name the report language does not know is refused by name before any
// engine reads it (TRUNC runs on one of them only), at the run and at the
// condition step's test; the functions it knows pass in any letter case.
TEST_P(EngineParityTest, AnUnknownFunctionIsRefusedByName)
{
    const ExpressionCase unknown[] = { { "TRUNC(3.7)", "TRUNC" }, { "NOSUCHFN([商品.商品])", "NOSUCHFN" },
        { "商品销售金钱(1)", "商品销售金钱" }, { "abs(trunc (3.7))", "trunc" } };
    for (const auto &[text, name] : unknown) {
        const QString expression = QString::fromUtf8(text);
        const QString named = QStringLiteral("“%1”").arg(QString::fromUtf8(name));
        TRepQuery q = report(QString(), { expression });
        try {
            rows(q);
            ADD_FAILURE() << text << " ran";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(named)) << text << ": " << e.message().toStdString();
        }
        RecordingMessages messages;
        ReportSql sql(db(), messages);
        TRepQuery where = report(expression + QStringLiteral(" > 0"));
        QString message;
        EXPECT_FALSE(sql.ValidateWhere(&where, message)) << text;
        EXPECT_TRUE(message.startsWith(QStringLiteral("查询过滤表达式有错,请检查!\n")) && message.contains(named))
            << message.toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("abs(-2) + Abs(1) + coalesce(NULL, 1) + nullif(2, 0)")), QStringLiteral("6"));
}

TEST_P(EngineParityTest, ConditionsSelectTheSameRows)
{
    const ExpressionCase cases[] = {
        // LIKE tells capitals from small letters, as "=" does.
        { "[商品.名称] 类似 '%cola%'", "T05" },
        { "[商品.名称] like '%Cola%'", "T03" },
        { "UPPER([商品.名称]) like '%COLA%'", "T03 T05" },
        { "[商品.名称] like '%''B%'", "T04" },
        { "[商品.名称] like 'Coca' || /* 品牌 */ '%'", "T03" },
        { "[商品.名称] = 'coca-cola® zero™'", "" },
        // Texts compare by code point, whatever the column's collation.
        { "[商品.名称] >= '冰' 并且 [商品.名称] < '罐'", "T06 T09" },
        { "[商品.名称] > '中药'", "T06 T07 T09 T10 T11" },
        { "[商品.名称] < 'a'", "T02 T03 T04" },
        { "[商品.名称] = ''", "T02" },
        { "[商品.名称] 是空值", "T01 T12" },
        // A condition over two lines, with the full-width blank, with || without blanks.
        { "[商品.编码] = 'T03'\r\n或者 [商品.编码] = 'T04'", "T03 T04" },
        { "[商品.编码] = 'T03'\n或者\n[商品.编码] = 'T04'", "T03 T04" },
        { "[商品.编码] = 'T03'\u3000或者\u3000[商品.编码] = 'T05'", "T03 T05" },
        { "[商品.编码]||'-'||[商品.名称] = 'T03-Coca-Cola® Zero™'", "T03" },
        { "ISNULL([商品.名称],'')||[商品.编码] = 'T01'", "T01" },
        { "[商品.编码] = 'T02'\t或者\t非 [商品.名称] 类似 '%a%'", "T02 T04 T06 T07 T08 T09 T10 T11" },
        // A pattern of any shape gets its escape after the whole of it.
        { "[商品.名称] like CASE WHEN [商品.编码] = 'T03' THEN '%Cola%' ELSE '%冰%' END", "T03 T06" },
        { "[商品.名称] like '%' + CASE WHEN 1=1 THEN 'cola' END + '%'", "T05" },
        { "[商品.名称] like any ('%cola%', '冰%')", "T05 T06" },
        { "[商品.名称] not like all ('%a%', '%o%')", "T02 T04 T06 T07 T08 T09 T10 T11" },
        { "[商品.名称] ilike '%COLA%'", "T03 T05" },
        { "[商品.名称] like 'Coca%' COLLATE pg_catalog.\"C\"", "T03" },
        { "[商品.名称] COLLATE \"C\" < 'a'", "T02 T03 T04" },
        { "$$O'Brien牌$$ = [商品.名称]", "T04" },
        { "[商品.名称] like E'%\\'B%'", "T04" },
        { "[商品.商品]::numeric(10,2) = 102", "T03" },
        { "[商品.编码] = (SELECT MIN(Code) FROM Commodity WHERE Name IS NULL)", "T01" },
    };
    expectCodes(cases);
}

// A date-time column compared with a text compares as dates, the text read in
// any of the forms shops write; a text that is no date is refused by name.
TEST_P(EngineParityTest, DatesCompareWithTextsAsDates)
{
    addBills();
    const ExpressionCase cases[] = {
        { "[销售单.时间] >= '2025/3/10'", "L2 L3" },
        { "[销售单.时间] < '03/10/2025'", "L1" },
        { "[销售单.时间] between '2025.03.09' and '2025-03-09 23:59:59.999'", "L1" },
        { "[销售单.时间] in ('2025-3-10', '2025/11/02 01:30')", "L2 L3" },
        { "[销售单.时间] = '11/2/2025 01:30'", "L3" },
        { "[销售单.时间] > '2025-03-09 23:59'", "L1 L2 L3" },
        { "[销售单.时间] <> '2025-03-10'", "L1 L3" },
    };
    expectBills(cases);
    try {
        billsWhere(QStringLiteral("[销售单.时间] = '2025-02-30'"));
        ADD_FAILURE() << "a day February has not was read";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“2025-02-30”不是日期"))) << e.message().toStdString();
    }
}

// A date is a date by its kind, whatever spells it: in brackets, from a date
// function, a CASE, NULLIF or COALESCE, a cast, an output field; and a text is
// read as a date beside it however it is made (a literal, a text parameter, a
// join, a CASE), by the one date reader.
TEST_P(EngineParityTest, DatesAreDatesByTheirKind)
{
    addBills();
    const ExpressionCase cases[] = {
        { "([销售单.时间]) >= '2025/3/10'", "L2 L3" },
        { "((([销售单.时间]))) < '03/10/2025'", "L1" },
        { "DATEADD(day, 1, [销售单.时间]) >= '2025/3/11'", "L2 L3" },
        { "GETDATE() > '2000/1/1'", "L1 L2 L3" },
        { "NULLIF([销售单.时间], '2025/3/10') >= '2025/3/9'", "L1 L3" },
        { "CASE WHEN 1=1 THEN [销售单.时间] END >= '2025/3/10'", "L2 L3" },
        { "COALESCE(NULL, [销售单.时间]) < '3/10/2025'", "L1" },
        { "CASE WHEN 1=1 THEN '2025/3/10' END <= [销售单.时间]", "L2 L3" },
        { "[销售单.时间] >= ISNULL(NULL, '2025/3/10')", "L2 L3" },
        { "[销售单.时间] >= '2025/3/10' || ''", "L2 L3" },
        { "[销售单.时间] < '03/10/' || '2025'", "L1" },
        { "CAST([销售单.时间] AS DATE) = '2025/3/10'", "L2" },
        { "[销售单.时间] in (CASE WHEN 1=1 THEN '2025/3/10' END, '2025-11-02 01:30')", "L2 L3" },
        { "([销售单.时间]) like '2025-03-09%'", "L1" },
        { "DATEADD(day, 0, [销售单.时间]) like '%23:59:59.999'", "L1" },
        // A number of days added to a date, as the old server counts.
        { "[销售单.时间] + 1 >= '2025/3/11'", "L2 L3" },
        { "1 + [销售单.时间] >= '2025/3/11'", "L2 L3" },
        { "[销售单.时间] - 1 < '2025/3/9'", "L1" },
        // A date joined to a text is its stored text.
        { "[销售单.时间] + '元' = '2025-03-09 23:59:59.999元'", "L1" },
        { "[销售单.时间] || '' like '2025-11%'", "L3" },
    };
    expectBills(cases);
    // A text parameter beside a date, in each form the parameter box takes.
    for (const char *typed : { "2025/3/10", "03/10/2025", "2025-03-10 00:00" }) {
        TRepQuery q = billsReport(QStringLiteral("[销售单.时间] >= 参数(\"起\")"));
        addParameter(q, QStringLiteral("起"), QStringLiteral("字符"), QString::fromUtf8(typed));
        try {
            EXPECT_EQ(rows(q).join(QLatin1Char(' ')), QStringLiteral("L2 L3")) << typed;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << typed << ": " << e.message().toStdString();
        }
    }
    // A user field of a date column is a date where it is referred to.
    TRepQuery q = billsReport(QStringLiteral("[次日] >= '2025/3/11'"));
    addField(q, UserFieldAlias, QStringLiteral("DATEADD(day, 1, [销售单.时间])"), QString(), QStringLiteral("次日"));
    QStringList bills;
    for (const QString &row : rows(q))
        bills << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(bills.join(QLatin1Char(' ')), QStringLiteral("L2 L3"));
    // Arithmetic no engine reads alike is refused by name.
    for (const char *refused : { "[销售单.时间] * 2 > 1", "[销售单.时间] - [销售单.时间] > 1", "1 - [销售单.时间] > 1",
             "[销售单.时间] + 1 - [销售单.时间] > 1" }) {
        try {
            billsWhere(QString::fromUtf8(refused));
            ADD_FAILURE() << refused << " was run";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("表达式中的日期不能用"))) << e.message().toStdString();
        }
    }
}

// A date's run of days added and taken is one step, each count whole as
// DATEADD reads it (one step at a time would drop each fraction too):
// numbers, number columns, parameters and NULL among them. A run of
// thousands is written and run as one count.
TEST_P(EngineParityTest, ADatesRunOfDaysIsOneStep)
{
    addBills();
    const QString thousands = QStringLiteral("+1-1").repeated(3000);
    const QByteArray longRun = (QStringLiteral("[销售单.时间]") + thousands + QStringLiteral(" + 1 >= '2025/3/11'")).toUtf8();
    const QByteArray longFirst = (QStringLiteral("1 + [销售单.时间]") + thousands + QStringLiteral(" - 2 < '2025/3/9'")).toUtf8();
    const ExpressionCase cases[] = {
        { "[销售单.时间] + 1 - 1 + 1 >= '2025/3/11'", "L2 L3" },
        { "1 + [销售单.时间] + 1 - 2 < '2025/3/10'", "L1" },
        { "[销售单.时间] + 1.9 + 1.9 - 3 >= '2025/3/10'", "L3" },
        { "[销售单.时间] - 0.5 - 0.5 < '2025/3/10'", "L1" },
        { "[销售单.时间] + 2 - [销售单.收银员] - [销售单.收银员] >= '2025/3/10'", "L2 L3" },
        { "[销售单.时间] + 1 + NULL - 1 是空值", "L1 L2 L3" },
        { "[销售单.时间] + 1 + CASE WHEN [销售单.单号] = 'L2' THEN NULL ELSE 0 END 是空值", "L2" },
        { "[销售单.时间] + 1 - 1 || '' like '2025-03-09%'", "L1" },
        { "[销售单.时间] + 2 - 1 + 3 * 2 - 6 >= '2025/3/11'", "L2 L3" },
        { "[销售单.时间] + 3660000 - 3660000 < '2025/3/10'", "L1" },
        { longRun.constData(), "L2 L3" },
        { longFirst.constData(), "L1" },
    };
    expectBills(cases);
    for (const auto &[type, value] : { std::pair { "实数", "1.5" }, { "整数", "1" } }) {
        TRepQuery q = billsReport(QStringLiteral("[销售单.时间] - 参数(\"n\") + 1 + 参数(\"n\") >= '2025/3/11'"));
        addParameter(q, QStringLiteral("n"), QString::fromUtf8(type), QString::fromUtf8(value));
        EXPECT_EQ(rows(q).join(QLatin1Char(' ')), QStringLiteral("L2 L3")) << type;
    }
}

// Beside a date every text is a date: one taken from a date is a second date,
// refused by name as two dates are, whatever makes the text.
TEST_P(EngineParityTest, ADateTakesNoText)
{
    addBills();
    for (const char *refused : { "[销售单.时间] - '2025-03-01' > 1", "[销售单.时间] - '1' < '2025/3/10'",
             "[销售单.时间] + 1 - '2025-03-01' > 1", "[销售单.时间] - [销售单.单号] > 1", "[销售单.时间] - 参数(\"s\") > 1" }) {
        TRepQuery q = billsReport(QString::fromUtf8(refused));
        addParameter(q, QStringLiteral("s"), QStringLiteral("字符"), QStringLiteral("2025-03-01"));
        try {
            rows(q);
            ADD_FAILURE() << refused << " was run";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("表达式中的日期不能用“-”计算"))) << e.message().toStdString();
        }
    }
}

// A subquery over the book's own columns: a bare column is of the kind the
// engine declares for it, so a date text beside it reads as a date; a query
// of one column is of its column's kind.
TEST_P(EngineParityTest, SubqueriesOverTheBooksColumnsReadDatesAsDates)
{
    addBills();
    const ExpressionCase cases[] = {
        { "[销售单.单号] IN (SELECT bilLevelCode FROM PosComputerBill WHERE billtime >= '2025/3/10' AND billtime < '2025/11/1')", "L2" },
        { "[销售单.时间] >= (SELECT MAX(billtime) FROM PosComputerBill WHERE billtime < '2025/11/1')", "L2 L3" },
        { "[销售单.时间] >= (SELECT '2025/3/10')", "L2 L3" },
        { "[销售单.时间] < (SELECT '03/10/' || '2025')", "L1" },
        { "[销售单.时间] in ((SELECT '2025/3/10'), '2025/11/2 01:30')", "L2 L3" },
        { "EXISTS (SELECT 1 FROM PosComputerBill p WHERE p.billtime = '2025/3/10' AND p.bilLevelCode = [销售单.单号])", "L2" },
        { "[销售单.单号] IN (SELECT bilLevelCode FROM PosComputerBill WHERE billtime like '2025-11%')", "L3" },
    };
    expectBills(cases);
    try {
        billsWhere(QStringLiteral("[销售单.单号] IN (SELECT bilLevelCode FROM PosComputerBill WHERE billtime >= '2025/2/30')"));
        ADD_FAILURE() << "a day February has not was read";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“2025/2/30”不是日期"))) << e.message().toStdString();
    }
}

// A text parameter wherever a date stands (beside a date, in a date
// function) is read by the one date reader when its value is bound: a value
// that is no date is refused by name, as the same value in a date parameter
// is, never an empty report. A blank 字符 value is the first day, 1900-01-01.
TEST_P(EngineParityTest, ATextParameterBesideADateIsADateOrRefused)
{
    addBills();
    const char *const conditions[] = { "[销售单.时间] >= 参数(\"起\")", "[销售单.时间] in ('2025/3/10', 参数(\"起\"))",
        "[销售单.时间] between 参数(\"起\") and '2025/12/31'", "DATEADD(day, 1, 参数(\"起\")) <= [销售单.时间]",
        "DATEDIFF(参数(\"起\"), [销售单.时间]) >= 1", "DATEPART(month, 参数(\"起\")) = 3",
        "COALESCE([销售单.时间], 参数(\"起\")) >= '2025/3/10'" };
    for (const char *typed : { "2023年7月4日", "4.7.2023", "CASE", "" }) {
        for (const char *type : { "字符", "日期" }) {
            if (!*typed && QString::fromUtf8(type) == QStringLiteral("字符"))
                continue;
            for (const char *condition : conditions) {
                // COALESCE beside a text parameter is a text: no date is read there.
                if (QString::fromUtf8(condition).startsWith(QStringLiteral("COALESCE")) && QString::fromUtf8(type) == QStringLiteral("字符"))
                    continue;
                TRepQuery q = billsReport(QString::fromUtf8(condition));
                addParameter(q, QStringLiteral("起"), QString::fromUtf8(type), QString::fromUtf8(typed));
                try {
                    const QStringList got = rows(q);
                    ADD_FAILURE() << type << " " << typed << " in " << condition << " gave " << got.join(u' ').toStdString();
                } catch (const platform::Exception &e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("参数\"起\"的值\"%1\"不是有效的日期").arg(QString::fromUtf8(typed))))
                        << condition << ": " << e.message().toStdString();
                }
            }
        }
    }
    // A date a 字符 parameter holds, in each of those places.
    const ExpressionCase dated[] = {
        { "[销售单.时间] >= 参数(\"起\")", "L2 L3" },
        { "DATEADD(day, 1, 参数(\"起\")) <= [销售单.时间]", "L3" },
        { "DATEDIFF(参数(\"起\"), [销售单.时间]) >= 1", "L3" },
        { "DATEPART(month, 参数(\"起\")) = 3", "L1 L2 L3" },
    };
    for (const ExpressionCase &c : dated) {
        TRepQuery q = billsReport(QString::fromUtf8(c.text));
        addParameter(q, QStringLiteral("起"), QStringLiteral("字符"), QStringLiteral("2025/3/10"));
        try {
            EXPECT_EQ(rows(q).join(QLatin1Char(' ')), QString::fromUtf8(c.expected)) << c.text;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.message().toStdString();
        }
    }
}

// The usual optional date filter: a 字符 parameter left blank is the first
// day beside a date, so the filter holds for every bill; filled in, it filters.
TEST_P(EngineParityTest, ABlankTextBesideADateIsTheFirstDay)
{
    addBills();
    const struct
    {
        const char *condition;
        const char *typed;
        const char *expected;
    } cases[] = {
        { "(参数(\"起\") = '' OR [销售单.时间] >= 参数(\"起\"))", "", "L1 L2 L3" },
        { "(参数(\"起\") = '' OR [销售单.时间] >= 参数(\"起\"))", "2025/3/10", "L2 L3" },
        { "[销售单.时间] >= 参数(\"起\")", "  ", "L1 L2 L3" },
        { "[销售单.时间] > 参数(\"起\") 并且 DATEDIFF(参数(\"起\"), [销售单.时间]) > 45000", "", "L1 L2 L3" },
        { "DATEPART(year, 参数(\"起\")) = 1900", "", "L1 L2 L3" },
        { "[销售单.时间] >= ''", "", "L1 L2 L3" },
        { "[销售单.时间] = ''", "", "" },
    };
    for (const auto &c : cases) {
        TRepQuery q = billsReport(QString::fromUtf8(c.condition));
        addParameter(q, QStringLiteral("起"), QStringLiteral("字符"), QString::fromUtf8(c.typed));
        try {
            EXPECT_EQ(rows(q).join(QLatin1Char(' ')), QString::fromUtf8(c.expected)) << c.condition << " / '" << c.typed << "'";
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.condition << " / '" << c.typed << "': " << e.message().toStdString();
        }
    }
}

// Every date function reads a date text in every form the report's date reader
// takes, on both engines; a text it does not take is no date.
TEST_P(EngineParityTest, DateFunctionsReadEveryDateForm)
{
    const ExpressionCase forms[] = {
        { "'2023/7/5'", "'2023-07-05'" },
        { "'2023-7-5'", "'2023-07-05'" },
        { "'2023/07/05'", "'2023-07-05'" },
        { "'2023.07.05'", "'2023-07-05'" },
        { "'2023.7.5'", "'2023-07-05'" },
        { "'07/05/2023'", "'2023-07-05'" },
        { "'7/5/2023'", "'2023-07-05'" },
        { "' 2023-07-05 '", "'2023-07-05'" },
        { "'7/5/2023 13:30'", "'2023-07-05 13:30:00.000'" },
        { "'2023/7/5 9:05:07.5'", "'2023-07-05 09:05:07.500'" },
        { "'2024.2.29 23:59:59.999'", "'2024-02-29 23:59:59.999'" },
        { "'2023-07-05T13:30'", "'2023-07-05 13:30:00.000'" },
        { "'2023-02-29'", "''" },
        { "'2023-07/05'", "''" },
        { "'13/5/2023'", "''" },
        { "'2023-07-05 24:00'", "''" },
    };
    expectAlike(callsReading({ ArgumentKind::Date }), forms);
    const ExpressionCase cases[] = {
        { "DATEDIFF('2023/7/3', '07/05/2023')", "2" },
        { "DATEDIFF('07/05/2023', '2023.7.3')", "-2" },
        { "YEAR('2023/7/3')", "2023" },
        { "MONTH('07/03/2023')", "7" },
        { "DAY('7/3/2023 23:59')", "3" },
        { "DATEPART(week, '2023/7/3')", "27" },
        { "DATEPART(hour, '7/3/2023 13:30')", "13" },
        { "DATEADD(day, 1, '2023/7/3')", "2023-07-04 00:00:00.000" },
        { "DATEADD(month, 1, '1/31/2024 08:00')", "2024-02-29 08:00:00.000" },
        { "YEAR(DATEADD(year, 1, '2023.7.3'))", "2024" },
        { "DATEDIFF(CASE WHEN 1=1 THEN '2023/7/3' END, '2023/7/4' || '')", "1" },
        { "YEAR('2023-02-30')", "∅" },
    };
    expectValues(cases);
    addBills();
    EXPECT_EQ(billsWhere(QStringLiteral("DATEDIFF('2025/3/9', [销售单.时间]) = 1")), QStringLiteral("L2"));
    EXPECT_EQ(billsWhere(QStringLiteral("DATEDIFF([销售单.时间], '11/02/2025') = 0")), QStringLiteral("L3"));
    EXPECT_EQ(billsWhere(QStringLiteral("MONTH([销售单.时间]) = MONTH('11/2/2025')")), QStringLiteral("L3"));
}

// Every type a cast may name means one thing on both engines: a whole number
// drops its fraction, a decimal rounds at its places, a text is the value's
// text cut to its length, a date is read by the report's date reader. Any
// other type is refused by name.
TEST_P(EngineParityTest, EveryCastMeansOneThing)
{
    const ExpressionCase cases[] = {
        { "CAST(1.5 AS INT)", "1" },
        { "CAST(-1.5 AS INTEGER)", "-1" },
        { "CAST(8.9999 AS BIGINT)", "8" },
        { "CAST(2.5 AS SMALLINT)", "2" },
        { "CAST('12.7' AS INT)", "12" },
        { "CAST('x' AS INT)", "∅" },
        { "CAST(1e30 AS BIGINT)", "∅" },
        { "CAST(NULL AS INT)", "∅" },
        { "1.5::int + 1", "2" },
        { "CAST(3.555 AS DECIMAL(10,2))", "3.56" },
        { "CAST(-3.555 AS NUMERIC(10,2))", "-3.56" },
        { "CAST(2.5 AS DECIMAL)", "3" },
        { "CAST(1.23456 AS MONEY)", "1.2346" },
        { "CAST(3.55 AS MONEY) + '元'", "3.55元" },
        { "CAST('2.5' AS FLOAT) * 2", "5" },
        { "CAST(0.1 AS REAL) * 3", "0.3" },
        { "CAST('0.25' AS DOUBLE)", "0.25" },
        { "CAST(2 AS DOUBLE PRECISION) / 4", "0.5" },
        { "CAST(2 AS BIT)", "1" },
        { "CAST(-0.5 AS BOOLEAN)", "1" },
        { "CAST(0 AS BOOL)", "0" },
        { "CAST('x' AS BOOL)", "∅" },
        { "CAST(3.5500 AS VARCHAR(20)) + '元'", "3.55元" },
        { "CAST(102 AS CHAR(2))", "10" },
        { "CAST('ab' AS CHAR(5)) || '|'", "ab|" },
        { "CAST('abc' AS NVARCHAR(2))", "ab" },
        { "CAST('🍎苹果x' AS NCHAR(3))", "🍎苹果" },
        { "CAST(1.50 AS TEXT)", "1.5" },
        { "CAST(12 AS CHARACTER VARYING(1))", "1" },
        { "CAST([商品.商品] AS VARCHAR) + '号'", "102号" },
        { "CAST([商品.商品] AS VARCHAR(MAX)) + '号'", "102号" },
        { "LENGTH(CAST(SPACE(8000) || SPACE(8000) AS NVARCHAR(max)))", "16000" },
        { "CAST('2023/7/3' AS DATE)", "2023-07-03" },
        { "CAST('7/3/2023 10:30' AS DATE)", "2023-07-03" },
        { "CAST('07/03/2023 10:30' AS DATETIME)", "2023-07-03 10:30:00.000" },
        { "CAST('2023.7.3' AS TIMESTAMP)", "2023-07-03 00:00:00.000" },
        { "CAST('x' AS DATE)", "∅" },
        { "CAST(CAST('2023/7/3' AS DATE) AS VARCHAR(20))", "2023-07-03" },
        { "CAST(DATEADD(day, 1, '2023/7/3') AS VARCHAR(30))", "2023-07-04 00:00:00.000" },
    };
    expectValues(cases);
    addBills();
    EXPECT_EQ(billsWhere(QStringLiteral("CAST([销售单.时间] AS DATE) = '2025/3/9'")), QStringLiteral("L1"));
    EXPECT_EQ(billsWhere(QStringLiteral("CAST([销售单.时间] AS VARCHAR(30)) = '2025-03-09 23:59:59.999'")),
        QStringLiteral("L1"));
    EXPECT_EQ(billsWhere(QStringLiteral("CAST([销售单.时间] AS CHAR(10)) = '2025-03-10'")), QStringLiteral("L2"));
    for (const char *refused : { "CAST(1 AS XML)", "CAST(1 AS TIME)", "CAST(1 AS VARCHAR(0))", "CAST(1 AS CHAR(MAX))",
             "CAST(GETDATE() AS TIMESTAMP WITH TIME ZONE)", "1::regclass" }) {
        const QString got = values({ QString::fromUtf8(refused) }).front();
        EXPECT_TRUE(got.startsWith(Refused) && got.contains(QStringLiteral("不是可用的类型"))) << refused << ": "
                                                                                              << got.toStdString();
    }
    // A date has no number both engines share.
    for (const char *refused : { "CAST([销售单.时间] AS INT) > 0", "CAST(GETDATE() AS DECIMAL(10,2)) > 0",
             "CAST(DATEADD(day, 1, [销售单.时间]) AS FLOAT) > 0", "[销售单.时间]::bigint > 0", "CAST([销售单.时间] + 1 AS BIT) = 1" }) {
        try {
            billsWhere(QString::fromUtf8(refused));
            ADD_FAILURE() << refused << " was run";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("表达式中的日期不能转换为"))) << e.message().toStdString();
        }
    }
}

// A number beside a text compares as its text on both engines.
TEST_P(EngineParityTest, ANumberBesideATextComparesAsItsText)
{
    exec(QStringLiteral("update Commodity set Code = '504' where CommodityID = 104"));
    EXPECT_EQ(codesWhere(QStringLiteral("[商品.编码] in (504, 'T03')")), QStringLiteral("504 T03"));
    EXPECT_EQ(codesWhere(QStringLiteral("[商品.编码] = 504")), QStringLiteral("504"));
    EXPECT_EQ(codesWhere(QStringLiteral("504 = [商品.编码]")), QStringLiteral("504"));
}

// Codes as a shop has them: digits of every length, leading zeros, a letter,
// bar codes of 13 and 20 digits (two a double cannot tell apart), an empty
// code. A number beside a code compares with it as an exact number for every
// operator: 000123, 0123 and 123 are one number. A code that reads as no
// number matches nothing, not even a negated test. The same on both engines.
TEST_P(EngineParityTest, CodesCompareAsExactNumbers)
{
    const char *const codes[] = { "504", "509", "50001", "0505", "6901234567890", "69012345678901234567", "A505", "",
        "199", "1000", "650", "100" };
    for (int i = 0; i < 12; ++i)
        exec(QStringLiteral("update Commodity set Code = :code where CommodityID = :id"),
            { { QStringLiteral("code"), QString::fromUtf8(codes[i]) }, { QStringLiteral("id"), 100 + i } });
    exec(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (112, '505', '505')"));
    exec(QStringLiteral("insert into Commodity (CommodityID, Code) values (113, '000123')"));
    exec(QStringLiteral("insert into Commodity (CommodityID, Code) values (114, '000504')"));
    exec(QStringLiteral("insert into Commodity (CommodityID, Code) values (115, '69012345678901234560')"));
    const ExpressionCase cases[] = {
        { "[商品.编码] BETWEEN 500 AND 510", "000504 0505 504 505 509" },
        { "[商品.编码] > 600 并且 [商品.编码] < 700", "650" },
        { "[商品.编码] >= 100 并且 [商品.编码] <= 199", "000123 100 199" },
        { "[商品.编码] < 30000 并且 [商品.编码] >= 20000", "" },
        { "[商品.编码] > 6901234567889", "6901234567890 69012345678901234560 69012345678901234567" },
        { "[商品.编码] > 69012345678901234560", "69012345678901234567" },
        { "505 >= [商品.编码] 并且 [商品.编码] > 504.5", "0505 505" },
        { "[商品.编码] NOT BETWEEN 500 AND 510", "000123 100 1000 199 50001 650 6901234567890 69012345678901234560 69012345678901234567" },
        { "非 [商品.编码] BETWEEN 500 AND 510", "000123 100 1000 199 50001 650 6901234567890 69012345678901234560 69012345678901234567" },
        { "[商品.编码] BETWEEN 500 + 5 AND '505'", "0505 505" },
        { "[商品.名称] > 0 或者 [商品.名称] <= 0", "505" },
        // Equality as the ranges: the number's value, never its spelling.
        { "[商品.编码] = 504", "000504 504" },
        { "[商品.编码] = 504.0", "000504 504" },
        { "[商品.编码] = +504", "000504 504" },
        { "[商品.编码] = 0505", "0505 505" },
        { "[商品.编码] = 000123", "000123" },
        { "[商品.编码] = '0505'", "0505" },
        { "[商品.编码] = 500 + 4", "000504 504" },
        { "[商品.编码] = 69012345678901234567", "69012345678901234567" },
        { "[商品.编码] IN (000504, 0505, 00123)", "000123 000504 0505 504 505" },
        { "[商品.编码] in (500 + 4, 0505, 'A505')", "000504 0505 504 505 A505" },
        { "[商品.编码] NOT IN (0504, 'A505') 并且 [商品.编码] like '5%'", "50001 505 509" },
        { "[商品.编码] <> 504 并且 [商品.编码] like '50%'", "50001 505 509" },
        { "[商品.编码] <> 504 并且 ([商品.编码] = 'A505' 或者 [商品.编码] = '')", "" },
    };
    expectCodes(cases);
    // A parameter of a number type is a number like any other; a text
    // parameter beside a number is read as one.
    for (const auto &[type, value] : { std::pair { "整数", "509" }, { "实数", "509" }, { "字符", "509" } }) {
        TRepQuery q = report(QStringLiteral("[商品.编码] = 参数(\"码\") 或者 [商品.编码] > 参数(\"码\") * 100"));
        addParameter(q, QStringLiteral("码"), QString::fromUtf8(type), QString::fromUtf8(value));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
        QStringList got;
        for (const QString &row : rows(q))
            got << row.section(QLatin1Char('|'), 1, 1);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QStringLiteral("509 6901234567890 69012345678901234560 69012345678901234567"))
            << type;
    }
    // A literal or a parameter's value that reads as no number is refused by name.
    try {
        codesWhere(QStringLiteral("[商品.商品] = 'A505'"));
        ADD_FAILURE() << "a text that is no number was compared with a number";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“A505”不是数字"))) << e.message().toStdString();
    }
    TRepQuery q = report(QStringLiteral("[商品.商品] >= 参数(\"码\")"));
    addParameter(q, QStringLiteral("码"), QStringLiteral("字符"), QStringLiteral("A505"));
    try {
        rows(q);
        ADD_FAILURE() << "a parameter that is no number was compared with a number";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("参数\"码\"的值\"A505\"不是有效的数字"))) << e.message().toStdString();
    }
}

// Branches meet at the highest kind they convert to (COALESCE, CASE); ISNULL
// has the kind of its first argument. A literal that cannot convert, or a
// text that is no literal, leaves the whole a text: a number as its text, a
// date in its stored form.
TEST_P(EngineParityTest, BranchesMeetAtTheKindTheyConvertTo)
{
    const ExpressionCase cases[] = {
        { "COALESCE([商品.商品], '无')", "102" },
        { "ISNULL(NULLIF([商品.商品], 102), '-')", "-" },
        { "COALESCE(NULL, 3.5500, 'x') || '元'", "3.55元" },
        { "ISNULL([商品.名称], 0)", "Coca-Cola® Zero™" },
        { "CASE WHEN 1=1 THEN [商品.商品] ELSE '-' END", "102" },
        { "CASE WHEN 1=0 THEN 1.50 ELSE '-' END", "-" },
        { "CASE WHEN 1=1 THEN 1.50 WHEN 1=0 THEN NULL ELSE '-' END", "1.5" },
        { "CASE [商品.商品] WHEN 102 THEN [商品.商品] * 2 ELSE '无' END || '号'", "204号" },
        { "CASE WHEN 1=1 THEN CAST('2023/7/3' AS DATE) ELSE '无' END", "2023-07-03" },
        { "COALESCE([商品.编码], 0)", "T03" },
        // A quoted number beside a number is that number.
        { "ISNULL(NULLIF([商品.商品], 102), '0') + 1", "1" },
        { "ISNULL([商品.商品], '0') + 1", "103" },
        { "COALESCE(NULL, 2, '0.5') + 1", "3" },
        { "CASE WHEN 1=0 THEN 1.50 ELSE '2' END * 2", "4" },
        { "CASE WHEN 1=0 THEN 1 ELSE '' END + 1", "1" },
        { "ISNULL(NULLIF([商品.商品], 102), '-2.5') - 1", "-3.5" },
        // A date beside a quoted date is a date; a blank is the first day.
        { "COALESCE(NULL, CAST('2023/7/3' AS DATE), '2023/7/4')", "2023-07-03" },
        { "ISNULL(CAST(NULL AS DATETIME), '')", "1900-01-01 00:00:00.000" },
    };
    expectValues(cases);
}

// A default written as a quoted number, as report authors write one, keeps a
// figure a number: sums, products, quotients of whole quantities and totals.
TEST_P(EngineParityTest, AQuotedDefaultKeepsAFigureANumber)
{
    exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                        "returntag) values ('R1', 1, '2025-03-09 10:00:00.000', 1, 1, 1)"));
    exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice) "
                        "values ('R1', 1, 1, 2, 23.4567), ('R1', 2, 1, 3, 100)"));
    const struct
    {
        const char *expression;
        const char *firstLine; // 2 at 23.4567
        const char *secondLine; // 3 at 100
    } cases[] = {
        { "ISNULL([明细.数量],'0') + ISNULL([明细.单价],'0')", "25.4567", "103" },
        { "ISNULL([明细.数量],'0') - ISNULL([明细.单价],'0')", "-21.4567", "-97" },
        { "ISNULL([明细.数量],'0') * ISNULL([明细.单价],'0')", "46.9134", "300" },
        { "ISNULL([明细.数量],'0') / 2", "1", "1.5" },
        { "ROUND(ISNULL([明细.数量],'0') * ISNULL([明细.单价],'0'), 2)", "46.91", "300" },
        { "ISNULL(NULLIF([明细.数量], 3),'0') + 1", "3", "1" },
        { "COALESCE(NULLIF([明细.单价], 100), '0.5') * 2", "46.9134", "1" },
    };
    for (const auto &c : cases) {
        TRepQuery q;
        addView(q, QStringLiteral("明细"), QStringLiteral("PosComputerBillDetail"));
        addField(q, QStringLiteral("明细"), QStringLiteral("itemno"), QString(), QStringLiteral("行"));
        addField(q, UserFieldAlias, QString::fromUtf8(c.expression), QString(), QStringLiteral("值"));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("行"), QString(), QStringLiteral("升序"));
        q.WhereText = QStringLiteral("[明细.bilLevelCode] = 'R1'");
        try {
            EXPECT_EQ(rows(q, 1), QStringList({ QString::fromUtf8(c.firstLine), QString::fromUtf8(c.secondLine) }))
                << c.expression;
        } catch (const platform::Exception &e) {
            ADD_FAILURE() << c.expression << ": " << e.message().toStdString();
        }
    }
    // The bill's total: 25.4567 + 103.
    TRepQuery q;
    addView(q, QStringLiteral("明细"), QStringLiteral("PosComputerBillDetail"));
    addField(q, UserFieldAlias, QStringLiteral("ISNULL([明细.数量],'0') + ISNULL([明细.单价],'0')"),
        QStringLiteral("合计"), QStringLiteral("值"));
    q.WhereText = QStringLiteral("[明细.bilLevelCode] = 'R1'");
    EXPECT_EQ(rows(q), QStringList({ QStringLiteral("128.4567") }));
}

// LIKE on a date-time matches its stored text form 'yyyy-MM-dd HH:mm:ss.zzz' on both engines.
TEST_P(EngineParityTest, LikeOnADateTimeMatchesItsStoredText)
{
    addBills();
    const ExpressionCase cases[] = {
        { "[销售单.时间] 类似 '2025-03-09%'", "L1" },
        { "[销售单.时间] like '%23:59:59.999'", "L1" },
        { "[销售单.时间] 非 类似 '2025-03%'", "L3" },
        { "[销售单.时间] like '2025-__-__ 0_:%'", "L2 L3" },
    };
    expectBills(cases);
}

// NULL sorts as the smallest value on both engines (first ascending, last
// descending), so NULL and '' always come together; texts by code point.
TEST_P(EngineParityTest, SortKeysOrderAlike)
{
    const QStringList ascendingNames = { NullCell, NullCell, QString(), QStringLiteral("Coca-Cola® Zero™"),
        QStringLiteral("O'Brien牌"), QStringLiteral("cola lite"), QStringLiteral("中药"), QStringLiteral("冰红茶"),
        QStringLiteral("北京"), QStringLiteral("罐装水"), QStringLiteral("阿胶"), QStringLiteral("🍎苹果") };
    const auto names = [&](const char *order) {
        TRepQuery q = report(QString());
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("名称"), QString(), QString::fromUtf8(order));
        addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
        QStringList out;
        for (const QString &row : rows(q))
            out << row.section(QLatin1Char('|'), 0, 0);
        return out;
    };
    EXPECT_EQ(names("升序"), ascendingNames);
    QStringList descending = ascendingNames;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(names("降序"), descending);

    // The codes break the ties: T01 before T12 both ways.
    TRepQuery q = report(QStringLiteral("[商品.名称] 是空值"));
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("名称"), QString(), QStringLiteral("降序"));
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
    EXPECT_EQ(rows(q), QStringList({ NullCell + QStringLiteral("|T01"), NullCell + QStringLiteral("|T12") }));
}

// Rows alike in every sort key come in one order on both engines: the other
// output columns in turn, NULL first, texts by code point (not the order the
// rows were stored in).
TEST_P(EngineParityTest, RowsTiedOnEveryKeyComeInOneOrder)
{
    TRepQuery q = report(QString(), { QStringLiteral("'同'") });
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("值1"), QString(), QStringLiteral("升序"));
    QStringList codes;
    for (const QString &row : rows(q))
        codes << row.section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("T01 T12 T02 T03 T04 T05 T08 T06 T09 T07 T10 T11"));
}

// A user field declared a whole or a real number is one on both engines, even
// when its first row is NULL (SQLite then names the column text): 0 prints as
// a number and the export writes number cells. A value that is no number stays
// its text, to fail only the cells that read it.
TEST_P(EngineParityTest, AUserFieldIsOfItsDeclaredKind)
{
    TRepQuery q = report(QStringLiteral("[商品.商品] <= 103"),
        { QStringLiteral("CASE WHEN [商品.商品] = 100 THEN NULL ELSE [商品.商品] - 101 END"),
            QStringLiteral("CASE WHEN [商品.商品] = 100 THEN NULL ELSE ([商品.商品] - 101) / 4.0 END"),
            QStringLiteral("CASE WHEN [商品.商品] = 100 THEN NULL WHEN [商品.商品] = 101 THEN 'x' ELSE '7' END") });
    q.Fields[2]->DataType = QStringLiteral("整数");
    q.Fields[3]->DataType = QStringLiteral("实数");
    q.Fields[4]->DataType = QStringLiteral("整数");
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("编码"), QString(), QStringLiteral("升序"));
    RecordingMessages messages;
    ReportSql sql(db(), messages);
    platform::Query result;
    sql.open(result, &q);
    ResultRows copy;
    copy.load(result, &q);
    const auto kind = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QStringLiteral("整数");
        case QMetaType::Double:
            return QStringLiteral("实数");
        case QMetaType::QString:
            return QStringLiteral("字符");
        default:
            return QString();
        }
    };
    const auto numberField = [](platform::TFieldType t) {
        return t == platform::ftInteger || t == platform::ftLargeint || t == platform::ftFloat;
    };
    EXPECT_TRUE(numberField(copy.Fields(2)->DataType())) << copy.Fields(2)->DataType();
    EXPECT_TRUE(numberField(copy.Fields(3)->DataType())) << copy.Fields(3)->DataType();
    QStringList seen;
    for (copy.First(); !copy.Eof(); copy.Next()) {
        QStringList cells;
        for (int c = 2; c <= 4; ++c) {
            const QVariant v = copy.Fields(c)->AsVariant();
            cells << reportCellText(v) + QLatin1Char(':') + kind(v);
        }
        seen << cells.join(QLatin1Char(' '));
    }
    EXPECT_EQ(seen,
        QStringList({ QStringLiteral("∅: ∅: ∅:"), QStringLiteral("0:整数 0:实数 x:字符"),
            QStringLiteral("1:整数 0.25:实数 7:整数"), QStringLiteral("2:整数 0.5:实数 7:整数") }));
}

// Totals grouped by a name: NULL and '' are two groups on both engines, NULL's first.
TEST_P(EngineParityTest, GroupsOverNullAndEmptyAlike)
{
    TRepQuery q;
    addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
    addField(q, QStringLiteral("商品"), QStringLiteral("Code"), QStringLiteral("计数"), QStringLiteral("笔数"));
    q.WhereText = QStringLiteral("[商品.商品] >= 100 并且 [商品.商品] <= 104");
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("名称"), QString(), QStringLiteral("升序"));
    EXPECT_EQ(rows(q),
        QStringList({ NullCell + QStringLiteral("|1"), QStringLiteral("|1"), QStringLiteral("Coca-Cola® Zero™|1"),
            QStringLiteral("O'Brien牌|1"), QStringLiteral("cola lite|1") }));
}

using testsupport::LocalZone;

// The server's clock runs in UTC, the till's in Asia/Shanghai: GETDATE is the
// till's wall clock on both engines, as the bills it is compared with are.
TEST_P(EngineParityTest, GetDateIsTheTillsWallClock)
{
    const LocalZone shanghai("Asia/Shanghai");
    ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 8 * 3600);
    const QString got = value(QStringLiteral("GETDATE()"));
    const QDateTime wall = QDateTime::fromString(got, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    ASSERT_TRUE(wall.isValid()) << got.toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime nowWall(now.date(), now.time());
    EXPECT_LT(qAbs(wall.secsTo(nowWall)), 120) << got.toStdString() << " at " << nowWall.toString().toStdString();

    // "Today" through a condition: the row of a bill rung up a minute ago is today's.
    const QString today = codesWhere(QStringLiteral("DATEDIFF(GETDATE(), '%1') = 0 并且 [商品.编码] = 'T03'")
                                         .arg(now.date().toString(Qt::ISODate)));
    EXPECT_EQ(today, QStringLiteral("T03"));
}

TAVOR_ENGINE_TEST_SUITE(EngineParityTest);

} // namespace
