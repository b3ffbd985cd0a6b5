/*
 * Tests the formatting commands of a sheet window at two levels. The rule tests call free
 * functions on a bare workbook and read the cells, sizes or margins back. The command tests build
 * a real window with sheet and tool bar, trigger buttons and menu items, and compare the workbook
 * with the state of the controls. No dialog is really shown: a runner callback stands in for modal
 * dialogs and a script answers message boxes. The workbook holds the state, and the buttons and
 * boxes are brought in line with it.
 */
#include "platform/exception.h"
#include "platform/sheet/defaultfontdialog.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/viewer/borderpresetpopup.h"
#include "userreport/viewer/frmalign.h"
#include "userreport/viewer/frmsetcell.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/sheetformatcommands.h"
#include "userreport/viewer/sheetformatrules.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace userreport;
using platform::BorderSide;

namespace {

// Gives the line style number on one side of a cell, where 0 means no line.
int side(const platform::TF1Book &book, int row, int col, BorderSide s)
{
    return book.styleAt(row, col).border(s).style;
}

// A preset draws its own sides and leaves the others as they were: every cell
// of B2:C3 starts with a dashed (3) line on each side.
struct PresetCase
{
    // The preset number, the same one that the border popup hands over when an entry is chosen.
    int code;
    int row, col;
    BorderSide side;
    int style;
};

class BorderPresetTest : public testing::TestWithParam<PresetCase>
{
};

TEST_P(BorderPresetTest, DrawsItsSidesOnly)
{
    const PresetCase c = GetParam();
    platform::TF1Book book;
    book.SetSelection(2, 2, 3, 3);
    // Gives all sides the same starting style, so a 3 found afterwards means that the preset did
    // not touch that side.
    book.SetBorder(-1, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0);
    ApplyBorderPreset(book, c.code, 0);
    // One body serves all the cases, so the message names the preset, cell and side that failed.
    EXPECT_EQ(side(book, c.row, c.col, c.side), c.style)
        << "preset " << c.code << " cell " << c.row << "," << c.col << " side " << int(c.side);
}

// Each case looks at one side of one cell in B2:C3. Preset 1 draws the bottom of row 2 as well,
// although row 3 ends the range, so it works cell by cell. Preset 11 draws only the outline: cell
// 3,3 gets 2 at its bottom, which is the range's edge, but keeps 3 on its left, which lies inside.
// Preset 9 does draw the inner lines.
INSTANTIATE_TEST_SUITE_P(Presets, BorderPresetTest,
    testing::Values(PresetCase{ 0, 2, 2, BorderSide::Left, 0 }, PresetCase{ 0, 3, 3, BorderSide::Bottom, 0 },
        PresetCase{ 1, 2, 2, BorderSide::Bottom, 1 }, PresetCase{ 1, 2, 2, BorderSide::Left, 3 },
        PresetCase{ 2, 3, 3, BorderSide::Left, 1 }, PresetCase{ 2, 3, 3, BorderSide::Right, 3 },
        PresetCase{ 3, 2, 2, BorderSide::Right, 1 }, PresetCase{ 4, 3, 2, BorderSide::Bottom, 6 },
        PresetCase{ 5, 3, 2, BorderSide::Bottom, 2 }, PresetCase{ 6, 2, 3, BorderSide::Top, 1 },
        PresetCase{ 7, 3, 3, BorderSide::Bottom, 6 }, PresetCase{ 7, 3, 3, BorderSide::Top, 1 },
        PresetCase{ 8, 2, 2, BorderSide::Bottom, 2 }, PresetCase{ 9, 2, 2, BorderSide::Right, 1 },
        PresetCase{ 9, 3, 3, BorderSide::Top, 1 },
        // Boxes draw the range's edges; lines inside it stay.
        PresetCase{ 10, 2, 2, BorderSide::Top, 1 }, PresetCase{ 10, 2, 2, BorderSide::Right, 3 },
        PresetCase{ 11, 3, 3, BorderSide::Bottom, 2 }, PresetCase{ 11, 3, 3, BorderSide::Left, 3 },
        PresetCase{ 11, 2, 3, BorderSide::Right, 2 }));

TEST(SheetFormatRules, AlignmentButtonTogglesBackToGeneral)
{
    platform::TF1Book book;
    // The result is true when the button's own code was set, and false when the press led back to
    // general alignment.
    EXPECT_TRUE(ToggleHAlign(book, HAlignLeft));
    EXPECT_EQ(book.HAlign(), HAlignLeft);
    // Another button sets its own code ...
    EXPECT_TRUE(ToggleHAlign(book, HAlignCenter));
    EXPECT_EQ(book.HAlign(), HAlignCenter);
    // ... and the pressed one's second press gives general alignment.
    EXPECT_FALSE(ToggleHAlign(book, HAlignCenter));
    EXPECT_EQ(book.HAlign(), HAlignGeneral);
}

TEST(SheetFormatRules, WhiteRemovesTheFill)
{
    platform::TF1Book book;
    int pattern = 0;
    uint32_t fg = 0, bg = 0;
    ApplyFillColor(book, 0x0000FF);
    book.GetPattern(pattern, fg, bg);
    EXPECT_EQ(pattern, 1);
    EXPECT_EQ(fg, 0x0000FFu);
    // White is treated as no fill, so the pattern goes back to 0 instead of becoming a solid white
    // one.
    ApplyFillColor(book, White);
    book.GetPattern(pattern, fg, bg);
    EXPECT_EQ(pattern, 0);
}

TEST(SheetFormatRules, AlignmentItemsAndCodes)
{
    // Indexed by list item. The codes are not contiguous: the fifth item is code 7, because 5 and
    // 6 have no item.
    const int hCodes[] = { 1, 2, 3, 4, 7 };
    for (int item = 0; item < 5; ++item) {
        EXPECT_EQ(ItemToHAlign(item), hCodes[item]);
        EXPECT_EQ(HAlignToItem(hCodes[item]), item);
    }
    // Fill and justify have no item: the dialog shows 常规.
    EXPECT_EQ(HAlignToItem(5), 0);
    EXPECT_EQ(HAlignToItem(6), 0);
    // An item of -1, meaning nothing chosen in the list, becomes code 1 in both directions of
    // alignment.
    EXPECT_EQ(ItemToHAlign(-1), 1);
    EXPECT_EQ(ItemToVAlign(-1), 1);
    // Vertical codes are simply the item plus one.
    EXPECT_EQ(VAlignToItem(3), 2);
    EXPECT_EQ(ItemToVAlign(1), 2);
}

struct SizeCase
{
    const char *text;
    SizeKind kind;
    int twips; // -1: refused
};

TEST(SheetFormatRules, SizeTextsToTwips)
{
    // Texts are rounded to two decimals, multiplied by 566.92 and truncated. 1.235 becomes 1.24
    // and then 702.98, giving 702; unrounded it would give 700. The height limit fits the same
    // factor: 14.45 × 566.92 is 8191.99, giving 8191. 1e400 is beyond a double's range and is
    // refused like any other bad text.
    const SizeCase cases[] = {
        { "1", SizeKind::RowHeight, 566 },        // 566.92 truncated
        { "0.71", SizeKind::RowHeight, 402 },
        { "1.235", SizeKind::ColWidth, 702 },     // shown as 1.24 first
        { "0", SizeKind::RowHeight, 0 },
        { "14.45", SizeKind::RowHeight, 8191 },
        { "14.46", SizeKind::RowHeight, -1 },     // above the sheet's row limit
        { "57.79", SizeKind::ColWidth, 32762 },
        { "58", SizeKind::ColWidth, -1 },         // would wrap a 16-bit size
        { "-1", SizeKind::RowHeight, -1 },
        { "abc", SizeKind::ColWidth, -1 },
        { "", SizeKind::RowHeight, -1 },
        { "1e400", SizeKind::RowHeight, -1 },
    };
    for (const SizeCase &c : cases) {
        QString error;
        const std::optional<int> twips = TwipsFromText(QString::fromLatin1(c.text), c.kind, error);
        if (c.twips < 0) {
            EXPECT_FALSE(twips) << c.text;
            // A refusal must also supply a message, since that is what the user gets to read.
            EXPECT_FALSE(error.isEmpty()) << c.text;
        } else {
            ASSERT_TRUE(twips) << c.text << " " << error.toStdString();
            EXPECT_EQ(*twips, c.twips) << c.text;
        }
    }
    // Display rounds to two decimals, so it is no exact inverse: 400 twips show as 0.71, and 0.71
    // reads back as 402.
    EXPECT_DOUBLE_EQ(CentimetresFromTwips(400), 0.71);
    EXPECT_DOUBLE_EQ(CentimetresFromTwips(567), 1.0);
}

TEST(SheetFormatRules, SizesReachEveryRangeAndFitTheFirstOnly)
{
    platform::TF1Book book;
    book.SetSelection(2, 1, 3, 1);
    // A second, separate range, so that the rows between the two can show that they were left
    // alone.
    book.AddSelection(7, 2, 7, 2);
    ApplySize(book, SizeKind::RowHeight, 600);
    for (int row : { 2, 3, 7 })
        EXPECT_EQ(book.RowHeight(row), 600) << row;
    EXPECT_EQ(book.RowHeight(4), platform::kDefaultRowHeight);

    book.SetTextRC(1, 1, QStringLiteral("a rather long text for column A"));
    book.SetTextRC(1, 2, QStringLiteral("a rather long text for column B"));
    // Both columns start far too narrow for their text, so a fit that happened is plain to see.
    book.SetColWidth(1, 100);
    book.SetColWidth(2, 100);
    book.SetSelection(1, 1, 1, 1);
    book.AddSelection(1, 2, 1, 2);
    FitColWidths(book);
    EXPECT_GT(book.ColWidth(1), 1000);
    // Fitting stops at the first selected range, so column 2 keeps its 100, whereas restoring the
    // default width reaches both ranges.
    EXPECT_EQ(book.ColWidth(2), 100);
    DefaultColWidths(book);
    EXPECT_EQ(book.ColWidth(1), platform::kDefaultColWidth);
    EXPECT_EQ(book.ColWidth(2), platform::kDefaultColWidth);
}

TEST(SheetFormatRules, WholeColumnsGetHeightsOnlyAsFarAsTheUsedRows)
{
    platform::TF1Book book;
    // This cell makes row 5 the last used row.
    book.SetTextRC(5, 1, QStringLiteral("x"));
    // A row of -1 at both ends selects the whole column.
    book.SetSelection(-1, 1, -1, 1);
    ApplySize(book, SizeKind::RowHeight, 500);
    EXPECT_EQ(book.RowHeight(5), 500);
    // Heights stop at the last used row; otherwise a selected column would give every row of the
    // sheet its own height.
    EXPECT_EQ(book.RowHeight(6), platform::kDefaultRowHeight);
}

TEST(SheetFormatRules, HeaderAndFooterAreClearedOnlyWhenSet)
{
    platform::TF1Book book;
    // A margin other than zero counts as something to clear, so both are zeroed before the empty
    // case is tried.
    book.SetPrintHeaderMargin(0);
    book.SetPrintFooterMargin(0);
    // Lowers the flag after the setters above, so that a raised flag could only come from the
    // clearing itself.
    book.SetModified(false);
    EXPECT_FALSE(ClearHeaderFooter(book));
    EXPECT_FALSE(book.Modified());
    book.SetPrintHeader(QStringLiteral("&C第&P页"));
    EXPECT_TRUE(ClearHeaderFooter(book));
    EXPECT_TRUE(book.PrintHeader().isEmpty());
    // The header text is already gone here, so a single margin is enough to make the function act.
    book.SetPrintFooterMargin(0.3);
    EXPECT_TRUE(ClearHeaderFooter(book));
    EXPECT_EQ(book.PrintFooterMargin(), 0);
}

TEST(SheetFormatRules, FontBoxMatchesTheLastEqualEntry)
{
    const QStringList entries{ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A") };
    // Of equal entries the last one wins, and the comparison respects case.
    EXPECT_EQ(MatchingFontIndex(entries, QStringLiteral("A")), 2);
    EXPECT_EQ(MatchingFontIndex(entries, QStringLiteral("a")), -1);
    EXPECT_EQ(DefaultFontIndex({ QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC") }), 1);
    // There is no fallback to the first entry: a list without a suitable font gives -1.
    EXPECT_EQ(DefaultFontIndex({ QStringLiteral("DejaVu Sans") }), -1);
}

// The commands on a window, driven headless.
class SheetFormatCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Sheet and commands are created with the window as parent and are deleted by it, so no
        // test frees them.
        sheet = new platform::TF1BookProxy(&window);
        window.setCentralWidget(sheet);
        commands = new SheetFormatCommands(*sheet, &window);
        answers.setAutoConfirm(false);
    }
    platform::TF1Book &book() { return *sheet->book(); }
    // A font the name box lists.
    QString listedFont() const { return commands->cboFontName->itemText(0); }

    // Declared first and therefore destroyed last, when the script and its guard are already gone.
    QMainWindow window;
    platform::TF1BookProxy *sheet = nullptr;
    SheetFormatCommands *commands = nullptr;
    platform::ScriptedAnswerer answers;
    // Must follow answers, whose address it holds, so that the guard is destroyed before them.
    platform::DialogAnswererGuard guard{ &answers };
};

TEST_F(SheetFormatCommandsTest, ToolBarStartsAsTheFormDefines)
{
    EXPECT_EQ(commands->tlbFormat->windowTitle(), QStringLiteral("常用"));
    EXPECT_EQ(commands->cboFontSize->count(), 15);
    EXPECT_EQ(commands->cboFontSize->currentText(), QStringLiteral("9"));
    EXPECT_EQ(commands->cboFontName->maxVisibleItems(), 15);
    // Preset 1 is in force from the start, so the border button does something useful before
    // anything was chosen in the popup.
    EXPECT_EQ(commands->borderTag(), 1);
    EXPECT_FALSE(commands->GridLineItem->isChecked());
    EXPECT_EQ(commands->btnCellGrid->toolTip(), QStringLiteral("边框设置"));
    EXPECT_EQ(commands->btnCenterAcrossCells->toolTip(), QStringLiteral("合并及居中"));
}

TEST_F(SheetFormatCommandsTest, GridLineItemStartsAsTheWindowAsks)
{
    QMainWindow designer;
    auto *other = new platform::TF1BookProxy(&designer);
    SheetFormatCommands::Options options;
    options.gridLinesChecked = true;
    options.fontItemCaption = QStringLiteral("字体设置...");
    auto *c = new SheetFormatCommands(*other, &designer, options);
    EXPECT_TRUE(c->GridLineItem->isChecked());
    EXPECT_EQ(c->N4->text(), QStringLiteral("字体设置..."));
    // The item starts checked, so the first trigger unchecks it and hides the grid lines.
    c->GridLineItem->trigger();
    EXPECT_FALSE(other->book()->ShowGridLines());
    c->GridLineItem->trigger();
    EXPECT_TRUE(other->book()->ShowGridLines());
}

TEST_F(SheetFormatCommandsTest, FontSizeFromTheBoxReadsBackInTwentieths)
{
    ASSERT_GT(commands->cboFontName->count(), 0);
    // The boxes follow the cell only when its font is in the list, so a listed font has to be set
    // before the size can be read back.
    book().SetFontName(listedFont());
    commands->cboFontSize->setCurrentText(QStringLiteral("12"));
    // The handler is called directly, because setting the text in code does not stand for a user's
    // edit.
    commands->cboFontSizeChange();
    // The workbook counts font sizes in twentieths of a point: 12 × 20 = 240.
    EXPECT_EQ(book().FontSize(), 240);
    // Moves the box away from the cell's size, so that the synchronising call has something to
    // correct.
    commands->cboFontSize->setCurrentText(QStringLiteral("9"));
    commands->SyncFontBoxes();
    EXPECT_EQ(commands->cboFontSize->currentText(), QStringLiteral("12"));
    EXPECT_EQ(commands->cboFontName->currentText(), listedFont());
    // A size that is not a whole number is refused and the size stays.
    commands->cboFontSize->setCurrentText(QStringLiteral("12.5"));
    EXPECT_THROW(commands->cboFontSizeChange(), platform::EConvertError);
    EXPECT_EQ(book().FontSize(), 240);
}

TEST_F(SheetFormatCommandsTest, UnlistedFontLeavesBothBoxes)
{
    commands->cboFontName->setCurrentIndex(0);
    commands->cboFontSize->setCurrentText(QStringLiteral("14"));
    book().SetFontName(QStringLiteral("没有这种字体"));
    // The size of 20, one point, differs from the box's 14. The box still keeps 14, because an
    // unlisted name stops both updates and not only that of the name.
    book().SetFontSize(20);
    commands->SyncFontBoxes();
    EXPECT_EQ(commands->cboFontName->currentIndex(), 0);
    EXPECT_EQ(commands->cboFontSize->currentText(), QStringLiteral("14"));
}

TEST_F(SheetFormatCommandsTest, ButtonsFollowTheActiveCell)
{
    book().SetSelection(1, 1, 1, 1);
    book().SetFontBold(true);
    book().SetHAlign(HAlignRight);
    book().SetSelection(2, 1, 2, 1);
    book().SetFontItalic(true);
    book().SetHAlign(5); // fill: no button
    // Going back to the first cell makes the buttons read its formats and not those set last.
    book().SetSelection(1, 1, 1, 1);
    commands->SyncStyleButtons();
    EXPECT_TRUE(commands->btnBold->isChecked());
    EXPECT_FALSE(commands->btnItalic->isChecked());
    EXPECT_TRUE(commands->btnRight->isChecked());
    book().SetSelection(2, 1, 2, 1);
    commands->SyncStyleButtons();
    EXPECT_FALSE(commands->btnBold->isChecked());
    EXPECT_TRUE(commands->btnItalic->isChecked());
    // Alignment 5 belongs to no button, so even the one pressed for the previous cell has to come
    // up.
    for (QToolButton *b : { commands->btnLeft, commands->btnCenter, commands->btnRight, commands->btnCenterAcrossCells })
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
}

TEST_F(SheetFormatCommandsTest, ClickedButtonsShowTheSheetsState)
{
    commands->btnCenter->click();
    EXPECT_EQ(book().HAlign(), HAlignCenter);
    EXPECT_TRUE(commands->btnCenter->isChecked());
    // Pressing the active alignment again clears it, so the button must end up released; its state
    // is taken from the workbook.
    commands->btnCenter->click();
    EXPECT_EQ(book().HAlign(), HAlignGeneral);
    EXPECT_FALSE(commands->btnCenter->isChecked());
    commands->btnUnderline->click();
    EXPECT_TRUE(book().FontUnderline());
    EXPECT_TRUE(commands->btnUnderline->isChecked());
    commands->btnUnderline->click();
    EXPECT_FALSE(book().FontUnderline());
    EXPECT_FALSE(commands->btnUnderline->isChecked());
}

TEST_F(SheetFormatCommandsTest, BorderButtonAppliesThinBottomUntilAPresetIsChosen)
{
    book().SetSelection(2, 2, 2, 2);
    commands->btnCellGrid->click();
    EXPECT_EQ(side(book(), 2, 2, BorderSide::Bottom), 1);
    EXPECT_EQ(side(book(), 2, 2, BorderSide::Top), 0);
    // Choosing a preset applies it at once and also stores it for later clicks of the button.
    commands->PopupMenuEx2->choose(11);
    EXPECT_EQ(commands->borderTag(), 11);
    // With a single cell selected, all its sides are edges of the range, so the box preset draws
    // every one of them.
    EXPECT_EQ(side(book(), 2, 2, BorderSide::Top), 2);
    book().SetSelection(4, 4, 4, 4);
    commands->btnCellGrid->click();
    EXPECT_EQ(side(book(), 4, 4, BorderSide::Left), 2);
}

TEST_F(SheetFormatCommandsTest, FillColourDialogWhiteAndCancel)
{
    int shown = 0;
    QColor pick = Qt::red;
    bool ok = true;
    // Called in place of showing the dialog, and what it returns is the dialog's result. It
    // captures by reference, so changing pick or ok below steers the next dialog. The reference
    // cast throws if a dialog of another type arrives.
    ModalRunnerGuard runner([&](QWidget &w) {
        ++shown;
        auto &d = dynamic_cast<QColorDialog &>(w);
        d.setCurrentColor(pick);
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    int pattern = 0;
    uint32_t fg = 0, bg = 0;
    commands->btnFillColor->click();
    book().GetPattern(pattern, fg, bg);
    EXPECT_EQ(pattern, 1);
    // Colours keep red in the lowest byte: red is 0x0000FF, and blue, further down, is 0xFF0000.
    EXPECT_EQ(bg, 0x0000FFu);
    pick = Qt::white;
    commands->btnFillColor->click();
    book().GetPattern(pattern, fg, bg);
    EXPECT_EQ(pattern, 0);
    pick = Qt::blue;
    ok = false;
    commands->btnFontColor->click();
    // The cancelled dialog had blue selected, yet the font colour stays at its initial 0.
    EXPECT_EQ(book().FontColor(), 0u);
    ok = true;
    commands->btnFontColor->click();
    EXPECT_EQ(book().FontColor(), 0xFF0000u);
    // Counts the cancelled dialog too: two for the fill and two for the font.
    EXPECT_EQ(shown, 4);
}

TEST_F(SheetFormatCommandsTest, AlignmentDialogOpensOnTheCellAndWritesOnOk)
{
    book().SetHAlign(HAlignCenterAcross);
    book().SetVAlign(2);
    // Starts at -2 because -1 already means no item; a -2 left over would show that the dialog
    // never came up.
    int horizontalShown = -2, verticalShown = -2;
    bool ok = true;
    ModalRunnerGuard runner([&](QWidget &w) {
        auto &d = dynamic_cast<TfrmAlign &>(w);
        horizontalShown = d.horizontalItem();
        verticalShown = d.verticalItem();
        d.setHorizontalItem(3);
        // Leaves the vertical list without a choice, which is written as code 1 on OK.
        d.setVerticalItem(-1);
        d.CheckBox1->setChecked(true);
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ok = false;
    commands->CellAlignItem->trigger();
    // Centring across cells is code 7, the fifth item, so index 4; vertical code 2 is index 1.
    EXPECT_EQ(horizontalShown, 4);
    EXPECT_EQ(verticalShown, 1);
    // The runner changed the dialog's items before rejecting it, so this shows that nothing is
    // written until OK.
    EXPECT_EQ(book().HAlign(), HAlignCenterAcross);
    ok = true;
    commands->CellAlignItem->trigger();
    EXPECT_EQ(book().HAlign(), HAlignRight);
    EXPECT_EQ(book().VAlign(), 1);
    EXPECT_TRUE(book().WordWrap());
}

TEST_F(SheetFormatCommandsTest, SizeDialogShowsCentimetresAndKeepsBadTextsOpen)
{
    book().SetRowHeight(3, 400);
    book().SetSelection(3, 2, 3, 2);
    book().AddSelection(5, 1, 6, 1);
    // The dialog opens with the size at the active cell, so row 3 with its 400 twips supplies the
    // text 0.71.
    book().SetActiveCell(3, 2);
    QStringList shown;
    // Typed one after the other into the same dialog: the first two are refused, abc as no number
    // and 20 as above 14.45, and the third closes it.
    QStringList typed{ QStringLiteral("abc"), QStringLiteral("20"), QStringLiteral("1") };
    ModalRunnerGuard runner([&](QWidget &w) {
        auto &d = dynamic_cast<TfrmSetCell &>(w);
        shown << d.windowTitle() + QLatin1Char('|') + d.Label1->text() + QLatin1Char('|') + d.Edit1->text();
        for (const QString &t : typed) {
            d.Edit1->setText(t);
            d.BitBtn1->click();
            // The result becomes Accepted only once the text is valid; until then the dialog stays
            // open for the next try.
            if (d.result() == QDialog::Accepted)
                break;
        }
        return d.result();
    });
    // One answer for each of the two refusals, queued before the dialog opens.
    answers.answerButton(platform::IDOK).answerButton(platform::IDOK);
    commands->RowHeightItem->trigger();
    EXPECT_EQ(shown.value(0), QStringLiteral("单元格行高|行高|0.71"));
    ASSERT_EQ(answers.calls().size(), 2);
    EXPECT_EQ(answers.calls()[1].text, QStringLiteral("行高必须在 0 到 14.45 厘米之间"));
    for (int row : { 3, 5, 6 })
        EXPECT_EQ(book().RowHeight(row), 566) << row;

    typed = { QStringLiteral("2") };
    // 1134 twips show as 2, and accepting that 2 stores 1133, since 2 × 566.92 is 1133.84 and gets
    // truncated.
    book().SetColWidth(2, 1134);
    commands->ColWidthItem->trigger();
    EXPECT_EQ(shown.value(1), QStringLiteral("单元格列宽|列宽|2"));
    // The two selected ranges lie in columns 2 and 1, so both receive the width.
    EXPECT_EQ(book().ColWidth(1), 1133);
    EXPECT_EQ(book().ColWidth(2), 1133);
}

TEST_F(SheetFormatCommandsTest, FontDialogLeavesTheBoxesFontOnTheSelection)
{
    commands->cboFontName->setCurrentIndex(0);
    commands->cboFontSize->setCurrentText(QStringLiteral("16"));
    {
        ModalRunnerGuard runner([](QWidget &d) {
            auto &f = dynamic_cast<platform::DefaultFontDialog &>(d);
            // The dialog's size goes to the workbook's default font, 30 × 20 = 600. The selection
            // instead takes the font shown in the two boxes, 16 × 20 = 320.
            f.fontSize->setValue(30);
            return int(QDialog::Accepted);
        });
        commands->N4->trigger();
    }
    EXPECT_EQ(book().DefaultFontSize(), 600);
    EXPECT_EQ(book().FontName(), listedFont());
    EXPECT_EQ(book().FontSize(), 320);
}

TEST_F(SheetFormatCommandsTest, CancelledEditGivesTheArrowsBack)
{
    // Switches the arrow keys off, the state that a cancelled edit has to undo.
    book().SetAllowArrows(false);
    // Raises the workbook's notification by hand; the commands object listens for it and turns the
    // arrows on again.
    book().notifyCancelEdit(1, 1);
    EXPECT_TRUE(book().AllowArrows());
}

// A modal dialog without a display would wait for input that cannot come, so opening one throws
// instead.
TEST_F(SheetFormatCommandsTest, WithoutADisplayDialogsRefuseInsteadOfWaiting)
{
    // No runner: the offscreen platform has no display.
    EXPECT_THROW(commands->CellAlignItemClick(), ENoDisplay);
    EXPECT_THROW(commands->btnFillColorClick(), ENoDisplay);
    // The exception comes before anything is written, so the cell keeps its general alignment.
    EXPECT_EQ(book().HAlign(), HAlignGeneral);
}

} // namespace
