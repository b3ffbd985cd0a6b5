/*
 * Runs a stored sales report from the query through to the preview window and checks what the
 * sheet, the exported files and the printout contain. The fixture saves the definition and makes
 * its own data module the global one; a test then stores a print style, runs the query and opens
 * the preview. Modal windows do not block: a ModalRunnerGuard hands each one to a callback that
 * drives it and returns a result. Message boxes go to the scripted answerer, whose recorded calls
 * show what the user would have been told.
 */
#include "platform/db/memdataset.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportdbfixture.h"
#include "tests/userreport/reportenginefixture.h"
#include "tests/userreport/sqlfakes.h"
#include "tests/userreport/viewertestsupport.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/sql/reportsql.h"
#include "userreport/viewer/frmshowrep.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/reportpreview.h"
#include "userreport/viewer/sheetformatcommands.h"
#include "userreport/wizard/forms/frmqueryresult.h"
#include "userreport/wizard/queryresultrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace userreport;

namespace {

// A stored sales report previewed as the query result window's command does.
class ReportPreviewTest : public userreporttest::PrintStyleDbTest
{
protected:
    void SetUp() override
    {
        PrintStyleDbTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it must be checked
        // here before the database is used.
        if (HasFatalFailure())
            return;
        insertDemoSales();
        q.Name = QStringLiteral("未命名");
        userreporttest::addSaleViews(q);
        userreporttest::addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
        userreporttest::addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("商品名称"));
        userreporttest::addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QString(), QStringLiteral("金额"));
        userreporttest::addSortKey(q, QStringLiteral("销售单"), QStringLiteral("单号"), QStringLiteral("bilLevelCode"), QStringLiteral("升序"));
        // The report is stored under 销售明细, which the window caption later shows instead of 未命名.
        // The id finds the stored row again when the print style is written.
        id = dm->reports().save(q, 0, QStringLiteral("销售明细"), QStringLiteral("DBA"), QDate(2004, 3, 1));
        // The global data module is replaced for the length of one test and remembered, so that
        // TearDown can put it back.
        previous = dmPrintStyle;
        dmPrintStyle = dm.get();
    }
    void TearDown() override
    {
        // Put back before the base class tears down, so the global does not outlast the fixture's
        // own module.
        dmPrintStyle = previous;
        PrintStyleDbTest::TearDown();
    }
    // The designer's output: title, one group per bill, lines, footer, summary.
    void storePrintStyle()
    {
        // Column 1 of the template holds only the band labels. The filled sheet starts from column
        // 2, so template column 2 appears as sheet column 1.
        userreporttest::TemplateBuilder t;
        t.cell(1, 1, QStringLiteral("标题")).cell(1, 2, QStringLiteral("{报表名称()}"));
        t.cell(2, 1, QStringLiteral("组头")).cell(2, 2, QStringLiteral("{'单号:' + [单号]}"));
        t.cell(3, 1, QStringLiteral("明细")).cell(3, 2, QStringLiteral("{[商品名称]}")).cell(3, 3, QStringLiteral("{[金额]}"));
        t.cell(4, 1, QStringLiteral("组尾")).cell(4, 2, QStringLiteral("小计")).cell(4, 3, QStringLiteral("{SUM([金额])}"));
        t.cell(5, 1, QStringLiteral("合计")).cell(5, 2, QStringLiteral("合计")).cell(5, 3, QStringLiteral("{SUM([金额])}"));
        // Each row is a band of its own. Row 2 also carries the group expression [单号], so a new
        // group starts when the bill number changes, and SUM in row 4 is the total of one group
        // while row 5 totals the report.
        t.band(1, 1).band(3, 3).band(5, 5).band(2, 2, true, false, QStringLiteral("[单号]")).band(4, 4);
        t.book().SetColWidth(2, 2600);
        const ReportTemplate style = t.build();
        // The style is written straight into the stored report's row, as the designer would leave
        // it, so the preview has to load it from the database.
        exec(QStringLiteral("update MAKEREPORTSQL set ReportFile = :f, PrintStyleFormat = :b where Query_Id = :id"),
            { { QStringLiteral("f"), style.workbook }, { QStringLiteral("b"), style.bandLines },
                { QStringLiteral("id"), id } });
    }

    TRepQuery q;
    int id = 0;
    TdmPrintStyle *previous = nullptr;
    platform::ScriptedAnswerer answers;
    // Declared after answers so that it is destroyed first and never refers to an answerer that is
    // already gone.
    platform::DialogAnswererGuard guard{ &answers };
};

TEST_P(ReportPreviewTest, StoredReportIsFilledFormattedSavedAndPrinted)
{
    storePrintStyle();
    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    QueryResultRun run(sql, q);
    QString message;
    // The preview works on the rows of a finished run, so a failed query ends the test here with
    // its message.
    ASSERT_TRUE(run.run(message)) << message.toStdString();

    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("销售明细.pdf"));
    QStringList shown;
    QString caption;
    // The window exists only while this callback runs, so caption and cell texts are copied out
    // and compared afterwards.
    ModalRunnerGuard modal([&](QWidget &w) {
        // The cast to a reference throws if some other window opens, so a wrong window cannot pass
        // unnoticed.
        auto &view = dynamic_cast<TfrmShowRep &>(w);
        caption = view.windowTitle();
        platform::TF1Book &b = view.sheet();
        for (int r = 1; r <= b.LastRow(); ++r)
            shown << b.TextRC(r, 1) + QLatin1Char('|') + b.TextRC(r, 2);
        // The format buttons act on the selection, so the title cell is selected before Bold is
        // clicked.
        b.SetSelection(1, 1, 1, 1);
        view.formatCommands->btnBold->click();
        {
            // Opening the file dialog is a modal run too, so an inner guard answers it and its
            // scope ends before printing installs another. The path has no extension; filter 2 is
            // expected to add .xlsx.
            ModalRunnerGuard save(userreporttest::chooseFile(QDir(dir.path()).filePath(QStringLiteral("销售明细")), 2));
            view.menuSaveAs->trigger();
        }
        {
            ModalRunnerGuard print(userreporttest::printToPdf(pdf));
            view.btnPrint->click();
        }
        return 0;
    });
    ASSERT_TRUE(PreviewReport(q, run));
    EXPECT_EQ(caption, QStringLiteral("报表-销售明细"));
    EXPECT_EQ(shown.value(0), QStringLiteral("销售明细|"));
    EXPECT_EQ(shown.value(1), QStringLiteral("单号:B0|"));
    // The last row is the report total: template columns 2 and 3 of the 合计 band, now in sheet
    // columns 1 and 2.
    EXPECT_EQ(shown.last(), QStringLiteral("合计|3450"));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("销售明细.xlsx"))));
    ASSERT_TRUE(QFile::exists(pdf));
    // A file that merely exists could be empty, so a minimum size shows that something was really
    // printed.
    EXPECT_GT(QFile(pdf).size(), 1000);
    // The whole run must finish without a single message box.
    EXPECT_TRUE(answers.calls().isEmpty());
}

// A goods name GBK cannot hold stops the tab-text export of the previewed report: the author
// is told the row, the text and the character, and the file saved before stays as it was.
TEST_P(ReportPreviewTest, ATabTextExportNamesTheRowAndTheCharacterItCannotHold)
{
    storePrintStyle();
    exec(QStringLiteral("update Commodity set Name = :n where CommodityID = 2"), { { QStringLiteral("n"), QStringLiteral("Coca-Cola® Zero™") } });
    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    QueryResultRun run(sql, q);
    QString message;
    ASSERT_TRUE(run.run(message)) << message.toStdString();

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("销售明细.txt"));
    // An earlier export with known content; a failing export that opened its target for writing
    // too soon would lose it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    int row = 0;
    ModalRunnerGuard modal([&](QWidget &w) {
        platform::TF1Book &b = dynamic_cast<TfrmShowRep &>(w).sheet();
        // The row depends on how the groups are filled, so it is looked up in the sheet and then
        // used in the expected message. The search stops at the first match.
        for (int r = 1; r <= b.LastRow() && row == 0; ++r)
            if (b.TextRC(r, 1).contains(QStringLiteral("®")))
                row = r;
        ModalRunnerGuard save(userreporttest::chooseFile(path, 3));
        dynamic_cast<TfrmShowRep &>(w).menuSaveAs->trigger();
        return 0;
    });
    ASSERT_TRUE(PreviewReport(q, run));
    // If the name never reached the sheet, row would still be 0 and the message check below would
    // mean nothing.
    ASSERT_GT(row, 0);
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_TRUE(answers.calls()[0].text.contains(
        QStringLiteral("第%1行A%1“Coca-Cola® Zero™”中的字符“®”(U+00AE)不能保存").arg(row)))
        << answers.calls()[0].text.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_P(ReportPreviewTest, UnsavedOrUndesignedReportsAreRefused)
{
    platform::MemDataSet rows;
    int shown = 0;
    ModalRunnerGuard modal([&](QWidget &) {
        ++shown;
        return 0;
    });
    // One OK for each of the two refusals, queued in advance because the message boxes are
    // answered while PreviewReport runs.
    answers.answerButton(platform::IDOK).answerButton(platform::IDOK);
    TRepQuery unnamed;
    unnamed.Name = UnnamedReport;
    EXPECT_FALSE(PreviewReport(*dm, unnamed, rows));
    // Saved, but no print style designed yet.
    EXPECT_FALSE(PreviewReport(*dm, q, rows));
    // The refusal has to come before any preview window is opened.
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(answers.calls().size(), 2);
    EXPECT_EQ(answers.calls()[0].text, QStringLiteral("请先保存查询方案!"));
    EXPECT_EQ(answers.calls()[1].text, QStringLiteral("请先设计报表格式!"));
    EXPECT_EQ(answers.calls()[1].caption, QStringLiteral("系统信息"));
}

// The result window's preview button, bound to the preview call as the plug-in binds it.
TEST_P(ReportPreviewTest, ResultWindowsPreviewButtonRunsTheReport)
{
    storePrintStyle();
    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    TfrmQueryResult form(sql, q);
    form.previewReport = [](TRepQuery &definition, QueryResultRun &result) { PreviewReport(definition, result); };
    form.start(false);
    // The query has to run before the preview, and the button is asserted to be enabled because
    // click() on a disabled button does nothing.
    form.RunQuery();
    ASSERT_TRUE(form.btnTsReportPreview->isEnabled());
    QString lastRow;
    ModalRunnerGuard modal([&](QWidget &w) {
        platform::TF1Book &b = dynamic_cast<TfrmShowRep &>(w).sheet();
        lastRow = b.TextRC(b.LastRow(), 1) + QLatin1Char('|') + b.TextRC(b.LastRow(), 2);
        return 0;
    });
    form.btnTsReportPreview->click();
    // The same total as in the direct preview, so the button passes on the window's own definition
    // and result.
    EXPECT_EQ(lastRow, QStringLiteral("合计|3450"));
    EXPECT_TRUE(answers.calls().isEmpty());
}

TAVOR_ENGINE_TEST_SUITE(ReportPreviewTest);

} // namespace
