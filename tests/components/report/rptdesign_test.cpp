/*
 * Drives the report designer window by the texts of its actions, with scripted answers standing in
 * for its dialogs. Edits go into the window's sheet, and the checks read them back from there,
 * from the saved file, or through the print engine and preview that load that file. Answers have
 * to be queued before the action that opens the dialog. One test works on a bare report view
 * instead, with mouse and editor input, and one checks only the parsing of sample variables.
 */
#include "components/report/layoutbuilder.h"
#include "components/report/reportpreviewform.h"
#include "components/report/reportsheetcontrol.h"
#include "components/report/reportstyle.h"
#include "components/report/rptdesign/rptdesignwindow.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/ui/dialoganswerer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Screenshots for a person to look at, when TAVOR_SCREENSHOT_DIR names a folder.
void keepScreenshot(QWidget &w, const char *name)
{
    // Handles the pending layout and paint events first, so the grab shows the widget's current
    // state.
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QString::fromLatin1(name)));
}

// Holds a window with its scripted dialogs and a temporary folder. The order of the members
// matters: they are built from top to bottom and destroyed in reverse, so the dialog guard is in
// force before the window exists and until it is gone, and the folder exists before path is made
// from it.
struct Designer
{
    QTemporaryDir dir;
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard { &answers };
    RptDesignWindow window;
    QString path = dir.filePath(QStringLiteral("Ticket.Rpt"));
    ReportSheet &sheet() { return window.sheet(); }
    // Looks the cell up anew on each call, so after a merge or a deleted line the same indexes can
    // mean another cell.
    TReportCell *cell(int l, int c) { return sheet().line(l)->Cells[c]; }
    void trigger(const char *text)
    {
        // An unknown text ends only this helper, not the calling test, which goes on with the
        // failure recorded.
        QAction *a = window.action(QString::fromUtf8(text));
        ASSERT_NE(a, nullptr) << text;
        a->trigger();
    }
};

TEST(RptDesignTest, EditSaveAndPrintThroughTheEngine)
{
    Designer d;
    d.window.newTable(4, 4);
    // The two ends of the line without the cells between them, so the merge must leave all four
    // cells.
    d.sheet().AddSelectedCell(d.cell(0, 0));
    d.sheet().AddSelectedCell(d.cell(0, 3));
    d.trigger("合并单元格"); // not a rectangle: nothing
    EXPECT_EQ(d.sheet().line(0)->Cells.size(), 4);
    d.sheet().RemoveAllSelectedCell();
    for (int c = 0; c < 4; ++c)
        d.sheet().AddSelectedCell(d.cell(0, c));
    d.trigger("合并单元格");
    ASSERT_EQ(d.sheet().line(0)->Cells.size(), 1);
    d.sheet().SetCellText(QStringLiteral("销售小票"));
    d.trigger("居中");
    d.sheet().RemoveAllSelectedCell();
    // One selected cell is enough to delete its whole line: four lines become three.
    d.sheet().AddSelectedCell(d.cell(3, 1));
    d.trigger("删除行");
    EXPECT_EQ(d.sheet().lines().size(), 3u);
    d.cell(1, 0)->SetCellText(QStringLiteral("单号"));
    d.sheet().RemoveAllSelectedCell();
    d.sheet().AddSelectedCell(d.cell(1, 1));
    // The leading backquote becomes the cell's SourceKind and the rest its shown text, so `BILLNO
    // gives [BILLNO].
    d.answers.answerText(QStringLiteral("`BILLNO"));
    d.trigger("数据来源");
    EXPECT_EQ(d.cell(1, 1)->SourceKind, '`');
    EXPECT_EQ(d.cell(1, 1)->CellText, QStringLiteral("[BILLNO]"));
    EXPECT_TRUE(d.window.windowTitle().endsWith(QStringLiteral("*")));

    ASSERT_TRUE(d.window.saveTo(d.path));
    EXPECT_FALSE(d.sheet().Modified);
    EXPECT_FALSE(d.window.windowTitle().endsWith(QStringLiteral("*")));
    keepScreenshot(d.window, "rptdesign.png");

    // The engine gets the layout from the saved file, not from the window, so the designer's
    // output is checked by the code that prints it.
    TVantrelReportStyle engine;
    engine.loadfile(d.path);
    engine.SetVarValue(QStringLiteral("BILLNO"), QStringLiteral("A0001"));
    platform::MemDataSet rows;
    rows.CreateDataSet();
    platform::DataSource source(&rows);
    engine.SetDataSource(&source);
    engine.OnMessage = [](const QString &, const QString &) {};
    engine.setPdfFileName(d.dir.filePath(QStringLiteral("t.pdf")));
    EXPECT_EQ(engine.Print(), TVantrelReportStyle::PrintStatus::Printed);

    // The preview of the same layout.
    engine.prepareJob(false);
    TTsReportPreviewForm form(&engine);
    form.setPageCount(engine.pageCounter());
    form.resize(900, 640);
    form.show();
    // The cell designed as [BILLNO] now shows the variable's value.
    EXPECT_EQ(form.sheet()->sheet().line(1)->Cells[1]->CellText, QStringLiteral("A0001"));
    keepScreenshot(form, "preview.png");
    engine.DeleteAllTempFiles();
}

TEST(RptDesignTest, ClosingWithUnsavedChangesAsks)
{
    Designer d;
    d.window.newTable(2, 2);
    // A new table counts as a change even before any edit.
    EXPECT_TRUE(d.sheet().Modified);
    // Cancel keeps the window open with its changes, so the second close has to ask again; No then
    // closes it. The two recorded calls show that each close asked once.
    d.answers.answerButton(platform::IDCANCEL);
    EXPECT_FALSE(d.window.close());
    d.answers.answerButton(platform::IDNO);
    EXPECT_TRUE(d.window.close());
    ASSERT_EQ(d.answers.calls().size(), 2);
    EXPECT_EQ(d.answers.calls()[0].text, QStringLiteral("报表已修改，是否保存？"));
    EXPECT_TRUE(d.answers.unexpected().isEmpty());
}

TEST(RptDesignTest, AFailedSaveKeepsTheFileAndTheChanges)
{
    Designer d;
    d.answers.setAutoConfirm(true);
    // The second argument is the number of lines: this table has one, which the last check relies
    // on.
    d.window.newTable(2, 1);
    ASSERT_TRUE(d.window.saveTo(d.path));
    const QByteArray before = readFileBytes(d.path);
    d.sheet().AddSelectedCell(d.cell(0, 0));
    // 汉 takes more than one byte in GBK as in UTF-8, so a text of MaxEditText characters is longer
    // than MaxEditText in bytes, and the save must fail.
    d.sheet().SetCellText(QString(MaxEditText, u'汉'));
    EXPECT_FALSE(d.window.saveTo(d.path));
    EXPECT_EQ(readFileBytes(d.path), before);
    EXPECT_TRUE(d.sheet().Modified);
    // One dialog over both saves: the successful one showed none.
    EXPECT_EQ(d.answers.calls().size(), 1);
    // Opening a damaged file keeps what is shown.
    QFile damaged(d.dir.filePath(QStringLiteral("bad.rpt")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The start of a good file, cut off after 40 bytes, so the reader runs out of data after a
    // valid beginning.
    damaged.write(before.left(40));
    damaged.close();
    EXPECT_THROW(d.window.openFile(damaged.fileName()), ELayoutFileError);
    EXPECT_EQ(d.window.fileName(), d.path);
    EXPECT_EQ(d.sheet().lines().size(), 1u);
}

TEST(RptDesignTest, SheetWithAMergedAreaASelectionAndTheEditor)
{
    TVantrelReport view;
    view.sheet().NoPageSetSize(500, 260);
    view.sheet().NewTable(4, 4);
    ReportSheet &s = view.sheet();
    auto cell = [&](int l, int c) { return s.line(l)->Cells[c]; };
    // A full 2 x 2 block, which can be merged, unlike the separate cells in the first test.
    for (const auto &[l, c] : { std::pair { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 } })
        s.AddSelectedCell(cell(l, c));
    ASSERT_TRUE(s.CombineCell());
    s.SetCellText(QStringLiteral("合并区"));
    s.SetCellAlign(1, 1);
    s.RemoveAllSelectedCell();
    // Leaves two cells selected for the screenshot, away from the merged area.
    s.AddSelectedCell(cell(3, 2));
    s.AddSelectedCell(cell(3, 3));
    cell(0, 0)->SetCellText(QStringLiteral("品名"));
    view.refresh();
    const QPoint in(cell(0, 1)->CellRect.left + 20, cell(0, 1)->CellRect.top + 8);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(in), view.mapToGlobal(QPointF(in)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the double click before it returns, so the editor can be checked on the
    // next line.
    QApplication::sendEvent(&view, &click);
    ASSERT_NE(view.editor(), nullptr);
    view.editor()->insertPlainText(QStringLiteral("数量\n(件)"));
    view.show();
    keepScreenshot(view, "sheet.png");
    // The line break typed as \n is stored in the cell as \r\n.
    EXPECT_EQ(cell(0, 1)->CellText, QStringLiteral("数量\r\n(件)"));
}

TEST(RptDesignTest, SampleVariables)
{
    // Entries are split at semicolons and the names trimmed, so " CASHIER " becomes CASHIER. "=x"
    // has no name and "bad" has no equals sign, so two of the four entries remain.
    const auto vars = RptDesignWindow::parseSampleVars(QStringLiteral("BILLNO=A1; CASHIER =张三;=x;bad"));
    ASSERT_EQ(vars.size(), 2);
    EXPECT_EQ(vars[1], (QPair<QString, QString>(QStringLiteral("CASHIER"), QStringLiteral("张三"))));
}

} // namespace
