/*
 * Sends mouse and key events to the report sheet widget and clicks the buttons of the preview
 * form, then checks the sheet, the zoom and the page shown. Control puts a fixed three-line table
 * into a TVantrelReport; its tests cover selection, edge dragging and the in-place editor. Preview
 * fills a small dataset and lets the engine prepare page files, which a TTsReportPreviewForm then
 * reads one page at a time. The job must therefore be prepared before the form is created, and its
 * page files must last as long as the form turns pages.
 */
#include "components/report/layoutbuilder.h"
#include "components/report/reportpreviewform.h"
#include "components/report/reportsheetcontrol.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace report;

namespace {

// Delivers one event straight to the widget, so its effect can be checked as soon as the call
// returns. On a release the caller passes NoButton for buttons, since that argument lists the
// buttons still down afterwards.
void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton,
    Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // Qt expects a move event to name no button as its cause; the held button is seen in buttons
    // alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, keys);
    QApplication::sendEvent(w, &event);
}

// One press, one move that jumps straight to the target, one release. With from equal to to it
// acts as a plain click.
void drag(QWidget *w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A sheet control over a three by three table of 100-pixel cells from (20, 20).
struct Control
{
    TVantrelReport view;
    Control()
    {
        // In the second line the last cell is 10 pixels wide instead of 100, which the editor test
        // needs. Its left edge still lines up with the cells above and below.
        ReportLayout l = LayoutBuilder(640, 500, 20, 1693, 1323)
                             .line(QString(), { textCell(QStringLiteral("品名"), 100), textCell(QStringLiteral("数量"), 100),
                                                  textCell(QStringLiteral("金额"), 100) })
                             .line(QString(), { textCell(QString(), 100), textCell(QString(), 100), textCell(QString(), 10) })
                             .line(QString(), { textCell(QString(), 100), textCell(QString(), 100), textCell(QString(), 100) })
                             .take();
        view.sheet().setLayout(std::move(l));
        // The layout went to the inner sheet directly, so the widget is told to catch up with the
        // new size and content.
        view.refresh();
    }
    TReportCell *cell(int l, int c) { return view.sheet().line(l)->Cells[c]; }
    // Converts the middle of the cell from sheet to widget coordinates at the current zoom. The
    // result is out of date once the zoom changes, so tests ask for it again.
    QPoint centre(TReportCell *c)
    {
        return view.toWidget({ (c->CellRect.left + c->CellRect.right) / 2, (c->CellRect.top + c->CellRect.bottom) / 2 });
    }
};

TEST(ReportSheetControlTest, AClickOnAZoomedSheetOnlyResetsTheZoom)
{
    Control c;
    c.view.SetScale(150);
    EXPECT_EQ(c.view.width(), 960);
    // At 150 percent the first click is used up by going back to 100: the width returns from 960
    // to 640 and nothing is selected. The second click, at a newly computed point, selects the
    // cell.
    mouse(&c.view, QEvent::MouseButtonPress, c.centre(c.cell(0, 0)));
    mouse(&c.view, QEvent::MouseButtonRelease, c.centre(c.cell(0, 0)), Qt::NoButton);
    EXPECT_EQ(c.view.scale(), 100);
    EXPECT_EQ(c.view.width(), 640);
    EXPECT_TRUE(c.view.sheet().selection().isEmpty());
    mouse(&c.view, QEvent::MouseButtonPress, c.centre(c.cell(0, 0)));
    mouse(&c.view, QEvent::MouseButtonRelease, c.centre(c.cell(0, 0)), Qt::NoButton);
    EXPECT_EQ(c.view.sheet().selection(), QList<TReportCell *>({ c.cell(0, 0) }));
}

TEST(ReportSheetControlTest, ShiftDragAddsAndAPlainDragReplaces)
{
    Control c;
    drag(&c.view, c.centre(c.cell(0, 0)), c.centre(c.cell(0, 1)));
    EXPECT_EQ(c.view.sheet().selection().size(), 2);
    // Press and release both carry Shift, so the cell joins the two already selected and makes
    // three.
    mouse(&c.view, QEvent::MouseButtonPress, c.centre(c.cell(2, 2)), Qt::LeftButton, Qt::ShiftModifier);
    mouse(&c.view, QEvent::MouseButtonRelease, c.centre(c.cell(2, 2)), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(c.view.sheet().selection().size(), 3);
    drag(&c.view, c.centre(c.cell(2, 0)), c.centre(c.cell(2, 0)));
    EXPECT_EQ(c.view.sheet().selection(), QList<TReportCell *>({ c.cell(2, 0) }));
}

TEST(ReportSheetControlTest, DraggingAnEdgeResizes)
{
    Control c;
    // The first column ends at 20 + 100 = 120; the press is one pixel inside that edge.
    const QPoint edge(119, c.centre(c.cell(0, 0)).y());
    drag(&c.view, edge, QPoint(160, edge.y()));
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(c.cell(l, 0)->CellWidth, 140) << l;
    // Moving the edge to 160 makes the first column 160 - 20 = 140 in all three lines, as their
    // edges line up. The neighbour pays for it: 100 - 40 = 60.
    EXPECT_EQ(c.cell(0, 1)->CellWidth, 60);
    EXPECT_TRUE(c.view.sheet().Modified);

    // Read before the drag and still valid after it, because resizing a line from below leaves its
    // own top in place.
    const int lineTop = c.view.sheet().line(1)->LineTop;
    const QPoint bottom(60, c.cell(1, 0)->CellRect.bottom - 1);
    drag(&c.view, bottom, QPoint(60, lineTop + 70));
    EXPECT_EQ(c.view.sheet().line(1)->GetLineHeight(), 70);
    EXPECT_EQ(c.view.sheet().line(2)->LineTop, lineTop + 70);
}

TEST(ReportSheetControlTest, InPlaceEditingGrowsTheLineAndMovesTheLinesBelow)
{
    Control c;
    mouse(&c.view, QEvent::MouseButtonDblClick, c.centre(c.cell(1, 2)));
    EXPECT_EQ(c.view.editor(), nullptr); // 10 pixels wide: no editor

    mouse(&c.view, QEvent::MouseButtonDblClick, c.centre(c.cell(1, 0)));
    ASSERT_NE(c.view.editor(), nullptr);
    EXPECT_EQ(c.view.editedCell(), c.cell(1, 0));
    // Height and position are taken before typing, so the growth can be measured against them.
    const int height = c.view.sheet().line(1)->GetLineHeight();
    const int below = c.view.sheet().line(2)->LineTop;
    c.view.editor()->textCursor().insertText(QStringLiteral("第一行"));
    // Return breaks the line inside the editor and does not close it. Typed and inserted breaks
    // both reach the cell text as CR LF.
    QTest::keyClick(c.view.editor(), Qt::Key_Return);
    c.view.editor()->textCursor().insertText(QStringLiteral("第二行\n第三行"));
    EXPECT_EQ(c.cell(1, 0)->CellText, QStringLiteral("第一行\r\n第二行\r\n第三行"));
    EXPECT_GT(c.view.sheet().line(1)->GetLineHeight(), 2 * height);
    // The line below moves by exactly what the edited line gained, new height less old height.
    EXPECT_EQ(c.view.sheet().line(2)->LineTop, below + c.view.sheet().line(1)->GetLineHeight() - height);
    EXPECT_GE(c.view.editor()->height(), 2 * height);

    // The next click commits and closes the editor.
    mouse(&c.view, QEvent::MouseButtonPress, c.centre(c.cell(0, 0)));
    mouse(&c.view, QEvent::MouseButtonRelease, c.centre(c.cell(0, 0)), Qt::NoButton);
    EXPECT_EQ(c.view.editor(), nullptr);
    EXPECT_TRUE(c.view.sheet().Modified);
}

TEST(ReportSheetControlTest, EditingThenDeletingTheCellLeavesNoEditorBehind)
{
    Control c;
    mouse(&c.view, QEvent::MouseButtonDblClick, c.centre(c.cell(0, 0)));
    ASSERT_NE(c.view.editor(), nullptr);
    c.view.editor()->setPlainText(QStringLiteral("改"));
    // The selection is set on the inner sheet, not with the mouse, because a click would close the
    // editor before the cell is deleted.
    c.view.sheet().AddSelectedCell(c.cell(0, 0));
    c.view.sheet().DeleteCell();
    // The editor belongs to the cell just deleted. If it stayed open, its next change would be
    // written to a cell that is gone.
    EXPECT_EQ(c.view.editor(), nullptr);
    EXPECT_EQ(c.view.editedCell(), nullptr);
    EXPECT_EQ(c.view.sheet().line(0)->Cells.size(), 2);
}

TEST(ReportSheetControlTest, PrintsItsPageToPdf)
{
    QTemporaryDir dir;
    Control c;
    QPdfWriter pdf(dir.filePath(QStringLiteral("page.pdf")));
    c.view.printOn(pdf);
    // The PDF is completed when painting ends inside printOn, so its size can be read while the
    // writer still exists.
    EXPECT_GT(QFile(dir.filePath(QStringLiteral("page.pdf"))).size(), 500);
}

// An engine with a prepared job of several short pages.
struct Preview
{
    // The members are declared in the order they depend on each other. They are destroyed in
    // reverse, so the engine goes before the data source and the dataset it points to.
    platform::MemDataSet data;
    platform::DataSource source { &data };
    TVantrelReportStyle engine;
    QTemporaryDir dir;
    explicit Preview(int rows, bool enableEdit = false)
    {
        data.addField(QStringLiteral("NAME"), platform::ftString, 40);
        data.CreateDataSet();
        for (int i = 0; i < rows; ++i)
            data.AppendRecord({ QStringLiteral("商品%1").arg(i + 1) });
        data.First();
        LayoutBuilder b(400, 300, 10, 1058, 794);
        b.line(QStringLiteral("页首"), { textCell(QStringLiteral("名称"), 200) });
        b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 200) });
        engine.setLayout(b.take());
        engine.SetDataSource(&source);
        engine.EnableEdit = enableEdit;
        // Takes the engine's messages and drops them; a test that wants to see them sets its own
        // handler afterwards.
        engine.OnMessage = [](const QString &, const QString &) {};
        // Writes the page files the form will read. The number of pages depends on rows: 3 rows
        // fit on one page and 60 need more than two.
        engine.prepareJob(false);
    }
    // The page files have to outlast prepareJob for the form's sake, so they are removed here.
    ~Preview() { engine.DeleteAllTempFiles(); }
};

QString firstText(TTsReportPreviewForm &form)
{
    const auto &lines = form.sheet()->sheet().lines();
    return lines.size() > 1 ? lines[1]->Cells[0]->CellText : QString();
}

TEST(ReportPreviewFormTest, PagingZoomAndButtons)
{
    Preview p(60);
    // With more than two pages, page 2 is neither the first nor the last, so both directions can
    // be tested from it.
    ASSERT_GT(p.engine.pageCounter(), 2);
    const int pages = p.engine.pageCounter();
    TTsReportPreviewForm form(&p.engine);
    form.setPageCount(pages);
    EXPECT_EQ(form.PageLabel->text(), QStringLiteral("第 1 页 ,  共 %1 页").arg(pages));
    EXPECT_EQ(firstText(form), QStringLiteral("商品1"));
    EXPECT_FALSE(form.But1->isEnabled());
    EXPECT_FALSE(form.PrevPageBtn->isEnabled());
    EXPECT_TRUE(form.NextPageBtn->isEnabled());

    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    // Five clicks lead from 100 to 150, 10 points a click. The zoom then has to survive turning
    // the page.
    EXPECT_EQ(form.sheet()->scale(), 150);
    form.NextPageBtn->click();
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_EQ(form.sheet()->scale(), 150);
    EXPECT_NE(firstText(form), QStringLiteral("商品1"));
    EXPECT_TRUE(form.But1->isEnabled());

    form.But2->click();
    EXPECT_EQ(form.currentPage(), pages);
    EXPECT_FALSE(form.NextPageBtn->isEnabled());
    EXPECT_FALSE(form.But2->isEnabled());
    // A disabled button ignores click(), so the form stays on the last page.
    form.NextPageBtn->click();
    EXPECT_EQ(form.currentPage(), pages);
    form.PrevPageBtn->click();
    EXPECT_EQ(form.currentPage(), pages - 1);
    form.But1->click();
    EXPECT_EQ(form.currentPage(), 1);

    // Forty clicks would move the zoom by 400 points, far past either limit; it has to stop at
    // MinScale and MaxScale.
    for (int i = 0; i < 40; ++i)
        form.SBReduce->click();
    EXPECT_EQ(form.sheet()->scale(), MinScale);
    for (int i = 0; i < 40; ++i)
        form.SBEnlarge->click();
    EXPECT_EQ(form.sheet()->scale(), MaxScale);
}

// A page file the sheet refuses is said so once, and the page shown keeps its
// number: the form never shows one page under another's number.
TEST(ReportPreviewFormTest, ARefusedPageFileKeepsThePageAndItsNumber)
{
    const struct
    {
        const char *what;
        // Damages one page file in place. It runs after the form has loaded page 1, so the fault
        // is met when page 2 is opened.
        std::function<void(const QString &)> spoil;
    } cases[] = {
        { "too short to tell", [](const QString &f) { QFile(f).resize(1); } },
        { "another version",
            [](const QString &f) {
                QFile file(f);
                // ReadWrite keeps the rest of the file, where WriteOnly would empty it and turn
                // this into the case of a short file.
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // The length is passed because the second byte is zero; without it the write would
                // stop after one byte.
                file.write("\x01\x00", 2);
            } },
        { "cut short", [](const QString &f) { QFile(f).resize(12); } },
        { "gone", [](const QString &f) { QFile::remove(f); } },
    };
    for (const auto &c : cases) {
        Preview p(60);
        // The last page must not be page 2, because it has to load after the damaged one was
        // refused.
        ASSERT_GT(p.engine.pageCounter(), 2) << c.what;
        TTsReportPreviewForm form(&p.engine);
        form.setPageCount(p.engine.pageCounter());
        QStringList said;
        // Set after page 1 was loaded, so what is counted comes from the later page turns.
        form.sheet()->sheet().OnMessage = [&](const QString &text, const QString &) { said << text; };
        c.spoil(p.engine.tempFilePath(2));
        form.NextPageBtn->click();
        EXPECT_EQ(said.size(), 1) << c.what;
        EXPECT_EQ(form.currentPage(), 1) << c.what;
        EXPECT_TRUE(form.PageLabel->text().startsWith(QStringLiteral("第 1 页"))) << c.what;
        EXPECT_EQ(firstText(form), QStringLiteral("商品1")) << c.what;
        EXPECT_FALSE(form.PrevPageBtn->isEnabled()) << c.what;
        // The pages after it still show under their own numbers.
        form.But2->click();
        EXPECT_EQ(form.currentPage(), p.engine.pageCounter()) << c.what;
        EXPECT_NE(firstText(form), QStringLiteral("商品1")) << c.what;
        // Still one message: going to the last page reported nothing new.
        EXPECT_EQ(said.size(), 1) << c.what;
    }
}

TEST(ReportPreviewFormTest, OnePageAndPrintingTheShownPage)
{
    Preview p(3);
    ASSERT_EQ(p.engine.pageCounter(), 1);
    TTsReportPreviewForm form(&p.engine);
    form.setPageCount(1);
    form.NextPageBtn->click();
    form.PrevPageBtn->click();
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_EQ(form.PageLabel->text(), QStringLiteral("第 1 页 ,  共 1 页"));

    const QString pdf = p.dir.filePath(QStringLiteral("one.pdf"));
    // Sends both printing buttons to a file instead of a printer.
    p.engine.setPdfFileName(pdf);
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.SBEnlarge->click();
    form.PrintThisPageBtn->click();
    // Printing the shown page first puts the zoom back from 150 to 100.
    EXPECT_EQ(form.sheet()->scale(), 100);
    EXPECT_GT(QFile(pdf).size(), 500);
    // "全打" prints the prepared pages and leaves them for the preview.
    QFile::remove(pdf);
    form.PrintBtn->click();
    EXPECT_GT(QFile(pdf).size(), 500);
    // The page file is still there, so the preview can go on turning pages after printing
    // everything.
    EXPECT_TRUE(QFile::exists(p.engine.tempFilePath(1)));
}

TEST(ReportPreviewFormTest, EditingOnlyWhenTheEngineAllowsIt)
{
    for (const bool allowed : { false, true }) {
        Preview p(3, allowed);
        TTsReportPreviewForm form(&p.engine);
        form.setReportEditEnable(p.engine.EnableEdit);
        // The form itself is never shown, so isVisible() would be false in both cases; isVisibleTo
        // tells whether the button would appear with the form.
        EXPECT_EQ(form.BBEdit->isVisibleTo(&form), allowed);
        EXPECT_EQ(form.sheet()->isEnabled(), allowed);
        // Asking for editing cannot overrule the engine: with EnableEdit false the sheet stays
        // disabled.
        form.allowEdit();
        EXPECT_EQ(form.sheet()->isEnabled(), allowed);
        EXPECT_EQ(form.reportEditEnable(), allowed);
    }
}

TEST(ReportPreviewFormTest, NoDisplayNoPreview)
{
    Preview p(3);
    QStringList messages;
    // Replaces the handler that drops messages, so the single notice can be counted.
    p.engine.OnMessage = [&](const QString &text, const QString &) { messages << text; };
    EXPECT_FALSE(p.engine.PrintTsReportPreview(true));
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
