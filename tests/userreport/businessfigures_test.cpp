/*
 * Checks the sales, purchase, stock, order and balance figures a report formula can ask for
 * against amounts worked out by hand from a small book of fixed rows. A call goes from formula
 * text through the evaluator and a minimal scope to the function library, whose binding answers
 * the function's id from the test database. The fixtures build on one another: the book, then a
 * second database that names the account books, then the shipped function rows with the designer's
 * chooser. Each SetUp and TearDown therefore runs its base's as well. The last tests need no
 * database.
 */
#include "corelink/currency.h"
#include "platform/db/database.h"
#include "tests/userreport/reportdbfixture.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/business/businessbinding.h"
#include "userreport/business/figurestatement.h"
#include "userreport/business/salefigures.h"
#include "userreport/business/stockfigures.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/designer/frmrepfunc.h"
#include "userreport/designer/repfuncarguments.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/functionlibrary.h"
#include "userreport/formula/reportscope.h"

#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>

using namespace userreport;
using namespace userreport::business;

namespace {

// Rows dated at midnight and later in the day; NULL measures and salesmen.
const char *const FixtureBook = R"(
insert into StockMovementLine values
 (1, '2026-03-01 00:00:00.000', '进货单', 'C1', 'S1', 10, 0, 100, 0),
 (2, '2026-03-05 14:30:00.000', '销售单', 'C1', 'S1', 0, 3, 0, 30),
 (3, '2026-03-05 00:00:00.000', '调拨单', 'C1', 'S2', 4, 0, 40, 0),
 (4, '2026-03-10 09:00:00.000', '进货单', 'C2', 'S1', 5, 0, 25.5, 0),
 (5, '2026-03-06 08:00:00.000', '销售单', 'C1', 'S2', 0, 1, 0, 12);
insert into SaleDetailLine values
 (1, '2026-03-02 10:00:00.000', '零售单', 'C1', 'K1', '张三', 'S1', 100, 10, 13, 6.125),
 (2, '2026-03-05 20:00:00.000', '批发单', 'C1', 'K2', NULL, 'S1', 50, 5, 6.5, 6.125),
 (3, '2026-03-05 00:00:00.000', '零售单', 'C2', 'K1', '李四', 'S2', 30.25, 2, NULL, 10),
 (4, '2026-04-01 00:00:00.000', '零售单', 'C1', 'K1', '张三', 'S1', 8, 1, 1.04, 6),
 (5, '2025-12-31 23:00:00.000', '零售单', 'C1', 'K1', '张三', 'S1', 7, 1, NULL, 6);
insert into PurchaseDetailLine values
 (1, '2026-03-01 00:00:00.000', '进货单', 'C1', 'V1', '王五', 'S1', 200, 20, 26),
 (2, '2026-03-05 23:59:00.000', '进货退货单', 'C1', 'V2', NULL, 'S2', -40, -4, -5.2),
 (3, '2026-03-06 00:00:00.000', '进货单', 'C2', 'V1', '王五', 'S1', 60, 3, NULL);
insert into Employee (EmployeeID, EmpCode, Name) values (4, '104', '刘芳');
insert into Client values (1, 'K1', '甲', 1000, 100), (2, 'K2', '乙', 50, 0);
insert into Vendor values (1, 'V1', '丙', 500, 20);
insert into AccountReceivable values
 (1, 1, '2026-03-05 00:00:00.000', 200, 50, 0),
 (2, 1, '2026-03-05 10:00:00.000', 30, 10, 1),
 (3, 1, '2026-03-07 00:00:00.000', 40, 15, 2),
 (4, 2, '2026-03-02 00:00:00.000', 12, NULL, 3),
 (5, 1, '2026-03-08 00:00:00.000', 60, NULL, 2);
insert into SaleInvoice values (1, 1, '2026-03-05 12:00:00.000', 300), (0, 1, '2026-03-06 00:00:00.000', 999);
insert into Return values (1, 1, '2026-03-06 00:00:00.000', 20, 'F'), (2, 1, '2026-03-06 00:00:00.000', 500, 'T');
insert into Pay values (1, 1, '2026-03-05 08:00:00.000', 80, 30, 1);
insert into Recieved values (1, 1, '2026-03-06 00:00:00.000', 70);
insert into PurchaseBackMaster values (1, 1, '2026-03-04 00:00:00.000', 5, 'F');
insert into SalesOrder values
 (1, 1, 1, '2026-03-01 00:00:00.000'),
 (2, 2, NULL, '2026-03-01 09:00:00.000'),
 (3, 1, 4, '2026-03-20 15:00:00.000'),
 (4, 1, 4, '2026-03-01 00:00:00.000');
insert into SalesOrderDetail values
 (1, 1, 1, 10, 4, 2.5), (2, 2, 1, 3, 0, 1.25), (3, 3, 2, 2, 2, 7), (4, 4, 2, 5, 1, 3);
insert into PurchaseOrder values
 (1, 1, NULL, '2026-03-05 18:00:00.000'), (2, 1, 2, '2026-02-28 00:00:00.000');
insert into PurchaseOrderDetail values (1, 1, 1, 8, 5, 4), (2, 2, 2, 1, 1, 9);
)";

// Days since 1899-12-30, as a formula writes a date; `hours` adds a time of day.
QString day(int y, int m, int d, double hours = 0)
{
    // The 'f' format with six decimals keeps the number free of an exponent and exact to under a
    // tenth of a second. The 5th of March 2026 at 14.5 hours is 46086 + 14.5 / 24, written
    // 46086.604167.
    return QString::number(double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + hours / 24.0, 'f', 6);
}

// For the tests that call the figure functions directly: those take a QDateTime, where a formula
// gives a day number.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The least that a figure needs of a scope: variables, the way to the library and perhaps a memo.
// It reports that no aggregates are being registered, because business functions do not run during
// that pass. The library and the memo are not owned and must outlive the scope.
class Scope : public ReportScope
{
public:
    explicit Scope(TKvFunctionLibrary &library,
        std::function<void(const QString &, FormulaValue &)> variables = {}, FigureMemo *memo = nullptr)
        : m_memo(memo)
    {
        // Without the argument the handler stays empty, which is enough for formulas made of
        // literals.
        m_handlers.OnGetVariable = std::move(variables);
        m_handlers.OnGetFunction = [this, &library](const QString &name, const FormulaArgs &args, FormulaValue &v) {
            library.CallFunction(*this, name, args, v);
        };
    }
    const TKvEvalHandlers &handlers() const override { return m_handlers; }
    bool registeringAggregates() const override { return false; }
    int bandKind() const override { return bkMasterData; }
    QString bandName() const override { return {}; }
    bool bandHasMaster() const override { return false; }
    void addAggregate(const QString &, const FormulaValue &) override { }
    FormulaValue getAggregate(const QString &) const override { return FormulaValue::null(); }
    QString reportName() const override { return {}; }
    QString reportOwner() const override { return {}; }
    double reportDate() const override { return 0; }
    FormulaValue parameterValue(const QString &) const override { return FormulaValue(QStringLiteral("参数未找到")); }
    // A null memo means that nothing is kept between calls, so each one reads the book again.
    FigureMemo *figureMemo() override { return m_memo; }

private:
    TKvEvalHandlers m_handlers;
    FigureMemo *m_memo;
};

// Gives each test a fresh book filled from FixtureBook and a library in which every business id is
// callable as F followed by its number, so a test can name a figure by id without the shipped
// names.
class BusinessFigures : public userreporttest::ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the script would run on a database that may not have been opened.
        if (HasFatalFailure())
            return;
        platform::SchemaRunner::runScript(db(), QString::fromUtf8(FixtureBook));
        // Every id in the range gets a row, bound or not. An id without a binding then gives the
        // library's preset, which the account book tests use for comparison.
        for (int id = FirstBusinessFunctionId; id <= LastBusinessFunctionId; ++id)
            library.AddFunction(id, QStringLiteral("F%1").arg(id), {}, {}, {});
        library.setBusinessFunctions(makeBusinessBinding(db()));
    }
    // F<id>(args) through the formula language.
    FormulaValue call(int id, const QString &args)
    {
        // The scope is made anew for each call and has no memo, so a test can change the book
        // between two calls and see the change.
        Scope scope(library);
        // The argument text is put in last, so a percent sign inside it is not taken for a
        // placeholder.
        return Calc(scope.handlers(), QStringLiteral("F%1(%2)").arg(id).arg(args));
    }

    TKvFunctionLibrary library;
};

// One expected result: the id of the function, its arguments as they stand between the
// parentheses, and the value worked out by hand.
struct Figure
{
    int id;
    QString args;
    double expected;
};

TEST_P(BusinessFigures, EveryBoundIdGivesTheHandComputedFigure)
{
    const QString mar1 = day(2026, 3, 1), mar5 = day(2026, 3, 5), mar6 = day(2026, 3, 6);
    const QString mar5pm = day(2026, 3, 5, 14.5), mar31 = day(2026, 3, 31), mar10 = day(2026, 3, 10);
    // Gives the four arguments code, first day, last day and bill kinds for 1 to 5 March. All four
    // go in with one arg() call, so that text inside a code is not searched for placeholders.
    const auto r = [&](const QString &code, const QString &kinds) {
        return QStringLiteral("'%1', %2, %3, '%4'").arg(code, mar1, mar5, kinds);
    };
    // Each value follows from FixtureBook. For 303 with '20002' on 10 March, order 4 has 5 ordered
    // and 1 taken at 3, so 4 are open and make 12; order 3 has both its pieces taken and adds
    // nothing. Figures that take no bill kinds reuse r() and cut its text with section(), which
    // keeps the first three comma-separated fields. That works only while the code itself holds no
    // comma.
    const std::vector<Figure> figures = {
        // Stock: the formula names the commodity, then the store.
        { 400, QStringLiteral("'C1', 'S1', ") + mar5pm, 10 },      // before the day; time of day ignored
        { 401, QStringLiteral("'C1', 'S1', ") + mar5, 7 },         // the whole day, 14:30 included
        { 401, QStringLiteral("'C1', '', ") + mar5, 11 },          // every store
        { 401, QStringLiteral("'全部', '', ") + mar31, 15 },       // the whole book
        { 404, QStringLiteral("'C1', 'S1', ") + mar6, 70 },
        { 405, QStringLiteral("'', 'S1', ") + mar10, 95.5 },
        { 402, QStringLiteral("'C1', '', %1, %2, ''").arg(mar1, mar5), 14 },
        { 402, QStringLiteral("'C1', '', %1, %2, '进货单, 调拨单'").arg(mar1, mar5), 14 },
        { 402, QStringLiteral("'C1', '', %1, %2, '进货单'").arg(mar1, mar5), 10 },
        { 402, QStringLiteral("'C1', '', %1, %2, '全部'").arg(mar1, mar5), 0 }, // a kind named 全部
        { 402, QStringLiteral("'C1', '', %1, %2, ''").arg(mar6, mar1), 0 },     // reversed range
        { 403, QStringLiteral("'C1', 'S1', %1, %2, ''").arg(mar5, mar5), 3 },   // later on `to` counts
        { 406, QStringLiteral("'', 'S1', %1, %2, ''").arg(mar1, mar31), 125.5 },
        { 407, QStringLiteral("'C1', 'S1', %1, %2, '销售单'").arg(mar1, mar31), 30 },
        // Sales range figures, 1 to 5 March.
        { 304, r(QStringLiteral("C1"), {}), 150 },
        { 304, r(QStringLiteral("C1"), QStringLiteral("零售单")), 100 },
        { 304, r(QStringLiteral("C1"), QStringLiteral("零售单,批发单")), 150 },
        { 304, r(QStringLiteral("C1"), QStringLiteral("全部")), 150 },
        { 304, r(QStringLiteral("C1 "), {}), 0 },
        { 305, r(QStringLiteral("全部"), {}), 17 },
        { 306, r(QStringLiteral("C2"), {}), 0 }, // NULL tax only
        // 61.25 + 30.63, each line taken to cents.
        { 307, QStringLiteral("'C1', %1, %2, ''").arg(mar1, mar6), 91.88 },
        { 307, r(QStringLiteral("C1"), QStringLiteral("零售单,批发单")), 91.88 }, // a list, as the amounts take it
        { 307, r(QStringLiteral("C1"), QStringLiteral("批发单")), 30.63 },
        { 315, QStringLiteral("'C1', %1, %2, ''").arg(mar1, mar6), 91.88 },
        { 312, r(QStringLiteral("K1"), {}), 130.25 },
        { 313, r(QStringLiteral("K2"), {}), 5 },
        { 314, r(QStringLiteral("K1"), {}), 13 },
        { 324, r(QStringLiteral("null"), {}), 50 },
        { 324, r(QStringLiteral("<空值>"), {}), 50 },
        { 324, r(QStringLiteral("张三"), {}), 100 },
        { 324, r(QString(), {}), 180.25 },
        { 325, r(QStringLiteral("NULL"), {}), 6.5 },
        { 326, r(QStringLiteral("空值"), {}), 0 },
        { 326, r(QStringLiteral("张三"), {}), 61.25 },
        { 327, r(QStringLiteral("S1"), {}), 150 },
        { 328, r(QStringLiteral("S1"), {}), 19.5 },
        { 329, r(QStringLiteral("S2"), {}), 20 },
        { 330, QStringLiteral("2026, 3"), 180.25 },
        { 330, QStringLiteral("2026, 4"), 8 },
        { 330, QStringLiteral("2026, 13"), 0 },
        { 331, QStringLiteral("2026, 3"), 19.5 },
        { 332, QStringLiteral("2026"), 188.25 },
        { 332, QStringLiteral("2025"), 7 },
        { 333, QStringLiteral("2026"), 20.54 },
        // Purchase figures, 1 to 5 March: the return at 23:59 on the 5th counts.
        { 204, r(QStringLiteral("C1"), {}), 160 },
        { 204, r(QStringLiteral("C1"), QStringLiteral("<全部>")), 160 },
        { 204, r(QStringLiteral("C1"), QStringLiteral("进货单")), 200 },
        { 205, r(QStringLiteral("C1"), {}), 16 },
        { 206, r(QStringLiteral("C1"), QStringLiteral("进货退货单")), -5.2 },
        { 211, r(QStringLiteral("V1"), {}), 200 },
        { 212, r(QStringLiteral("V2"), {}), -5.2 },
        { 221, r(QStringLiteral("空值"), {}), -40 },
        { 222, r(QStringLiteral("王五"), {}), 26 },
        { 223, r(QStringLiteral("S2"), {}), -40 },
        { 224, r(QStringLiteral("<全部>"), {}), 20.8 },
        { 225, QStringLiteral("2026, 3"), 220 },
        { 226, QStringLiteral("2026, 3"), 20.8 },
        { 227, QStringLiteral("2026"), 220 },
        { 228, QStringLiteral("2025"), 0 },
        // Orders; commodity 20001 is id 1, 20002 id 2; 刘芳 is employees 1 and 4.
        { 200, r(QStringLiteral("20001"), {}).section(QLatin1Char(','), 0, 2), 32 }, // 18:00 on the 5th
        { 201, r(QStringLiteral("全部"), {}).section(QLatin1Char(','), 0, 2), 20 },
        { 202, QStringLiteral("'20001', ") + mar5, 0 },
        { 203, QStringLiteral("'20001', ") + mar5, 0 },
        { 207, r(QStringLiteral("V1"), {}).section(QLatin1Char(','), 0, 2), 32 },
        { 208, r(QStringLiteral("V1"), {}).section(QLatin1Char(','), 0, 2), 20 },
        { 217, r(QStringLiteral("null"), {}).section(QLatin1Char(','), 0, 2), 32 },
        { 217, r(QStringLiteral("陈强"), {}).section(QLatin1Char(','), 0, 2), 0 },
        { 218, r(QStringLiteral("<空值>"), {}).section(QLatin1Char(','), 0, 2), 20 },
        { 300, r(QStringLiteral("20001"), {}).section(QLatin1Char(','), 0, 2), 28.75 },
        { 300, r(QStringLiteral("全部"), {}).section(QLatin1Char(','), 0, 2), 0 }, // compared literally
        { 301, QStringLiteral("'20002', %1, %2").arg(mar1, mar31), 17 },
        // Open at the month's start: every order dated before its first day.
        { 302, QStringLiteral("'20001', ") + day(2026, 4, 26, 14.5), 18.75 },
        { 302, QStringLiteral("'20002', ") + day(2026, 3, 26), 0 },
        { 303, QStringLiteral("'20002', ") + mar10, 12 },
        { 308, r(QStringLiteral("K1"), {}).section(QLatin1Char(','), 0, 2), 40 },
        { 309, r(QStringLiteral("K1"), {}).section(QLatin1Char(','), 0, 2), 13 },
        { 310, QStringLiteral("'K1', ") + day(2026, 4, 15), 27 },
        { 311, QStringLiteral("'K2', ") + day(2026, 3, 15), 3.75 },
        { 320, r(QStringLiteral("NULL"), {}).section(QLatin1Char(','), 0, 2), 3.75 },
        { 320, r(QStringLiteral("刘芳"), {}).section(QLatin1Char(','), 0, 2), 40 },
        { 321, r(QString(), {}).section(QLatin1Char(','), 0, 2), 13 },
        { 322, QStringLiteral("'刘芳', ") + day(2026, 4, 2), 27 }, // both employees of the name
        { 323, QStringLiteral("'刘芳', ") + day(2026, 3, 2), 27 },
        { 323, QStringLiteral("'陈强', ") + day(2026, 3, 2), 0 },
        // Receivables and payables; the entry at 10:00 on the 5th counts.
        { 316, r(QStringLiteral("K1"), {}).section(QLatin1Char(','), 0, 2), 230 },
        { 316, QStringLiteral("'', %1, %2").arg(mar1, mar31), 342 },
        { 317, r(QStringLiteral("K1"), {}).section(QLatin1Char(','), 0, 2), 170 },
        // A NULL FactAmount counts as nothing received: the whole amount is open.
        { 317, r(QStringLiteral("K2"), {}).section(QLatin1Char(','), 0, 2), 12 },
        { 317, QStringLiteral("'K1', %1, %2").arg(mar1, mar31), 255 },
        { 213, r(QStringLiteral("V1"), {}).section(QLatin1Char(','), 0, 2), 80 },
        { 214, r(QStringLiteral("V1"), {}).section(QLatin1Char(','), 0, 2), 50 },
        // Balances: 900 - 300 + 20 + 230 + 45 + 60 at the start of the 5th; the
        // end rolls back only the 6th on: 900 + 20 + 25 + 60. The entry of the
        // 8th has no FactAmount: its whole 60 is open.
        { 318, QStringLiteral("'K1', ") + mar5pm, 955 },
        { 319, QStringLiteral("'K1', ") + mar5, 1005 },
        { 319, QStringLiteral("'全部', ") + mar5, 0 },
        { 215, QStringLiteral("'V1', ") + mar5, 540 },
        { 216, QStringLiteral("'V1', ") + mar5, 410 },
    };
    for (const Figure &f : figures) {
        const FormulaValue v = call(f.id, f.args);
        // An id without a binding gives the text "0", which may read as the number 0. Without the
        // check of the kind, the rows that expect 0 could pass although no figure was ever asked
        // for.
        EXPECT_EQ(v.kind(), FormulaValue::Kind::Float) << f.id << " " << f.args.toStdString();
        // The tolerance covers amounts such as 91.88 that a double cannot hold exactly. It is far
        // below a ten-thousandth, so a real difference in money still fails.
        EXPECT_NEAR(v.toDouble(), f.expected, 1e-9) << f.id << " " << f.args.toStdString();
    }
}

// A side that is NULL counts as 0, so stock at the start plus what came in
// less what went out is the stock at the end, and what is open is what is
// receivable less what was received.
TEST_P(BusinessFigures, ANullSideOfADifferenceCountsAsZero)
{
    // Both tables are emptied so that only the rows below count.
    db().execSQL(QStringLiteral("delete from StockMovementLine"));
    db().execSQL(QStringLiteral("delete from AccountReceivable"));
    platform::SchemaRunner::runScript(db(), QStringLiteral(R"(
insert into StockMovementLine values
 (11, '2026-10-01 08:00:00.000', '进货单', 'C9', 'S9', 10, 0, 100, 0),
 (12, '2026-10-01 09:00:00.000', '销售单', 'C9', 'S9', 0, 3, 0, 30),
 (13, '2026-10-01 10:00:00.000', '销售单', 'C9', 'S9', NULL, 2, NULL, 20),
 (14, '2026-10-02 11:00:00.000', '销售单', 'C9', 'S9', NULL, 1, NULL, 10),
 (15, '2026-10-03 11:00:00.000', '销售单', 'C9', 'S9', NULL, 8, NULL, 80),
 (16, '2026-10-03 12:00:00.000', '进货单', 'C9', 'S9', 3, NULL, 30, NULL);
insert into AccountReceivable values
 (11, 2, '2026-10-01 00:00:00.000', 82, 15, 0),
 (12, 2, '2026-10-02 00:00:00.000', 27, NULL, 2),
 (13, 2, '2026-10-02 00:00:00.000', NULL, 5, 2);
)"));
    const QString oct1 = day(2026, 10, 1), oct2 = day(2026, 10, 2), oct3 = day(2026, 10, 3);
    const QString days = QStringLiteral("%1, %2, ''").arg(oct1, oct3);
    // For 401 on 3 October: 10 - 3 - 2 - 1 leaves 4 at the end of the 2nd, then 8 go out and 3
    // come in, which makes -1. Stock may go below zero and is not cut off there.
    const std::vector<Figure> figures = {
        { 400, QStringLiteral("'C9', 'S9', ") + oct2, 5 },
        { 401, QStringLiteral("'C9', 'S9', ") + oct2, 4 },
        { 401, QStringLiteral("'C9', 'S9', ") + oct3, -1 },
        { 404, QStringLiteral("'C9', 'S9', ") + oct2, 50 },
        { 405, QStringLiteral("'C9', 'S9', ") + oct3, -10 },
        { 402, QStringLiteral("'C9', 'S9', ") + days, 13 },
        { 403, QStringLiteral("'C9', 'S9', ") + days, 14 },
        { 406, QStringLiteral("'C9', 'S9', ") + days, 130 },
        { 407, QStringLiteral("'C9', 'S9', ") + days, 140 },
        // 82 - 15, 27 - nothing, nothing - 5.
        { 316, QStringLiteral("'K2', %1, %2").arg(oct1, oct3), 109 },
        { 317, QStringLiteral("'K2', %1, %2").arg(oct1, oct1), 67 },
        { 317, QStringLiteral("'K2', %1, %2").arg(oct1, oct3), 89 },
        // 50, and the open entries of the 2nd on added back: 27 and -5.
        { 318, QStringLiteral("'K2', ") + oct2, 72 },
    };
    for (const Figure &f : figures)
        EXPECT_NEAR(call(f.id, f.args).toDouble(), f.expected, 1e-9) << f.id << " " << f.args.toStdString();
    // Start + in - out = end, in quantity and in amount.
    const auto figure = [&](int id, const QString &args) { return call(id, QStringLiteral("'C9', 'S9', ") + args).toDouble(); };
    // In numbers: 0 + 13 - 14 = -1 in quantity and 0 + 130 - 140 = -10 in amount. This holds only
    // if the start, the movements and the end treat a NULL side alike.
    EXPECT_DOUBLE_EQ(figure(400, oct1) + figure(402, days) - figure(403, days), figure(401, oct3));
    EXPECT_DOUBLE_EQ(figure(404, oct1) + figure(406, days) - figure(407, days), figure(405, oct3));
}

// A time of day on a range bound changes nothing: every range figure takes
// its dates as days, from the start of the first through the whole of the
// last, so a cost covers the sales its amount covers.
TEST_P(BusinessFigures, RangeBoundsAreWholeDays)
{
    // The three orders lie on both sides of the bounds used below, noon and 15:00, so comparing
    // times instead of days would change the sums.
    platform::SchemaRunner::runScript(db(), QStringLiteral(R"(
insert into SalesOrder values
 (10, 1, 1, '2026-10-01 09:00:00.000'), (11, 1, 1, '2026-10-01 14:00:00.000'), (12, 1, 1, '2026-10-02 20:00:00.000');
insert into SalesOrderDetail values (10, 10, 1, 5, 0, 10), (11, 11, 1, 2, 0, 7), (12, 12, 1, 1, 0, 9);
)"));
    const QString oct1 = day(2026, 10, 1), oct1noon = day(2026, 10, 1, 12), oct1at3 = day(2026, 10, 1, 15);
    const QString oct2 = day(2026, 10, 2), oct2at3 = day(2026, 10, 2, 15);
    const QString mar1 = day(2026, 3, 1), mar1at6 = day(2026, 3, 1, 6), mar2noon = day(2026, 3, 2, 12);
    const QString mar5 = day(2026, 3, 5), mar5at3 = day(2026, 3, 5, 15), mar5at6 = day(2026, 3, 5, 6);
    const QString mar5at9pm = day(2026, 3, 5, 21), mar7 = day(2026, 3, 7), mar31 = day(2026, 3, 31);
    // The tail carries the bill kinds for the figures that take them. The order and receivable
    // figures have three arguments and leave it empty.
    const auto range = [](const QString &code, const QString &from, const QString &to, const QString &tail = {}) {
        return QStringLiteral("'%1', %2, %3%4").arg(code, from, to, tail);
    };
    const QString anyKind = QStringLiteral(", ''");
    // If the bounds were taken with their time of day, 300 from noon on 1 October to 15:00 on the
    // 2nd would find only the order at 14:00 and give 14, not 73. Rows whose first bound is later
    // in the day than the second, but on the same day, must still give that whole day and not
    // count as a reversed range.
    const std::vector<Figure> figures = {
        // Orders of 20001 and K1: 50 at 09:00 and 14 at 14:00 on Oct 1, 9 at 20:00 on Oct 2.
        { 300, range(QStringLiteral("20001"), oct1noon, oct2at3), 73 },
        { 300, range(QStringLiteral("20001"), oct1, oct1), 64 },
        { 300, range(QStringLiteral("20001"), oct1, oct2), 73 }, // 20:00 on the last day counts
        { 300, range(QStringLiteral("20001"), oct2at3, oct2), 9 },
        { 301, range(QStringLiteral("20001"), oct1at3, oct2), 0 }, // nothing taken
        { 320, range(QString(), oct1noon, oct2at3), 73 },
        { 308, range(QStringLiteral("K1"), oct1noon, oct2), 73 },
        { 308, range(QStringLiteral("K1"), oct1at3, oct1noon), 64 }, // both on one day: the whole day
        // Sales lines: C1 100 at 10:00 on Mar 2 (张三, S1, cost 61.25) and 50 at 20:00 on
        // Mar 5 (S1, cost 30.63); S2 30.25 at midnight on Mar 5 (cost 20).
        { 304, range(QStringLiteral("C1"), mar2noon, mar5, anyKind), 150 },
        { 304, range(QStringLiteral("C1"), mar1, mar5at3, anyKind), 150 },
        { 327, range(QStringLiteral("S2"), mar5at6, mar5at6, anyKind), 30.25 },
        { 307, range(QStringLiteral("C1"), mar1, mar5, anyKind), 91.88 }, // the sale at 20:00 too
        { 307, range(QStringLiteral("C1"), mar2noon, mar5at3, anyKind), 91.88 },
        { 307, range(QStringLiteral("C1"), mar5at9pm, mar5at6, anyKind), 30.63 },
        { 315, range(QStringLiteral("C1"), mar1, mar5at3, anyKind), 91.88 },
        { 326, range(QStringLiteral("张三"), mar1, mar2noon, anyKind), 61.25 },
        { 326, range(QStringLiteral("张三"), mar2noon, mar31, anyKind), 61.25 },
        { 329, range(QStringLiteral("S2"), mar5at6, mar31, anyKind), 20 },
        { 329, range(QStringLiteral("S1"), mar1, mar5, anyKind), 91.88 },
        // Purchases of C1: 200 at midnight on Mar 1, -40 at 23:59 on Mar 5.
        { 204, range(QStringLiteral("C1"), mar1at6, mar5, anyKind), 160 },
        { 204, range(QStringLiteral("C1"), mar5at3, mar5at6, anyKind), -40 },
        // Stock of C1: in 10 at midnight on Mar 1 and 4 at midnight on Mar 5; out 3 at 14:30 on Mar 5.
        { 402, QStringLiteral("'C1', '', %1, %2, ''").arg(mar1at6, mar5), 14 },
        { 402, QStringLiteral("'C1', '', %1, %2, ''").arg(mar1, mar5), 14 },
        { 403, QStringLiteral("'C1', '', %1, %2, ''").arg(mar5at6, mar5at6), 3 },
        // Receivables of K1: 200 at midnight and 30 at 10:00 on Mar 5, 40 on Mar 7.
        { 316, range(QStringLiteral("K1"), mar5at6, mar7), 270 },
        { 316, range(QStringLiteral("K1"), mar1, mar5at6), 230 },
        { 317, range(QStringLiteral("K1"), mar5at6, mar31), 255 },
    };
    for (const Figure &f : figures)
        EXPECT_NEAR(call(f.id, f.args).toDouble(), f.expected, 1e-9) << f.id << " " << f.args.toStdString();
}

// The orders open at the start of a month are those open at the end of the
// month before, for every dimension, whatever day of the month is given.
TEST_P(BusinessFigures, OpenOrdersAtAMonthsStartAreTheEndOfTheMonthBefore)
{
    // Late on the last day of April and early in May, beside the March orders.
    platform::SchemaRunner::runScript(db(), QStringLiteral(R"(
insert into SalesOrder values (20, 1, 1, '2026-04-30 23:30:00.000'), (21, 2, 4, '2026-05-01 00:00:00.000');
insert into SalesOrderDetail values (20, 20, 1, 4, 1, 2.5), (21, 21, 2, 6, 0, 3);
)"));
    // A figure at the start of a month and its counterpart at the end of one, both asked for the
    // same code.
    struct Pair
    {
        int start;
        int end;
        const char16_t *code;
    };
    // The pairs cover the three dimensions: commodity, client and salesman. The name 刘芳 belongs to
    // two employees, so that pair also has to add up both.
    const Pair pairs[] = { { 302, 303, u"20001" }, { 302, 303, u"20002" }, { 310, 311, u"K1" }, { 310, 311, u"K2" },
        { 322, 323, u"刘芳" } };
    // February lies before the first sales order, so both sides are 0 there. The last month has to
    // stay below 12, because the loop asks for month + 1 of the same year.
    const int months[] = { 2, 3, 4, 5 };
    for (const Pair &p : pairs) {
        const QString code = QStringLiteral("'%1', ").arg(QString::fromUtf16(p.code));
        for (int m : months) {
            // The days differ on purpose, the 17th in the evening here and the 9th in the morning
            // for the next month: only the month of the date may matter.
            const double end = call(p.end, code + day(2026, m, 17, 20)).toDouble();
            const double nextStart = call(p.start, code + day(2026, m + 1, 9, 8)).toDouble();
            EXPECT_NEAR(nextStart, end, 1e-9) << p.start << " " << p.end << " month " << m;
        }
    }
    // Commodity 20001: 15 + 3.75 open from March on, 7.50 more from the last evening of April.
    const std::vector<Figure> figures = {
        { 302, QStringLiteral("'20001', ") + day(2026, 3, 1), 0 },
        { 303, QStringLiteral("'20001', ") + day(2026, 3, 31), 18.75 },
        { 302, QStringLiteral("'20001', ") + day(2026, 4, 1), 18.75 },
        { 303, QStringLiteral("'20001', ") + day(2026, 4, 1), 26.25 },
        { 302, QStringLiteral("'20001', ") + day(2026, 5, 31), 26.25 },
        { 311, QStringLiteral("'K2', ") + day(2026, 5, 2), 21.75 },
    };
    for (const Figure &f : figures)
        EXPECT_NEAR(call(f.id, f.args).toDouble(), f.expected, 1e-9) << f.id << " " << f.args.toStdString();
}

// A line's amount is the exact product of its quantity and price rounded once,
// half away from zero, at the cent, as the register reckons it: 1.5 at 0.0033
// is 0.00495, no cent (taken to four decimals first it would make one), 3 at
// 0.0033 is 0.0099, one cent; and 69,642.44 at 15,905.9709 is
// 1,107,730,624.044996, .04 where its 15 significant digits round to .05.
TEST_P(BusinessFigures, LineAmountsAreTheRegistersExactCents)
{
    // The December sale and its return carry the same quantity and price with opposite signs, so
    // the rounding is tried on both sides of zero.
    platform::SchemaRunner::runScript(db(), QStringLiteral(R"(
insert into SaleDetailLine values (30, '2026-11-02 10:00:00.000', '零售单', 'C7', 'K7', '赵六', 'S7', 0.01, 1.5, 0, 0.0033);
insert into SalesOrder values (30, 1, NULL, '2026-11-02 10:00:00.000');
insert into SalesOrderDetail values (30, 30, 3, 1.5, 1.5, 0.0033), (31, 30, 3, 3, 1.5, 0.0033);
insert into SaleDetailLine values
 (31, '2026-12-02 10:00:00.000', '零售单', 'C8', 'K8', '钱七', 'S8', 1107730624.04, 69642.44, 0, 15905.9709),
 (32, '2026-12-03 10:00:00.000', '零售单', 'C8', 'K8', '钱七', 'S8', -1107730624.04, -69642.44, 0, 15905.9709);
insert into SalesOrder values (31, 1, NULL, '2026-12-02 10:00:00.000');
insert into SalesOrderDetail values (32, 31, 3, 69642.44, 0, 15905.9709);
)"));
    const QString nov = QStringLiteral("%1, %2").arg(day(2026, 11, 1), day(2026, 11, 30));
    const QString dec2 = QStringLiteral("%1, %2").arg(day(2026, 12, 2), day(2026, 12, 2));
    const QString dec3 = QStringLiteral("%1, %2").arg(day(2026, 12, 3), day(2026, 12, 3));
    // Each line is rounded before the sum is taken. For 300 in November the first line, 0.00495,
    // gives 0.00 and the second, 0.0099, gives 0.01. For 301 both lines have 1.5 taken, so both
    // round to nothing and the figure is 0, although the two unrounded amounts together come to
    // 0.0099.
    const std::vector<Figure> figures = {
        { 307, QStringLiteral("'C7', %1, ''").arg(nov), 0 },
        { 326, QStringLiteral("'赵六', %1, ''").arg(nov), 0 },
        { 300, QStringLiteral("'20003', %1").arg(nov), 0.01 }, // 0.00495 and 0.0099
        { 301, QStringLiteral("'20003', %1").arg(nov), 0 }, // 1.5 taken on each line
        { 309, QStringLiteral("'K1', %1").arg(nov), 0 },
        { 320, QStringLiteral("'NULL', %1").arg(nov), 0.01 },
        { 303, QStringLiteral("'20003', ") + day(2026, 11, 5), 0 }, // 1.5 open on the second line
        { 307, QStringLiteral("'C8', %1, ''").arg(dec2), 1107730624.04 },
        { 326, QStringLiteral("'钱七', %1, ''").arg(dec2), 1107730624.04 },
        { 307, QStringLiteral("'C8', %1, ''").arg(dec3), -1107730624.04 }, // a return: half away from zero
        { 300, QStringLiteral("'20003', %1").arg(dec2), 1107730624.04 },
    };
    // Compared without a tolerance: a sum of whole cents has to arrive as the very double that the
    // literal stands for, also at more than a billion.
    for (const Figure &f : figures)
        EXPECT_EQ(call(f.id, f.args).toDouble(), f.expected) << f.id << " " << f.args.toStdString();
}

// Sums come back as money: exact ten-thousandths, never a binary fraction.
TEST_P(BusinessFigures, FigureSumsAreExactMoney)
{
    // The raw value counts ten-thousandths, so 125.5 is 1255000. The statement is asked directly
    // here because call() gives a double, which would hide how the sum was made.
    FigureStatement s(QStringLiteral("InAmt"), QStringLiteral("s"), QStringLiteral("ViewInvInout"));
    s.equals(QStringLiteral("Store_Name"), QStringLiteral("S1"));
    EXPECT_EQ(s.sum(db()), corelink::Currency::fromRaw(1255000)); // 100 + 25.5
    // Three lines of the book have an InAmt above 0. Adding 0.1 three times as doubles gives
    // 0.30000000000000004, while the sum as money has to be exactly 3000 ten-thousandths.
    db().execSQL(QStringLiteral("update StockMovementLine set InAmt = 0.1 where InAmt > 0"));
    FigureStatement tenths(QStringLiteral("InAmt"), QStringLiteral("s"), QStringLiteral("ViewInvInout"));
    EXPECT_EQ(tenths.sum(db()), corelink::Currency::fromRaw(3000)); // three times 0.1
    // An SQL sum over no rows is NULL. The statement has to turn that into a zero amount and not
    // fail on it.
    FigureStatement none(QStringLiteral("InAmt"), QStringLiteral("s"), QStringLiteral("ViewInvInout"));
    none.equals(QStringLiteral("Store_Name"), QStringLiteral("没有"));
    EXPECT_EQ(none.sum(db()), corelink::Currency());
}

// An amount as the decimal it is ("500000000139.3271").
std::string moneyText(corelink::Currency c)
{
    // The magnitude is taken in unsigned arithmetic because the lowest signed value has no
    // positive counterpart and negating it would overflow. The fraction is padded to four digits,
    // so a raw value of -5 reads -0.0005.
    const quint64 magnitude = c.raw < 0 ? quint64(0) - quint64(c.raw) : quint64(c.raw);
    return QStringLiteral("%1%2.%3")
        .arg(c.raw < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / corelink::Currency::Scale)
        .arg(magnitude % corelink::Currency::Scale, 4, 10, QLatin1Char('0'))
        .toStdString();
}

// A line of the large data set below: one opening amount of 500 billion,
// then two-decimal and four-decimal amounts and weighed quantities in turn.
// Added as doubles one after the other, the 1,000 lines come out 0.0037 short,
// a cent off on the page.
QString largeBookLine(int i)
{
    // The one large amount uses up most of the digits of a double, so the small amounts added to
    // it one by one would lose their last places.
    if (i == 0)
        return QStringLiteral("500000000000.00");
    switch (i % 3) {
    case 0:
        return QStringLiteral("0.%1").arg(i % 9 + 1, 2, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("0.0") + QString::number(i % 9 + 1) + QStringLiteral("37");
    default:
        return QStringLiteral("0.") + QString::number(i % 5 + 1) + QStringLiteral("25");
    }
}

// Inserts `count` rows of `row(i)` in statements of 250 rows.
void insertRows(platform::Database &db, const QString &head, int count, const std::function<QString(int)> &row)
{
    // The last statement takes what is left: 334 rows go in as 250 and 84. With a count of 0 no
    // statement is run. The head must end with the word values and a blank, as the rows follow it
    // directly.
    for (int first = 0; first < count; first += 250) {
        QStringList rows;
        for (int i = first; i < std::min(count, first + 250); ++i)
            rows << row(i);
        db.execSQL(head + rows.join(QStringLiteral(", ")));
    }
}

// Every ranged, monthly and yearly figure over a month of 1,000 lines is the
// exact (decimal) sum on both engines, to the double nearest it.
TEST_P(BusinessFigures, FiguresOverManyLinesAreTheExactSum)
{
    // The sum is both written out here and added up from the lines in decimal, and the two must
    // agree before anything is asked of the database. A change to largeBookLine therefore fails at
    // this point and not in some figure.
    constexpr int Lines = 1000;
    const QString exact = QStringLiteral("500000000139.3271"); // the decimal sum of the lines
    corelink::Currency hand;
    for (int i = 0; i < Lines; ++i)
        hand += *corelink::Currency::tryFromDecimal(largeBookLine(i));
    ASSERT_EQ(hand, *corelink::Currency::tryFromDecimal(exact));
    // Spreads the lines over 1 to 28 June, all inside the month and the range asked for below.
    const auto date = [](int i) { return QStringLiteral("'2027-06-%1 10:00:00.000'").arg(i % 28 + 1, 2, 10, QLatin1Char('0')); };
    // The same value goes into the amount, the quantity and the tax, so the three figures of each
    // dimension share one expected sum. The codes ending in X and the year 2027 keep these lines
    // apart from the fixture's.
    insertRows(db(), QStringLiteral("insert into SaleDetailLine values "), Lines, [&](int i) {
        const QString v = largeBookLine(i);
        return QStringLiteral("(%1, %2, '零售单', 'CX', 'KX', '周七', 'SX', %3, %3, %3, 1)").arg(1000 + i).arg(date(i), v);
    });
    insertRows(db(), QStringLiteral("insert into PurchaseDetailLine values "), Lines, [&](int i) {
        const QString v = largeBookLine(i);
        return QStringLiteral("(%1, %2, '进货单', 'CX', 'VX', '周七', 'SX', %3, %3, %3)").arg(1000 + i).arg(date(i), v);
    });
    insertRows(db(), QStringLiteral("insert into StockMovementLine values "), Lines, [&](int i) {
        const QString v = largeBookLine(i);
        return QStringLiteral("(%1, %2, '进货单', 'CX', 'SX', %3, 0, %3, 0)").arg(1000 + i).arg(date(i), v);
    });
    // Orders: one line a line of the set, quantity 1 at its price.
    db().execSQL(QStringLiteral("insert into SalesOrder values (1000, 1, NULL, '2027-06-10 09:00:00.000')"));
    // An order line is rounded to cents on its own, so only every third line of the set, the ones
    // with two decimals, can be compared without rounding. They get a sum of their own, which
    // includes the opening amount.
    QStringList centsLines;
    corelink::Currency orderHand;
    for (int i = 0; i < Lines; i += 3) {
        centsLines << largeBookLine(i);
        orderHand += *corelink::Currency::tryFromDecimal(largeBookLine(i));
    }
    insertRows(db(), QStringLiteral("insert into SalesOrderDetail values "), int(centsLines.size()), [&](int i) {
        return QStringLiteral("(%1, 1000, 1, 1, 0, %2)").arg(1000 + i).arg(centsLines[i]);
    });

    const QString june = QStringLiteral("%1, %2").arg(day(2027, 6, 1), day(2027, 6, 30));
    const auto ranged = [&](const char *code) { return QStringLiteral("'%1', %2, ''").arg(QString::fromUtf8(code), june); };
    // Costs are left out because they come from quantity and unit price, line by line in cents,
    // and so would not add up to this sum. For 401 and 405 nothing goes out, so the stock at the
    // end of June equals what came in.
    const std::vector<std::pair<int, QString>> figures = {
        { 304, ranged("CX") }, { 305, ranged("CX") }, { 306, ranged("CX") }, { 312, ranged("KX") },
        { 313, ranged("KX") }, { 314, ranged("KX") }, { 324, ranged("周七") }, { 325, ranged("周七") },
        { 327, ranged("SX") }, { 328, ranged("SX") }, { 330, QStringLiteral("2027, 6") }, { 331, QStringLiteral("2027, 6") },
        { 332, QStringLiteral("2027") }, { 333, QStringLiteral("2027") },
        { 204, ranged("CX") }, { 205, ranged("CX") }, { 206, ranged("CX") }, { 211, ranged("VX") },
        { 212, ranged("VX") }, { 221, ranged("周七") }, { 222, ranged("周七") }, { 223, ranged("SX") },
        { 224, ranged("SX") }, { 225, QStringLiteral("2027, 6") }, { 226, QStringLiteral("2027, 6") },
        { 227, QStringLiteral("2027") }, { 228, QStringLiteral("2027") },
        { 401, QStringLiteral("'CX', 'SX', ") + day(2027, 6, 30) }, { 405, QStringLiteral("'CX', 'SX', ") + day(2027, 6, 30) },
        { 402, QStringLiteral("'CX', 'SX', %1, ''").arg(june) }, { 406, QStringLiteral("'CX', 'SX', %1, ''").arg(june) },
    };
    // Shown as money, so a failure shows the ten-thousandth where two doubles both read
    // "5e+11"; and the double must be the one nearest the exact sum.
    const auto isExactly = [](double got, corelink::Currency want) {
        // An amount too large for the money type gives an empty optional, which is shown as text
        // so that the comparison fails with a message instead of reading an empty value.
        const std::optional<corelink::Currency> money = corelink::Currency::tryFromDouble(got);
        EXPECT_EQ(money ? moneyText(*money) : std::string("out of range"), moneyText(want));
        EXPECT_TRUE(got == want.toDouble()) << moneyText(want) << " is not the nearest double";
    };
    for (const auto &[id, args] : figures) {
        SCOPED_TRACE(testing::Message() << id << " " << args.toStdString());
        isExactly(call(id, args).toDouble(), hand);
    }
    // Order lines, each already in cents.
    for (const auto &[id, args] : std::vector<std::pair<int, QString>> {
             { 308, QStringLiteral("'K1', ") + june }, { 320, QStringLiteral("'NULL', ") + june },
             { 300, QStringLiteral("'20001', ") + june } }) {
        // The trace names the figure in a failure raised inside the lambda, where the line
        // reported is the same for all of them.
        SCOPED_TRACE(id);
        isExactly(call(id, args).toDouble(), orderHand);
    }
}

// A bill-kind list reads alike in every figure, with ',' or the full-width
// '，' between kinds, and a code that two rows hold (migrated catalogues)
// counts both rows in every figure: orders, balances and details alike.
TEST_P(BusinessFigures, FiguresTakeTheListsAndCodesTheyAreGiven)
{
    // Adds a second commodity under code 20001 and a second client under K2. Order 70 joins the
    // two new rows, so it is missed when a code is resolved to the first row only.
    platform::SchemaRunner::runScript(db(), QStringLiteral(R"(
insert into Commodity (CommodityID, Code, Name) values (77, '20001', '旧编码商品');
insert into Client values (7, 'K2', '乙(旧)', 30, 5);
insert into SalesOrder values (70, 7, NULL, '2026-03-03 00:00:00.000');
insert into SalesOrderDetail values (70, 70, 77, 4, 1, 2);
)"));
    const QString mar1 = day(2026, 3, 1), mar5 = day(2026, 3, 5), mar31 = day(2026, 3, 31);
    const auto r = [&](const QString &code, const QString &kinds) {
        return QStringLiteral("'%1', %2, %3, '%4'").arg(code, mar1, mar5, kinds);
    };
    // For 20001, order 70 adds 4 at 2: 28.75 + 8 = 36.75 ordered. Taken are 4 at 2.5 and 1 at 2,
    // which makes 12. Open are 15 + 3.75 and 3 at 2, which makes 24.75. The last row adds up both
    // clients named K2, 50 - 0 and 30 - 5.
    const std::vector<Figure> figures = {
        { 304, r(QStringLiteral("C1"), QStringLiteral("零售单，批发单")), 150 },
        { 307, r(QStringLiteral("C1"), QStringLiteral("零售单，批发单")), 91.88 },
        { 329, r(QStringLiteral("S1"), QStringLiteral("零售单, 批发单")), 91.88 },
        { 204, r(QStringLiteral("C1"), QStringLiteral("进货单，进货退货单")), 160 },
        { 402, QStringLiteral("'C1', '', %1, %2, '进货单，调拨单'").arg(mar1, mar5), 14 },
        // Commodity 20001 is ids 1 and 77: 25 + 3.75 ordered and 8 more.
        { 300, QStringLiteral("'20001', %1, %2").arg(mar1, mar5), 36.75 },
        { 301, QStringLiteral("'20001', %1, %2").arg(mar1, mar5), 12 },
        { 303, QStringLiteral("'20001', ") + mar5, 24.75 },
        { 311, QStringLiteral("'K2', ") + mar5, 9.75 },
        // K2 is clients 2 and 7: 50 and 25 net.
        { 319, QStringLiteral("'K2', ") + mar31, 75 },
    };
    for (const Figure &f : figures)
        EXPECT_NEAR(call(f.id, f.args).toDouble(), f.expected, 1e-9) << f.id << " " << f.args.toStdString();
    // The splitting itself takes both kinds of comma in one list, and the parts come back without
    // quotes.
    EXPECT_EQ(MakeQuotedInList(QStringLiteral("零售单，批发单,调拨单")),
        (QStringList{ QStringLiteral("零售单"), QStringLiteral("批发单"), QStringLiteral("调拨单") }));
}

// Each stock figure: commodity C1 in store S2 moves; swapped, nothing matches.
TEST_P(BusinessFigures, StockFiguresTakeTheCommodityBeforeTheStore)
{
    // Commodity C1 in store S2 has two movements: 4 in for 40 at midnight on the 5th and 1 out for
    // 12 on the morning of the 6th. At the start of the 6th there are 4, at its end 3 worth 28.
    const QString d = day(2026, 3, 6), from = day(2026, 3, 1), to = day(2026, 3, 31);
    const std::vector<Figure> figures = {
        { 400, d, 4 }, { 401, d, 3 }, { 404, d, 40 }, { 405, d, 28 },
        { 402, from + QStringLiteral(", ") + to + QStringLiteral(", ''"), 4 },
        { 403, from + QStringLiteral(", ") + to + QStringLiteral(", ''"), 1 },
        { 406, from + QStringLiteral(", ") + to + QStringLiteral(", ''"), 40 },
        { 407, from + QStringLiteral(", ") + to + QStringLiteral(", ''"), 12 },
    };
    for (const Figure &f : figures) {
        // Both codes are plain text, so swapping them raises no error. It only shows as a figure
        // of 0, which is why each id is asked both ways round.
        EXPECT_NEAR(call(f.id, QStringLiteral("'C1', 'S2', ") + f.args).toDouble(), f.expected, 1e-9) << f.id;
        EXPECT_EQ(call(f.id, QStringLiteral("'S2', 'C1', ") + f.args).toDouble(), 0.0) << f.id;
    }
}

// Quotes and SQL words inside a code or a bill kind belong to the value, and since no row holds
// such a value each figure is 0. Were the text pasted into the statement, its quote would end the
// literal and the part after "or" would match every row. The functions are called directly,
// because such a text could not stand in a formula's quoted literal as it is.
TEST_P(BusinessFigures, CodesAndKindsHoldingSqlAreValues)
{
    const QString attack = QStringLiteral("C1' or '1'='1");
    const FigureRange all { at(2026, 1, 1), at(2026, 12, 31), QString() };
    EXPECT_EQ(SaleAmtByCommodity(db(), attack, all), 0.0);
    EXPECT_EQ(SaleAmtByCommodity(db(), QStringLiteral("C1"), { all.from, all.to, QStringLiteral("x') or ('1'='1") }),
        0.0);
    EXPECT_EQ(SaleCostAmtByStore(db(), QStringLiteral("S1"), { all.from, all.to, attack }), 0.0);
    EXPECT_EQ(StockQtyAtEnd(db(), attack, QStringLiteral("C1"), at(2026, 12, 31)), 0.0);
    EXPECT_EQ(StockInQty(db(), QString(), QString(), all.from, all.to, QStringLiteral("进货单') or ('1'='1")), 0.0);
    // The tables are still there and whole.
    EXPECT_EQ(StockQtyAtEnd(db(), QString(), QString(), at(2026, 12, 31)), 15.0);
}

// Within one print a figure asked with the same arguments is read from the book
// once; other arguments are other figures, and the next print reads afresh.
TEST_P(BusinessFigures, APrintReadsEachFigureOnce)
{
    // The two formulas differ only in the bill kind, so they show that the arguments are part of
    // what a kept figure is found by.
    const QString march = QStringLiteral("%1, %2").arg(day(2026, 3, 1), day(2026, 3, 31));
    const QString all = QStringLiteral("F304('C1', %1, '')").arg(march);
    const QString retail = QStringLiteral("F304('C1', %1, '零售单')").arg(march);
    // The scope holds only a pointer to the memo, so the memo is declared first and destroyed
    // last.
    FigureMemo memo;
    Scope print(library, {}, &memo);
    const double allBefore = Calc(print.handlers(), all).toDouble();
    ASSERT_EQ(allBefore, 150);
    // The row is added after the first reading: a figure that still shows 150 afterwards can only
    // come from the memo.
    db().execSQL(QStringLiteral("insert into SaleDetailLine values "
                                "(90, '2026-03-15 10:00:00.000', '零售单', 'C1', 'K1', '张三', 'S1', 1000.0001, 1, 0, 6)"));
    EXPECT_EQ(Calc(print.handlers(), all).toDouble(), allBefore);
    // This one is asked for the first time after the insert, so it reads the new row: 100 +
    // 1000.0001. The memo then holds two figures, one for each set of arguments.
    EXPECT_EQ(Calc(print.handlers(), retail).toDouble(), 1100.0001);
    EXPECT_EQ(memo.size(), 2);

    FigureMemo nextMemo;
    Scope next(library, {}, &nextMemo);
    // An empty memo has nothing to offer, so the same formula now gives 150 + 1000.0001.
    EXPECT_EQ(Calc(next.handlers(), all).toDouble(), 1150.0001);
    // Outside a print nothing is kept.
    EXPECT_EQ(call(304, QStringLiteral("'C1', %1, ''").arg(march)).toDouble(), 1150.0001);
}

// The engine keeps a print's figures for that print alone: generating the
// report again shows what the book holds then.
TEST_P(BusinessFigures, EachGenerationOfAReportReadsTheBookAfresh)
{
    userreporttest::FixtureRunner runner({ { QStringLiteral("Field0"), ResultColumnType::Text } });
    // C1 comes up three times, twice in a row and once more after C2, so the figure is asked again
    // both at once and after another one.
    for (const char *code : { "C1", "C1", "C2", "C1" })
        runner.rows.appendRow({ FormulaValue(QString::fromLatin1(code)) });
    TRepQuery definition = userreporttest::definitionWithOutputs({ QStringLiteral("编码") });
    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("三月"));
    t.cell(2, 2, QStringLiteral("{[编码]}"));
    // The code comes from the current row and the dates are literals, so the arguments differ from
    // row to row only in the code.
    t.cell(2, 3, QStringLiteral("{F304([编码], %1, %2, '')}").arg(day(2026, 3, 1), day(2026, 3, 31)));
    t.cell(3, 2, QStringLiteral("合计"));
    t.band(1, 1).band(2, 2).band(3, 3);
    auto reportLibrary = std::make_unique<TKvFunctionLibrary>();
    // The figure is known to the report under the name F304, so the row must be in the library
    // before the library is handed over. After the move below the report owns it.
    reportLibrary->AddFunction(304, QStringLiteral("F304"), {}, {}, {});
    reportLibrary->setBusinessFunctions(makeBusinessBinding(db()));
    platform::TF1Book sheet;
    TTSReport report(definition, runner, t.build(), sheet, std::move(reportLibrary));
    const auto column = [&] {
        QStringList shown;
        // Row 1 holds the heading, and the four data rows follow as 2 to 5. The template's columns
        // 2 and 3 come out as 1 and 2 on the sheet. Four decimals are needed to see the last digit
        // of 1150.0001.
        for (int row = 2; row <= 5; ++row)
            shown << sheet.TextRC(row, 1) + QLatin1Char('=') + QString::number(sheet.NumberRC(row, 2), 'f', 4);
        return shown.join(u' ');
    };
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    EXPECT_EQ(column(), QStringLiteral("C1=150.0000 C1=150.0000 C2=30.2500 C1=150.0000"));
    // The memo has to be empty once Generate() returns. If it were not, the second run on the same
    // report object could show the amounts of the first.
    EXPECT_EQ(report.figureMemo()->size(), 0) << "the figures outlived their print";
    db().execSQL(QStringLiteral("insert into SaleDetailLine values "
                                "(90, '2026-03-15 10:00:00.000', '零售单', 'C1', 'K1', '张三', 'S1', 1000.0001, 1, 0, 6)"));
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    // All three C1 rows follow the new sale, and C2 stays as it was because the sale does not
    // concern it.
    EXPECT_EQ(column(), QStringLiteral("C1=1150.0001 C1=1150.0001 C2=30.2500 C1=1150.0001"));
}

TEST_P(BusinessFigures, DatabaseFailureRaisesWithItsMessage)
{
    // With the view gone the query fails, and that has to reach the caller. A figure of 0 would
    // look like a month without sales.
    db().execSQL(QStringLiteral("drop view ViewSaleDetail"));
    EXPECT_ANY_THROW(call(304, QStringLiteral("'C1', 1, 2, ''")));
}

TEST_P(BusinessFigures, CurrencyNameIsAFixedText)
{
    // The name of the currency still comes with the sales view dropped, so it does not depend on
    // it.
    db().execSQL(QStringLiteral("drop view ViewSaleDetail"));
    EXPECT_TRUE(call(157, QString()).sameAs(FormulaValue(QStringLiteral("人民币"))));
}

TEST_P(BusinessFigures, FirmParticularsComeFromTheFirstStateRow)
{
    // A column that is NULL gives empty text, which a cell shows as blank, and neither NULL nor
    // the preset "0".
    for (int id = 151; id <= 156; ++id)
        EXPECT_TRUE(call(id, QString()).sameAs(FormulaValue(QString()))) << id; // null columns
    db().execSQL(QStringLiteral("update AccountState set Address = '中山路1号', Phone = '0571-1234'"));
    EXPECT_TRUE(call(151, QString()).sameAs(FormulaValue(QStringLiteral("中山路1号"))));
    EXPECT_TRUE(call(156, QString()).sameAs(FormulaValue(QStringLiteral("0571-1234"))));
    EXPECT_TRUE(call(153, QString()).sameAs(FormulaValue(QString())));
    // A table without any row gives the same empty text as a NULL column.
    db().execSQL(QStringLiteral("delete from AccountState"));
    EXPECT_TRUE(call(151, QString()).sameAs(FormulaValue(QString())));
}

// A parameterized test runs only once it is instantiated. The derived fixtures need a line of
// their own, since their tests belong to another suite.
TAVOR_ENGINE_TEST_SUITE(BusinessFigures);

// The host's directory of account books in a database of its own.
class AccountBookNames : public BusinessFigures
{
protected:
    void SetUp() override
    {
        BusinessFigures::SetUp();
        if (HasFatalFailure())
            return;
        // The second database takes the first one's name with _dc added, so the two cannot
        // collide.
        books = std::make_unique<testsupport::ScratchBook>(GetParam(), databaseName() + QStringLiteral("_dc"),
            platform::SchemaRunner::defaultRoot(), QStringLiteral("dataconcourse"));
        // Replaces the binding the base has set. The id of the book comes from a lambda that reads
        // bookId at each call, so a test changes books by setting the field, without binding
        // again.
        library.setBusinessFunctions(makeBusinessBinding(db(), { &books->db(), [this] { return bookId; } }));
    }
    void TearDown() override
    {
        // books is still null when SetUp stopped early, and there is then nothing to drop. drop()
        // returns the error as text, empty when it went well; a failure is reported, but the
        // teardown goes on so that the base's database is cleared as well.
        const QString failed = books ? books->drop() : QString();
        if (!failed.isEmpty())
            ADD_FAILURE() << failed.toStdString();
        books.reset();
        BusinessFigures::TearDown();
    }
    void addBook(int id, const QString &name, const QVariant &corp)
    {
        // The values are bound, so a null QVariant for the firm's name is stored as NULL. The GUID
        // is made from the id and therefore differs from book to book.
        books->db().execSQL(QStringLiteral("insert into Accountbooks (AccountBooksID, AccountBooksName, CORPNAME, GUID) "
                                      "values (:id, :name, :corp, :guid)"),
            { { QStringLiteral("id"), id }, { QStringLiteral("name"), name }, { QStringLiteral("corp"), corp },
                { QStringLiteral("guid"), QStringLiteral("g%1").arg(id) } });
    }

    std::unique_ptr<testsupport::ScratchBook> books;
    int bookId = 101;
};

TEST_P(AccountBookNames, ComeFromTheCurrentBooksRow)
{
    addBook(101, QStringLiteral("总账"), QStringLiteral("康宁药房"));
    addBook(102, QStringLiteral("分店"), QStringLiteral("康宁二店"));
    // A QVariant with a type but no value, which is stored as NULL. It stands for a book whose
    // firm has no name.
    addBook(103, QStringLiteral("空名"), QVariant(QMetaType(QMetaType::QString)));
    struct Case
    {
        int book;
        const char16_t *corp;
        const char16_t *name;
    };
    // Book 103 has a row without a firm's name, and 104 has no row at all. Both give empty text
    // and no error.
    for (const Case &c : { Case { 101, u"康宁药房", u"总账" }, Case { 102, u"康宁二店", u"分店" },
             Case { 103, u"", u"空名" }, Case { 104, u"", u"" } }) {
        bookId = c.book;
        EXPECT_TRUE(call(150, QString()).sameAs(FormulaValue(QString::fromUtf16(c.corp)))) << c.book;
        EXPECT_TRUE(call(158, QString()).sameAs(FormulaValue(QString::fromUtf16(c.name)))) << c.book;
    }
}

TEST_P(AccountBookNames, StayUnboundWithoutTheDirectory)
{
    // The row is there, so what 150 and 158 give below is due to the missing directory and not to
    // missing data.
    addBook(101, QStringLiteral("总账"), QStringLiteral("康宁药房"));
    library.setBusinessFunctions(makeBusinessBinding(db()));
    // As an id that is not routed (209): the formula keeps its default value.
    EXPECT_TRUE(call(150, QString()).sameAs(call(209, QString())));
    EXPECT_TRUE(call(158, QString()).sameAs(call(209, QString())));
}

TAVOR_ENGINE_TEST_SUITE(AccountBookNames);

// The book as the project sets it up, with the function rows it ships: the
// report engine's library reads them and the designer's chooser offers them.
class ShippedBusinessFunctions : public AccountBookNames
{
protected:
    void SetUp() override
    {
        AccountBookNames::SetUp();
        if (HasFatalFailure())
            return;
        addBook(101, QStringLiteral("总账"), QStringLiteral("康宁药房"));
        startup = openAnother(QStringLiteral("StartupDB"));
        dm = std::make_unique<TdmPrintStyle>();
        // The global pointer is swapped for this test's own data module, and the earlier value is
        // kept so that TearDown can put it back.
        previous = dmPrintStyle;
        dmPrintStyle = dm.get();
    }
    void TearDown() override
    {
        // The global goes back before the module is destroyed, so at no time does it point to a
        // dead object. The rest follows in the reverse order of SetUp.
        dmPrintStyle = previous;
        dm.reset();
        startup.reset();
        AccountBookNames::TearDown();
    }

    struct Row
    {
        int id;
        QString name;
        QString className;
        QString syntax;
    };
    std::vector<Row> shippedRows()
    {
        // Ordered by id, since the test compares the ids as a sequence. The condition leaves out
        // rows below 150, where the business functions start.
        std::vector<Row> rows;
        QSqlQuery q = db().run(QStringLiteral("select Function_Id, Function_Name, Class_Name, Syntax "
                                              "from MAKEREPORTDEFINDFUNTION where Function_Id >= 150 order by Function_Id"));
        while (q.next())
            rows.push_back({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString() });
        return rows;
    }

    // Declared before dm, so that even without TearDown it would be destroyed after it.
    std::unique_ptr<platform::Database> startup;
    std::unique_ptr<TdmPrintStyle> dm;
    TdmPrintStyle *previous = nullptr;
};

// What a user would type for an argument the syntax names, as a formula literal.
QString sampleArgument(const QString &placeholder)
{
    // The placeholders are compared whole, angle brackets included. A single date gets the last
    // day of March, so a figure up to that day covers the whole month. A placeholder not listed
    // falls through to the empty text at the end.
    if (placeholder == QStringLiteral("<开始日期>"))
        return day(2026, 3, 1);
    if (placeholder == QStringLiteral("<结束日期>") || placeholder == QStringLiteral("<日期>"))
        return day(2026, 3, 31);
    if (placeholder == QStringLiteral("<年>"))
        return QStringLiteral("2026");
    if (placeholder == QStringLiteral("<月>"))
        return QStringLiteral("3");
    if (placeholder == QStringLiteral("<客户编码>"))
        return QStringLiteral("'K1'");
    if (placeholder == QStringLiteral("<供应商编码>"))
        return QStringLiteral("'V1'");
    return QStringLiteral("''"); // codes, names and bill kinds: all of them
}

TEST_P(ShippedBusinessFunctions, EveryBoundFigureHasARowTheChooserOffersAndThatAnswers)
{
    // The gaps between the ranges count as much as the ranges: a shipped row with an id such as
    // 209 or 219 makes the two lists differ, just as a missing row does.
    std::vector<int> bound;
    for (auto [first, last] : { std::pair { 150, 158 }, { 200, 201 }, { 204, 208 }, { 211, 218 }, { 221, 228 },
             { 300, 333 }, { 400, 407 } })
        for (int id = first; id <= last; ++id)
            bound.push_back(id);
    const std::vector<Row> rows = shippedRows();
    std::vector<int> shipped;
    for (const Row &r : rows)
        shipped.push_back(r.id);
    EXPECT_EQ(shipped, bound);

    // This library takes its names from the shipped rows, unlike the fixture's, which knows the
    // figures as F and a number. Comparing the two ties each shipped name to its id.
    TKvFunctionLibrary named(*dm);
    named.setBusinessFunctions(makeBusinessBinding(db(), { &books->db(), [] { return 101; } }));
    TfrmRepFunc chooser;
    QTreeWidgetItem *root = chooser.tvClass->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Read again after each choice of a class, because the list changes with the class that is
    // chosen.
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < chooser.lstFuncs->count(); ++i)
            names << chooser.lstFuncs->item(i)->text();
        return names;
    };
    const QRegularExpression placeholder(QStringLiteral("<[^>]*>"));
    std::set<QString> names;
    for (const Row &r : rows) {
        const std::string what = std::to_string(r.id) + " " + r.name.toStdString();
        // Names are folded because the library finds them in any letter case and gives the first
        // match. A second row with the same name could not be reached by it.
        EXPECT_TRUE(names.insert(r.name.toCaseFolded()).second) << what;
        // Under its class and under the root, with its syntax shown when picked.
        QTreeWidgetItem *node = nullptr;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == r.className)
                node = root->child(i);
        // Fatal, as the loop below would otherwise select a null item.
        ASSERT_NE(node, nullptr) << what << " class " << r.className.toStdString();
        for (QTreeWidgetItem *n : { node, root }) {
            chooser.tvClass->setCurrentItem(n);
            const qsizetype at = listed().indexOf(r.name);
            ASSERT_GE(at, 0) << what;
            chooser.lstFuncs->setCurrentRow(int(at));
            // The syntax is checked after each selection, under the class and under the root, so
            // both lists have to lead to the same row.
            EXPECT_EQ(chooser.lblSyntax->text(), r.syntax) << what;
        }
        EXPECT_TRUE(r.syntax.startsWith(r.name + QLatin1Char('('))) << what;

        // Called by its name with an argument per placeholder: the figure reads
        // exactly the arguments its syntax names and gives what its id gives.
        QStringList samples, references;
        for (const QRegularExpressionMatch &m : placeholder.globalMatch(syntaxArgumentPart(r.syntax)))
            samples << sampleArgument(m.captured());
        // The chooser's own count of arguments has to agree with the number of placeholders, or
        // samples and arguments would not line up.
        ASSERT_EQ(samples.size(), syntaxArgumentCount(r.syntax)) << what;
        // The arguments are variables, not literals: only a variable goes through the handler
        // below, where it can be seen which ones the figure reads.
        for (int i = 0; i < samples.size(); ++i)
            references << QStringLiteral("[a%1]").arg(i);
        std::set<int> read;
        // The number after the first letter is the argument's index, so the letter case in which
        // the name arrives does not matter. The sample is itself a formula and is evaluated with
        // empty handlers, as it holds literals only.
        Scope scope(named, [&](const QString &name, FormulaValue &v) {
            const int i = name.mid(1).toInt();
            read.insert(i);
            v = Calc({}, samples.value(i));
        });
        const FormulaValue byName
            = Calc(scope.handlers(), QStringLiteral("%1(%2)").arg(r.name, references.join(QStringLiteral(", "))));
        std::set<int> all;
        for (int i = 0; i < samples.size(); ++i)
            all.insert(i);
        // The two sets are equal only if each argument the syntax names is read. One that is
        // ignored would be missing from the first set.
        EXPECT_EQ(read, all) << what;
        const FormulaValue byId = call(r.id, samples.join(QStringLiteral(", ")));
        // Ids below 200 name the firm, the book or the currency and give text, while the ones from
        // 200 on are amounts and quantities. The kind is checked on its own because byName and
        // byId could both be the preset "0" and still agree.
        EXPECT_EQ(byName.kind(), r.id < 200 ? FormulaValue::Kind::Text : FormulaValue::Kind::Float) << what;
        EXPECT_TRUE(byName.sameAs(byId)) << what << " " << byName.toText().toStdString();
    }
    // A sample that is no zero: the whole book's sales in March, the firm's name.
    EXPECT_TRUE(Calc(Scope(named).handlers(), QStringLiteral("月销售金额(2026, 3)")).sameAs(FormulaValue(180.25)));
    // The temporary scope lives until the end of the full expression, so its handlers are still
    // valid while Calc uses them.
    EXPECT_TRUE(Calc(Scope(named).handlers(), QStringLiteral("公司名称()")).sameAs(FormulaValue(QStringLiteral("康宁药房"))));
}

TAVOR_ENGINE_TEST_SUITE(ShippedBusinessFunctions);

// A list as a user writes it and the kinds it has to fall into.
struct Split
{
    const char16_t *text;
    QStringList kinds;
};

TEST(MakeQuotedInList, SplitsAsWritten)
{
    // Blanks around a kind are dropped, the full-width blank U+3000 and tabs included. An empty
    // kind at the start or in the middle is kept, but one after a last comma is not: "A," gives
    // only A, while ",A" gives an empty kind and A. A text of blanks alone gives no kinds, as the
    // empty text does.
    const std::vector<Split> cases = {
        { u"A,B", { "A", "B" } },
        { u"A , B", { "A", "B" } },
        { u" A,B", { "A", "B" } },
        { u" 零售单 , 零售退货单 ", { "零售单", "零售退货单" } },
        { u"A\u3000,\tB", { "A", "B" } },
        { u"A,,B", { "A", "", "B" } },
        { u"A,", { "A" } },
        { u",A", { "", "A" } },
        { u"A", { "A" } },
        { u"", {} },
        { u"  ", {} },
        { u"A,B  ", { "A", "B" } },
    };
    for (const Split &c : cases)
        EXPECT_EQ(MakeQuotedInList(QString::fromUtf16(c.text)), c.kinds) << QString::fromUtf16(c.text).toStdString();
}

TEST(BusinessValues, AllAndEmptyValuesAreExact)
{
    // The comparison is exact, without trimming: 全部 with a blank after it is a code like any
    // other, just as 'C1 ' found no sales above.
    for (const char16_t *v : { u"", u"全部", u"<全部>" })
        EXPECT_TRUE(isAllValue(QString::fromUtf16(v)));
    for (const char16_t *v : { u"全部 ", u"ALL", u" " })
        EXPECT_FALSE(isAllValue(QString::fromUtf16(v)));
    // Only the Latin word is taken in any letter case. The empty text is not among these values,
    // because it stands for all; a formula has to write one of these words to get the rows without
    // a salesman.
    for (const char16_t *v : { u"空值", u"<空值>", u"NULL", u"null", u"Null" })
        EXPECT_TRUE(isEmptyValue(QString::fromUtf16(v)));
    for (const char16_t *v : { u" 空值", u"NUL", u"" })
        EXPECT_FALSE(isEmptyValue(QString::fromUtf16(v)));
}

} // namespace
