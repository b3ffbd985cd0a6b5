// The result window's grid sorts the rows of a run when the user clicks a
// column title, and a later run shows the statement's own order again.
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "reportdbfixture.h"
#include "userreport/wizard/forms/frmqueryresult.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/wizard/viewchooser.h"
#include "wizardhand.h"

#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

QString zh(const char *s)
{
    return QString::fromUtf8(s);
}

// The column's values top to bottom, as the grid shows them; numbers as numbers.
std::string columnShown(platform::DataSet &rows, const char *field)
{
    QStringList out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        platform::Field *f = rows.FieldByName(QString::fromLatin1(field));
        const bool number = f->DataType() == platform::ftFloat || f->DataType() == platform::ftBCD
            || f->DataType() == platform::ftCurrency || f->DataType() == platform::ftInteger
            || f->DataType() == platform::ftLargeint;
        out << (number ? QString::number(f->AsFloat()) : f->AsString());
    }
    return out.join(QLatin1Char(' ')).toStdString();
}

std::string titles(widgets::TFlatDBGrid *grid)
{
    QStringList out;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        out << grid->Columns().GetColumn(i)->Title()->Caption();
    return out.join(QLatin1Char(' ')).toStdString();
}

// Sale lines of the demo sales: bill, amount, commodity, largest amount first.
class QueryResultSortTest : public ScriptedSalesTest
{
protected:
    void SetUp() override
    {
        ScriptedSalesTest::SetUp();
        if (HasFatalFailure())
            return;
        sql = std::make_unique<ReportSql>(db(), messages);
        q.Name = zh("销售明细");
        ViewChooser views;
        views.load(q);
        views.add(zh("PosComputerBillDetail"), zh("销售明细"));
        views.apply(q, databaseStoredJoins(db()));
        const QString alias = q.Views[0]->Alias;
        for (const auto &[cname, ename, type] : { std::tuple { "单号", "bilLevelCode", "字符" },
                 std::tuple { "金额", "amount", "实数" }, std::tuple { "商品", "Commodityid", "整数" } })
            q.Fields.add(std::make_unique<TRepField>(
                TRepField { alias, zh(cname), zh(ename), zh(type), QString(), zh(cname) }));
        q.OrderFields.add(std::make_unique<TRePurchaseOrderField>(
            TRePurchaseOrderField { alias, zh("金额"), zh("amount"), zh("降序") }));
    }
    void TearDown() override
    {
        sql.reset(); // its connection goes before the database
        ScriptedSalesTest::TearDown();
    }

    RecordingMessages messages;
    std::unique_ptr<ReportSql> sql;
    TRepQuery q;
};

TEST_P(QueryResultSortTest, ATitleClickSortsTheRowsUpThenDown)
{
    TfrmQueryResult window(*sql, q);
    window.start(false);
    GridHand hand(window.TSDBMoneyGrid1); // shown: the first showing runs
    platform::DataSet &rows = window.run().rows();
    ASSERT_TRUE(rows.Active());
    EXPECT_FALSE(window.run().ResultQry().Active()) << "the query stays open after the load";
    EXPECT_EQ(columnShown(rows, "Field1"), "2000 600 500 300 50");

    hand.clickTitle(0);
    EXPECT_EQ(columnShown(rows, "Field0"), "B0 B1 B1 B2 B2");
    EXPECT_EQ(titles(window.TSDBMoneyGrid1), "▲单号 金额 商品");
    hand.clickTitle(0);
    EXPECT_EQ(columnShown(rows, "Field0"), "B2 B2 B1 B1 B0");
    EXPECT_EQ(titles(window.TSDBMoneyGrid1), "▼单号 金额 商品");
    // Another column starts ascending, and the marker moves there.
    hand.clickTitle(1);
    EXPECT_EQ(columnShown(rows, "Field1"), "50 300 500 600 2000");
    EXPECT_EQ(titles(window.TSDBMoneyGrid1), "单号 ▲金额 商品");
    EXPECT_TRUE(rows.ReadOnly());
}

// Sorted by 商品, refreshed, then refreshed again after the wizard took
// 商品 out of the output: each run shows the statement's order, unmarked,
// and the sort of a column that is gone does not fail the run.
TEST_P(QueryResultSortTest, ARunAfterASortShowsTheStatementsOrder)
{
    TfrmQueryResult window(*sql, q);
    window.start(true);
    GridHand hand(window.TSDBMoneyGrid1);
    platform::DataSet &rows = window.run().rows();
    hand.clickTitle(2);
    ASSERT_EQ(columnShown(rows, "Field2"), "1 1 2 2 3");

    window.btnRefresh->click();
    EXPECT_EQ(columnShown(rows, "Field1"), "2000 600 500 300 50");
    EXPECT_EQ(titles(window.TSDBMoneyGrid1), "单号 金额 商品");

    hand.clickTitle(2);
    q.Fields.removeAt(2);
    window.btnRefresh->click();
    EXPECT_TRUE(window.btnSave->isEnabled());
    ASSERT_EQ(rows.FieldCount(), 2);
    EXPECT_EQ(columnShown(rows, "Field1"), "2000 600 500 300 50");
    EXPECT_EQ(titles(window.TSDBMoneyGrid1), "单号 金额");
}

TAVOR_ENGINE_TEST_SUITE(QueryResultSortTest);

} // namespace
