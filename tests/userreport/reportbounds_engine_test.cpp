// Reports built to cost more than their size, run as the result window runs
// them on each engine: each is refused by name, nothing crashes, and what each
// engine reads of a deep statement is said.

#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/reportsql.h"

#include <functional>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

class ReportBoundsEngineTest : public SalesReportSqlTest
{
protected:
    void SetUp() override
    {
        SalesReportSqlTest::SetUp();
        if (HasFatalFailure())
            return;
        addSaleViews(q);
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
    }

    TRepField *userField(const QString &name, const QString &text)
    {
        return addField(q, UserFieldAlias, text, QString(), name);
    }
    void fieldChain(int count, const std::function<QString(const QString &)> &text)
    {
        addFieldChain(q, count, QStringLiteral("[销售明细.金额]"), text);
    }

    // The first row's cells from column 1 on, or the message the report is refused with.
    QString run()
    {
        try {
            platform::Query result;
            sql->open(result, &q);
            result.First();
            QStringList cells;
            for (int k = 1; k < result.FieldCount(); ++k)
                cells << result.Fields(k)->AsString();
            return cells.join(QLatin1Char('|'));
        } catch (const platform::Exception &e) {
            return QStringLiteral("refused: ") + e.message();
        }
    }

    TRepQuery q;
};

// The reports that crashed the translator or never ended: each is refused by name.
TEST_P(ReportBoundsEngineTest, CraftedReportsAreRefusedByName)
{
    const QString tooDeep = QStringLiteral("refused: 表达式嵌套太深,最多256层");
    const QString tooLong = QStringLiteral("refused: 报表语句太长,写出的 SQL 超过1048576个字符");
    const auto calls = [](int n) {
        return [n](const QString &next) { return QStringLiteral("ABS(").repeated(n) + next + QStringLiteral(")").repeated(n); };
    };
    const auto naming = [](int n) {
        return [n](const QString &next) { return QStringLiteral("COALESCE(") + QStringList(n, next).join(QLatin1Char(',')) + QLatin1Char(')'); };
    };
    // A field's sum is written inline into the sum naming it: one chain.
    const auto summing = [](int n) { return [n](const QString &next) { return QStringList(n, next).join(QLatin1Char('+')); }; };
    const QString writtenTooDeep = QStringLiteral("refused: 报表语句写出的 SQL 嵌套太深,最多960层");
    const struct
    {
        const char *name;
        QString where;
        int fields;
        std::function<QString(const QString &)> field;
        QString expected;
    } cases[] = {
        { "8,000 comparisons in a row", QStringLiteral("1") + QStringLiteral("=1").repeated(8000), 0, {}, tooDeep },
        { "16 fields of 250 calls", QString(), 16, calls(250), tooDeep },
        { "16 fields of 40 calls", QString(), 16, calls(40), tooDeep },
        { "4 fields naming the next 100 times", QString(), 4, naming(100), tooLong },
        { "14 fields naming the next 4 times", QString(), 14, naming(4), tooLong },
        { "4 fields summing the next 100 times", QString(), 4, summing(100), writtenTooDeep },
        { "14 fields summing the next 4 times", QString(), 14, summing(4), writtenTooDeep },
    };
    for (const auto &c : cases) {
        q.Fields.clear();
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        q.WhereText = c.where;
        fieldChain(c.fields, c.field);
        EXPECT_EQ(run(), c.expected) << c.name;
    }
}

// A report of exactly the statement's length runs on the engine; one character
// more is refused by name, and so are fields multiplying one another, before
// the statement is written.
TEST_P(ReportBoundsEngineTest, TheStatementRunsUpToItsLength)
{
    const QString tooLong = QStringLiteral("refused: 报表语句太长,写出的 SQL 超过1048576个字符");
    const struct
    {
        const char *name;
        QString field; // a value and the blanks after it, each written
        QString where;
        int copies; // of the field: where it is named, and its own column
        QString cell;
    } routes[] = {
        { "an IN list", QStringLiteral("''"),
            QStringLiteral("[空] IN (") + QStringList(40, QStringLiteral("[空]")).join(QLatin1Char(',')) + QStringLiteral(")"), 42,
            QString() },
        // The counts of a date's run are kept until the run ends, then joined by the dialect.
        { "a date's run of days", QStringLiteral("0"),
            QStringLiteral("DATEADD(day, 0, '2023-07-03') + ") + QStringList(40, QStringLiteral("[空]")).join(QStringLiteral(" + "))
                + QStringLiteral(" > '2000-01-01'"),
            41, QStringLiteral("0") },
    };
    for (const auto &route : routes) {
        const auto build = [&](int blanks, int padding) {
            q.Fields.clear();
            addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
            userField(QStringLiteral("空"), route.field + QString(blanks, u' '));
            q.WhereText = route.where + QString(padding, u' ');
        };
        const auto length = [&] { return sql->generator().BuildQuerySQL(&q).sql.size(); };
        build(0, 0);
        const qsizetype base = length();
        build(1, 0);
        ASSERT_EQ(length() - base, route.copies) << route.name;
        const int blanks = int((MostStatementLength - base) / route.copies);
        const int padding = int((MostStatementLength - base) % route.copies);
        build(blanks, padding);
        ASSERT_EQ(length(), MostStatementLength) << route.name;
        EXPECT_EQ(run(), route.cell) << route.name;
        build(blanks, padding + 1);
        EXPECT_EQ(run(), tooLong) << route.name;
    }

    const QString times16k = QStringLiteral("COALESCE(") + QStringList(16000, QStringLiteral("[%1]")).join(QLatin1Char(',')) + QLatin1Char(')');
    q.Fields.clear();
    q.WhereText.clear();
    addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
    userField(QStringLiteral("a"), times16k.arg(QStringLiteral("b")));
    userField(QStringLiteral("b"), times16k.arg(QStringLiteral("c")));
    userField(QStringLiteral("c"), QStringLiteral("[销售明细.金额]"));
    EXPECT_EQ(run(), tooLong);
}

// A field holding a parameter is translated once; each reference binds its value.
TEST_P(ReportBoundsEngineTest, AParameterInAFieldNamedAgainBindsItsValue)
{
    addParameter(q, QStringLiteral("p"), QStringLiteral("整数"), QStringLiteral("7"));
    // A reference is written inline, as the old server wrote it: each text in brackets.
    userField(QStringLiteral("带参"), QStringLiteral("(参数(\"p\") + 0)"));
    userField(QStringLiteral("两次"), QStringLiteral("([带参] + [带参] * 10)"));
    userField(QStringLiteral("再"), QStringLiteral("([两次] * 参数(\"p\") - [带参])"));
    q.WhereText = QStringLiteral("[带参] = 7 AND [两次] = 77");
    EXPECT_EQ(run(), QStringLiteral("7|77|532"));
}

// DATEPART(week, ...) counts weeks from Sunday with 1 January in week 1 on
// both engines, and nested around a date it is written once per level.
TEST_P(ReportBoundsEngineTest, WeekOfTheYearReadsItsDateOnce)
{
    const struct
    {
        const char *date;
        const char *week;
    } cases[] = { { "2023-01-01", "1" }, { "2023-01-07", "1" }, { "2023-01-08", "2" }, { "2023-07-03", "27" },
        { "2022-01-01", "1" }, { "2022-01-02", "2" }, { "2024-12-31", "53" }, { "2021-12-31 23:59:59", "53" } };
    for (const auto &c : cases) {
        q.Fields.clear();
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        userField(QStringLiteral("周"), QStringLiteral("DATEPART(week, '%1')").arg(QLatin1String(c.date)));
        EXPECT_EQ(run(), QLatin1String(c.week)) << c.date;
    }
    // Levels around the bill's time: week 27 of 2023 whatever the bill's. At
    // 28 levels SQLite's own parser gives up (its refusal is named); the
    // statement stays a few hundred characters a level either way.
    for (const int levels : { 4, 28 }) {
        QString text = QStringLiteral("DATEPART(week, [销售单.时间])");
        for (int k = 1; k < levels; ++k)
            text = QStringLiteral("DATEPART(week, DATEADD(day, %1 * 0, '2023-07-03'))").arg(text);
        q.Fields.clear();
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        userField(QStringLiteral("周"), text);
        const QString expected = isSQLite() && levels == 28 ? QStringLiteral("refused: ") + ReportStatementRunner::tooDeepText(platform::Engine::SQLite)
                                                            : QStringLiteral("27");
        EXPECT_EQ(run(), expected) << levels;
        EXPECT_LT(sql->statementText(&q).size(), levels * 300) << levels;
    }
}

// The translator's bounds are its own; each engine's parser holds less of
// some forms (SQLite about 30 nested brackets or calls) and its refusal is
// named. What is written deeper than SQLite's 1,000 levels (a sum of more
// terms) is refused by the translator on both, before either engine reads it.
TEST_P(ReportBoundsEngineTest, WhatAnEngineCannotReadIsNamed)
{
    const QString writtenTooDeep = QStringLiteral("refused: 报表语句写出的 SQL 嵌套太深,最多960层");
    const QString engineTooDeep = QStringLiteral("refused: ") + ReportStatementRunner::tooDeepText(GetParam());
    const struct
    {
        const char *name;
        QString text;
        bool sqliteReads;
        bool postgresReads;
        bool translated = true;
    } cases[] = {
        { "20 calls", QStringLiteral("ABS(").repeated(20) + QStringLiteral("[销售明细.金额]") + QStringLiteral(")").repeated(20), true, true },
        { "100 calls", QStringLiteral("ABS(").repeated(100) + QStringLiteral("[销售明细.金额]") + QStringLiteral(")").repeated(100), false, true },
        { "a sum of 900 terms", QStringLiteral("[销售明细.金额]") + QStringLiteral("+1").repeated(899), true, true },
        { "a sum of 1,500 terms", QStringLiteral("[销售明细.金额]") + QStringLiteral("+1").repeated(1499), false, false, false },
        { "a sum of 30,000 terms", QStringLiteral("[销售明细.金额]") + QStringLiteral("+1").repeated(29999), false, false, false },
        { "conditions joined 1,500 times", QStringLiteral("[销售明细.金额] > 0") + QStringLiteral(" 或者 1 = 0").repeated(1499), false, false, false },
    };
    for (const auto &c : cases) {
        q.Fields.clear();
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        userField(QStringLiteral("值"), c.text);
        const QString got = run();
        if (!c.translated)
            EXPECT_EQ(got, writtenTooDeep) << c.name;
        else if (isSQLite() ? !c.sqliteReads : !c.postgresReads)
            EXPECT_EQ(got, engineTooDeep) << c.name;
        else
            EXPECT_FALSE(got.startsWith(QStringLiteral("refused"))) << c.name << ": " << got.toStdString();
    }
}

// The written depth's bound against the engine itself, through each route
// that writes levels: at the deepest the translator writes, the report runs
// on the engine with its value; one level more is refused by name before the
// engine reads it. The edges are worked by hand: an operand is one level,
// each operator, call and CASE one more, and a field's text written inline
// joins the chain around it; the date run's DATEADD is each dialect's own.
TEST_P(ReportBoundsEngineTest, TheWrittenDepthRunsUpToItsBound)
{
    const QString tooDeep = QStringLiteral("refused: 报表语句写出的 SQL 嵌套太深,最多960层");
    const auto sum = [](int operands) { return QStringLiteral("0") + QStringLiteral("+1").repeated(operands - 1); };
    const struct
    {
        const char *name;
        std::function<QString(int)> value; // the field's text for n
        std::function<double(int)> expected; // its value for n
        int edge; // the deepest n written, 0 when the dialect's DATEADD decides
    } cases[] = {
        { "a sum", sum, [](int n) { return n - 1.0; }, 960 },
        { "conditions joined in a CASE",
            [](int n) { return QStringLiteral("CASE WHEN 0 = 1") + QStringLiteral(" 或者 0 = 1").repeated(n - 1) + QStringLiteral(" THEN 1 ELSE 2 END"); },
            [](int) { return 2.0; }, 958 },
        { "a call that reads its argument as a number",
            [&sum](int n) { return QStringLiteral("ABS(") + sum(n) + QStringLiteral(")"); },
            [](int n) { return n - 1.0; }, 958 },
        { "an output field inline",
            [](int n) { return QStringLiteral("[半]") + QStringLiteral("+1").repeated(n - 1); },
            [](int n) { return 479.0 + n - 1; }, 481 },
        { "the count of a date's run",
            [](int n) { return QStringLiteral("DATEPART(day, DATEADD(day, 0, '2023-07-03') + (0") + QStringLiteral("+0").repeated(n - 1) + QStringLiteral(") - 1)"); },
            [](int) { return 2.0; }, 0 },
    };
    for (const auto &c : cases) {
        const auto build = [&](int n) {
            q.Fields.clear();
            addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
            userField(QStringLiteral("半"), sum(480));
            userField(QStringLiteral("值"), c.value(n));
        };
        const auto written = [&](int n) {
            build(n);
            try {
                sql->statementText(&q);
                return true;
            } catch (const platform::Exception &) {
                return false;
            }
        };
        int edge = c.edge;
        if (edge == 0) {
            // The dialect's own levels around the count: a few, each counted.
            edge = 900;
            while (written(edge + 1) && edge < 960)
                ++edge;
            EXPECT_GT(edge, 940) << c.name;
        }
        EXPECT_TRUE(written(edge)) << c.name;
        build(edge);
        const QString got = run();
        const QStringList cells = got.split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 2) << c.name << ": " << got.left(200).toStdString();
        EXPECT_EQ(cells[1].toDouble(), c.expected(edge)) << c.name << ": " << got.toStdString();
        build(edge + 1);
        EXPECT_EQ(run(), tooDeep) << c.name;
    }
}

// A date's days added one by one in a flat chain are one count to the
// engine: thousands of them run on both at once, and what is written grows by
// a few characters a term, not by the whole written so far.
TEST_P(ReportBoundsEngineTest, ADatesLongRunOfDaysIsOneStep)
{
    for (const int terms : { 1000, 8000 }) {
        q.Fields.clear();
        addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        userField(QStringLiteral("日"), QStringLiteral("DATEPART(day, DATEADD(day, 0, '2023-07-03')") + QStringLiteral("+1-1").repeated(terms / 2)
                + QStringLiteral(" + 1)"));
        EXPECT_EQ(run(), QStringLiteral("4")) << terms;
        EXPECT_LT(sql->statementText(&q).size(), terms * 40) << terms;
    }
}

TAVOR_ENGINE_TEST_SUITE(ReportBoundsEngineTest);

} // namespace
