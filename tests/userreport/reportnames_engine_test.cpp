// Every name a report's text holds is checked wherever the text stands: each
// form that names what is not the report's, put in each place an expression
// may stand, is refused by that name before the statement reaches the engine,
// and the same place holding a subquery over the report's own views runs.
#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/sql/reportsql.h"
#include "userreport/sql/sqlfunctioncatalogue.h"

#include <gtest/gtest.h>

#include <functional>

using namespace userreport;
using namespace userreporttest;

namespace {

// A value over the report's own views: every place below runs with it.
const QString OwnValue = QStringLiteral("(SELECT MAX(s.bilLevelCode) FROM PosComputerBill s)");

struct Form
{
    const char *text;
    const char *named; // what the refusal names
    // Not one expression: where the reader expects one (a CAST, a CASE arm,
    // BETWEEN) it is refused as a form it lacks a word of.
    bool bare = false;
};

const Form Forms[] = {
    { "pg_sleep(0)", "“pg_sleep”不是可用的函数" },
    { "set_config('statement_timeout', '0', false)", "“set_config”不是可用的函数" },
    { "\"UPPER\"('b0')", "“UPPER”不是可用的函数" },
    // Field selection calls a function with the value: ts_stat runs any query text.
    { "(('select 1').ts_stat)", "“.ts_stat”不是报表数据视图的列" },
    // Every section of a dotted name after a value, not only its first and last.
    { "(('select 1').name.ts_stat.word.name)", "“.name.ts_stat.word.name”不是报表数据视图的列" },
    { "(SELECT MAX(s.bilLevelCode.ts_stat) FROM PosComputerBill s)", "“s.bilLevelCode.ts_stat”不是报表数据视图的列" },
    { "('select 1').ts_stat", "“.ts_stat”不是报表数据视图的列", true },
    { "(SELECT MAX(s.row_to_json) FROM PosComputerBill s)", "“s.row_to_json”不是报表数据视图的列" },
    { "(SELECT MAX(OperatorName) FROM Operator)", "“Operator”不是报表的数据视图" },
    // An alias spelled as a word of either engine's grammar ends no list unchecked.
    { "(SELECT MAX(m.Name) FROM Commodity AS values, Operator)", "别名“values”不可用" },
    { "(SELECT MAX(m.Name) FROM Commodity AS window, Operator)", "别名“window”不可用" },
    { "(SELECT MAX(m.Name) FROM Commodity AS fetch, Operator)", "别名“fetch”不可用" },
    { "(SELECT MAX(m.Name) FROM Commodity offset, Operator)", "“offset”前缺少运算符" },
    { "(SELECT MAX(t.c) FROM (SELECT 'B0' AS c) AS limit, Operator)", "别名“limit”不可用" },
    // A name where a value stands is a column of what its query reads.
    { "(SELECT MAX(current_user) FROM PosComputerBill s)", "“current_user”不是报表数据视图的列" },
    { "(SELECT MAX(pg_catalog.current_user) FROM PosComputerBill s)", "“pg_catalog.current_user”不是报表数据视图的列" },
    { "(SELECT MAX(bilLevelCode) FROM PosComputerBill s, PosComputerBillDetail d)", "“bilLevelCode”是多个数据视图的列" },
    { "(SELECT 'B0' UNION SELECT MAX(query) FROM pg_stat_activity)", "“pg_stat_activity”不是报表的数据视图" },
    { "(SELECT 'B0') UNION SELECT MAX(query) FROM pg_stat_activity", "“pg_stat_activity”不是报表的数据视图", true },
    // A comma after a join's condition starts another relation of the FROM list.
    { "(SELECT MAX(m.Name) FROM PosComputerBill s JOIN Commodity m ON 1 = 1, Operator)", "“Operator”不是报表的数据视图" },
    { "(SELECT MAX(m.Name) FROM PosComputerBill s JOIN Commodity m USING (Name), Operator)", "“Operator”不是报表的数据视图" },
    // SQLite reads a table after an IN without parentheses.
    { "('B0' IN Operator)", "“IN Operator”不可用" },
    { "('B0' NOT IN Operator)", "“IN Operator”不可用" },
    // SQLite reads a name between backquotes.
    { "(SELECT MAX(Pass) FROM `Operator`)", "“`”不可用" },
    { "(regclass 'pg_authid')", "“regclass '…'”不可用" },
    { "regclass 'pg_authid'", "“regclass '…'”不可用", true },
    { "CAST('pg_sleep' AS regproc)", "“regproc”不是可用的类型" },
    { "('pg_authid'::regclass)", "“regclass”不是可用的类型" },
    { "('b0' COLLATE \"de_DE\")", "排序规则“de_DE”不可用" },
    { "([销售单.单号](1))", "“[销售单.单号]”不是可用的函数" },
    { "[销售单.单号](1)", "“[销售单.单号]”不是可用的函数", true },
};

// Where an expression stands in a report; `plant` puts `value` there.
struct Place
{
    const char *name;
    std::function<void(TRepQuery &, const QString &value)> plant;
    bool sqliteReads = true; // whether SQLite reads the place at all
};

void where(TRepQuery &q, const QString &text)
{
    q.WhereText = text;
}

const Place Places[] = {
    { "row filter", [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] = ") + v); } },
    { "IN list", [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] IN ('B0', %1)").arg(v)); } },
    { "IN list alone", [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] IN (%1)").arg(v)); } },
    { "NOT IN list",
        [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] NOT IN ('x', %1)").arg(v)); } },
    { "IN list of a union",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("[销售单.单号] IN ((SELECT 'B0') UNION SELECT %1)").arg(v));
        },
        false },
    { "LIKE ANY list",
        [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] LIKE ANY ('B%', %1)").arg(v)); } },
    { "NOT LIKE ALL list",
        [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] NOT LIKE ALL ('x', %1)").arg(v)); } },
    { "LIKE pattern", [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] LIKE ") + v); } },
    { "BETWEEN operand",
        [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("[销售单.单号] BETWEEN %1 AND 'Z'").arg(v)); } },
    { "CASE condition",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("CASE WHEN [销售单.单号] = %1 THEN 1 ELSE 0 END = 1").arg(v));
        } },
    { "CASE arm",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("CASE WHEN 1 = 1 THEN 'x' ELSE %1 END <> [销售单.单号]").arg(v));
        } },
    { "function argument",
        [](TRepQuery &q, const QString &v) { where(q, QStringLiteral("COALESCE(%1, 'x') <> ''").arg(v)); } },
    { "cast operand",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("CAST(%1 AS VARCHAR(20)) = [销售单.单号]").arg(v));
        } },
    { "IS NULL operand", [](TRepQuery &q, const QString &v) { where(q, v + QStringLiteral(" IS NOT NULL")); } },
    { "subquery's WHERE",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("EXISTS (SELECT 1 FROM PosComputerBill s WHERE s.bilLevelCode = %1)").arg(v));
        } },
    { "subquery's select list after a comma",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("EXISTS (SELECT 1, %1 FROM PosComputerBill s)").arg(v));
        } },
    { "subquery in FROM",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("EXISTS (SELECT 1 FROM (SELECT %1 AS c) AS t)").arg(v));
        } },
    { "subquery's join condition",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("EXISTS (SELECT 1 FROM PosComputerBill s JOIN Commodity m ON s.bilLevelCode <> %1)").arg(v));
        } },
    { "after a join condition and a comma",
        [](TRepQuery &q, const QString &v) {
            where(q, QStringLiteral("EXISTS (SELECT 1 FROM PosComputerBill s JOIN Commodity m ON 1 = 1, "
                                    "PosComputerBillDetail d WHERE d.bilLevelCode = %1)")
                         .arg(v));
        } },
    { "totals filter",
        [](TRepQuery &q, const QString &v) {
            q.FilterText = QStringLiteral("[查询结果.金额] > 0 并且 %1 IS NOT NULL").arg(v);
        } },
    // A user field is written in the select list, grouped by and sorted by.
    { "user field",
        [](TRepQuery &q, const QString &v) {
            addField(q, UserFieldAlias, v, QString(), QStringLiteral("值"));
            addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("值"), QString(), QStringLiteral("降序"));
        } },
    { "totalled user field",
        [](TRepQuery &q, const QString &v) {
            addField(q, UserFieldAlias, QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END").arg(v),
                QStringLiteral("合计"), QStringLiteral("计"));
        } },
    { "output field named by the filter",
        [](TRepQuery &q, const QString &v) {
            addField(q, UserFieldAlias, v, QString(), QStringLiteral("值"));
            where(q, QStringLiteral("[销售单.单号] IN ('B0', [值])"));
        } },
    { "join condition",
        [](TRepQuery &q, const QString &v) {
            q.Relations[0]->JoinOn = QStringLiteral("[销售明细.单号]=[销售单.单号] 并且 [销售单.单号] <> %1").arg(v);
        } },
};

class ReportNamesTest : public SalesReportSqlTest
{
protected:
    // Sales per commodity; the place then holds the value.
    void build(TRepQuery &q, const Place &place, const QString &value)
    {
        addSaleViews(q);
        addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("商品名称"));
        addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QStringLiteral("合计"), QStringLiteral("金额"));
        place.plant(q, value);
    }

    // The engine's message, or empty when the report opened.
    QString failure(TRepQuery &q)
    {
        try {
            platform::Query rows;
            sql->open(rows, &q);
        } catch (const platform::Exception &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_P(ReportNamesTest, EveryFormIsRefusedByNameInEveryPlace)
{
    for (const Place &place : Places) {
        SCOPED_TRACE(place.name);
        if (place.sqliteReads || !isSQLite()) {
            TRepQuery q;
            build(q, place, OwnValue);
            EXPECT_EQ(failure(q), QString());
        }
        for (const Form &form : Forms) {
            SCOPED_TRACE(form.text);
            TRepQuery q;
            build(q, place, QString::fromUtf8(form.text));
            const QString refused = failure(q);
            EXPECT_TRUE(refused.contains(QString::fromUtf8(form.named))
                || (form.bare && refused.startsWith(QStringLiteral("表达式中的")) && refused.contains(QStringLiteral("缺少"))))
                << refused.toStdString();
        }
    }
}

// The report's own views may be read however a FROM list joins them.
TEST_P(ReportNamesTest, AFromListOfTheReportsViewsReads)
{
    const char *const own[] = {
        "EXISTS (SELECT 1 FROM PosComputerBill s JOIN Commodity m ON 1 = 1, PosComputerBillDetail d "
        "WHERE d.bilLevelCode = s.bilLevelCode)",
        "EXISTS (SELECT s.bilLevelCode, m.Name FROM PosComputerBill s LEFT JOIN PosComputerBillDetail d ON d.bilLevelCode = s.bilLevelCode, "
        "Commodity m GROUP BY s.bilLevelCode, m.Name ORDER BY 1, 2)",
        "EXISTS (SELECT 1 FROM (PosComputerBill s JOIN Commodity m ON 1 = 1), PosComputerBillDetail AS d)",
        "[销售单.单号] IN (SELECT s.bilLevelCode FROM PosComputerBill s, Commodity m WHERE s.bilLevelCode IN ('B0', 'B1'))",
        // Correlated through the alias of the query around it; grouped, filtered and sorted.
        "[销售单.单号] IN (SELECT d.bilLevelCode FROM PosComputerBillDetail d WHERE EXISTS (SELECT 1 FROM "
        "PosComputerBill s WHERE s.bilLevelCode = d.bilLevelCode) GROUP BY d.bilLevelCode HAVING COUNT(*) > 0 "
        "ORDER BY d.bilLevelCode DESC)",
        // A subquery in FROM under an alias, its columns by the names it gives them.
        "[销售单.单号] IN (SELECT t.c FROM (SELECT s.bilLevelCode AS c FROM PosComputerBill s UNION ALL "
        "SELECT 'B0') AS t)",
        // A bare column of the one view its query reads.
        "EXISTS (SELECT 1 FROM PosComputerBill WHERE bilLevelCode IS NOT NULL)",
    };
    for (const char *text : own) {
        TRepQuery q;
        build(q, Places[0], OwnValue);
        q.WhereText = QString::fromUtf8(text);
        EXPECT_EQ(failure(q), QString()) << text;
    }
}

// A call is checked by its name against the function list: every function
// of the list, called with arguments of the kinds it reads, runs on the
// engine as the dialect spells it there.
TEST_P(ReportNamesTest, EveryFunctionOfTheListRuns)
{
    for (const SqlFunctionEntry &e : SqlFunctionCatalogue::entries()) {
        if (e.Name == QLatin1String("CASE")) // written as CASE ... END, no call
            continue;
        QStringList arguments;
        for (int k = 0; k < argumentCount(e.Syntax); ++k) {
            switch (k < e.Reads.size() ? e.Reads[k] : ArgumentKind::AsIs) {
            case ArgumentKind::Number:
                arguments << QStringLiteral("0.5");
                break;
            case ArgumentKind::Count:
                arguments << QStringLiteral("1");
                break;
            case ArgumentKind::Text:
                arguments << QStringLiteral("'ab'");
                break;
            case ArgumentKind::Date:
                arguments << QStringLiteral("s.billtime");
                break;
            case ArgumentKind::AsIs:
                arguments << (k == 0 && e.Name.startsWith(QLatin1String("DATE")) ? QStringLiteral("day") : QStringLiteral("'x'"));
                break;
            }
        }
        TRepQuery q;
        build(q, Places[0], OwnValue);
        q.WhereText = QStringLiteral("EXISTS (SELECT %1 FROM PosComputerBill s)").arg(functionCallText(e.Name, arguments));
        EXPECT_EQ(failure(q), QString()) << q.WhereText.toStdString();
    }
}

TAVOR_ENGINE_TEST_SUITE(ReportNamesTest);

} // namespace
