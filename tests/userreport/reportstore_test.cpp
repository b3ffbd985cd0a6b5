/*
 * Exercises the store that keeps report schemes in the MAKEREPORTSQL table, from saving and naming
 * to exchange files. A TRepQuery or KvrReport goes in through save or importReport, and the
 * outcome is read back through load, list, exportReport or plain SQL. Exchange trips run
 * exportReport, WriteKvr, ReadKvr and importReport in that order. Where a call must be refused,
 * the exception is usually followed by a look at the row count or stored bytes to show that
 * nothing was written. The tests rely on starting with an empty table, because ids are compared
 * with fixed numbers and several statements have no where clause.
 */
#include "platform/db/database.h"
#include "reportdbfixture.h"
#include "schemefixture.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/definitions/schemeblob.h"
#include "userreport/wizard/outputfieldrows.h"
#include "userreport/wizard/parameterlist.h"
#include "userreport/wizard/relationrows.h"
#include "userreport/wizard/sortkeylist.h"
#include "userreport/wizard/viewchooser.h"
#include "userreport/wizard/viewcolumns.h"

#include <gtest/gtest.h>

using namespace userreport;
using userreporttest::fillSample;

namespace {

class ReportStoreTest : public userreporttest::ReportDbTest
{
protected:
    // The base fixture goes first because the store is built on the database that db() hands out.
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // A fatal assertion inside the base SetUp only leaves that function, so without this check
        // the store would be built on a database that was not set up.
        if (HasFatalFailure())
            return;
        store = std::make_unique<ReportStore>(db());
    }

    // Saves the sample scheme as a new row and returns its id. Id 0 asks the store for a new id,
    // and the name comes in as the argument because the scheme itself still bears UnnamedReport.
    int saveNew(const QString &name)
    {
        TRepQuery q;
        fillSample(q);
        q.Name = UnnamedReport;
        return store->save(q, 0, name, QStringLiteral("001"), today);
    }
    // Counts the whole table, including rows a test inserted by plain SQL.
    int rowCount() { return scalar(QStringLiteral("select count(*) from MAKEREPORTSQL")).toInt(); }

    std::unique_ptr<ReportStore> store;
    // A fixed day, so that stored dates can be compared exactly and a later save can be told apart
    // as today plus one.
    const QDate today { 2026, 12, 14 };
};

} // namespace

TEST_P(ReportStoreTest, DemoCatalogueBindsReportName)
{
    // The expected text is Chinese, so the comparison also fails if the catalogue's text was
    // loaded in the wrong encoding.
    EXPECT_EQ(scalar(QStringLiteral("select Function_Name from MAKEREPORTDEFINDFUNTION where Function_Id = 100")).toString(),
        "报表名称");
}

TEST_P(ReportStoreTest, SchemeRoundTripsThroughTheTable)
{
    TRepQuery saved;
    fillSample(saved);
    // Taken before save sets the name, owner and date on the scheme; the stored bytes must still
    // equal it, so those three values may not alter the blob.
    const QByteArray blob = SaveSchemeBlob(saved);
    saved.Name = UnnamedReport;
    // The blanks around the name are deliberate: save trims them and writes the trimmed name back
    // into the scheme.
    const int id = store->save(saved, 0, QStringLiteral("  销售汇总 "), QStringLiteral("001"), today);
    EXPECT_EQ(id, FirstQueryId);
    EXPECT_EQ(saved.Name, "销售汇总");
    EXPECT_EQ(saved.Owner, "001");
    // Dates in a scheme are day counts from 1899-12-30 held in a double, so 2026-12-14 is 46370.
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
    // With an existing id the empty name keeps the row's own name, while owner and date are taken
    // from this call.
    EXPECT_EQ(store->save(loaded, id, {}, QStringLiteral("002"), today.addDays(1)), id);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(store->list().at(0).owner, "002");
    EXPECT_EQ(store->list().at(0).created.date(), today.addDays(1));
    // Still the first blob: neither the new owner and date nor the character cut from the
    // description shows in the stored bytes.
    EXPECT_EQ(scalar(QStringLiteral("select PrintStyleData from MAKEREPORTSQL")).toByteArray(), blob);
}

TEST_P(ReportStoreTest, IdsStartAtOneThousandAndFollowTheMaximum)
{
    EXPECT_EQ(saveNew("a"), 1000);
    exec(QStringLiteral("delete from MAKEREPORTSQL"));
    // The highest id is now 999, so one more gives exactly the first allowed id, 1000.
    exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name) values (999, 'x')"));
    EXPECT_EQ(saveNew("b"), 1000);
    // The next id follows the maximum and does not fill gaps: with 1000 and 1500 present, the
    // result is 1501 and not 1001.
    exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name) values (1500, 'y')"));
    EXPECT_EQ(saveNew("c"), 1501);
}

TEST_P(ReportStoreTest, NamesAreCheckedTrimmedInGbkBytesAndUnique)
{
    saveNew("月报");
    EXPECT_EQ(store->checkName(" 月报 "), NameCheck::Taken);
    EXPECT_EQ(store->checkName("   "), NameCheck::Empty);
    // The placeholder of an unsaved scheme counts as no name at all, so it can't be stored as a
    // real one.
    EXPECT_EQ(store->checkName(UnnamedReport), NameCheck::Empty);
    // The limit is 80 bytes in GBK, not 80 characters: 40 Chinese characters take 2 bytes each and
    // just fit, 41 take 82, and 81 ASCII letters take 81.
    EXPECT_EQ(store->checkName(QString(40, QChar(u'报'))), NameCheck::Ok);
    EXPECT_EQ(store->checkName(QString(41, QChar(u'报'))), NameCheck::TooLong);
    EXPECT_EQ(store->checkName(QString(81, 'a')), NameCheck::TooLong);
    // A refused new scheme writes nothing and stays unsaved.
    TRepQuery q;
    q.Name = UnnamedReport;
    EXPECT_THROW(store->save(q, 0, "月报", "001", today), EReportRefused);
    // The name must stay the placeholder after a refusal, or the scheme would look as if it had
    // been saved.
    EXPECT_EQ(q.Name, UnnamedReport);
    EXPECT_EQ(rowCount(), 1);
}

// Schemes, names and exchange files are GBK: a character GBK cannot hold is
// refused by name instead of coming back as "?", and nothing is written.
TEST_P(ReportStoreTest, CharactersGbkCannotHoldAreRefusedNamingThem)
{
    const int id = saveNew("月报");
    // The reference for the refused cases below; each of them must leave these bytes as they are.
    const QByteArray stored = scalar(QStringLiteral("select PrintStyleData from MAKEREPORTSQL")).toByteArray();
    // The accepted case has to stay last, because it rewrites the row and the comparison with the
    // first bytes would then fail. It holds a genuine question mark, so a "?" in the converted
    // text can't by itself be the sign of a lost character. The Korean case expects only the first
    // character that fails.
    const struct
    {
        const char16_t *text;
        const char16_t *refused; // empty: stored as it is
    } cases[] = {
        { u" [销售单.备注] 类似 '%®%'", u"®" },
        { u" [销售单.备注] = '𠀀'", u"𠀀" },
        { u" [销售单.备注] = '한국'", u"한" },
        { u" [销售单.备注] 类似 '%?%' 并且 [销售单.备注] <> '€'", u"" },
    };
    for (const auto &c : cases) {
        TRepQuery q;
        // Loaded afresh for each case, so a condition from the case before can't carry over.
        ASSERT_EQ(store->load(id, q), ReportStore::Load::Loaded);
        q.WhereText = QString::fromUtf16(c.text);
        const QString refused = QString::fromUtf16(c.refused);
        if (refused.isEmpty()) {
            store->save(q, id, {}, QStringLiteral("001"), today);
            TRepQuery back;
            ASSERT_EQ(store->load(id, back), ReportStore::Load::Loaded);
            EXPECT_EQ(back.WhereText, q.WhereText);
            continue;
        }
        try {
            store->save(q, id, {}, QStringLiteral("001"), today);
            // Reached only when save did not throw; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "saved " << q.WhereText.toStdString();
        } catch (const EReportRefused &e) {
            EXPECT_TRUE(e.message().contains(refused)) << e.message().toStdString();
        }
        EXPECT_EQ(scalar(QStringLiteral("select PrintStyleData from MAKEREPORTSQL")).toByteArray(), stored);
    }
    EXPECT_EQ(store->checkName(QStringLiteral("月报®")), NameCheck::Unstorable);
    EXPECT_EQ(ReportStore::nameCheckText(NameCheck::Unstorable, QStringLiteral("月报®")),
        QStringLiteral("报表名称中的字符“®”(U+00AE)不能保存,请换用其他字符!"));
    EXPECT_THROW(saveNew("月报®"), EReportRefused);
    EXPECT_THROW(store->rename(id, "月报®"), EReportRefused);
    EXPECT_EQ(rowCount(), 1);
    KvrReport r = store->exportReport(id);
    // The layout travels in the exchange file beside the scheme, so it needs its own check: the
    // export succeeds and WriteKvr is what refuses.
    r.layout = QStringLiteral("组头 [单号]®");
    EXPECT_THROW(WriteKvr(r), EReportRefused);
}

TEST_P(ReportStoreTest, RenameKeepsTheRowAndRefusesBadNames)
{
    const int a = saveNew("甲");
    const int b = saveNew("乙");
    store->rename(a, " 丙 ");
    EXPECT_EQ(store->list().at(0).name, "丙");
    // The other row holds this name, so the rename is refused and the first row keeps 丙, as the
    // rename to its own name below presumes.
    EXPECT_THROW(store->rename(a, "乙"), EReportRefused);
    EXPECT_THROW(store->rename(b, "  "), EReportRefused);
    store->rename(a, "丙"); // its own name is no conflict
    store->remove(b);
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(ReportStoreTest, DamagedSchemeIsNotOpened)
{
    // The length of 22 is given because the bytes contain zeros; without it QByteArray would end
    // at the first one and the test would store a different blob.
    exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name, PrintStyleData) values (1000, 'x', :d)"),
        { { QStringLiteral("d"), QByteArray("KVCUSTOMREP\0\2\0\0\0\x10\0\0\0ab", 22) } });
    TRepQuery q;
    EXPECT_EQ(store->load(1000, q), ReportStore::Load::Damaged);
    // A damaged scheme must not leave a half-filled query behind. The same untouched query then
    // serves for an id that has no row, which is reported as a separate result.
    EXPECT_TRUE(q.Name.isEmpty());
    EXPECT_EQ(store->load(4242, q), ReportStore::Load::NoRow);
}

TEST_P(ReportStoreTest, ExportThenImportGivesANewEqualRow)
{
    const int id = saveNew("销售汇总");
    // No where clause is needed while the table holds a single row. The workbook starts with a
    // zero byte, so its length of 7 is passed explicitly.
    exec(QStringLiteral("update MAKEREPORTSQL set PrintStyleFormat = :f, ReportFile = :w"),
        { { QStringLiteral("f"), QStringLiteral("表头\r\n") }, { QStringLiteral("w"), QByteArray("\0\1\2book", 7) } });
    const KvrReport exported = store->exportReport(id);
    const int copy = store->importReport(ReadKvr(WriteKvr(exported)), QStringLiteral("002"), today);
    // The copy gets a new id after the maximum and does not overwrite the row it came from.
    EXPECT_EQ(copy, id + 1);
    const KvrReport again = store->exportReport(copy);
    EXPECT_EQ(again.name, "销售汇总 (2)"); // names stay unique
    EXPECT_EQ(again.scheme, exported.scheme);
    EXPECT_EQ(again.layout, exported.layout);
    EXPECT_EQ(again.workbook, exported.workbook);
    // The copy belongs to the operator who imported it, not to the owner of the exported report.
    EXPECT_EQ(store->list().at(1).owner, "002");
}

TEST_P(ReportStoreTest, ImportWithoutWorkbookLeavesReportFileNull)
{
    const int id = saveNew("无模板");
    KvrReport r = store->exportReport(id);
    EXPECT_FALSE(r.workbook.has_value());
    const int copy = store->importReport(ReadKvr(WriteKvr(r)), "001", today);
    // A missing workbook has to stay NULL through the file and back; an empty blob would turn "no
    // workbook" into a workbook without content.
    EXPECT_TRUE(scalar(QStringLiteral("select ReportFile from MAKEREPORTSQL where Query_Id = :id"), { { "id", copy } }).isNull());
}

TEST_P(ReportStoreTest, FirstImportGetsOneThousand)
{
    TRepQuery q;
    fillSample(q);
    // The braces fill a KvrReport in the order name, scheme, layout, workbook.
    EXPECT_EQ(store->importReport({ "导入", SaveSchemeBlob(q), "", std::nullopt }, "001", today), 1000);
}

// View ids and column names reach SQL text later: a scheme naming anything the
// catalogue lacks is refused before a row is written.
TEST_P(ReportStoreTest, SchemesOutsideTheCatalogueAreRefused)
{
    // Each variant spoils one place in an otherwise valid sample: a view id, a column name, an
    // alias or a sort key. A refusal can therefore be traced to that place, and the index printed
    // on failure tells which it was.
    const auto variants = std::vector<std::function<void(TRepQuery &)>> {
        [](TRepQuery &q) { q.Views[0]->View_Id = "PosComputerBillDetail; drop table MAKEREPORTSQL; --"; },
        [](TRepQuery &q) { q.Views[1]->View_Id = "Operator"; },
        [](TRepQuery &q) { q.Fields[0]->EName = "Name) from Operator --"; },
        [](TRepQuery &q) { q.Fields[1]->View_Alias = "没有"; },
        [](TRepQuery &q) { *q.OrderFields[0] = { "销售明细", "无此字段", "1; delete from Commodity", "降序" }; },
    };
    for (size_t i = 0; i < variants.size(); ++i) {
        TRepQuery q;
        fillSample(q);
        variants[i](q);
        EXPECT_THROW(store->importReport({ "x", SaveSchemeBlob(q), "", std::nullopt }, "001", today), EKvrFormat) << i;
    }
    // Bytes that are no scheme at all end in the same exception type as a scheme with unknown
    // names.
    EXPECT_THROW(store->importReport({ "x", QByteArray("garbage"), "", std::nullopt }, "001", today), EKvrFormat);
    EXPECT_EQ(rowCount(), 0);
    // Some variants carry a delete or drop statement; Commodity still having rows shows that the
    // delete did not run.
    EXPECT_GT(scalar(QStringLiteral("select count(*) from Commodity")).toInt(), 0);
}

// A file holding what the wizard would refuse (an output name a reference cannot
// name, a condition typed with full-width marks) is refused by name: the
// report and the field or condition, and the character; nothing is written.
TEST_P(ReportStoreTest, DefinitionsTheWizardWouldRefuseAreNotImported)
{
    const struct
    {
        std::function<void(TRepQuery &)> change;
        // The part of the message that must point at the faulty field or condition.
        const char *named;
    } cases[] = {
        { [](TRepQuery &q) { q.Fields[1]->OutputName = "金额]"; }, "输出字段“金额]”" },
        { [](TRepQuery &q) { q.Fields[0]->OutputName = "[名称"; }, "输出字段“[名称”" },
        { [](TRepQuery &q) { q.WhereText = "[销售明细.数量] ＞ 0"; }, "查询过滤条件" },
        { [](TRepQuery &q) { q.FilterText = "[查询结果.金额] > 100 并且 （1 = 1)"; }, "统计结果过滤条件" },
        { [](TRepQuery &q) { q.Relations[0]->JoinOn = "[销售明细.商品]＝[商品.商品]"; }, "联接条件" },
    };
    for (const auto &c : cases) {
        TRepQuery q;
        fillSample(q);
        c.change(q);
        try {
            store->importReport({ "导入", SaveSchemeBlob(q), "", std::nullopt }, "001", today);
            ADD_FAILURE() << c.named << " imported";
        } catch (const EKvrFormat &e) {
            // Both parts are required: the report's name and the place within it.
            EXPECT_TRUE(e.message().contains(QStringLiteral("报表“导入”")) && e.message().contains(QString::fromUtf8(c.named)))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(rowCount(), 0);
    // Quotes, commas and parentheses are a name's own, and marks inside a text are its own too.
    TRepQuery q;
    fillSample(q);
    q.Fields[1]->OutputName = "金额(元),'含税'";
    q.WhereText = "[商品.名称] = '（赠品）'";
    // The id 1000 also confirms that the refused imports above used up no number.
    EXPECT_EQ(store->importReport({ "导入", SaveSchemeBlob(q), "", std::nullopt }, "001", today), 1000);
}

// Reports as the wizard's steps make them, each saved, exported and imported
// again: the copy holds the same scheme, layout and workbook bytes.
TEST_P(ReportStoreTest, EveryWizardReportSurvivesExportAndImport)
{
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    // Fills the query's views as the wizard does. The same id may be given twice, and the aliases
    // used later are those found in the query after apply.
    const auto chooseViews = [&](TRepQuery &q, const QStringList &ids) {
        ViewChooser views;
        views.load(q);
        for (const QString &id : ids)
            views.add(id, scalar(QStringLiteral("select View_Name from MAKEREPORTDATAVIEW where View_Id = :id"),
                              { { QStringLiteral("id"), id } })
                              .toString());
        views.apply(q, databaseStoredJoins(db()));
    };
    // Takes pairs of output field index and direction, in order of priority. The indexes refer to
    // the query's stored fields, so StoreOutputFields has to run before this.
    const auto sortBy = [](TRepQuery &q, const std::vector<std::pair<int, QString>> &keys) {
        SortKeyList order;
        order.load(q);
        for (const auto &[field, direction] : keys) {
            int available = 0;
            // add() wants a position in the list of available keys, not a field index, so the
            // position is searched by output name for each key. The loop has no end condition of
            // its own and relies on the name being in the list.
            while (order.available().at(size_t(available)).CName != q.Fields[field]->OutputName)
                ++available;
            order.setOrder(order.add(available), direction);
        }
        order.WriteBackOrderKeys(q);
    };
    using Build = std::function<void(TRepQuery &)>;
    const std::vector<std::pair<const char *, Build>> reports = {
        { "按单号排序", [&](TRepQuery &q) {
             chooseViews(q, { u("PosComputerBill") });
             OutputFieldRows fields;
             for (const TRepField &c : catalogueColumns(db(), *q.Views[0]))
                 fields.addColumn(c);
             fields.StoreOutputFields(q);
             sortBy(q, { { 0, Descending }, { 1, Ascending } });
         } },
        { "分组合计", [&](TRepQuery &q) {
             chooseViews(q, { u("PosComputerBillDetail"), u("PosComputerBill"), u("Commodity") });
             RelationRows joins;
             joins.load(q);
             // The condition holds a line break on purpose, so text of several lines must survive
             // the trip too.
             joins.setCell(1, 3, u("[销售明细.商品]=[商品.商品]\r\n并且 [商品.名称] 非空值"));
             joins.SyncQueryRelations(q);
             OutputFieldRows fields;
             fields.addColumn(catalogueColumns(db(), *q.Views[2])[2]);
             const int amount = fields.addColumn(catalogueColumns(db(), *q.Views[0])[4]);
             fields.setAggregate(amount, u("合计"));
             const int count = fields.addUserField(u("[销售明细.金额] * 2"), u("双倍"), u("实数"));
             fields.setAggregate(count, u("合计"));
             fields.StoreOutputFields(q);
             ParameterList params(q);
             params.AddParameter(u("起始日期"), u("日期"), u("从此日起"));
             params.AddParameter(u("门店"), u("字符"), QString());
             q.WhereText = u(" [销售单.时间] >= 参数(\"起始日期\")");
             sortBy(q, { { 2, Descending }, { 0, Ascending } });
             // The condition on results uses the name of the aggregated column, 金额_合计, and not
             // that of the plain column.
             q.FilterText = u("[查询结果.金额_合计] > 100");
         } },
        { "同一视图两次", [&](TRepQuery &q) {
             chooseViews(q, { u("Storehouse"), u("Storehouse") });
             RelationRows joins;
             joins.load(q);
             // Both sides are the same view, so only the aliases tell them apart; they are read
             // from the query instead of being written out here.
             joins.rows().push_back({ q.Views[0]->Alias, q.Views[1]->Alias, u("左联"),
                 QStringLiteral("[%1.商品]=[%2.商品]").arg(q.Views[0]->Alias, q.Views[1]->Alias) });
             joins.SyncQueryRelations(q);
             OutputFieldRows fields;
             fields.addColumn(catalogueColumns(db(), *q.Views[1])[0]);
             fields.addUserField(u("'库存'"), u("说明"), u("字符"));
             fields.StoreOutputFields(q);
             sortBy(q, { { 1, Ascending }, { 0, Descending } });
         } },
    };
    for (const auto &[name, build] : reports) {
        TRepQuery q;
        q.Name = UnnamedReport;
        build(q);
        // Rows pile up over the loop, which is why the update that follows is limited to this id.
        const int id = store->save(q, 0, QString::fromUtf8(name), QStringLiteral("001"), today);
        // A print style with one group: its band lines and a workbook image.
        exec(QStringLiteral("update MAKEREPORTSQL set PrintStyleFormat = :f, ReportFile = :w where Query_Id = :id"),
            { { QStringLiteral("f"), u("1\x01" "1\x01" "0\x01" "1\x01\r\n2\x01" "2\x01" "0\x01" "1\x01\r\n"
                                         "3\x01" "3\x01" "0\x01" "1\x01\r\n4\x01" "4\x01" "1\x01" "1\x01[门店]\r\n"
                                         "5\x01" "5\x01" "0\x01" "1\x01") },
                { QStringLiteral("w"), QByteArray("\xD0\xCF\x11\xE0\0layout", 11) }, { QStringLiteral("id"), id } });
        const KvrReport exported = store->exportReport(id);
        int copy = 0;
        ASSERT_NO_THROW(copy = store->importReport(ReadKvr(WriteKvr(exported)), QStringLiteral("002"), today)) << name;
        const KvrReport again = store->exportReport(copy);
        EXPECT_EQ(again.scheme, exported.scheme) << name;
        EXPECT_EQ(again.layout, exported.layout) << name;
        EXPECT_EQ(again.workbook, exported.workbook) << name;
        TRepQuery loaded;
        ASSERT_EQ(store->load(copy, loaded), ReportStore::Load::Loaded) << name;
        // Each build sets two sort keys, and both have to arrive in the copy.
        EXPECT_GE(loaded.OrderFields.count(), 2) << name;
    }
}

// A sort key sorts by its output field; only a key that names none is read as
// a view column, which the catalogue must know.
TEST_P(ReportStoreTest, SortKeysAreCheckedByWhatTheyNameOnImport)
{
    struct Case
    {
        const char *alias;
        const char *cname;
        const char *ename;
        bool accepted;
    };
    // 金额 is an output field of the sample, so its key passes even with an empty column name. 数量 is
    // not, so its key passes only with the known column UnitQty and a known alias.
    const Case cases[] = {
        { "销售明细", "金额", "", true },               // the output field 金额
        { "销售明细", "金额", "amount", true },          // as older schemes stored it
        { "销售明细", "数量", "UnitQty", true },         // no output field: a known column
        { "销售明细", "数量", "", false },
        { "销售明细", "数量", "1; delete from Commodity", false },
        { "没有", "数量", "UnitQty", false },
    };
    for (const Case &c : cases) {
        TRepQuery q;
        fillSample(q);
        *q.OrderFields[0] = { QString::fromUtf8(c.alias), QString::fromUtf8(c.cname), QString::fromUtf8(c.ename),
            QStringLiteral("降序") };
        const KvrReport file { QStringLiteral("排序"), SaveSchemeBlob(q), QString(), std::nullopt };
        // Accepted imports stay in the table under the same given name; that is no conflict, as
        // importReport makes names unique.
        if (c.accepted)
            EXPECT_NO_THROW(store->importReport(file, "001", today)) << c.cname << " " << c.ename;
        else
            EXPECT_THROW(store->importReport(file, "001", today), EKvrFormat) << c.cname << " " << c.ename;
    }
}

TEST_P(ReportStoreTest, ColumnsOfAViewOutsideTheCatalogueRunNothing)
{
    // A stored report may carry any text as its view id; the wizard reads its columns when it is edited.
    const int before = scalar(QStringLiteral("select count(*) from Commodity")).toInt();
    // With an empty table the count could not drop, and the comparison at the end would prove
    // nothing.
    ASSERT_GT(before, 0);
    TRepView view;
    // The text opens with a real view id and closes with a valid select, so pasted into a
    // statement it could run and delete the goods.
    view.View_Id = QStringLiteral("Commodity; delete from Commodity; select * from Commodity");
    view.Alias = QStringLiteral("a");
    // The exception alone isn't enough, as it could come after the delete had run; hence the count
    // is taken again.
    EXPECT_THROW(catalogueColumns(db(), view), platform::Exception);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Commodity")).toInt(), before);
}

// TEST_P bodies run only with an instantiation that supplies their parameter, so the suite has to
// be named here.
TAVOR_ENGINE_TEST_SUITE(ReportStoreTest);
