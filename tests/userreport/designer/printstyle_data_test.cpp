/*
 * Drives the report print-style designer through its real command and checks what reaches the
 * database, the disk, the printer and the report engine. Each test gets a report row with Query_Id
 * 1000 and a query with three outputs; design() then installs a modal runner, opens the designer
 * on that row and hands its window to the test's lambda. Dialogs are answered from a scripted
 * queue, so an answer has to be queued before the action that asks for it. Layouts are checked by
 * sheet row: the default bands are 1-4, 5-6 and 7-8, and inserting one group moves the later ones
 * down. Closing the window is part of each design() run, so a lambda that leaves changes behind
 * must also queue the answer to the save question.
 */
#include "platform/db/database.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportdbfixture.h"
#include "tests/userreport/reportenginefixture.h"
#include "support/specialfiles.h"
#include "userreport/designer/designcommand.h"
#include "userreport/designer/frmdesignprintstyle.h"
#include "userreport/designer/frmsetgroup.h"
#include "userreport/engine/tsreport.h"
#include "userreport/formula/functionlibrary.h"
#include "userreport/viewer/modalrun.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

using namespace userreport;

namespace {

// Character code 1 separates the fields of a band line; the raw band texts further down spell it
// as \x01.
const QChar FieldSep(1);

// Builds the expected text of one band whose third and fourth fields have their default values.
// For example, bandLine(5, 6, "[收银员]") gives 5, 6, 0, 1 and [收银员] joined by the separator. Without
// a condition the line still ends in a separator, because the fifth field is present but empty.
QString bandLine(int first, int last, const QString &condition = QString())
{
    return QString::number(first) + FieldSep + QString::number(last) + FieldSep + u'0' + FieldSep + u'1'
        + FieldSep + condition;
}

// Saves a window picture where the screenshot folder says, when it says one.
void shot(QWidget &window, const QString &name)
{
    // With the variable unset the function does nothing, so ordinary runs write no pictures and no
    // test depends on them.
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().save(QDir(dir).filePath(name));
}

// Fixture shared by all tests here. It keeps the query, the scripted answers and the count of
// designer windows shown, so a test can call design() several times against the same database row.
class PrintStyleDesign : public userreporttest::PrintStyleDbTest
{
protected:
    void SetUp() override
    {
        PrintStyleDbTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before the database is used.
        if (HasFatalFailure())
            return;
        // The row gets no workbook and no band text, so the first design() of a test starts from
        // the default layout.
        exec(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name, Owner) values (1000, '月销售', 'DBA')"));
        query = userreporttest::definitionWithOutputs(
            { QStringLiteral("收银员"), QStringLiteral("单号"), QStringLiteral("金额") });
        query.Name = QStringLiteral("月销售");
        query.Fields[2]->DataType = QStringLiteral("实数");
        // A dialog the script did not expect becomes a test failure. This is also how tests prove
        // that closing an unchanged window asks nothing.
        answers.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }
    void TearDown() override
    {
        // The installed runner holds references to the fixture and to locals of the call that set
        // it, so it is removed before they can be used again.
        setModalRunner({});
        PrintStyleDbTest::TearDown();
    }

    // Runs the design command; `use` drives the shown window.
    void design(std::function<void(TfrmDesignPrintStyle &)> use)
    {
        // The runner captures `use` by reference, which works because DesignPrintStyle runs it
        // before design() returns. It is called again, nested, for windows opened from inside the
        // designer; these fail the cast and go to otherWindows.
        setModalRunner([&](QWidget &window) {
            auto *w = qobject_cast<TfrmDesignPrintStyle *>(&window);
            if (!w)
                return otherWindows ? otherWindows(window) : int(QDialog::Rejected);
            ++shown;
            // The expression and group dialogs answered through the message-box service.
            w->runSetExpression = [](QWidget *, TRepQuery &, int mode, QString &text, const QString &caption) {
                // Both hooks return 1 when the input was confirmed and 2 when it was cancelled,
                // and pass the text back through their reference parameter.
                EXPECT_EQ(mode, 2);
                return platform::InputQuery(caption, QStringLiteral("表达式"), text) ? 1 : 2;
            };
            w->runSetGroup = [](QWidget *, TRepQuery &, QString &condition) {
                return platform::InputQuery(QStringLiteral("分组条件"), QStringLiteral("分组条件"), condition) ? 1 : 2;
            };
            w->show();
            use(*w);
            // close() raises the save question when the layout is modified, so its answer must
            // already be in the queue when `use` returns. If the close is refused, the window
            // stays visible and the next check reports it.
            w->close();
            EXPECT_FALSE(w->isVisible()) << "the window did not close";
            return int(QDialog::Rejected);
        });
        DesignPrintStyle(nullptr, query, *dm);
    }
    QVariant column(const char *name)
    {
        // A column name cannot be a bound parameter, so it is put into the statement text; callers
        // pass only literals.
        return scalar(QStringLiteral("select %1 from MAKEREPORTSQL where Query_Id = 1000").arg(QLatin1String(name)));
    }

    // A group by cashier with a header line and a subtotal, saved into the row.
    void designCashierGroups(TfrmDesignPrintStyle &w)
    {
        // The answer is for the condition prompt raised by the insert below. Row 6 lies in the
        // content band 5-6; afterwards the group header takes 5-6, the content moves to 7-8, the
        // group footer takes 9-10 and the summary moves to 11-12.
        answers.answerText(QStringLiteral("[收银员]"));
        w.book().SetSelection(6, 3, 6, 3);
        w.mnuGroupInsertClick();
        // The band bar shows the new footer.
        EXPECT_EQ(w.edArea->text(), QStringLiteral("分组尾_1"));
        EXPECT_EQ(w.edGroupCondition->text(), QStringLiteral("[收银员]"));
        w.book().SetSelection(5, 3, 5, 3);
        // The text is typed without braces; the double click wraps it, so the cell becomes {'收银员:'
        // + [收银员]}. The footer sum below is written straight into the cell and therefore carries
        // its own braces.
        answers.answerText(QStringLiteral("'收银员:' + [收银员]"));
        w.F1BookDblClick(5, 3);
        w.book().SetTextRC(9, 5, QStringLiteral("{SUM([金额])}"));
        w.mnuFileSaveClick();
        EXPECT_FALSE(w.book().Modified());
    }

    // Passed to DesignPrintStyle by reference; tests may change it between calls, for example its
    // Name.
    TRepQuery query;
    // Windows the designer opens (the sheet's print dialogs), rejected by default.
    ModalRunner otherWindows;
    // The guard holds the address of the answerer, so it is declared after it: members are
    // destroyed in reverse order, and the guard goes first.
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard { &answers };
    int shown = 0;
};

// Follows one layout through the whole chain: designed and saved, read back as raw columns, loaded
// into a second designer, and finally used by the engine to fill a sheet.
TEST_P(PrintStyleDesign, StoredStyleReloadsAndTheEngineFillsASheetFromIt)
{
    design([&](TfrmDesignPrintStyle &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("报表设计-月销售"));
        EXPECT_FALSE(w.book().Modified());
        w.resize(1100, 560);
        shot(w, QStringLiteral("designer-default.png"));
        designCashierGroups(w);
        w.book().SetSelection(5, 3, 5, 3);
        w.F1BookSelChange();
        shot(w, QStringLiteral("designer-group.png"));
    });
    ASSERT_EQ(shown, 1);
    const QString stored = column("PrintStyleFormat").toString();
    // Bands are stored by kind and not by row: page header, content, summary, then the group
    // header and footer, which both carry the condition. The lines are separated by CRLF with none
    // after the last, unlike the exported text file, which ends in one.
    EXPECT_EQ(stored,
        bandLine(1, 4) + "\r\n" + bandLine(7, 8) + "\r\n" + bandLine(11, 12) + "\r\n"
            + bandLine(5, 6, QStringLiteral("[收银员]")) + "\r\n" + bandLine(9, 10, QStringLiteral("[收银员]")));
    const QByteArray workbook = column("ReportFile").toByteArray();
    EXPECT_TRUE(workbook.startsWith("TVSHEET"));

    // Loaded again, the designer shows what was stored.
    design([&](TfrmDesignPrintStyle &w) {
        EXPECT_EQ(w.layout().groupCount(), 1);
        EXPECT_EQ(w.layout().BandText(), stored);
        EXPECT_EQ(w.book().TextRC(5, 3), QStringLiteral("{'收银员:' + [收银员]}"));
        EXPECT_EQ(w.book().TextRC(9, 1), QStringLiteral("分组尾_1"));
        EXPECT_FALSE(w.book().Modified());
        w.book().SetSelection(9, 2, 9, 2);
        w.F1BookSelChange();
        EXPECT_EQ(w.edArea->text(), QStringLiteral("分组尾_1"));
    });
    EXPECT_EQ(shown, 2);

    // The report engine reads the stored style as it is.
    using Col = MemoryResultCursor::Column;
    // The columns Field0 to Field2 supply the query's three outputs in order: cashier, receipt
    // number and amount. Rows of the same cashier are adjacent, so each cashier forms one group.
    userreporttest::FixtureRunner rows({ Col { QStringLiteral("Field0"), ResultColumnType::Text },
        Col { QStringLiteral("Field1"), ResultColumnType::Text }, Col { QStringLiteral("Field2"), ResultColumnType::Other } });
    rows.rows.appendRow({ FormulaValue(QStringLiteral("张三")), FormulaValue(QStringLiteral("B1")), FormulaValue(10.5) });
    rows.rows.appendRow({ FormulaValue(QStringLiteral("张三")), FormulaValue(QStringLiteral("B2")), FormulaValue(20.25) });
    rows.rows.appendRow({ FormulaValue(QStringLiteral("李四")), FormulaValue(QStringLiteral("B3")), FormulaValue(7.0) });
    auto library = std::make_unique<TKvFunctionLibrary>();
    // Functions are added before the library is moved into the report below; after the move this
    // pointer is null.
    library->AddFunction(100, QStringLiteral("报表名称"), QStringLiteral("报表函数"), {}, {});
    platform::TF1Book out;
    TTSReport report(query, rows, ReportTemplate { workbook, stored }, out, std::move(library));
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    QStringList printed;
    // Reduces the sheet to its non-empty cells, joined by a bar, and drops blank rows. The
    // comparison therefore covers text and order but not the exact row or column of a cell.
    for (int r = 1; r <= out.LastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= out.LastCol(); ++c)
            if (!out.TextRC(r, c).isEmpty())
                cells << out.TextRC(r, c);
        if (!cells.isEmpty())
            printed << cells.join(u'|');
    }
    // The title and column headings come once, then each cashier gets a header, the detail rows
    // and a subtotal: 10.5 + 20.25 = 30.75 for 张三 and 7 for 李四. The label 分组尾_1, which the
    // designer keeps in column 1 of the footer row, must not show up in the output.
    EXPECT_EQ(printed,
        (QStringList { QStringLiteral("月销售"), QStringLiteral("收银员|单号|金额"), QStringLiteral("收银员:张三"),
            QStringLiteral("张三|B1|10.5"), QStringLiteral("张三|B2|20.25"), QStringLiteral("30.75"),
            QStringLiteral("收银员:李四"), QStringLiteral("李四|B3|7"), QStringLiteral("7") }));
}

TEST_P(PrintStyleDesign, PreviewAndPrintGoToPdfWithoutHeaderOrFooter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("designer.pdf"));
    int dialogs = 0;
    // Catches the windows opened by the designer. The preview's printer is redirected to a PDF
    // file before the dialog is accepted, so the test needs no real printer.
    otherWindows = [&](QWidget &d) {
        ++dialogs;
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(&d)) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
        }
        return int(QDialog::Accepted);
    };
    design([&](TfrmDesignPrintStyle &w) {
        // Sets a header and a footer margin first, so that the checks after the preview show them
        // being cleared and not merely absent from the start.
        w.book().SetPrintHeader(QStringLiteral("&P"));
        w.book().SetPrintFooterMargin(0.5);
        w.mnuFileTsReportPreviewClick();
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(w.book().PrintHeader().isEmpty());
        EXPECT_EQ(w.book().PrintFooterMargin(), 0.0);
        w.mnuFilePrintClick();
        EXPECT_EQ(dialogs, 1) << "printing asks nothing";
        // Answers the save question raised by the close that follows; the changes made here are
        // thrown away.
        answers.answerButton(platform::IDNO);
    });
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The signature and a minimum size show that a document with content was written, without
    // depending on its exact bytes.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 1000);
}

TEST_P(PrintStyleDesign, CloseQuestionGuardsUnsavedWork)
{
    // Returning from a dialog does not hide an edit from the close question.
    design([&](TfrmDesignPrintStyle &w) {
        w.book().SetTextRC(2, 3, QStringLiteral("改"));
        w.FormActivate();
        EXPECT_TRUE(w.book().Modified());
        // The close question is asked twice. Cancel, given to the direct FormCloseQuery call, must
        // veto the close; Yes, queued last, is used when design() closes the window and saves the
        // edit.
        answers.answerButton(platform::IDCANCEL);
        bool canClose = true;
        w.FormCloseQuery(canClose);
        EXPECT_FALSE(canClose);
        answers.answerButton(platform::IDYES);
    });
    ASSERT_EQ(answers.calls().size(), 2);
    EXPECT_EQ(answers.calls()[1].text, QStringLiteral("报表格式已修改,请确认是否保存?"));
    EXPECT_EQ(answers.calls()[1].caption, QStringLiteral("确认"));
    // The row was inserted without a workbook, so any real content here comes from answering Yes.
    EXPECT_GE(column("ReportFile").toByteArray().size(), 10);

    // Unchanged after a save: no question; showing a band's flags changes nothing.
    answers.clear();
    design([&](TfrmDesignPrintStyle &w) {
        EXPECT_EQ(w.book().TextRC(2, 3), QStringLiteral("改"));
        // Moves from the content band to the page header so that the band bar reloads its
        // controls. Filling the check boxes by program must not count as an edit, or the close
        // would ask.
        w.book().SetSelection(5, 3, 5, 3);
        w.F1BookSelChange();
        w.book().SetSelection(1, 3, 1, 3);
        w.F1BookSelChange();
    });
    EXPECT_TRUE(answers.calls().isEmpty());
}

// The bands are part of the layout: a flag or a group condition changed alone
// is asked about on close, and Yes keeps it.
TEST_P(PrintStyleDesign, BandChangesAreAskedAboutAndKept)
{
    // Stores a layout with one group first, so that each case below starts from an unmodified
    // window and changes the bands alone.
    design([&](TfrmDesignPrintStyle &w) {
        answers.answerText(QStringLiteral("[收银员]"));
        w.book().SetSelection(6, 3, 6, 3);
        w.mnuGroupInsertClick();
        w.mnuFileSaveClick();
    });
    const struct
    {
        // Each case names the control, the row that selects its band, the change, and a check on
        // the reloaded layout. The cases run on the same row of the database, so earlier changes
        // stay stored; each check looks only at its own property.
        const char *what;
        int row; // after the group: header 5-6, content 7-8
        std::function<void(TfrmDesignPrintStyle &)> change;
        std::function<bool(const BandLayout &)> kept;
    } cases[] = {
        { "分区可否打印", 7, [](TfrmDesignPrintStyle &w) { w.cbxPrint->click(); },
            [](const BandLayout &l) { return !l.ContentFormat.Printable; } },
        { "强制分页", 7, [](TfrmDesignPrintStyle &w) { w.cbxInsertpb->click(); },
            [](const BandLayout &l) { return l.ContentFormat.PageBreak; } },
        { "分组条件", 5,
            [&](TfrmDesignPrintStyle &w) {
                answers.answerText(QStringLiteral("[单号]"));
                w.btnSetGroup->click();
            },
            [](const BandLayout &l) { return l.GroupFormats[0]->GroupCondition == QStringLiteral("[单号]"); } },
    };
    for (const auto &c : cases) {
        answers.clear();
        design([&](TfrmDesignPrintStyle &w) {
            // The band bar acts on the band of the selected row, so the selection must be made and
            // announced before the control is clicked.
            w.book().SetSelection(c.row, 3, c.row, 3);
            w.F1BookSelChange();
            c.change(w);
            answers.answerButton(platform::IDYES);
        });
        // Guards the last() call below, which needs a non-empty list. The last call is the one to
        // compare because the condition case also records its input prompt.
        ASSERT_FALSE(answers.calls().isEmpty()) << c.what;
        EXPECT_EQ(answers.calls().last().text, QStringLiteral("报表格式已修改,请确认是否保存?")) << c.what;
        // Reopens the window to read the stored value. No answer is queued, so this also fails if
        // loading marks the layout as modified.
        design([&](TfrmDesignPrintStyle &w) { EXPECT_TRUE(c.kept(w.layout())) << c.what; });
    }
}

// Without a report record the group dialog is not shown: "..." leaves the header's condition and
// the layout as they were.
TEST_P(PrintStyleDesign, TheConditionButtonWithoutAReportRecordKeepsTheCondition)
{
    design([&](TfrmDesignPrintStyle &w) {
        answers.answerText(QStringLiteral("[收银员]"));
        w.book().SetSelection(6, 3, 6, 3);
        w.mnuGroupInsertClick();
        w.mnuFileSaveClick();
    });
    const TdmPrintStyle::StoredPrintStyle stored = dm->PrintStyleOf(1000);
    // A data module that was not moved to any report has a record count of 0, which is the state
    // under test. The stored layout is fetched through the fixture's dm instead.
    TdmPrintStyle unpositioned;
    ASSERT_EQ(unpositioned.ReportRecordCount(), 0);
    // The window is built directly, not by the command, so nothing is loaded for it and no modal
    // runner is involved; LoadLayout below fills it from the stored pair.
    TfrmDesignPrintStyle w(nullptr, query, unpositioned);
    w.runSetGroup = [](QWidget *, TRepQuery &, QString &) {
        ADD_FAILURE() << "the group dialog was shown";
        return 2;
    };
    w.LoadLayout(stored.workbook, stored.bandText);
    // Starts from an unmodified book, so the last check can tell whether the button changed
    // anything.
    w.book().SetModified(false);
    w.book().SetSelection(5, 3, 5, 3);
    w.F1BookSelChange();
    // Proves that the bar really shows the group header; otherwise the button might do nothing for
    // a different reason.
    ASSERT_EQ(w.edGroupCondition->text(), QStringLiteral("[收银员]"));
    w.btnSetGroup->click();
    EXPECT_EQ(w.layout().GroupFormats[0]->GroupCondition, QStringLiteral("[收银员]"));
    EXPECT_EQ(w.edGroupCondition->text(), QStringLiteral("[收银员]"));
    EXPECT_FALSE(w.book().Modified());
}

TEST_P(PrintStyleDesign, FailedSaveKeepsTheWindowAndTheWork)
{
    design([&](TfrmDesignPrintStyle &w) {
        w.book().SetTextRC(2, 3, QStringLiteral("改"));
        // Removes the row while the designer is open, so the save chosen in the close question has
        // nothing to update.
        exec(QStringLiteral("delete from MAKEREPORTSQL where Query_Id = 1000"));
        // Lets the error message be acknowledged without queueing an answer for it. The queued Yes
        // goes to the save question, and the No further down lets the window close without another
        // attempt.
        answers.setAutoConfirm(true);
        answers.answerButton(platform::IDYES);
        bool canClose = true;
        w.FormCloseQuery(canClose);
        EXPECT_FALSE(canClose);
        EXPECT_TRUE(w.book().Modified());
        answers.answerButton(platform::IDNO);
    });
    bool errorShown = false;
    // Searches all recorded dialogs for the error, so the test does not depend on its position
    // among the questions.
    for (const auto &call : answers.calls())
        errorShown = errorShown || call.text.contains(QStringLiteral("报表不存在"));
    EXPECT_TRUE(errorShown);
}

TEST_P(PrintStyleDesign, ALayoutThatDoesNotLoadIsNeverShown)
{
    // Our workbook's magic with a version no reader knows.
    const QByteArray unknownVersion("TVSHEET\x1a\x00\x09garbage", 17);
    // A non-null first entry selects the workbook with the unknown version, null the good one; the
    // second entry is the band text. The first case has all three bands, so only its workbook is
    // wrong, while the second lacks the summary band. The literals are split after \x01 because a
    // hex escape would otherwise swallow the digits that follow it.
    const char *damaged[][2] = {
        { "", "1\x01" "4\x01" "0\x01" "1\x01\r\n5\x01" "6\x01" "0\x01" "1\x01\r\n7\x01" "8\x01" "0\x01" "1\x01" },
        { nullptr, "1\x01" "4\x01" "0\x01" "1\x01\r\n5\x01" "6\x01" "0\x01" "1\x01" },
        { nullptr, "" },
    };
    // A real workbook image for the cases that break the band text.
    platform::TF1Book sheet;
    sheet.SetTextRC(1, 2, QStringLiteral("x"));
    const QByteArray good = sheet.SaveToBytes(5);
    for (const auto &c : damaged) {
        platform::BoundValues values { { QStringLiteral("file"), c[0] ? unknownVersion : good },
            { QStringLiteral("format"), QString::fromUtf8(c[1]) } };
        // Writes the damaged pair straight into the row, since the designer itself would not
        // produce it.
        db().execSQL(QStringLiteral("update MAKEREPORTSQL set ReportFile = :file, PrintStyleFormat = :format where Query_Id = 1000"),
            values);
        // Counts any window at all: the command must throw before it gets as far as showing one.
        setModalRunner([&](QWidget &) {
            ++shown;
            return int(QDialog::Rejected);
        });
        EXPECT_THROW(DesignPrintStyle(nullptr, query, *dm), platform::Exception);
    }
    EXPECT_EQ(shown, 0);
}

TEST_P(PrintStyleDesign, WithoutADisplayTheCommandFailsInsteadOfWaiting)
{
    // With no runner installed the command has to show the window itself, which fails here for
    // want of a display.
    setModalRunner({});
    try {
        DesignPrintStyle(nullptr, query, *dm);
        // FAIL records the failure and returns; it throws nothing, so the handler below cannot
        // hide it.
        FAIL() << "the command waited or showed nothing";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("没有显示设备")));
    }
    query.Name = QStringLiteral("没有的报表");
    EXPECT_THROW(DesignPrintStyle(nullptr, query, *dm), platform::Exception);
}

// The band file of the pair lands on a device node that refuses every byte: the author is
// told, and the node stays a node.
TEST_P(PrintStyleDesign, SaveAsOntoAFullDeviceIsRefusedAndKeepsTheNode)
{
    QTemporaryDir dir;
    const QString full = testsupport::fullDevice(dir.path());
    // The node must lie in the temporary folder itself, because the test renames it to the band
    // file's name there. Where that is not possible the test is skipped, not failed.
    if (full.isEmpty() || QFileInfo(full).dir() != QDir(dir.path()))
        GTEST_SKIP() << "no device node can be made here";
    ASSERT_TRUE(QFile::rename(full, dir.filePath(QStringLiteral("a.txt"))));
    // Acknowledges the refusal message. The layout is not edited, so that is the only dialog
    // expected and the close asks nothing.
    answers.answerButton(platform::IDOK);
    design([&](TfrmDesignPrintStyle &w) {
        // Stands in for the file dialog: it receives the proposed name and returns the chosen
        // path. Choosing a.vts makes a.txt, the device node, the target of the band text.
        w.chooseSaveFile = [&](const QString &) { return dir.filePath(QStringLiteral("a.vts")); };
        w.mnuFileSaveAsClick();
    });
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_EQ(answers.calls()[0].text, WriteRefusedText);
    EXPECT_TRUE(testsupport::isCharacterDevice(dir.filePath(QStringLiteral("a.txt")))) << "the node was replaced";
}

// The band file of the pair is GBK: a group condition it cannot hold is refused by name
// before anything is written, so neither file of the pair appears.
TEST_P(PrintStyleDesign, SaveAsRefusesWhatTheBandFileCannotHoldNamingIt)
{
    QTemporaryDir dir;
    design([&](TfrmDesignPrintStyle &w) {
        // Hangul has no code in GBK, so this condition is fine in the layout but cannot be written
        // to the band file.
        answers.answerText(QStringLiteral("[수량]"));
        w.book().SetSelection(6, 3, 6, 3);
        w.mnuGroupInsertClick();
        // Inside the lambda a fatal assertion returns from the lambda only; design() still closes
        // the window and the test body continues.
        ASSERT_EQ(w.edGroupCondition->text(), QStringLiteral("[수량]"));
        // The group prompt has already been recorded, so the refusal is counted from here.
        const qsizetype before = answers.calls().size();
        answers.answerButton(platform::IDOK);
        w.chooseSaveFile = [&](const QString &) { return dir.filePath(QStringLiteral("a.vts")); };
        w.mnuFileSaveAsClick();
        ASSERT_EQ(answers.calls().size(), before + 1);
        EXPECT_TRUE(answers.calls().last().text.contains(QStringLiteral("“수”(U+C218)")))
            << answers.calls().last().text.toStdString();
        answers.answerButton(platform::IDNO); // closing without keeping the change
    });
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(PrintStyleDesign, FilePairTravelsThroughTheChosenFolder)
{
    QTemporaryDir dir;
    const QString cwdBefore = QDir::currentPath();
    QStringList proposals;
    design([&](TfrmDesignPrintStyle &w) {
        designCashierGroups(w);
        // The first save returns a path with an extension but no base name, and the report's name
        // is used instead: 月销售.vts. The second returns a.b.vts, whose base name is cut at the
        // first dot, giving a.vts and a.txt.
        w.chooseSaveFile = [&](const QString &proposed) {
            proposals << QFileInfo(proposed).fileName();
            return dir.filePath(QStringLiteral(".vts"));
        };
        w.mnuFileSaveAsClick();
        EXPECT_EQ(TfrmDesignPrintStyle::CurrentFileName(), QStringLiteral("月销售.vts"));
        w.chooseSaveFile = [&](const QString &proposed) {
            proposals << QFileInfo(proposed).fileName();
            return dir.filePath(QStringLiteral("a.b.vts"));
        };
        w.mnuFileSaveAsClick();
    });
    // Before any file was saved the bare report name is proposed; afterwards it is the current
    // file name with its extension.
    EXPECT_EQ(proposals, (QStringList { QStringLiteral("月销售"), QStringLiteral("月销售.vts") }));
    EXPECT_EQ(QDir::currentPath(), cwdBefore);
    for (const char *name : { "月销售.vts", "月销售.txt", "a.vts", "a.txt" }) {
        const QFileInfo info(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(info.exists()) << name;
        // Group and others must have neither read nor write access to either file of a pair.
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions()) << name;
    }
    QFile text(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // One line for each of the five bands: page header, content, summary, group header and group
    // footer.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_TRUE(bytes.contains(platform::toGbk(QStringLiteral("[收银员]"))));

    // A new layout, then the pair opened back: the groups and cells come back.
    design([&](TfrmDesignPrintStyle &w) {
        // The current file name is read through the class, not a window, so this checks that
        // opening the designer again starts without the previous name.
        EXPECT_TRUE(TfrmDesignPrintStyle::CurrentFileName().isEmpty());
        // The stored row already contains the group. Switching to a new layout first ensures that
        // the group found after opening comes from the files.
        w.mnuUpgClick();
        w.book().SetModified(false);
        w.chooseOpenFile = [&](const QString &) { return dir.filePath(QStringLiteral("a.vts")); };
        w.mnuFileOpenClick();
        EXPECT_EQ(w.layout().groupCount(), 1);
        EXPECT_EQ(w.book().TextRC(9, 5), QStringLiteral("{SUM([金额])}"));
        EXPECT_FALSE(w.book().Modified());
    });
}

TEST_P(PrintStyleDesign, AnIncompletePairKeepsTheCurrentLayout)
{
    QTemporaryDir dir;
    // Prepares two broken pairs: lone.vts has no band file at all, and bad.txt has a single band
    // line where a layout needs at least three.
    QFile lone(dir.filePath(QStringLiteral("lone.vts")));
    ASSERT_TRUE(lone.open(QIODevice::WriteOnly));
    lone.write("TVSHEET");
    lone.close();
    QFile badText(dir.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(badText.open(QIODevice::WriteOnly));
    badText.write("1\x01" "4\x01" "0\x01" "1\x01\r\n");
    badText.close();
    // The copy comes after lone.close(), so the bytes written above are already in the file.
    QFile::copy(lone.fileName(), dir.filePath(QStringLiteral("bad.vts")));

    design([&](TfrmDesignPrintStyle &w) {
        answers.answerText(QStringLiteral("[收银员]"));
        w.mnuGroupInsertClick();
        const QString before = w.layout().BandText();
        // The group insert must have left unsaved work, since the loop checks that a failed open
        // does not clear that state.
        ASSERT_TRUE(w.book().Modified());
        for (const char *name : { "lone.vts", "bad.vts" }) {
            answers.answerButton(platform::IDOK);
            w.chooseOpenFile = [&](const QString &) { return dir.filePath(QString::fromLatin1(name)); };
            w.mnuFileOpenClick();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.layout().BandText(), before);
            EXPECT_TRUE(w.book().Modified()) << "unsaved work must still be asked about";
        }
        answers.answerButton(platform::IDNO);
    });
    ASSERT_GE(answers.calls().size(), 3);
    // Call 0 is the group prompt, so the two failed opens are calls 1 and 2, in loop order. The
    // first message names the missing .txt file and not the .vts that was chosen.
    EXPECT_EQ(answers.calls()[1].text, QStringLiteral("报表的格式文件(") + dir.filePath(QStringLiteral("lone.txt"))
            + QStringLiteral(")不存在!"));
    EXPECT_EQ(answers.calls()[1].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(answers.calls()[2].text, QStringLiteral("报表的格式非法!"));
}

TEST_P(PrintStyleDesign, RowAndGroupRefusalsAreShown)
{
    design([&](TfrmDesignPrintStyle &w) {
        answers.setAutoConfirm(true);
        // Rows 4-7 include the first rows of the content band (5) and the summary band (7) and
        // also cross bands; the first-row refusal is the one reported. Rows 8-9 contain no first
        // row but run past the summary band, so they get the cross-band refusal.
        w.book().SetSelection(4, 3, 7, 3);
        w.mnuEditDeleteRowsClick();
        w.book().SetSelection(8, 3, 9, 3);
        w.mnuEditDeleteRowsClick();
        answers.answerText(QStringLiteral("[单号]"));
        w.mnuGroupInsertClick();
        // The group header is now 5-6. Deleting row 6 is allowed and asks nothing; row 5 is then
        // the band's only row, and deleting it is refused.
        w.book().SetSelection(6, 3, 6, 3);
        w.mnuEditDeleteRowsClick();
        w.book().SetSelection(5, 3, 5, 3);
        w.mnuEditDeleteRowsClick();
        // Deleting the group asks first; No keeps it.
        answers.answerButton(platform::IDNO);
        w.mnuGroupDeleteClick();
        EXPECT_EQ(w.layout().groupCount(), 1);
        answers.answerButton(platform::IDYES);
        w.mnuGroupDeleteClick();
        EXPECT_EQ(w.layout().groupCount(), 0);
        w.book().SetModified(false);
    });
    QStringList texts;
    for (const auto &call : answers.calls())
        texts << call.text + u'|' + call.caption;
    // Six dialogs in order: two row refusals, the group prompt, the one-row refusal and the delete
    // question asked twice. The successful deletion of row 6 leaves no entry.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("页头区、主内容区、总结区首行不能删除!|")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("不能跨区删除行")));
    EXPECT_EQ(texts[3], QStringLiteral("该区至少要保留一行|提示"));
    EXPECT_EQ(texts[4], QStringLiteral("请确认是否删除当前分组?|提示确认"));
}

TEST_P(PrintStyleDesign, ExpressionCellsAndTheBandBar)
{
    design([&](TfrmDesignPrintStyle &w) {
        platform::TF1Book &b = w.book();
        // Each case sets a cell, double-clicks it, and checks the text offered for editing and the
        // cell afterwards. Outer blanks are trimmed before the braces are stripped, and plain text
        // is offered as an empty expression. Confirming an empty input leaves plain text such as
        // 合计 alone, but turns an existing expression {x} into {}.
        struct
        {
            int row;
            const char *before;
            std::optional<const char *> typed; // nullopt: Cancel
            const char *shownToEdit;
            const char *after;
        } cases[] = {
            { 2, "{abc", "ab", "ab", "{ab}" }, // no closing brace: the last character goes
            { 2, " {[单号]} ", "[金额]", "[单号]", "{[金额]}" },
            { 3, "合计", "", "", "合计" },
            { 3, "合计", std::nullopt, "", "合计" },
            { 3, "合计", "SUM([金额])", "", "{SUM([金额])}" },
            { 2, "{x}", "", "x", "{}" },
        };
        for (const auto &c : cases) {
            b.SetTextRC(c.row, 4, QString::fromUtf8(c.before));
            b.SetSelection(c.row, 4, c.row, 4);
            if (c.typed)
                answers.answerText(QString::fromUtf8(*c.typed));
            else
                answers.answerCancel();
            w.F1BookDblClick(c.row, 4);
            EXPECT_EQ(answers.calls().last().caption, QStringLiteral("表达式"));
            EXPECT_EQ(answers.calls().last().value, QString::fromUtf8(c.shownToEdit)) << c.before;
            EXPECT_EQ(b.TextRC(c.row, 4), QString::fromUtf8(c.after)) << c.before;
        }
        // The second summary row is no place for expressions.
        const auto asked = answers.calls().size();
        // Checks the count of dialogs instead of the cell, since the point is that no prompt
        // appears.
        b.SetSelection(8, 4, 8, 4);
        w.F1BookDblClick(8, 4);
        EXPECT_EQ(answers.calls().size(), asked);

        answers.answerText(QStringLiteral("[收银员]"));
        w.mnuGroupInsertClick();
        w.book().SetSelection(5, 3, 5, 3);
        w.F1BookSelChange();
        w.cbxInsertpb->click();
        EXPECT_TRUE(w.layout().GroupFormats[0]->PageBreak);
        // The condition button edits the header's condition; in the footer it does nothing.
        answers.answerText(QStringLiteral("[单号]\n"));
        w.btnSetGroupClick();
        // The typed line feed is stored as CRLF. GroupFormats holds the header at 0 and the footer
        // at 1 with separate conditions, so editing the header leaves the footer's as it was.
        EXPECT_EQ(w.layout().GroupFormats[0]->GroupCondition, QStringLiteral("[单号]\r\n"));
        EXPECT_EQ(w.layout().GroupFormats[1]->GroupCondition, QStringLiteral("[收银员]"));
        w.book().SetSelection(9, 3, 9, 3);
        const auto before = answers.calls().size();
        w.btnSetGroupClick();
        EXPECT_EQ(answers.calls().size(), before);
        // Below the summary band the label goes and printing shows off; the rest stays.
        w.book().SetSelection(5, 3, 5, 3);
        w.F1BookSelChange();
        // Row 20 is past the last band, which ends at row 12. The header is selected just before,
        // so its page-break flag and condition are the values expected to remain in the bar.
        w.book().SetSelection(20, 3, 20, 3);
        w.F1BookSelChange();
        EXPECT_TRUE(w.edArea->text().isEmpty());
        EXPECT_FALSE(w.cbxPrint->isChecked());
        EXPECT_TRUE(w.cbxInsertpb->isChecked());
        EXPECT_EQ(w.edGroupCondition->text(), QStringLiteral("[单号]\r\n"));
        w.book().SetModified(false);
    });
}

// Without test hooks the group command runs the group dialog.
TEST_P(PrintStyleDesign, GroupInsertRunsTheGroupDialog)
{
    int groupDialogs = 0;
    // Installs its own runner instead of calling design(), which would replace the group dialog
    // with an input prompt. The runner is entered twice: first for the designer, then, from within
    // its insert command, for the group dialog, which it fills in and confirms.
    setModalRunner([&](QWidget &window) {
        if (auto *group = qobject_cast<TfrmSetGroup *>(&window)) {
            ++groupDialogs;
            group->Edit1->setText(QStringLiteral("[单号]"));
            return int(TfrmSetGroup::mrOk);
        }
        auto *w = qobject_cast<TfrmDesignPrintStyle *>(&window);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        w->mnuGroupInsertClick();
        EXPECT_EQ(w->layout().groupCount(), 1);
        w->book().SetModified(false);
        w->close();
        return int(QDialog::Rejected);
    });
    DesignPrintStyle(nullptr, query, *dm);
    EXPECT_EQ(groupDialogs, 1);
}

// TEST_P bodies run only once their suite is instantiated with parameters; without this line none
// of the tests above would execute.
TAVOR_ENGINE_TEST_SUITE(PrintStyleDesign);

} // namespace
