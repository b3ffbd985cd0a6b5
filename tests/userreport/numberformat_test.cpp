/*
 * Tests number formats from the text rules up to the window. The rule tests turn one format code
 * into another or list the sample rows and categories, with no widget involved. The popup rows are
 * painted into an image and judged by pixels. The NumberFormatWindow tests then drive the real
 * tool bar, popups and dialog over a sheet with a two-part selection and read the codes back from
 * single cells. The dialog runs through a substitute modal runner, which must be in place before
 * the command is triggered.
 */
#include "userreport/designer/numberformatcommands.h"
#include "userreport/designer/numberformatdialog.h"
#include "userreport/designer/numberformatpopup.h"
#include "userreport/designer/numberformatrules.h"

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/sheet/numberformat.h"
#include "userreport/viewer/modalrun.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace userreport;

const QString A0 = QStringLiteral("￥* _-#,##0;￥* -#,##0;￥* _-\"-\";@");
const QString A2 = QStringLiteral("￥* _-#,##0.00;￥* -#,##0.00;￥* _-\"-\"?\?;@");

struct Rule
{
    QString in;
    QString out;
};

// The toggle is no round trip. Turning grouping on replaces the digits before the point with a
// fixed run, so General becomes ##,###,###,### and a second click gives ###########, not General
// again.
TEST(NumberFormatRules, ThousandsToggle)
{
    const Rule cases[] = {
        // Every comma goes, in every section.
        { "#,##0.00;[Red]-#,##0.00", "###0.00;[Red]-###0.00" },
        // Only the part before the first "." changes; the negative section keeps no commas.
        { "###0.00;[Red]-###0.00", "##,###,###,###.00;[Red]-###0.00" },
        { "0.00", "##,###,###,###.00" },
        { "0%", "##,###,###,###%" },
        { "General", "##,###,###,###" },
        { "", "##,###,###,###" },
        { "##,###,###,###", "###########" },
    };
    for (const Rule &c : cases)
        EXPECT_EQ(thousandsToggled(c.in), c.out) << c.in.toStdString();
}

// With a point present, one 0 is added to the decimals of the first section. Without one, the
// whole number part is replaced first, by a grouped run if it had a comma and by ######## if not,
// and a % stays at the end: #,##0% gives ##,###,###.0%.
TEST(NumberFormatRules, OneDecimalMore)
{
    const Rule cases[] = {
        { "", "########.0" },
        { "General", "########.0" },
        { "#,##0", "##,###,###.0" },
        { "0%", "########.0%" },
        { "#,##0%", "##,###,###.0%" },
        { "0.00", "0.000" },
        { "0.", "0.0" },
        { "#,##0.00;-#,##0.00", "#,##0.000;-#,##0.00" },
    };
    for (const Rule &c : cases)
        EXPECT_EQ(oneDecimalMore(c.in), c.out) << c.in.toStdString();
}

// Each result is fed back in as the next input. The point outlives its last decimal by one click,
// so 0.00 needs three clicks to reach 0, and after that there is no value rather than an unchanged
// code.
TEST(NumberFormatRules, OneDecimalLessClickByClick)
{
    QString code = "0.00";
    const QString steps[] = { "0.0", "0.", "0" };
    for (const QString &expected : steps) {
        const std::optional<QString> next = oneDecimalLess(code);
        ASSERT_TRUE(next.has_value()) << code.toStdString();
        EXPECT_EQ(*next, expected);
        code = *next;
    }
    EXPECT_FALSE(oneDecimalLess(code).has_value());
}

// A decimal is taken from before a % or an exponent, but a bare point there is left alone: 0.%
// gives no value although 0. alone becomes 0.
TEST(NumberFormatRules, OneDecimalLessLeavesOtherCodesAlone)
{
    EXPECT_EQ(oneDecimalLess("#.##%"), "#.#%");
    EXPECT_EQ(oneDecimalLess("0.00E+00"), "0.0E+00");
    for (const QString code : { "0.%", "0.E+00", "General", "", "#,##0" })
        EXPECT_FALSE(oneDecimalLess(code).has_value()) << code.toStdString();
}

// The row counts also set the popups' heights, and the row numbers are what chooseSample takes, so
// moving a row changes which code a choice writes.
TEST(NumberFormatRules, SamplePopupsHoldTheirRows)
{
    EXPECT_EQ(numberFormatSamples(SamplePopup::Number, "$").size(), 5);
    EXPECT_EQ(numberFormatSamples(SamplePopup::Currency, "$").size(), 10);
    EXPECT_EQ(numberFormatSamples(SamplePopup::Percent, "$").size(), 2);
    EXPECT_EQ(numberFormatSamples(SamplePopup::Fraction, "$").size(), 2);
    EXPECT_EQ(numberFormatSamples(SamplePopup::Number, "$").at(3).code, "##,###,###,##0");
    EXPECT_EQ(numberFormatSamples(SamplePopup::Fraction, "$").at(1).positive, "1234  1/16");
}

TEST(NumberFormatRules, CurrencyRowsTakeTheSymbolTheyAreGiven)
{
    const QList<NumberFormatSample> dollar = numberFormatSamples(SamplePopup::Currency, "$");
    EXPECT_EQ(dollar.at(0).code, "$#,##0;$-#,##0");
    EXPECT_EQ(dollar.at(1).code, "$#,##0;[Red]$-#,##0");
    EXPECT_EQ(dollar.at(3).code, "$#,##0.00;[Red]$-#,##0.00");
    EXPECT_EQ(dollar.at(3).negative, "$-1234.57");
    EXPECT_TRUE(dollar.at(3).negativeRed);
    EXPECT_FALSE(dollar.at(2).negativeRed);
    EXPECT_EQ(dollar.at(5).code, "#,##0;[Red]-#,##0");
    EXPECT_TRUE(dollar.at(5).negativeRed);
    // The accounting rows keep the yuan sign in the code; the sample shows the symbol.
    EXPECT_EQ(dollar.at(8).code, A0);
    EXPECT_EQ(dollar.at(9).code, A2);
    // The amount is rounded to 1235 here although the code has two decimals, and the symbol is the
    // one passed in although the code holds the yuan sign.
    EXPECT_EQ(dollar.at(9).positive, "$      1235");

    // Letters in a symbol would be read as date or exponent codes: they are quoted.
    const QList<NumberFormatSample> krona = numberFormatSamples(SamplePopup::Currency, "kr");
    EXPECT_EQ(krona.at(0).code, "\"kr\"#,##0;\"kr\"-#,##0");
    EXPECT_EQ(krona.at(0).positive, "kr1235");
    EXPECT_EQ(numberFormatSamples(SamplePopup::Currency, "￥").at(0).code, "￥#,##0;￥-#,##0");
}

TEST(NumberFormatRules, CurrencySymbolComesFromTheLocale)
{
    // The middle case asks Qt for its expected value, so it does not depend on which sign Qt's
    // locale data holds for China.
    EXPECT_EQ(currencySymbol(QLocale(QLocale::English, QLocale::UnitedStates)), "$");
    EXPECT_EQ(currencySymbol(QLocale(QLocale::Chinese, QLocale::China)),
        QLocale(QLocale::Chinese, QLocale::China).currencySymbol());
    // A locale without one falls back to the program's own symbol.
    EXPECT_EQ(currencySymbol(QLocale::c()), "￥");
}

TEST(NumberFormatRules, DialogCategories)
{
    const QList<NumberFormatCategory> &c = numberFormatCategories();
    // Stops the test on another count, since the loops below index rows 0 to 7 directly.
    ASSERT_EQ(c.size(), 8);
    const QString names[] = { "全部", "金额型", "固定型", "百分比", "分数", "科学记数型", "日期类型", "时间类型" };
    const int counts[] = { 41, 6, 14, 2, 2, 2, 6, 8 };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.at(i).name, names[i]);
        EXPECT_EQ(c.at(i).codes.size(), counts[i]) << i;
    }
    EXPECT_EQ(c.at(0).codes.first(), "General");
    // Positions count from 0 in the full list, so a code inserted ahead of these two shifts both
    // numbers.
    EXPECT_EQ(c.at(0).codes.indexOf(A0), 33);
    EXPECT_EQ(c.at(0).codes.indexOf(A2), 35);
    EXPECT_EQ(c.at(0).codes.last(), "@");
    EXPECT_EQ(c.at(1).codes.last(), A2);
    EXPECT_EQ(c.at(7).codes.at(4), "yyyy-m-d h:mm");
    // Every code of a category is in "全部".
    for (int i = 1; i < 8; ++i) {
        for (const QString &code : c.at(i).codes)
            EXPECT_TRUE(c.at(0).codes.contains(code)) << code.toStdString();
    }
}

QImage drawnRow(const NumberFormatSample *sample, bool selected)
{
    // Green is none of the colours the row is drawn in, so a spot that drawRow leaves unpainted
    // fails the pixel checks instead of passing as background.
    QImage image(NumberFormatPopup::RowWidth, NumberFormatPopup::RowHeight, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter p(&image);
    NumberFormatPopup::drawRow(p, image.rect(), sample, selected);
    return image;
}

// Only an exact match counts, so blended edge pixels of the text do not; some pixel has to reach
// the full colour.
bool hasColour(const QImage &image, const QRect &area, QRgb colour)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

TEST(NumberFormatPopupRows, DrawSamplesEitherSideOfTheLine)
{
    const NumberFormatSample red = numberFormatSamples(SamplePopup::Currency, "$").at(1);
    // The halves cover x 0 to 55 and 61 to 115, which keeps the dividing line at x = 60 out of
    // both colour searches.
    const QRect leftHalf(0, 0, 56, 26), rightHalf(61, 0, 55, 26);

    const QImage plain = drawnRow(&red, false);
    EXPECT_EQ(plain.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(plain.pixel(60, 13), qRgb(192, 192, 192));
    EXPECT_TRUE(hasColour(plain, leftHalf, qRgb(0, 0, 0)));
    EXPECT_FALSE(hasColour(plain, leftHalf, qRgb(255, 0, 0)));
    EXPECT_TRUE(hasColour(plain, rightHalf, qRgb(255, 0, 0)));

    // Selection turns the background blue and both the line and the positive sample white.
    const QImage selected = drawnRow(&red, true);
    EXPECT_EQ(selected.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(selected.pixel(60, 13), qRgb(255, 255, 255));
    EXPECT_TRUE(hasColour(selected, leftHalf, qRgb(255, 255, 255)));

    // Beyond the table: background and line only.
    const QImage empty = drawnRow(nullptr, false);
    EXPECT_FALSE(hasColour(empty, leftHalf, qRgb(0, 0, 0)));
    // Read at y = 0, so the line has to start at the very top of the row and join up with the row
    // above.
    EXPECT_EQ(empty.pixel(60, 0), qRgb(192, 192, 192));
}

// Empty when the variable is not set; the screenshot test then writes no files but still runs its
// checks.
QString shotDir()
{
    return qEnvironmentVariable("TAVOR_SHEET_SHOTS");
}

// Builds a fresh window for each test, with columns 2 to 3 of rows 2 to 3 selected and, as a
// second range, the cell at row 6, column 1. A command that handles just one range is caught by
// reading a cell from each.
class NumberFormatWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window.setCentralWidget(sheet);
        commands = NumberFormatCommands::install(&window, sheet, SheetWindow::Viewer);
        window.setGeometry(300, 100, 480, 300);
        window.show();
        book().SetSelection(2, 2, 3, 3);
        book().AddSelection(6, 1, 6, 1);
    }

    platform::TF1Book &book() { return *sheet->book(); }
    // Reads the cell's own style, so the answer does not depend on the selection, unlike
    // book().NumberFormat().
    QString formatAt(int row, int col) const { return sheet->book()->styleAt(row, col).numberFormat; }
    // Writes to the current selection, then clears the modified mark, so that Modified()
    // afterwards speaks only of what the command under test wrote.
    void setFormat(const QString &code)
    {
        book().SetNumberFormat(code);
        book().SetModified(false);
    }

    QMainWindow window;
    // setCentralWidget in SetUp hands this to the window, which deletes it; the fixture must not.
    platform::TF1BookProxy *sheet = new platform::TF1BookProxy;
    NumberFormatCommands *commands = nullptr;
};

TEST_F(NumberFormatWindow, ToolBarButtonsInOrderWithTheWindowsHints)
{
    QToolBar *bar = commands->toolBar();
    EXPECT_EQ(bar->objectName(), "tlbNumberFormat");
    EXPECT_EQ(bar->windowTitle(), "格式");
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    QStringList hints;
    for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        // A QToolBar has tool buttons of its own, such as the one for items that do not fit, so
        // only those named by the program are counted.
        if (!b->objectName().startsWith("ToolbarButton"))
            continue;
        hints << b->toolTip();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    }
    EXPECT_EQ(hints, QStringList({ "金额型", "增加0", "减小0", "数字型设置", "金额型设置", "百分比型设置", "分数型设置" }));
    EXPECT_EQ(commands->cellFormatAction()->text(), "单元格数字格式");
    EXPECT_EQ(commands->cellFormatAction()->objectName(), "N3");

    // A second set of commands over the same book, in a plain widget instead of a main window,
    // shows that the names and the first hint follow the SheetWindow kind.
    QWidget designer;
    auto *other = NumberFormatCommands::install(&designer, sheet->book(), SheetWindow::Designer);
    EXPECT_EQ(other->toolBar()->objectName(), "Toolbar972");
    EXPECT_EQ(other->thousandsButton()->toolTip(), "数字千位分隔");
    EXPECT_EQ(other->cellFormatAction()->objectName(), "mnuFormatCellFormat");
}

// One code travels through all three buttons: #,##0.00 loses its comma, goes up to ###0.000, then
// down twice to ###0.0. The cell at 4, 4 lies outside both ranges and must stay General.
TEST_F(NumberFormatWindow, ButtonsRewriteEveryRangeOfTheSelection)
{
    setFormat("#,##0.00");
    commands->thousandsButton()->click();
    EXPECT_EQ(formatAt(2, 2), "###0.00");
    EXPECT_EQ(formatAt(3, 3), "###0.00");
    EXPECT_EQ(formatAt(6, 1), "###0.00");
    EXPECT_EQ(formatAt(4, 4), "General");

    commands->moreDecimalsButton()->click();
    EXPECT_EQ(book().NumberFormat(), "###0.000");
    commands->fewerDecimalsButton()->click();
    commands->fewerDecimalsButton()->click();
    EXPECT_EQ(formatAt(6, 1), "###0.0");
}

// For 0% the rule returns no value, and the button must then skip the write altogether; writing
// the same code back would still mark the book as modified.
TEST_F(NumberFormatWindow, NothingToTakeAwayWritesNothing)
{
    setFormat("0%");
    commands->fewerDecimalsButton()->click();
    EXPECT_FALSE(book().Modified());
    EXPECT_EQ(book().NumberFormat(), "0%");
}

TEST_F(NumberFormatWindow, APopupDropsBelowItsButtonAndItsRowSetsTheCode)
{
    NumberFormatPopup *popup = commands->samplePopup(SamplePopup::Percent);
    EXPECT_EQ(popup->objectName(), "PopupMenuEx1");
    QToolButton *button = commands->dropDownButton(SamplePopup::Percent);
    button->click();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), QSize(120, 52));
    // QRect's right edge is left + width - 1, so one is added to reach the real edge. The popup's
    // top right corner thus meets the button's bottom left corner, and the popup extends to the
    // left of the button.
    EXPECT_EQ(popup->geometry().topRight() + QPoint(1, 0), button->mapToGlobal(QPoint(0, button->height())));
    const QList<QAction *> items = popup->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1)->objectName(), "N210");
    EXPECT_EQ(popup->actionGeometry(items.at(1)), QRect(0, 26, 120, 26));

    // A real click at the middle of the second row tests the popup's own hit testing as well as
    // the code it sets. It needs the popup to be on screen, hence the ASSERT above.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(items.at(1)).center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(formatAt(3, 3), "#######.00%");
    EXPECT_EQ(formatAt(6, 1), "#######.00%");
}

TEST_F(NumberFormatWindow, CurrencyRowsAreBuiltWithTheSymbolOfTheMoment)
{
    commands->chooseSample(SamplePopup::Currency, 3);
    // Asked for at run time, because the symbol depends on the locale of the machine. Row 9 keeps
    // the yuan sign under any symbol, so it can be compared with A2 directly.
    const QString c = currencySymbol();
    EXPECT_EQ(formatAt(2, 2), numberFormatSamples(SamplePopup::Currency, c).at(3).code);
    commands->chooseSample(SamplePopup::Currency, 9);
    EXPECT_EQ(formatAt(2, 2), A2);
}

TEST_F(NumberFormatWindow, Screenshots)
{
    NumberFormatPopup *popup = commands->samplePopup(SamplePopup::Currency);
    commands->dropDownButton(SamplePopup::Currency)->click();
    ASSERT_TRUE(popup->isVisible());
    popup->setActiveAction(popup->actions().at(1));
    const QImage shot = popup->grab().toImage();
    // Ten rows of 26 pixels make 260. The grabbed image is in device pixels, so the size is scaled
    // by the ratio of the screen.
    EXPECT_EQ(shot.size(), QSize(120, 260) * shot.devicePixelRatio());
    if (!shotDir().isEmpty()) {
        shot.save(QDir(shotDir()).filePath("number-format-popup.png"));
        shot.scaled(shot.size() * 3).save(QDir(shotDir()).filePath("number-format-popup-x3.png"));
        window.grab().save(QDir(shotDir()).filePath("number-format-toolbar.png"));
    }
    popup->close();

    TfrmNumberFormat dialog(&window);
    dialog.show();
    dialog.ListBox1->setCurrentRow(1);
    dialog.ListBox3->setCurrentRow(4);
    if (!shotDir().isEmpty())
        dialog.grab().save(QDir(shotDir()).filePath("number-format-dialog.png"));
}

// Works the number-format dialog the command runs, as the user would.
userreport::ModalRunner onDialog(std::function<void(TfrmNumberFormat &)> work, bool &seen)
{
    // The work is kept by value but seen by reference, so the flag has to outlive the runner; the
    // tests declare it before the guard for that reason.
    return [work, &seen](QWidget &w) {
        // The cast to a reference throws if the command runs some other dialog, so the work never
        // gets the wrong one.
        auto &dialog = dynamic_cast<TfrmNumberFormat &>(w);
        seen = true;
        dialog.show();
        work(dialog);
        // Work that leaves the dialog open ends as a cancel, so a button or key that fails to
        // close it shows up as a code that was not written.
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    };
}

TEST_F(NumberFormatWindow, TheDialogStartsAtGeneralAndOkWritesIt)
{
    // A code other than General in the cells shows that the dialog does not start from the
    // selection's format, and that the General found afterwards was written by OK.
    setFormat("0.00%");
    bool seen = false;
    userreport::ModalRunnerGuard runner(onDialog(
        [](TfrmNumberFormat &d) {
            EXPECT_EQ(d.windowTitle(), "数字格式设置");
            EXPECT_EQ(d.ListBox1->currentRow(), 0);
            EXPECT_EQ(d.visibleCodeList(), d.ListBox2);
            EXPECT_EQ(d.ListBox2->currentRow(), 0);
            EXPECT_EQ(d.Edit1->text(), "General");
            d.btnOK->click();
        },
        seen));
    commands->cellFormatAction()->trigger();
    // Without this, a command that never opened the dialog would skip all the checks inside the
    // lambda unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(formatAt(3, 3), "General");
}

TEST_F(NumberFormatWindow, ACategoryShowsItsListAndFindsTheCodeInIt)
{
    TfrmNumberFormat d;
    d.Edit1->setText("0.00%");
    d.ListBox1->setCurrentRow(3);
    // Each category has a list box of its own, numbered two above its row: row 0 shows ListBox2,
    // row 3 ListBox5, row 4 ListBox6.
    EXPECT_EQ(d.visibleCodeList(), d.ListBox5);
    EXPECT_TRUE(d.ListBox2->isHidden());
    // The code typed before the category was chosen is looked up in the new list and selected
    // there; it is the second percent code.
    EXPECT_EQ(d.ListBox5->currentRow(), 1);
    EXPECT_EQ(d.Edit1->text(), "0.00%");

    // No match: the list keeps its selection and the box its text.
    d.Edit1->setText("0.000");
    d.ListBox1->setCurrentRow(4);
    EXPECT_EQ(d.visibleCodeList(), d.ListBox6);
    EXPECT_EQ(d.ListBox6->currentRow(), -1);
    EXPECT_EQ(d.Edit1->text(), "0.000");

    d.ListBox6->setCurrentRow(1);
    EXPECT_EQ(d.Edit1->text(), "# ?\?/??");
    // Clicking the chosen row again after typing puts it back.
    d.Edit1->setText("x");
    // The row is already current, so setting it again would signal no change; the click signal is
    // sent by hand instead.
    emit d.ListBox6->itemClicked(d.ListBox6->item(1));
    EXPECT_EQ(d.Edit1->text(), "# ?\?/??");
}

TEST_F(NumberFormatWindow, ClickingIntoTheCodeBoxLetsTheUserTypeACode)
{
    setFormat("General");
    bool seen = false;
    userreport::ModalRunnerGuard runner(onDialog(
        [](TfrmNumberFormat &d) {
            QTest::mouseClick(d.Edit1, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            // Zero is the result of a dialog that has not been finished; together with isVisible
            // it shows that the click into the box did not accept or close it.
            EXPECT_EQ(d.result(), 0);
            d.Edit1->selectAll();
            QTest::keyClicks(d.Edit1, "0.000");
            // Return has to accept the dialog. If it did nothing, onDialog would reject it and the
            // cells would keep General.
            QTest::keyClick(d.Edit1, Qt::Key_Return);
        },
        seen));
    commands->cellFormatAction()->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(formatAt(2, 2), "0.000");
}

// A date-time format applied through the dialog makes each selected column wide enough for
// every date-time of a year as that format writes it, at each selected cell's own size (a
// date-time that does not fit shows "#"); other formats leave the widths alone.
TEST_F(NumberFormatWindow, ADateTimeFormatWidensItsColumnsForEveryDateTime)
{
    // Only the cell at 3, 3 gets the larger font, so columns 2 and 3 need different widths for the
    // same format.
    book().SetSelection(3, 3, 3, 3);
    book().SetFontSize(16);
    const struct
    {
        const char *code;
        bool widens;
    } cases[] = { { "yyyy-mm-dd hh:mm:ss", true }, { "mmmm d, yyyy h:mm:ss AM/PM", true },
        { "dddd yyyy-m-d hh:mm", true }, { "0.00", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // Widths are put back for every case, as a column widened by the case before would pass
        // without being touched.
        for (const int col : { 1, 2, 3 })
            book().SetColWidth(col, 300);
        // The font step above left a single cell selected, so the two-part selection has to be
        // made again before the command runs.
        book().SetSelection(2, 2, 3, 3);
        book().AddSelection(6, 1, 6, 1);
        bool seen = false;
        userreport::ModalRunnerGuard runner(onDialog(
            [&c](TfrmNumberFormat &d) {
                d.Edit1->setText(QString::fromUtf8(c.code));
                d.btnOK->click();
            },
            seen));
        commands->cellFormatAction()->trigger();
        ASSERT_TRUE(seen);
        ASSERT_EQ(formatAt(3, 3), QString::fromUtf8(c.code));
        if (!c.widens) {
            for (const int col : { 1, 2, 3 })
                EXPECT_EQ(book().ColWidth(col), 300) << col;
            continue;
        }
        // One selected cell from each of the three columns.
        for (const auto &[row, col] : { std::pair { 2, 2 }, std::pair { 3, 3 }, std::pair { 6, 1 } }) {
            const platform::CellStyle &style = book().styleAt(row, col);
            int widest = 0;
            for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1))
                for (const int hour : { 0, 9, 12, 22 }) {
                    const QString shown = platform::formatNumber(style.numberFormat,
                        platform::dateTimeToSerial(QDateTime(day, QTime(hour, 59, 59)))).text;
                    // Measured with the cell's own style, so the text at 3, 3 is sized in the 16
                    // point font.
                    widest = std::max(widest, platform::textWidthTwips(style, shown));
                }
            EXPECT_GE(book().ColWidth(col), widest) << row << "," << col;
        }
        // The larger cell sets its column's width; the others only what they need.
        EXPECT_GT(book().ColWidth(3), book().ColWidth(2));
    }
}

TEST_F(NumberFormatWindow, CancelWritesNothing)
{
    setFormat("0.0");
    bool seen = false;
    userreport::ModalRunnerGuard runner(onDialog(
        [](TfrmNumberFormat &d) {
            // Picks another code first, so that Cancel has a pending choice to drop.
            d.ListBox2->setCurrentRow(5);
            d.btnCancel->click();
        },
        seen));
    commands->cellFormatAction()->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(book().Modified());
    EXPECT_EQ(formatAt(2, 2), "0.0");
}

} // namespace
