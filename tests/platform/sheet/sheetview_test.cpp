/*
 * Drives the sheet through its widget, its printer and its dialogs, and checks what a user would
 * see. fillReport builds a typical report; view tests show it in a TF1BookProxy, send mouse, key
 * and wheel events, then compare the book's state, cell rectangles or grabbed pixels. Printing
 * tests count pages and read the finished PDF, while dialog tests let a runner answer in place of
 * a user. The view draws and scrolls from the book's current sheet, so many checks compare the
 * two. Setting the environment variable read by shotDir also keeps pictures and one PDF.
 */
#include "support/figurereader.h"
#include "support/pdftext.h"
#include "support/scrollbarparts.h"

#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/defaultfontdialog.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/sheet/formatcellsdialog.h"
#include "platform/sheet/sheetprinter.h"
#include "platform/sheet/sheetview.h"
#include "platform/ui/modalrun.h"

using namespace platform;

namespace {

// A small report as the engine would leave it: title, heads with fill and grid, rows of
// numbers with formats, a summary line.
void fillReport(TF1Book &b, int rows)
{
    // The title is in row 1, row 2 stays empty, heads are in row 3, data starts in row 4 and the
    // summary line is row 4 + rows. Tests below rely on these positions.
    b.SetEntryRC(1, 1, "商品销售月报");
    b.SetSelection(1, 1, 1, 1);
    b.SetFontSize(16);
    b.SetFontBold(true);
    b.SetRowHeight(1, 600);
    const QStringList heads = {"编码", "品名", "数量", "单价", "金额", "日期"};
    for (int c = 0; c < heads.size(); ++c)
        b.SetEntryRC(3, c + 1, heads[c]);
    // Formatting applies to the selection, so each range is selected just before its formats are
    // set.
    b.SetSelection(3, 1, 3, 6);
    b.SetFontBold(true);
    b.SetHAlign(F1HAlignCenter);
    b.SetPattern(1, 0xFFFF00, 0xFFFF00); // 0, 255, 255 as the designer colours heads
    b.SetBorder(1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    for (int r = 0; r < rows; ++r) {
        const int row = 4 + r;
        // The number is padded to six digits, 001000 for the first row, and the apostrophe keeps
        // it text so that the zeros stay.
        b.SetEntryRC(row, 1, QStringLiteral("'%1").arg(1000 + r, 6, 10, QLatin1Char('0')));
        b.SetEntryRC(row, 2, QStringLiteral("商品%1").arg(r + 1));
        // Quantities run from -2 to 4, so some amounts are negative and use the red section of the
        // format; the first is -2 * 12.5 = -25.
        b.SetNumberRC(row, 3, (r % 7) - 2);
        b.SetNumberRC(row, 4, 12.5 + r);
        b.SetNumberRC(row, 5, ((r % 7) - 2) * (12.5 + r));
        b.SetEntryRC(row, 6, QStringLiteral("2024-03-%1").arg(r % 28 + 1));
    }
    // Unit price and amount, columns 4 and 5, from the first data row to the last, 3 + rows. The
    // summary line stays outside.
    b.SetSelection(4, 4, 3 + rows, 5);
    b.SetNumberFormat("#,##0.00;[Red]-#,##0.00");
    b.SetSelection(4, 6, 3 + rows, 6);
    b.SetNumberFormat("yyyy-mm-dd");
    b.SetSelection(4, 1, 3 + rows, 6);
    b.SetBorder(2, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0);
    b.SetEntryRC(4 + rows, 2, "合计");
    b.SetColWidth(2, 1600);
    b.SetColWidth(6, 1500);
    // Leaves a single cell selected; otherwise the whole table would still be selected when a test
    // shows the report.
    b.SetSelection(5, 2, 5, 2);
}


// Scrolling lines shown whole, counted from the view's own cell rectangles.
int wholeLines(TF1BookView *v, bool rows)
{
    // Counting starts at the first scrolled line, so frozen columns or rows are not included,
    // which is how the scroll bars count their page.
    const Sheet &sh = v->book()->sheet();
    const QRect room = v->viewport()->rect();
    int n = 0;
    for (int i = rows ? sh.topRow : sh.leftCol;; ++i) {
        const QRect r = rows ? v->cellRect(i, sh.leftCol) : v->cellRect(sh.topRow, i);
        // The last pixel of a cell may lie beyond the viewport's edge and the line still counts as
        // whole. An empty rectangle, for a line out of view, also ends the count.
        if (r.isEmpty() || !room.contains(r.adjusted(0, 0, -1, -1)))
            return n;
        ++n;
    }
}

QString shotDir()
{
    // When the variable is unset the result is empty and no picture is kept. Saving does not
    // create the directory, so it has to exist.
    return qEnvironmentVariable("TAVOR_SHEET_SHOTS");
}

TEST(SheetView, PaintsFillsGridAndFrozenColumns)
{
    TF1BookProxy proxy;
    proxy.resize(760, 420);
    fillReport(*proxy.book(), 30);
    proxy.show();
    QImage shot = proxy.view()->viewport()->grab().toImage();
    TF1BookView *v = proxy.view();
    // cellRect gives widget coordinates while the grabbed image has device pixels; the two agree
    // at a device pixel ratio of 1.
    const QRect head = v->cellRect(3, 3);
    ASSERT_FALSE(head.isEmpty());
    // Inside the head cell, away from text and lines: the fill colour.
    EXPECT_EQ(shot.pixelColor(head.left() + 3, head.top() + 3).rgb(), QColor(0, 255, 255).rgb());
    if (!shotDir().isEmpty())
        proxy.grab().save(QDir(shotDir()).filePath("sheet-view.png"));

    // Frozen label column stays put while the rest scrolls.
    proxy->SetFixedCols(1);
    // This changes the sheet directly and not through the scroll bar, hence the repaint asked for
    // next. With column 1 frozen and column 4 first, columns 2 and 3 have no place on screen.
    proxy->sheet().leftCol = 4;
    proxy.view()->viewport()->update();
    EXPECT_FALSE(v->cellRect(4, 1).isEmpty());
    EXPECT_TRUE(v->cellRect(4, 2).isEmpty());
    EXPECT_FALSE(v->cellRect(4, 4).isEmpty());
    // Column 4 must begin right after the frozen column; the 2 allows for their shared edge.
    EXPECT_GT(v->cellRect(4, 4).left(), v->cellRect(4, 1).right() - 2);
    if (!shotDir().isEmpty())
        proxy.grab().save(QDir(shotDir()).filePath("sheet-view-frozen.png"));
}

// The viewer's sheet on screen: a total a digit too wide for its column is read whole.
TEST(SheetView, AFigureTooWideForItsColumnIsShownWhole)
{
    TF1BookProxy proxy;
    proxy.resize(700, 300);
    TF1Book &b = *proxy.book();
    b.SetNumberRC(2, 2, -1234567.89);
    b.SetSelection(2, 2, 2, 2);
    b.SetNumberFormat("#,##0.00");
    b.SetFontBold(true);
    // Taken after the format and the bold are set, since they decide which style the cell uses,
    // and bold digits are wider.
    const CellStyle &style = b.workbook().styles.at(b.sheet().find(2, 2)->style);
    // A width of 100 twips, 5 points, less than the text needs makes the figure just too wide at
    // normal scale.
    b.SetColWidth(2, textWidthTwips(style, QStringLiteral("-1,234,567.89")) - 100);
    b.SetViewScale(300); // glyphs big enough to read back
    proxy.show();
    const QImage shot = proxy.view()->viewport()->grab().toImage();
    const QRect cell = proxy.view()->cellRect(2, 2);
    ASSERT_FALSE(cell.isEmpty());
    // An inch has 1440 twips and 96 pixels, so 15 twips make a pixel; at 300 percent the font
    // scale is 3 / 15 = 0.2 pixels per twip. Trimming a pixel left and right keeps the cell's
    // edges out of the reading.
    EXPECT_EQ(testsupport::readFigure(shot, cell.adjusted(1, 0, -1, 0), cellFont(style, 3.0 / 15)).toStdString(),
        "-1,234,567.89");
}

TEST(SheetView, EveryRowHeadingShowsItsEdge)
{
    // Tall and thin rows alternate, as in a report with a spacer row under each
    // line: the heading line between any two rows must show, also where a row's
    // height is a fraction of a pixel.
    TF1BookProxy proxy;
    proxy.resize(400, 400);
    // At 15 twips to the pixel the tall rows are 26.67 pixels and the thin ones 10, so row edges
    // fall between pixels. The twelve rows add up to 220 pixels and fit the window.
    for (int row = 1; row <= 12; ++row)
        proxy->SetRowHeight(row, row % 2 ? 400 : 150);
    // With the grid off, the line found can only be the headings' own.
    proxy->SetShowGridLines(false);
    proxy.show();
    const QImage shot = proxy.view()->viewport()->grab().toImage();
    const QColor line(0x9A, 0x9A, 0x9A);
    for (int row = 1; row <= 11; ++row) {
        const QRect cell = proxy.view()->cellRect(row, 1);
        ASSERT_FALSE(cell.isEmpty()) << row;
        bool found = false;
        // Column 4 of the image lies in the row headings. Rounding may move the edge a little, so
        // four pixel rows around the cell's bottom are searched.
        for (int y = cell.bottom() - 1; y <= cell.bottom() + 2 && !found; ++y)
            found = shot.pixelColor(4, y).rgb() == line.rgb();
        EXPECT_TRUE(found) << "no line under the heading of row " << row;
    }
}

TEST(SheetView, InCellEditingSignalsAndCommits)
{
    TF1BookProxy proxy;
    proxy.resize(500, 300);
    proxy.show();
    TF1Book &b = *proxy.book();
    // The spies must exist before the first key, as they count only signals sent after they are
    // connected.
    QSignalSpy start(&b, &TF1Book::StartEdit), end(&b, &TF1Book::EndEdit), cancel(&b, &TF1Book::CancelEdit);
    b.SetSelection(2, 2, 2, 2);
    // The typed key both opens the editor and becomes its first character, so the 1 must not get
    // lost: with the 2 that follows the cell ends up as 12.
    QTest::keyClick(proxy.view(), '1');
    ASSERT_TRUE(proxy.view()->isEditing());
    QTest::keyClicks(proxy.view()->editor(), "2"); // the editor has the focus now
    EXPECT_EQ(start.count(), 1);
    QTest::keyClick(proxy.view()->editor(), Qt::Key_Return);
    EXPECT_EQ(end.count(), 1);
    EXPECT_DOUBLE_EQ(b.NumberRC(2, 2), 12);
    EXPECT_EQ(b.Row(), 3); // Enter moves down

    b.SetSelection(2, 2, 2, 2);
    // F2 opens the editor on the cell's present contents, where typing a character would have
    // replaced them.
    QTest::keyClick(proxy.view(), Qt::Key_F2);
    ASSERT_TRUE(proxy.view()->isEditing());
    EXPECT_EQ(proxy.view()->editor()->text(), "12");
    proxy.view()->editor()->setText("99");
    // Escape drops the 99: CancelEdit is sent and the cell keeps its 12.
    QTest::keyClick(proxy.view()->editor(), Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_DOUBLE_EQ(b.NumberRC(2, 2), 12);

    // With in-cell editing off, a typed key must not open an editor.
    b.SetAllowInCellEditing(false);
    QTest::keyClicks(proxy.view(), "x");
    EXPECT_FALSE(proxy.view()->isEditing());
}

TEST(SheetView, ArrowsMoveOnlyWhenAllowed)
{
    TF1BookProxy proxy;
    proxy.resize(500, 300);
    proxy.show();
    TF1Book &b = *proxy.book();
    b.SetSelection(3, 3, 3, 3);
    QTest::keyClick(proxy.view(), Qt::Key_Right);
    EXPECT_EQ(b.Col(), 4);
    // Shift extends the range to row 4 while the active cell stays in row 3, so Row and SelEndRow
    // differ.
    QTest::keyClick(proxy.view(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(b.SelEndRow(), 4);
    EXPECT_EQ(b.Row(), 3);
    // The active cell is in column 4 here, and with arrows off the Left key must leave it there.
    b.SetAllowArrows(false);
    QTest::keyClick(proxy.view(), Qt::Key_Left);
    EXPECT_EQ(b.Col(), 4);
}

TEST(SheetView, MouseSelectsCellsHeadingsAndSeveralRanges)
{
    TF1BookProxy proxy;
    proxy.resize(600, 400);
    proxy.show();
    TF1Book &b = *proxy.book();
    TF1BookView *v = proxy.view();
    QSignalSpy dbl(&b, &TF1Book::DblClick);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->cellRect(3, 2).center());
    EXPECT_EQ(b.Row(), 3);
    EXPECT_EQ(b.Col(), 2);
    // Ctrl adds a range behind the existing one, so the new cell has index 1; a plain click would
    // start over.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->cellRect(6, 4).center());
    EXPECT_EQ(b.SelectionCount(), 2);
    EXPECT_EQ(b.SelectionEx(1), (F1RangeRef{6, 4, 6, 4}));
    // The heading over column C selects the whole column.
    const QRect c3 = v->cellRect(1, 3);
    // Five pixels above the first row's cell is inside the column heading. The plain click also
    // replaces the two ranges, so the column is range 0.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(c3.center().x(), c3.top() - 5));
    EXPECT_TRUE(b.SelectionEx(0).wholeCols());
    EXPECT_EQ(b.SelStartCol(), 3);
    // The signal carries the row first and the column second; the arguments are read back by
    // position.
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->cellRect(5, 5).center());
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(0).toInt(), 5);
    EXPECT_EQ(dbl.at(0).at(1).toInt(), 5);
}

TEST(SheetView, EditBarFollowsTheActiveCell)
{
    TF1BookProxy proxy;
    proxy.resize(500, 300);
    proxy.show();
    TF1Book &b = *proxy.book();
    // The bar shows what would have to be typed, apostrophe included, so confirming it again keeps
    // 0012 a text.
    b.SetEntryRC(2, 2, "'0012");
    b.SetSelection(2, 2, 2, 2);
    EXPECT_EQ(proxy.entryEdit()->text(), "'0012");
    b.SetSelection(4, 1, 4, 1);
    // Return must put the text into the active cell, A4, as a typed entry would, so 3.5 arrives as
    // a number.
    proxy.entryEdit()->setText("3.5");
    QSignalSpy end(&b, &TF1Book::EndEdit);
    QTest::keyClick(proxy.entryEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(b.NumberRC(4, 1), 3.5);
    EXPECT_EQ(end.count(), 1);
    b.SetShowEditBar(false);
    EXPECT_FALSE(proxy.editBar()->isVisible());
}

QPrinter &pdfPrinter(const QString &path)
{
    // One printer serves all callers and is created on the first call, when the application object
    // exists. A later call changes the path for earlier references too, so each test finishes with
    // one file before asking for another.
    static QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    return printer;
}

TEST(SheetPrinting, AreasTitlesScaleAndBreaksDecidePages)
{
    TF1Book b;
    fillReport(b, 120);
    QTemporaryDir dir;
    QPrinter &printer = pdfPrinter(dir.filePath("a.pdf"));
    // The count for the whole report at 100 percent is the measure for the later comparisons, so
    // every setting tried in between is undone before the next.
    const int all = b.PrintPageCount(printer);
    EXPECT_GE(all, 3);
    b.SetPrintArea("$A$1:$F$20");
    EXPECT_EQ(b.PrintPageCount(printer), 1);
    // The area fits one page, so the second page can come only from the break, which divides its
    // twenty rows.
    b.AddRowPageBreak(10);
    EXPECT_EQ(b.PrintPageCount(printer), 2);
    b.ClearPageBreaks();
    b.SetPrintArea("");
    // Fitting to the page shrinks the whole report until a single sheet holds it.
    b.SetPrintScaleFitToPage(true);
    EXPECT_EQ(b.PrintPageCount(printer), 1);
    b.SetPrintScaleFitToPage(false);
    // At 40 percent more rows fit on a sheet, so the number of pages must fall.
    b.SetPrintScale(40);
    EXPECT_LT(b.PrintPageCount(printer), all);
    b.SetPrintScale(100);
    // Repeated title rows take room on every page, so the body needs more pages.
    b.SetPrintTitles("$1:$3");
    EXPECT_GE(b.PrintPageCount(printer), all);
    // An A4 page is 297 mm high, about 11.7 inches, so a 12-inch top margin leaves no room for
    // rows and must raise an error instead of giving a page count.
    b.SetPrintTopMargin(12);
    EXPECT_THROW(b.PrintPageCount(printer), EF1BookError);
}

TEST(SheetPrinting, PrintsAPdfWithHeadingsHeaderAndFooter)
{
    TF1Book b;
    fillReport(b, 70);
    b.SetPrintTitles("$3:$3");
    b.SetPrintHeader("&L&A&C商品销售月报&R第&P页/共&N页");
    b.SetPrintFooter("&C第&P页");
    b.SetPrintGridLines(true);
    b.SetPrintRowHeading(true);
    b.SetPrintColHeading(true);
    b.SetPrintHCenter(true);
    b.SetPrintLeftMargin(0.5);
    b.SetPrintRightMargin(0.5);
    QTemporaryDir dir;
    // The PDF normally disappears with the temporary directory; with shotDir set it is kept there
    // for viewing.
    const QString path = shotDir().isEmpty() ? dir.filePath("report.pdf") : QDir(shotDir()).filePath("sheet-print.pdf");
    QPrinter &printer = pdfPrinter(path);
    // Counted before printing, so the test shows that the forecast and the printed output agree.
    const int pages = b.PrintPageCount(printer);
    b.PrintTo(printer);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after "Page" matters: without it the page tree's "/Type /Pages" would be
    // counted as well.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), pages);
}

// What a printed report is searched for: its bill numbers, its amounts and its captions, in
// every face a sheet names (those not installed stand in for Windows faces).
TEST(SheetPrinting, APrintedReportReadsBackAsItWasWritten)
{
    TF1Book b;
    b.SetEntryRC(1, 1, "单号");
    b.SetEntryRC(1, 2, "金额");
    // 角 and 金 also exist as radicals with the same shape, so these captions show whether the PDF
    // names the right character.
    b.SetEntryRC(1, 3, "角分");
    b.SetEntryRC(2, 1, "B0001");
    b.SetNumberRC(2, 2, 1234.5);
    b.SetEntryRC(2, 3, "item1");
    b.SetEntryRC(3, 1, "B0002");
    b.SetNumberRC(3, 2, -8.75);
    b.SetEntryRC(3, 3, "页码");
    b.SetSelection(1, 1, 1, 3);
    b.SetFontBold(true);
    b.SetSelection(2, 2, 3, 2);
    b.SetNumberFormat("#,##0.00");
    b.SetSelection(3, 1, 3, 3);
    // Row 3 gets a Latin face although C3 holds Chinese text, and below C2 gets a Chinese face for
    // Latin text, so both directions of font substitution are covered.
    b.SetFontName("Arial");
    b.SetSelection(2, 3, 2, 3);
    b.SetFontName("黑体");
    b.SetColWidth(1, 1800);
    b.SetColWidth(2, 1800);
    b.SetColWidth(3, 1800);
    b.SetPrintFooter("&C第&P页");
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    b.PrintTo(pdfPrinter(path));
    // Searching a PDF depends on the table from glyphs to characters, not on the look of the page.
    // A glyph shared by 金 (U+91D1) and its radical (U+2FA6) can look right and still be listed as
    // the wrong one.
    const QString text = testsupport::pdfText(path, true);
    // Numbers are expected as shown, 1,234.50 for 1234.5, since that is what a reader would search
    // for.
    for (const QString &expected : { QStringLiteral("单号"), QStringLiteral("金额"), QStringLiteral("角分"),
             QStringLiteral("B0001"), QStringLiteral("1,234.50"), QStringLiteral("item1"), QStringLiteral("B0002"),
             QStringLiteral("-8.75"), QStringLiteral("页码"), QStringLiteral("第1页") })
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected) << "\n" << qPrintable(text);
    // No radical stands in for an ideograph.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << qPrintable(text);
}

TEST(SheetPrinting, HeaderCodes)
{
    // &L, &C and &R choose the part that following text goes to; &A, &P and &N give sheet name,
    // page and page count. A doubled && stands for one ampersand, and the font code &B leaves no
    // text.
    const auto parts = SheetPrinter::expandHeader("&L&A&C第&P页 共&N页&R&&x&B", 2, 5, "Sheet1", "月报");
    EXPECT_EQ(parts.left, "Sheet1");
    EXPECT_EQ(parts.center, "第2页 共5页");
    EXPECT_EQ(parts.right, "&x");
    // Text before any part code belongs to the centre.
    EXPECT_EQ(SheetPrinter::expandHeader("&F", 1, 1, "", "月报").center, "月报");
}

TEST(SheetDialogs, RefusedHeadlessAndRunThroughARunner)
{
    TF1Book b;
    b.SetSelection(2, 2, 3, 3);
    // No runner is set yet, so the call must fail at once; a dialog waiting for a user would hang
    // the test.
    EXPECT_THROW(b.FormatCellsDlg(FormatCellsDialog::BorderPage), EF1BookError);

    {
        // The runner stands in for the user: it gets the prepared dialog, sets its controls and
        // returns the result code. It applies until the guard goes out of scope at the end of this
        // block.
        ModalRunnerGuard runner([](QWidget &d) {
            if (auto *f = qobject_cast<FormatCellsDialog *>(&d)) {
                f->outlineStyle->setCurrentIndex(4); // thick
                f->patternKind->setCurrentIndex(1);
                f->patternColor = 0x00FF00;
                if (!shotDir().isEmpty()) {
                    f->resize(300, 260);
                    f->grab().save(QDir(shotDir()).filePath("sheet-format-cells.png"));
                }
                return int(QDialog::Accepted);
            }
            if (auto *f = qobject_cast<DefaultFontDialog *>(&d)) {
                f->fontName->setCurrentText("黑体");
                f->fontSize->setValue(12);
                return int(QDialog::Accepted);
            }
            // A dialog the test does not know is cancelled, so it cannot change the book.
            return int(QDialog::Rejected);
        });
        b.FormatCellsDlg(FormatCellsDialog::BorderPage | FormatCellsDialog::PatternPage);
        b.FormatDefaultFontDlg();
    }
    // An outline runs around the selection B2:C3, not around each cell: B2 has a thick top but no
    // right edge, as that lies inside, while C3 has a thick right edge.
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Top).style, F1BorderThick);
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Right).style, 0);
    EXPECT_EQ(b.styleAt(3, 3).border(BorderSide::Right).style, F1BorderThick);
    EXPECT_EQ(b.styleAt(3, 3).pattern, 1);
    EXPECT_EQ(b.styleAt(3, 3).patternFg, 0x00FF00u);
    EXPECT_EQ(b.DefaultFontName(), "黑体");
    // Font sizes are kept in twips, so the 12 points chosen become 12 * 20 = 240.
    EXPECT_EQ(b.DefaultFontSize(), 240);
    EXPECT_EQ(b.styleAt(9, 9).fontSize, 240); // unformatted cells follow the default
}

} // namespace

TEST(SheetView, ScrollBarsStartAtTheTopAndSpanUsedAreaPlusAScreen)
{
    struct Case
    {
        const char *name;
        int rows; // report rows below the heads
    };
    for (const Case &c : {Case{"short", 10}, Case{"long", 200}}) {
        SCOPED_TRACE(c.name);
        TF1BookProxy proxy;
        proxy.resize(760, 420);
        fillReport(*proxy.book(), c.rows);
        proxy.show();
        // The bars are brought up to date through the event loop, so reading them before the
        // events have run would give old values.
        QCoreApplication::processEvents(); // the extent follows changes once per burst
        TF1BookView *v = proxy.view();
        // The summary line is the last used row: the short report ends in row 14, giving the bar a
        // range from 1 to 15.
        const int usedRows = 4 + c.rows, usedCols = 6;
        if (!shotDir().isEmpty())
            proxy.grab().save(QDir(shotDir()).filePath(QStringLiteral("sheet-bars-%1.png").arg(c.name)));
        for (QScrollBar *bar : {v->verticalScrollBar(), v->horizontalScrollBar()}) {
            const bool rows = bar == v->verticalScrollBar();
            SCOPED_TRACE(rows ? "rows" : "columns");
            EXPECT_EQ(bar->value(), bar->minimum());
            EXPECT_EQ(bar->minimum(), 1);
            // Extent = used lines + a page; page = lines shown whole.
            EXPECT_EQ(bar->pageStep(), wholeLines(v, rows));
            // One past the last used line: at that position the used area has just left the view.
            EXPECT_EQ(bar->maximum(), (rows ? usedRows : usedCols) + 1);
            const QRect thumb = testsupport::scrollBarPart(bar), groove = testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
            // Qt makes the thumb the page's share of range plus page. Maximum less minimum equals
            // the used lines, so the short report with p lines to a page gives p / (14 + p).
            const double share = double(bar->pageStep()) / (bar->maximum() - bar->minimum() + bar->pageStep());
            if (rows) {
                EXPECT_EQ(thumb.top(), groove.top());
                // The tolerance covers rounding of the thumb to whole pixels.
                EXPECT_NEAR(double(thumb.height()) / groove.height(), share, 0.02);
            } else {
                EXPECT_EQ(thumb.left(), groove.left());
                EXPECT_NEAR(double(thumb.width()) / groove.width(), share, 0.02);
            }
        }
    }
}

TEST(SheetView, ScrollingToTheLastUsedRowMovesTheBarToItsEnd)
{
    TF1BookProxy proxy;
    proxy.resize(760, 420);
    fillReport(*proxy.book(), 200);
    proxy.show();
    QCoreApplication::processEvents();
    TF1BookView *v = proxy.view();
    QScrollBar *bar = v->verticalScrollBar();
    // Four rows above and around the data plus 200 data rows make 204, so the summary line counts
    // as used.
    const int last = proxy.book()->LastRow();
    ASSERT_EQ(last, 204);

    // Scrolling goes just far enough to show the row at the bottom. With 20 rows to a page, for
    // example, the top row would be 185, as 185 + 20 - 1 = 204.
    v->ensureVisible(last, 1);
    const QRect r = v->cellRect(last, 1);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_LE(r.bottom(), v->viewport()->height());
    EXPECT_EQ(bar->value(), proxy->sheet().topRow);
    // The last used row is the bottom line of the last page of used rows.
    EXPECT_EQ(bar->value() + bar->pageStep() - 1, last);
    EXPECT_GT(testsupport::scrollBarPart(bar).top(), testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarGroove).top());
    if (!shotDir().isEmpty())
        proxy.grab().save(QDir(shotDir()).filePath("sheet-bars-end.png"));

    // Dragging to the end leaves one screenful past the used rows.
    bar->setValue(bar->maximum());
    // The bar's maximum is 205, so the first row on screen is the empty one after the summary
    // line.
    EXPECT_EQ(proxy->sheet().topRow, last + 1);

    // Wheel and keys still scroll, and the bar follows.
    bar->setValue(1);
    // An angle of -120 is one wheel notch towards the user, which scrolls three rows: from row 1
    // to row 4.
    QWheelEvent wheel(QPointF(50, 50), v->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v->viewport(), &wheel);
    EXPECT_EQ(proxy->sheet().topRow, 4);
    EXPECT_EQ(bar->value(), 4);
    // Page Down moves the active cell and not just the view, so the cell is put in row 1 to give
    // the step a known start.
    proxy.book()->SetSelection(1, 1, 1, 1);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_PageDown);
    EXPECT_EQ(proxy.book()->Row(), 1 + bar->pageStep());
    EXPECT_EQ(bar->value(), proxy->sheet().topRow);
    // The active cell must still be on screen after the jump, so the view has to scroll along with
    // it.
    EXPECT_FALSE(v->cellRect(proxy.book()->Row(), 1).isEmpty());
}
