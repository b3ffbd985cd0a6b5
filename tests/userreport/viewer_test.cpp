/*
 * Tests the report viewer window from its menus and sheet up to a full engine run. One fixture
 * drives a bare window whose sheet already holds a few cells; the other builds a report from
 * fixture rows and a template, and lets the engine fill and show the window. Modal dialogs are
 * answered by a ModalRunnerGuard callback, which gets the dialog, works its widgets and returns
 * its result, while message boxes take their answers from a ScriptedAnswerer. Both must be in
 * place before the command that opens the dialog is triggered. The last test renders the smaller
 * dialogs on their own.
 */
#include "platform/sheet/f1bookproxy.h"
#include "platform/ui/dialoganswerer.h"
#include "support/pdftext.h"
#include "tests/userreport/reportenginefixture.h"
#include "tests/userreport/viewertestsupport.h"
#include "userreport/designer/frmuserreppagesetup.h"
#include "userreport/designer/numberformatcommands.h"
#include "userreport/engine/tsreport.h"
#include "userreport/viewer/borderpresetpopup.h"
#include "userreport/viewer/frmalign.h"
#include "userreport/viewer/frmsetcell.h"
#include "userreport/viewer/frmshowrep.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/reportfiletypes.h"
#include "userreport/viewer/sheetformatcommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace userreport;

namespace {

using userreporttest::chooseFile;

// Empty when the variable is unset, which switches the screenshots off.
QString screenshotDir()
{
    return qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
}

// Renders the widget with grab(), so it needs no visible screen. The outcome of saving has no
// effect on the test.
void saveShot(QWidget &w, const QString &name)
{
    if (!screenshotDir().isEmpty())
        w.grab().save(QDir(screenshotDir()).filePath(name));
}

class ShowRepTest : public testing::Test
{
protected:
    // Seeds A1, A2 and B2, which the save, open, insert and print tests look for later. Filling is
    // switched off because a new window starts with it on and then holds sheet events back.
    void SetUp() override
    {
        book().SetTextRC(1, 1, QStringLiteral("月报"));
        book().SetNumberRC(2, 1, 12.5);
        book().SetTextRC(2, 2, QStringLiteral("张三"));
        window.Filling = false;
    }
    platform::TF1Book &book() { return window.sheet(); }

    TfrmShowRep window;
    QTemporaryDir dir;
    platform::ScriptedAnswerer answers;
    // Declared after answers because it points at it: members are destroyed in reverse order, so
    // the guard goes before the object it refers to.
    platform::DialogAnswererGuard guard{ &answers };
};

TEST_F(ShowRepTest, WindowStartsAsTheFormDefines)
{
    // A window of its own, since SetUp has already changed Filling on the fixture's one.
    TfrmShowRep fresh;
    EXPECT_TRUE(fresh.Filling);
    EXPECT_EQ(fresh.formatCommands->BorderColor, 0u);
    QStringList menus;
    for (QAction *a : fresh.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{ QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("视图(&V)"),
                         QStringLiteral("插入[&I]"), QStringLiteral("格式(&O)"), QStringLiteral("帮助") }));
    EXPECT_EQ(fresh.SaveDialog1->nameFilters().size(), 7);
    // The list counts from 0 while chooseFile counts entries from 1, so value(1) here is entry 2
    // in the save tests and value(6) is entry 7.
    EXPECT_EQ(fresh.SaveDialog1->nameFilters().value(1), QStringLiteral("Excel 5 or 7 (*.xlsx)"));
    EXPECT_EQ(fresh.SaveDialog1->nameFilters().value(6), QStringLiteral("Excel 4 (*.xls)"));
    EXPECT_EQ(fresh.SaveExcelDialog->windowTitle(), QStringLiteral("导出Excel"));
    EXPECT_EQ(fresh.SaveExcelDialog->nameFilters(),
        (QStringList{ QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("所有文件 (*)") }));
    EXPECT_EQ(fresh.SaveExcelDialog->defaultSuffix(), QStringLiteral("xlsx"));
    EXPECT_EQ(fresh.OpenDialog1->nameFilters().size(), 4);
    EXPECT_EQ(fresh.menuSaveAsExcel->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(fresh.mnuViewStandard->isChecked());
    EXPECT_TRUE(fresh.mnuViewFormulaBar->isChecked());
    EXPECT_FALSE(fresh.formatCommands->GridLineItem->isChecked());
    EXPECT_EQ(fresh.tlbStandard->windowTitle(), QStringLiteral("文件"));
    EXPECT_EQ(fresh.tlbNumberFormat->windowTitle(), QStringLiteral("格式"));
    EXPECT_EQ(fresh.tlbNumberFormat, fresh.numberFormatCommands->toolBar());
    // Stops the test here if the menu is empty, because first() needs at least one action.
    ASSERT_FALSE(fresh.menuFormat->actions().isEmpty());
    EXPECT_EQ(fresh.menuFormat->actions().first()->text(), QStringLiteral("单元格数字格式"));
    EXPECT_TRUE(fresh.menuPageSetup->isEnabled());
    EXPECT_EQ(fresh.btnSaveToExcel->toolTip(), QStringLiteral("存盘"));
}

TEST_F(ShowRepTest, SheetEventsWaitUntilFillingEnds)
{
    window.Filling = true;
    book().SetSelection(1, 1, 1, 1);
    // Bold is set while A1 is selected. Moving to A2 and back would then refresh the button, so an
    // unchecked button shows that the selection events were held back.
    book().SetFontBold(true);
    book().SetSelection(2, 1, 2, 1);
    book().SetSelection(1, 1, 1, 1);
    EXPECT_FALSE(window.formatCommands->btnBold->isChecked());
    // Starts from the value that the edit event would change: arrows on before a start, off before
    // an end. Otherwise an ignored event would look the same as a handled one.
    book().SetAllowArrows(true);
    book().notifyStartEdit(1, 1);
    EXPECT_TRUE(book().AllowArrows());
    book().SetAllowArrows(false);
    book().notifyEndEdit(1, 1);
    EXPECT_FALSE(book().AllowArrows());
    // Cancelling gives the arrows back even while filling.
    book().notifyCancelEdit(1, 1);
    EXPECT_TRUE(book().AllowArrows());

    window.Filling = false;
    // A1 is already the selected cell, and the button is still expected to catch up on this call.
    book().SetSelection(1, 1, 1, 1);
    EXPECT_TRUE(window.formatCommands->btnBold->isChecked());
    book().notifyStartEdit(1, 1);
    EXPECT_FALSE(book().AllowArrows());
    book().notifyEndEdit(1, 1);
    EXPECT_TRUE(book().AllowArrows());
}

TEST_F(ShowRepTest, SaveAsWritesTheEntrysTypeInTheChosenFolder)
{
    // One run of the save dialog: the name typed, the filter entry picked counting from 1, the
    // file name expected on disk, and the type number that selects the content check below.
    struct Case
    {
        QString chosen;
        int entry;
        QString written;
        int fileType;
    };
    // The entry decides type and extension, whatever was typed: 旧.xls under entry 7 becomes 旧.xts.
    // The name is expected to end at its first dot, so 月报.final.xls gives 月报.xlsx. Leading dots
    // are dropped before that, so .hidden.txt gives hidden.txt, and a name of dots alone falls
    // back to 报表.
    const Case cases[] = {
        { QStringLiteral("月报.vts"), 1, QStringLiteral("月报.vts"), 5 },
        { QStringLiteral("月报.final.xls"), 2, QStringLiteral("月报.xlsx"), 4 },
        { QStringLiteral("月报"), 3, QStringLiteral("月报.txt"), 3 },
        { QStringLiteral("值.txt"), 4, QStringLiteral("值.txt"), 6 },
        { QStringLiteral("页.htm"), 5, QStringLiteral("页.htm"), 9 },
        { QStringLiteral("数据"), 6, QStringLiteral("数据.htm"), 10 },
        { QStringLiteral("旧.xls"), 7, QStringLiteral("旧.xts"), 5 },
        { QStringLiteral(".hidden.txt"), 3, QStringLiteral("hidden.txt"), 3 },
        { QStringLiteral("..."), 1, QStringLiteral("报表.vts"), 5 },
    };
    QTemporaryDir elsewhere;
    const QString current = QDir::currentPath();
    // Makes an empty folder the current one, so a file written by bare name instead of into the
    // chosen folder would turn up there and fail the check after the loop.
    QDir::setCurrent(elsewhere.path());
    for (const Case &c : cases) {
        // Set again on each pass, so that the cleared flag is proved for this save and not left
        // over from the one before.
        book().SetModified(true);
        {
            ModalRunnerGuard runner(chooseFile(QDir(dir.path()).filePath(c.chosen), c.entry));
            window.menuSaveAs->trigger();
        }
        const QString path = QDir(dir.path()).filePath(c.written);
        // The file is opened and read next, so a missing one ends the test here, with the typed
        // and expected names in the message.
        ASSERT_TRUE(QFile::exists(path)) << c.chosen.toStdString() << " -> " << c.written.toStdString();
        EXPECT_FALSE(book().Modified()) << c.chosen.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Checks the content as well as the name: a right extension over the wrong format would
        // fail. Types 3 and 6 are both text and must hold the 12.5 from A2; types 9 and 10 reach
        // the default and must hold an HTML table.
        switch (c.fileType) {
        case 5:
            EXPECT_TRUE(bytes.startsWith("TVSHEET")) << c.written.toStdString();
            break;
        case 4:
            EXPECT_TRUE(bytes.startsWith("PK")) << c.written.toStdString();
            break;
        case 3:
        case 6:
            EXPECT_TRUE(bytes.contains("12.5")) << c.written.toStdString();
            break;
        default:
            EXPECT_TRUE(bytes.contains("<table") || bytes.contains("<TABLE")) << c.written.toStdString();
        }
    }
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(current);
}

TEST_F(ShowRepTest, FailedSaveKeepsTheModifiedFlagAndExportNeverClearsIt)
{
    book().SetModified(true);
    {
        // The parent folders do not exist, so the write has to fail.
        ModalRunnerGuard runner(chooseFile(QDir(dir.path()).filePath(QStringLiteral("no/such/folder/a.vts"))));
        // Calls the handler directly instead of triggering the action, because Qt does not support
        // exceptions passing through its signal delivery.
        EXPECT_THROW(window.menuSaveAsClick(), platform::Exception);
    }
    EXPECT_TRUE(book().Modified());
    {
        // An export writes a copy in another format; the workbook itself still counts as unsaved,
        // so the flag must stay set.
        ModalRunnerGuard runner(chooseFile(QDir(dir.path()).filePath(QStringLiteral("导出.xlsx"))));
        window.menuSaveAsExcel->trigger();
    }
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("导出.xlsx"))));
    EXPECT_TRUE(book().Modified());
    // Cancel changes nothing.
    {
        ModalRunnerGuard runner([](QWidget &) { return int(QDialog::Rejected); });
        window.menuSaveAs->trigger();
    }
    EXPECT_TRUE(book().Modified());
}

TEST_F(ShowRepTest, OpenReplacesTheWorkbook)
{
    platform::TF1Book other;
    other.SetTextRC(3, 3, QStringLiteral("别的"));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("other.vts"));
    // Type 5 is the one that entry 1 writes, and chooseFile picks entry 1 by default when this
    // file is opened below.
    other.WriteEx(path, 5);
    book().SetModified(true);
    ModalRunnerGuard runner(chooseFile(path));
    window.menuOpen->trigger();
    EXPECT_EQ(book().TextRC(3, 3), QStringLiteral("别的"));
    // SetUp put 月报 in this cell, so an empty one shows that the old sheet was replaced and not
    // merged with the new one.
    EXPECT_EQ(book().TextRC(1, 1), QString());
}

TEST_F(ShowRepTest, OpenReadsAShortTextFileOnlyThroughATextEntry)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("short.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three bytes: two values split by a tab, which the text entry should read into A1 and B1.
    f.write("a\tb");
    // Closing flushes the bytes to disk before the window reads the file.
    f.close();
    book().SetTextRC(1, 1, QStringLiteral("原有"));
    {
        // As a workbook, four bytes are a damaged file: said so, and the sheet stays.
        ModalRunnerGuard runner(chooseFile(path, 1));
        // Queued before the trigger, because the message box opens while the command is still
        // running.
        answers.answerButton(platform::IDOK);
        window.menuOpen->trigger();
    }
    // Must hold before calls()[0] is read below.
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_TRUE(answers.unexpected().isEmpty());
    EXPECT_TRUE(answers.calls()[0].text.contains(QStringLiteral("不是工作簿"))) << answers.calls()[0].text.toStdString();
    EXPECT_EQ(book().TextRC(1, 1), QStringLiteral("原有"));
    // The same file again, now under entry 3, so the difference in outcome comes from the filter
    // entry and not from the content.
    ModalRunnerGuard runner(chooseFile(path, 3));
    window.menuOpen->trigger();
    EXPECT_EQ(book().TextRC(1, 2), QStringLiteral("b"));
}

TEST_F(ShowRepTest, PageSetupClearsHeaderAndFooterFirst)
{
    QString headerSeen = QStringLiteral("unset");
    // Starting values that the sheet would not give, so the later checks also prove that the
    // callback ran.
    double footerMarginSeen = -1;
    // Records what the sheet holds at the moment the dialog appears, then cancels. A header
    // already empty here was cleared before the dialog and not by accepting it.
    ModalRunnerGuard runner([&](QWidget &w) {
        EXPECT_NE(dynamic_cast<TfrmUserRepPageSetup *>(&w), nullptr);
        headerSeen = book().PrintHeader();
        footerMarginSeen = book().PrintFooterMargin();
        return int(QDialog::Rejected);
    });
    // With both margins at 0, the header text is the one thing left to clear.
    book().SetPrintHeader(QStringLiteral("&C报表"));
    book().SetPrintHeaderMargin(0);
    book().SetPrintFooterMargin(0);
    window.menuPageSetup->trigger();
    EXPECT_EQ(headerSeen, QString());
    EXPECT_EQ(footerMarginSeen, 0);
    // Without header, footer and margins the sheet is left as it is.
    book().SetModified(false);
    // The first run left the header empty and the margins at 0, so this one has nothing to clear
    // and must not mark the book as modified.
    window.menuPageSetup->trigger();
    EXPECT_FALSE(book().Modified());
}

TEST_F(ShowRepTest, CommandsOnTheSelection)
{
    book().SetSelection(1, 1, 2, 2);
    window.menuSetPrintArea->trigger();
    EXPECT_EQ(book().PrintArea(), QStringLiteral("$A$1:$B$2"));
    window.menuClearPrintArea->trigger();
    EXPECT_EQ(book().PrintArea(), QString());
    // Row 1 with -1 in place of both columns, the selection from which the print title is taken.
    book().SetSelection(1, -1, 1, -1);
    window.menuSetPrintTitle->trigger();
    EXPECT_FALSE(book().PrintTitles().isEmpty());
    window.menuClearPrintTitle->trigger();
    EXPECT_EQ(book().PrintTitles(), QString());
    // The steps from here build on each other: the new row pushes 月报 from A1 to A2, and removing
    // row 1 brings it back.
    book().SetSelection(1, 1, 1, 1);
    window.N80->trigger(); // insert a whole row
    EXPECT_EQ(book().TextRC(2, 1), QStringLiteral("月报"));
    window.menuRemoveRow->trigger();
    EXPECT_EQ(book().TextRC(1, 1), QStringLiteral("月报"));
    window.N76->trigger();
    EXPECT_EQ(book().NumSheets(), 2);
    window.menuDeleteSheet->trigger();
    EXPECT_EQ(book().NumSheets(), 1);
    window.mnuViewStandard->trigger();
    // isHidden() tells an explicit hide apart from a window that was not shown yet; isVisible()
    // would be false in both cases.
    EXPECT_TRUE(window.tlbStandard->isHidden());
    window.mnuViewFormulaBar->trigger();
    EXPECT_FALSE(book().ShowEditBar());
}

TEST_F(ShowRepTest, PrintsToPdf)
{
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("report.pdf"));
    {
        ModalRunnerGuard print(userreporttest::printToPdf(pdf));
        window.btnPrint->click();
    }
    // Text taken from a PDF can come back as compatibility characters, such as the radical form of
    // 月. Form KC folds them into the ordinary ones, so that the search matches.
    const QString printed = testsupport::pdfText(pdf).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(printed.contains(QStringLiteral("月报"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("12.5"))) << printed.toStdString();
}

// The engine's run: its window, filled, captioned, shown only after a good fill.
class ReportRunTest : public testing::Test
{
protected:
    // Builds a three-row template: title, detail and total, each its own band. Template column 1
    // holds the band labels and does not reach the output, so template column 2 becomes sheet
    // column 1. The detail row repeats per record, which puts the two records in rows 2 and 3 and
    // the total in row 4.
    ReportRunTest()
        : runner({ { QStringLiteral("Field0"), ResultColumnType::Text }, { QStringLiteral("Field1"), ResultColumnType::Other } })
        , definition(userreporttest::definitionWithOutputs({ QStringLiteral("名称"), QStringLiteral("金额") }))
    {
        runner.rows.appendRow({ FormulaValue(QStringLiteral("矿泉水")), FormulaValue(600.5) });
        runner.rows.appendRow({ FormulaValue(QStringLiteral("牛奶")), FormulaValue(50) });
        t.cell(1, 1, QStringLiteral("标题")).cell(1, 2, QStringLiteral("{报表名称()}"));
        t.cell(2, 1, QStringLiteral("明细")).cell(2, 2, QStringLiteral("{[名称]}")).cell(2, 3, QStringLiteral("{[金额]}"));
        t.cell(3, 1, QStringLiteral("合计")).cell(3, 2, QStringLiteral("合计")).cell(3, 3, QStringLiteral("{SUM([金额])}"));
        t.band(1, 1).band(2, 2).band(3, 3);
        t.book().SetColWidth(2, 2400);
    }
    // Hands the report a new window and a function library. Function 100 is registered so that
    // {报表名称()} in the title can be resolved. The definition and runner belong to the fixture and
    // outlive a report made in a test body.
    std::unique_ptr<TTSReport> engine(const ReportTemplate &style)
    {
        auto library = std::make_unique<TKvFunctionLibrary>();
        library->AddFunction(100, QStringLiteral("报表名称"), QStringLiteral("报表函数"), {}, {});
        return std::make_unique<TTSReport>(definition, runner, style, std::make_unique<TfrmShowRep>(), std::move(library));
    }

    userreporttest::FixtureRunner runner;
    TRepQuery definition;
    userreporttest::TemplateBuilder t;
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard{ &answers };
};

TEST_F(ReportRunTest, FilledWindowIsShownWithTheReportsCaption)
{
    int shown = 0;
    // Starts as true, so the false expected later can come only from the callback.
    bool fillingWhenShown = true;
    QString caption, entryShown;
    ModalRunnerGuard modal([&](QWidget &w) {
        // A cast to a reference throws if the engine shows some other widget.
        auto &view = dynamic_cast<TfrmShowRep &>(w);
        ++shown;
        fillingWhenShown = view.Filling;
        caption = view.windowTitle();
        // The edit bar caught up with the filled sheet.
        entryShown = view.F1Book->entryEdit()->text();
        view.resize(900, 420);
        view.show();
        saveShot(view, QStringLiteral("userreport-viewer.png"));
        return 0;
    });
    auto report = engine(t.build());
    EXPECT_EQ(report->window()->sheet().NumSheets(), 1);
    // Before the run the window already exists and is still marked as filling, which holds its
    // sheet events back.
    EXPECT_TRUE(dynamic_cast<TfrmShowRep *>(report->window())->Filling);
    ASSERT_TRUE(report->Execute()) << report->failure().toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(fillingWhenShown);
    EXPECT_EQ(caption, QStringLiteral("报表-日报"));
    EXPECT_EQ(entryShown, QStringLiteral("日报"));
    const platform::TF1Book &sheet = report->window()->sheet();
    EXPECT_EQ(sheet.TextRC(2, 1), QStringLiteral("矿泉水"));
    // 600.5 + 50 = 650.5, in row 4 after the title and two detail rows.
    EXPECT_EQ(sheet.TextRC(4, 2), QStringLiteral("650.5"));
}

TEST_F(ReportRunTest, FailedFillShowsTheMessageAndNeverTheWindow)
{
    int shown = 0;
    ModalRunnerGuard modal([&](QWidget &) {
        ++shown;
        return 0;
    });
    answers.answerButton(platform::IDOK);
    // A template that cannot be read as a workbook makes the fill fail before there is anything to
    // show.
    auto report = engine({ QByteArray("not a workbook"), QString() });
    EXPECT_FALSE(report->Execute());
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_EQ(answers.calls()[0].text, ReportFailedText);
    // The flag must be dropped after a failed run too, or the window would go on ignoring its
    // sheet events.
    EXPECT_FALSE(dynamic_cast<TfrmShowRep *>(report->window())->Filling);
}

TEST_F(ReportRunTest, WithoutADisplayTheRunFailsInsteadOfWaiting)
{
    // No modal runner is installed here. The sheet is filled all the same, as the last check
    // shows, so the failure comes from the showing step.
    auto report = engine(t.build());
    EXPECT_FALSE(report->Execute());
    EXPECT_FALSE(report->window()->sheet().TextRC(2, 1).isEmpty());
}

// A filled report formatted through the window's commands, then saved in every type.
TEST_F(ReportRunTest, FormattedReportSavesInEveryTypeAndReadsBackElsewhere)
{
    // Declared outside the callback, so the saved files are still there when they are read back
    // after the run.
    QTemporaryDir dir;
    QStringList written;
    // Formatting and saving happen inside the callback, while the engine is showing the window, as
    // a user would do them.
    ModalRunnerGuard modal([&](QWidget &w) {
        auto &view = dynamic_cast<TfrmShowRep &>(w);
        platform::TF1Book &b = view.sheet();
        SheetFormatCommands &f = *view.formatCommands;
        b.SetSelection(1, 1, 1, 2);
        f.btnBold->click();
        f.btnCenterAcrossCells->click();
        b.SetSelection(2, 1, 3, 2);
        f.PopupMenuEx2->choose(9); // all borders thin
        b.SetSelection(2, 2, 3, 2);
        b.SetNumberFormat(QStringLiteral("#,##0.00"));
        {
            // Answers the size dialog that the row height command opens from within the outer
            // callback. It works the dialog's own field and button and returns the result the
            // click produced, so the dialog's own code is tested as well.
            ModalRunnerGuard sizes([](QWidget &d) {
                auto &cell = dynamic_cast<TfrmSetCell &>(d);
                cell.Edit1->setText(QStringLiteral("1"));
                cell.BitBtn1->click();
                return cell.result();
            });
            b.SetSelection(1, 1, 1, 1);
            f.RowHeightItem->trigger();
        }
        // The names are typed without an extension, so each one comes from the entry. The number
        // in the name keeps the two text files and the two HTML files apart.
        for (int entry = 1; entry <= 7; ++entry) {
            ModalRunnerGuard save(chooseFile(QDir(dir.path()).filePath(QStringLiteral("日报%1").arg(entry)), entry));
            view.menuSaveAs->trigger();
        }
        written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        return 0;
    });
    auto report = engine(t.build());
    ASSERT_TRUE(report->Execute()) << report->failure().toStdString();
    EXPECT_EQ(written,
        (QStringList{ QStringLiteral("日报1.vts"), QStringLiteral("日报2.xlsx"), QStringLiteral("日报3.txt"),
            QStringLiteral("日报4.txt"), QStringLiteral("日报5.htm"), QStringLiteral("日报6.htm"), QStringLiteral("日报7.xts") }));
    // Our own workbook keeps the formats.
    platform::TF1Book back;
    back.ReadEx(QDir(dir.path()).filePath(QStringLiteral("日报1.vts")));
    back.SetSelection(1, 1, 1, 1);
    EXPECT_TRUE(back.FontBold());
    EXPECT_EQ(back.HAlign(), 7);
    // The 1 typed into the size dialog is held by the book as 566.
    EXPECT_EQ(back.RowHeight(1), 566);
    // The left edge of B3 lies inside the bordered range A2:B3, so this covers the inner lines and
    // not just the outline.
    EXPECT_EQ(back.styleAt(3, 2).border(platform::BorderSide::Left).style, 1);

    // A Python that cannot be started also gives a nonzero result and ends in the skip. The checks
    // on the workbook format have already run by then.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import openpyxl") }) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps)";
    QProcess python;
    // With -c, the argument after the script text arrives as sys.argv[1], here the path of the
    // xlsx file. The script prints one JSON object, so the values come back with their types.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, json, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                           "print(json.dumps({'a1': ws['A1'].value, 'a1bold': bool(ws['A1'].font.b),\n"
                           "  'b2': ws['B2'].value, 'b2fmt': ws['B2'].number_format, 'a2': ws['A2'].value,\n"
                           "  'b2left': ws['B2'].border.left.style, 'h1': ws.row_dimensions[1].height}))\n"),
            QDir(dir.path()).filePath(QStringLiteral("日报2.xlsx")) });
    ASSERT_TRUE(python.waitForFinished(60000));
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // A script that fails prints no JSON, which parses to an empty object; the message then
    // carries Python's own error text.
    ASSERT_FALSE(o.isEmpty()) << python.readAllStandardError().toStdString();
    EXPECT_EQ(o.value("a1").toString(), QStringLiteral("日报"));
    EXPECT_TRUE(o.value("a1bold").toBool());
    EXPECT_EQ(o.value("a2").toString(), QStringLiteral("矿泉水"));
    EXPECT_DOUBLE_EQ(o.value("b2").toDouble(), 600.5);
    EXPECT_EQ(o.value("b2fmt").toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(o.value("b2left").toString(), QStringLiteral("thin"));
    // Excel row heights are in points and the book's unit is a twentieth of one, so 566 becomes
    // 28.3. The tolerance leaves room for rounding in the file.
    EXPECT_NEAR(o.value("h1").toDouble(), 566 / 20.0, 0.5);
}

// The images depend on the screenshot folder being set, but the checks on the column width text
// and the preset grid run either way.
TEST(ViewerDialogs, Screenshots)
{
    TfrmAlign align;
    align.setHorizontalItem(2);
    align.setVerticalItem(1);
    align.show();
    saveShot(align, QStringLiteral("userreport-frmalign.png"));
    TfrmSetCell cell;
    platform::TF1Book book;
    cell.load(book, SizeKind::ColWidth);
    cell.show();
    saveShot(cell, QStringLiteral("userreport-frmsetcell.png"));
    EXPECT_EQ(cell.Edit1->text(), QStringLiteral("2.03"));
    TfrmShowRep window;
    // The menu has not been popped up, so it is given its natural size before being rendered.
    window.menuFormat->adjustSize();
    saveShot(*window.menuFormat, QStringLiteral("userreport-viewer-formatmenu.png"));
    BorderPresetGrid presets;
    presets.setSelectedItem(5);
    presets.show();
    saveShot(presets, QStringLiteral("userreport-borderpresets.png"));
    // Goes from item to rectangle and back: the centre of item 11's rectangle must be found as
    // item 11 again, so drawing and hit testing agree.
    EXPECT_EQ(presets.itemAt(presets.itemRect(11).center()), 11);
}

} // namespace
