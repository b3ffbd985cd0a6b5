#include "platform/db/database.h"
#include "reportdbfixture.h"
#include "schemefixture.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/definitions/schemeblob.h"

#include <gtest/gtest.h>

using namespace userreport;
using userreporttest::fillSample;

namespace {

class ReportStoreTest : public userreporttest::ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        store = std::make_unique<ReportStore>(db());
    }

    int saveNew(const QString &name)
    {
        TRepQuery q;
        fillSample(q);
        q.Name = UnnamedReport;
        return store->save(q, 0, name, QStringLiteral("001"), today);
    }
    int rowCount() { return scalar(QStringLiteral("select count(*) from MAKEREPORTSQL")).toInt(); }

    std::unique_ptr<ReportStore> store;
    const QDate today { 2026, 12, 14 };
};

} // namespace

TEST_P(ReportStoreTest, DemoCatalogueBindsReportName)
{
    EXPECT_EQ(scalar(QStringLiteral("select Function_Name from MAKEREPORTDEFINDFUNTION where Function_Id = 100")).toString(),
        "报表名称");
}

TEST_P(ReportStoreTest, SchemeRoundTripsThroughTheTable)
{
    TRepQuery saved;
    fillSample(saved);
    const QByteArray blob = SaveSchemeBlob(saved);
    saved.Name = UnnamedReport;
    const int id = store->save(saved, 0, QStringLiteral("  销售汇总 "), QStringLiteral("001"), today);
    EXPECT_EQ(id, FirstQueryId);
    EXPECT_EQ(saved.Name, "销售汇总");
    EXPECT_EQ(saved.Owner, "001");
    EXPECT_EQ(saved.CreateDate, double(QDate(1899, 12, 30).daysTo(today)));
    EXPECT_EQ(scalar(QStringLiteral("select PrintStyleData from MAKEREPORTSQL")).toByteArray(), blob);

    TRepQuery loaded;
    ASSERT_EQ(store->load(id, loaded), ReportStore::Load::Loaded);
    EXPECT_EQ(loaded.Name, "销售汇总");
    EXPECT_EQ(loaded.Owner, "001");
    EXPECT_EQ(loaded.CreateDate, saved.CreateDate);
    EXPECT_EQ(loaded.Fields.count(), 3);
    EXPECT_EQ(loaded.WhereText, saved.WhereText);

    // A second save of the loaded scheme updates its row under the new operator.
    loaded.Parameters[0]->Description.chop(1);
    EXPECT_EQ(store->save(loaded, id, {}, QStringLiteral("002"), today.addDays(1)), id);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(store->list().at(0).owner, "002");
    EXPECT_EQ(store->list().at(0).created.date(), today.addDays(1));
    EXPECT_EQ(scalar(QStringLiteral("select PrintStyleData from MAKEREPORTSQL")).toByteArray(), blob);
}

TEST_P(ReportStoreTest, IdsStartAtOneThousandAndFollowTheMaximum)
{
    EXPECT_EQ(saveNew("a"), 1000);
    exec(QStringLiteral("delete from MAKEREPORTSQL"));
    exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name) values (999, 'x')"));
    EXPECT_EQ(saveNew("b"), 1000);
    exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name) values (1500, 'y')"));
    EXPECT_EQ(saveNew("c"), 1501);
}

TEST_P(ReportStoreTest, NamesAreCheckedTrimmedInGbkBytesAndUnique)
{
    saveNew("月报");
    EXPECT_EQ(store->checkName(" 月报 "), NameCheck::Taken);
    EXPECT_EQ(store->checkName("   "), NameCheck::Empty);
    EXPECT_EQ(store->checkName(UnnamedReport), NameCheck::Empty);
    EXPECT_EQ(store->checkName(QString(40, QChar(u'报'))), NameCheck::Ok);
    EXPECT_EQ(store->checkName(QString(41, QChar(u'报'))), NameCheck::TooLong);
    EXPECT_EQ(store->checkName(QString(81, 'a')), NameCheck::TooLong);
    // A refused new scheme writes nothing and stays unsaved.
    TRepQuery q;
    q.Name = UnnamedReport;
    EXPECT_THROW(store->save(q, 0, "月报", "001", today), EReportRefused);
    EXPECT_EQ(q.Name, UnnamedReport);
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(ReportStoreTest, RenameKeepsTheRowAndRefusesBadNames)
{
    const int a = saveNew("甲");
    const int b = saveNew("乙");
    store->rename(a, " 丙 ");
    EXPECT_EQ(store->list().at(0).name, "丙");
    EXPECT_THROW(store->rename(a, "乙"), EReportRefused);
    EXPECT_THROW(store->rename(b, "  "), EReportRefused);
    store->rename(a, "丙"); // its own name is no conflict
    store->remove(b);
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(ReportStoreTest, DamagedSchemeIsNotOpened)
{
    exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name, PrintStyleData) values (1000, 'x', :d)"),
        { { QStringLiteral("d"), QByteArray("KVCUSTOMREP\0\2\0\0\0\x10\0\0\0ab", 22) } });
    TRepQuery q;
    EXPECT_EQ(store->load(1000, q), ReportStore::Load::Damaged);
    EXPECT_TRUE(q.Name.isEmpty());
    EXPECT_EQ(store->load(4242, q), ReportStore::Load::NoRow);
}

TEST_P(ReportStoreTest, ExportThenImportGivesANewEqualRow)
{
    const int id = saveNew("销售汇总");
    exec(QStringLiteral("update MAKEREPORTSQL set PrintStyleFormat = :f, ReportFile = :w"),
        { { QStringLiteral("f"), QStringLiteral("表头\r\n") }, { QStringLiteral("w"), QByteArray("\0\1\2book", 7) } });
    const KvrReport exported = store->exportReport(id);
    const int copy = store->importReport(ReadKvr(WriteKvr(exported)), QStringLiteral("002"), today);
    EXPECT_EQ(copy, id + 1);
    const KvrReport again = store->exportReport(copy);
    EXPECT_EQ(again.name, "销售汇总 (2)"); // names stay unique
    EXPECT_EQ(again.scheme, exported.scheme);
    EXPECT_EQ(again.layout, exported.layout);
    EXPECT_EQ(again.workbook, exported.workbook);
    EXPECT_EQ(store->list().at(1).owner, "002");
}

TEST_P(ReportStoreTest, ImportWithoutWorkbookLeavesReportFileNull)
{
    const int id = saveNew("无模板");
    KvrReport r = store->exportReport(id);
    EXPECT_FALSE(r.workbook.has_value());
    const int copy = store->importReport(ReadKvr(WriteKvr(r)), "001", today);
    EXPECT_TRUE(scalar(QStringLiteral("select ReportFile from MAKEREPORTSQL where Query_Id = :id"), { { "id", copy } }).isNull());
}

TEST_P(ReportStoreTest, FirstImportGetsOneThousand)
{
    TRepQuery q;
    fillSample(q);
    EXPECT_EQ(store->importReport({ "导入", SaveSchemeBlob(q), "", std::nullopt }, "001", today), 1000);
}

// View ids and column names reach SQL text later: a scheme naming anything the
// catalogue lacks is refused before a row is written.
TEST_P(ReportStoreTest, SchemesOutsideTheCatalogueAreRefused)
{
    const auto variants = std::vector<std::function<void(TRepQuery &)>> {
        [](TRepQuery &q) { q.Views[0]->View_Id = "PosComputerBillDetail; drop table MAKEREPORTSQL; --"; },
        [](TRepQuery &q) { q.Views[1]->View_Id = "Operator"; },
        [](TRepQuery &q) { q.Fields[0]->EName = "Name) from Operator --"; },
        [](TRepQuery &q) { q.Fields[1]->View_Alias = "没有"; },
        [](TRepQuery &q) { q.OrderFields[0]->EName = "1; delete from Commodity"; },
    };
    for (size_t i = 0; i < variants.size(); ++i) {
        TRepQuery q;
        fillSample(q);
        variants[i](q);
        EXPECT_THROW(store->importReport({ "x", SaveSchemeBlob(q), "", std::nullopt }, "001", today), EKvrFormat) << i;
    }
    EXPECT_THROW(store->importReport({ "x", QByteArray("garbage"), "", std::nullopt }, "001", today), EKvrFormat);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_GT(scalar(QStringLiteral("select count(*) from Commodity")).toInt(), 0);
}

TAVOR_ENGINE_TEST_SUITE(ReportStoreTest);
