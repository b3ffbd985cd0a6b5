/*
 * Drives a workbook through its public calls and reads the results back, covering typed entries,
 * formats, borders, shifting, copying, row heights, the modified flag, the clipboard and automatic
 * sizes. Calls ending in RC name their cell, while formatting and editing calls act on the current
 * selection, so SetSelection has to come before them. Rows, columns and sheets count from 1, and
 * -1 in a range stands for whole rows or columns. Each test builds its own book and relies on the
 * order of its steps, since later expectations build on the sheet that earlier ones left.
 */
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/sheet/f1book.h"

using namespace platform;

namespace {

TEST(F1Book, EntriesBecomeValuesAsTyped)
{
    TF1Book b;
    struct Case
    {
        QString entry;
        int type;
        QString shown;
    } cases[] = {
        {"'007", int(CellKind::Text), "007"},
        {"1,234.5", int(CellKind::Number), "1,234.50"},
        {"12%", int(CellKind::Number), "12%"},
        {"2024-03-05", int(CellKind::Number), "2024-3-5"},
        {"14:30", int(CellKind::Number), "14:30"},
        {"true", int(CellKind::Bool), "TRUE"},
        {"=SUM(A1:A2)", int(CellKind::Formula), "=SUM(A1:A2)"},
        {"月销售", int(CellKind::Text), "月销售"},
        {"-3.25e2", int(CellKind::Number), "-325"},
    };
    // Each case gets its own row in column 1, and the checks after the loop depend on that order:
    // row 1 is '007, row 3 is 12% and row 4 is the date. A new case belongs at the end of the
    // table.
    int row = 1;
    for (const Case &c : cases) {
        b.SetEntryRC(row, 1, c.entry);
        EXPECT_EQ(b.TypeRC(row, 1), c.type) << qPrintable(c.entry);
        EXPECT_EQ(b.TextRC(row, 1), c.shown) << qPrintable(c.entry);
        ++row;
    }
    EXPECT_DOUBLE_EQ(b.NumberRC(3, 1), 0.12);
    // The editor shows what gives the same value when typed again.
    EXPECT_EQ(b.EntryRC(1, 1), "'007");
    EXPECT_EQ(b.EntryRC(3, 1), "12%");
    EXPECT_EQ(b.EntryRC(4, 1), "2024-3-5");
    b.SetEntryRC(1, 1, "");
    EXPECT_EQ(b.TypeRC(1, 1), int(CellKind::Empty));
}

TEST(F1Book, FormatsActOnEveryRangeOfTheSelection)
{
    TF1Book b;
    b.SetNumberRC(2, 2, 1234.5678);
    b.SetNumberRC(7, 3, -1234.5678);
    b.SetSelection(2, 2, 3, 2);
    b.AddSelection(7, 3, 7, 3);
    EXPECT_EQ(b.SelectionCount(), 2);
    // The section after the semicolon serves negative numbers and brings its own minus sign, so
    // -1234.5678 shows as -1,234.57. The colour tag adds nothing to the text.
    b.SetNumberFormat("#,##0.00;[Red]-#,##0.00");
    // The size is set in points but read back in twentieths of a point: 12 gives 240, and the 180
    // of an untouched cell is 9 points.
    b.SetFontSize(12);
    b.SetFontBold(true);
    EXPECT_EQ(b.TextRC(2, 2), "1,234.57");
    EXPECT_EQ(b.TextRC(7, 3), "-1,234.57");
    // Reads come from the active cell: the start of the last range given.
    EXPECT_EQ(b.FontSize(), 240);
    EXPECT_TRUE(b.FontBold());
    // Cell (3, 2) holds no value, yet it lies in the first range, so formatting must reach blank
    // cells too.
    b.SetActiveCell(3, 2);
    EXPECT_TRUE(b.FontBold());
    b.SetSelection(4, 2, 4, 2);
    EXPECT_FALSE(b.FontBold());
    EXPECT_EQ(b.FontSize(), 180);
    EXPECT_EQ(b.NumberFormat(), "General");
}

TEST(F1Book, BordersSetSidesAndOutlineAndKeepMinusOne)
{
    TF1Book b;
    b.SetSelection(2, 2, 3, 3);
    b.SetBorder(1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0); // all thin
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c)
            for (int side = 0; side < 4; ++side)
                EXPECT_EQ(b.styleAt(r, c).borders[side].style, 1);
    // The first argument draws only the outer edge of the selection, and -1 leaves a side as it
    // was. In the 2 by 2 block, cell (2, 2) therefore gets style 2 at its top and left, while its
    // right side, an inner line, stays 1.
    b.SetBorder(2, -1, -1, -1, -1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF); // thick box
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Top).style, 2);
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Left).style, 2);
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Right).style, 1); // inner line kept
    EXPECT_EQ(b.styleAt(3, 3).border(BorderSide::Bottom).color, 0xFFu);
    // A side argument applies to every selected cell, not just the outline: the bottom of (2, 2)
    // lies inside the block and still becomes 6.
    b.SetBorder(-1, -1, -1, -1, 6, 0, 0, 0, 0, 0, 0); // double bottom only
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Bottom).style, 6);
    EXPECT_EQ(b.styleAt(2, 2).border(BorderSide::Top).style, 2);
    // Unlike -1, a style of 0 removes the line.
    b.SetBorder(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(b.styleAt(3, 3).border(BorderSide::Right).style, 0);
}

TEST(F1Book, InsertAndDeleteMoveCellsSizesAndBreaks)
{
    TF1Book b;
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c)
            b.SetEntryRC(r, c, QStringLiteral("%1%2").arg(QChar(u'A' + c - 1)).arg(r));
    b.SetRowHeight(4, 600);
    b.AddRowPageBreak(5);

    b.SetSelection(2, 1, 3, 1);
    // Shifting by rows moves entire rows although only column 1 is selected. Two rows go in at row
    // 2, so B2 lands in row 4, the height of row 4 moves to row 6 and the last row goes from 5 to
    // 7.
    b.EditInsert(F1ShiftRows);
    EXPECT_EQ(b.TextRC(2, 1), "");
    EXPECT_EQ(b.TextRC(4, 2), "B2");
    EXPECT_EQ(b.RowHeight(6), 600);
    EXPECT_EQ(b.LastRow(), 7);

    // The selection still covers the two inserted rows, so deleting them restores the earlier
    // layout.
    b.EditDelete(F1ShiftRows);
    EXPECT_EQ(b.TextRC(2, 3), "C2");
    EXPECT_EQ(b.RowHeight(4), 600);

    b.SetSelection(1, 1, 2, 1);
    // Only rows 1 and 2 close up; row 3 keeps A3 in column 1.
    b.EditDelete(F1ShiftHorizontal); // cells to the right move left
    EXPECT_EQ(b.TextRC(1, 1), "B1");
    EXPECT_EQ(b.TextRC(3, 1), "A3");
    b.SetSelection(2, 2, 2, 2);
    // Only column 2 moves. After the previous step it held B1, C2, B3 from the top, so C2 drops to
    // row 3 and B3 to row 4.
    b.EditInsert(F1ShiftVertical); // cells below move down
    EXPECT_EQ(b.TextRC(2, 2), "");
    EXPECT_EQ(b.TextRC(3, 2), "C2");
    EXPECT_EQ(b.TextRC(4, 2), "B3");

    // The report engine drops the label column: all rows, whole columns.
    b.DeleteRange(-1, 1, -1, 1, F1ShiftCols);
    EXPECT_EQ(b.TextRC(3, 1), "C2");
    EXPECT_EQ(b.TextRC(4, 1), "B3");
}

TEST(F1Book, FailingOperationsRaiseAndChangeNothing)
{
    TF1Book b;
    // An empty sheet still gives a valid last cell: the designer selects rows 1..LastRow.
    EXPECT_EQ(b.LastRow(), 1);
    EXPECT_EQ(b.LastCol(), 1);
    b.SetSelection(1, 2, b.LastRow(), 2);
    // Not wrapped in a throw check: deleting the rows of an empty sheet must succeed quietly.
    b.EditDelete(F1ShiftRows);
    b.SetEntryRC(1, 1, "x");
    b.SetSelection(1, 1, 1, 1);
    // A known alignment is set first, so that the refused value 9 can be seen to leave it in
    // place.
    b.SetHAlign(F1HAlignRight);
    EXPECT_THROW(b.TextRC(0, 1), EF1BookError);
    EXPECT_THROW(b.SetSelection(1, 0, 2, 2), EF1BookError);
    EXPECT_THROW(b.SetHAlign(9), EF1BookError);
    EXPECT_EQ(b.HAlign(), F1HAlignRight);
    // A book must keep at least one sheet, and this is its only one.
    EXPECT_THROW(b.DeleteSheets(1, 1), EF1BookError);
    EXPECT_THROW(b.SetSheet(2), EF1BookError);
    EXPECT_THROW(b.EditDelete(5), EF1BookError);
    EXPECT_THROW(b.SetPrintArea("A1:ZZZZ2"), EF1BookError);
    // Titles must be whole rows or columns, such as $3:$3, so a block of cells is refused.
    EXPECT_THROW(b.SetPrintTitles("A1:B2"), EF1BookError);
    EXPECT_THROW(b.SelectionEx(1), EF1BookError);
    EXPECT_EQ(b.TextRC(1, 1), "x");
}

TEST(F1Book, ReportEngineSheetSteps)
{
    // Template on sheet 1, output appended as sheet 2, copies with formats and heights,
    // then the template goes and the output becomes sheet 1.
    TF1Book b;
    b.SetEntryRC(1, 1, "页标题区");
    b.SetEntryRC(1, 2, "月报");
    b.SetSelection(1, 2, 1, 2);
    b.SetFontBold(true);
    b.SetRowHeight(1, 600);
    b.SetColWidth(2, 2000);
    b.SetPrintGridLines(true);
    b.InsertSheets(b.NumSheets() + 1, 1);
    EXPECT_EQ(b.NumSheets(), 2);
    EXPECT_EQ(b.Sheet(), 1);
    // The target comes first (sheet, then first row, first column, last row, last column),
    // followed by the source book, its sheet and its range in the same order. Here row 1 of the
    // template lands in row 3 of sheet 2, bringing its height along.
    b.CopyRangeEx(2, 3, 1, 3, b.LastCol(), b.SS(), 1, 1, 1, 1, b.LastCol());
    b.SetSheet(2);
    b.SetColWidth(2, 2000);
    b.SetShowGridLines(false);
    b.SetSheet(1);
    EXPECT_TRUE(b.ShowGridLines());
    b.DeleteSheets(1, 1);
    // With the template deleted, the output sheet has moved up to number 1.
    b.SetSheet(1);
    EXPECT_EQ(b.TextRC(3, 2), "月报");
    EXPECT_TRUE(b.styleAt(3, 2).bold);
    EXPECT_EQ(b.RowHeight(3), 600);
    EXPECT_FALSE(b.ShowGridLines());
    EXPECT_FALSE(b.PrintGridLines()); // print settings belong to the sheet
    b.DeleteRange(-1, 1, -1, 1, F1ShiftCols);
    b.SetSelection(3, -1, 3, -1);
    b.SetPrintTitlesFromSelection();
    EXPECT_EQ(b.PrintTitles(), "$3:$3");
    b.SetSelection(2, 1, 5, 3);
    b.SetPrintAreaFromSelection();
    EXPECT_EQ(b.PrintArea(), "$A$2:$C$5");
    b.SetPrintTitles("");
    EXPECT_EQ(b.PrintTitles(), "");
}

TEST(F1Book, CopiedRowsAreTheSourceAsItWasWhereverItComesFrom)
{
    // Within a sheet, overlapping: each row lands as it was before the copy began.
    TF1Book b;
    for (int r = 1; r <= 3; ++r)
        b.SetEntryRC(r, 1, QStringLiteral("行%1").arg(r));
    b.SetRowHeight(2, 600);
    // Rows 1 to 3 go to rows 2 to 4. Writing downwards straight from the live sheet would
    // overwrite row 2 before it was read and repeat 行1 in every target row.
    b.CopyRangeEx(1, 2, -1, 4, -1, b.SS(), 1, 1, -1, 3, -1);
    EXPECT_EQ(b.TextRC(2, 1), "行1");
    EXPECT_EQ(b.TextRC(3, 1), "行2");
    EXPECT_EQ(b.TextRC(4, 1), "行3");
    EXPECT_EQ(b.RowHeight(2), kDefaultRowHeight);
    EXPECT_EQ(b.RowHeight(3), 600);

    // Across sheets a narrower row over a wider one: the cells the source leaves blank
    // are cleared, those beyond it stay, and the row holds no more cells than it shows.
    b.InsertSheets(2, 1);
    b.SetSheet(2);
    for (int c = 1; c <= 6; ++c)
        b.SetEntryRC(1, c, QStringLiteral("旧%1").arg(c));
    b.SetSheet(1);
    b.SetEntryRC(7, 1, "0.0001");
    b.SetEntryRC(7, 3, "'007");
    // Source row 7 fills only columns 1 and 3 of the four copied. Column 2 of the target is
    // therefore cleared, while column 5 lies outside the range and keeps its old text.
    b.CopyRangeEx(2, 1, 1, 1, 4, b.SS(), 1, 7, 1, 7, 4);
    b.SetSheet(2);
    EXPECT_EQ(b.NumberRC(1, 1), 0.0001);
    EXPECT_EQ(b.TextRC(1, 2), "");
    EXPECT_EQ(b.TextRC(1, 3), "007");
    EXPECT_EQ(b.TextRC(1, 5), "旧5");
    b.CopyRangeEx(2, 2, -1, 2, -1, b.SS(), 1, 7, -1, 7, -1);
    // The internal lists count from 0, so this is row 2 of sheet 2. Its source ends at column 3,
    // and a whole-row copy must not reserve room beyond that.
    EXPECT_EQ(b.workbook().sheets[1].rows[1].capacity(), 3u);

    // From another book: the style comes across by what it is.
    TF1Book other;
    other.SetEntryRC(1, 1, "加粗");
    other.SetSelection(1, 1, 1, 1);
    other.SetFontBold(true);
    // A cell refers to its style by a position in its own book's style table, so that position
    // cannot simply be carried into another book.
    b.CopyRangeEx(2, 5, 1, 5, 1, other.SS(), 1, 1, 1, 1, 1);
    EXPECT_EQ(b.TextRC(5, 1), "加粗");
    EXPECT_TRUE(b.styleAt(5, 1).bold);
}

TEST(F1Book, RowHeightsSetInAnyOrderKeepTheirRows)
{
    TF1Book b;
    b.SetEntryRC(12, 1, "x");
    // Rows come unsorted, row 3 comes twice so that the later 600 must win, and a height of 0 must
    // survive as a value distinct from the default.
    for (const auto &[row, twips] : {std::pair{10, 400}, {3, 500}, {7, 0}, {3, 600}, {1, kDefaultRowHeight}})
        b.SetRowHeight(row, twips);
    const auto heights = [&b] {
        QList<int> out;
        for (int r = 1; r <= 12; ++r)
            out << b.RowHeight(r);
        return out;
    };
    const int d = kDefaultRowHeight;
    EXPECT_EQ(heights(), QList<int>({d, d, 600, d, d, d, 0, d, d, 400, d, d}));
    b.InsertRange(5, -1, 6, -1, F1ShiftRows);
    EXPECT_EQ(heights(), QList<int>({d, d, 600, d, d, d, d, d, 0, d, d, 400}));
    // Row 9 held the zero height and goes with its row; the 400 moves from row 12 back to row 10.
    b.DeleteRange(8, -1, 9, -1, F1ShiftRows);
    EXPECT_EQ(heights(), QList<int>({d, d, 600, d, d, d, d, d, d, 400, d, d}));
    // A copied row of the default height drops the entry the target row had.
    b.CopyRangeEx(1, 3, -1, 3, -1, b.SS(), 1, 2, -1, 2, -1);
    EXPECT_EQ(b.RowHeight(3), d);

    TF1Book reread;
    reread.LoadFromBytes(b.SaveToBytes(F1FileFormulaOne5));
    EXPECT_TRUE(reread.workbook().sheets == b.workbook().sheets);
    EXPECT_EQ(reread.RowHeight(10), 400);
    EXPECT_EQ(reread.RowHeight(1), d);
}

TEST(F1Book, ModifiedFollowsContentNotSelection)
{
    TF1Book b;
    QSignalSpy sel(&b, &TF1Book::SelChange);
    EXPECT_FALSE(b.Modified());
    b.SetSelection(2, 2, 2, 2);
    EXPECT_FALSE(b.Modified());
    EXPECT_EQ(sel.count(), 1);
    b.SetEntryRC(2, 2, "1");
    EXPECT_TRUE(b.Modified());
    b.SetModified(false);
    // The flag is cleared first so that this call alone is tested: a setting of the control is not
    // content, whereas the italic font below is.
    b.SetAllowArrows(false);
    EXPECT_FALSE(b.Modified());
    b.SetFontItalic(true);
    EXPECT_TRUE(b.Modified());
}

TEST(F1Book, ClearKindsAndClipboard)
{
    TF1Book b;
    b.SetNumberRC(1, 1, 0.5);
    b.SetSelection(1, 1, 1, 1);
    b.SetNumberFormat("0%");
    b.EditCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "50%\r\n");
    b.SetSelection(3, 2, 3, 2);
    b.EditPaste();
    EXPECT_EQ(b.TextRC(3, 2), "50%");
    b.SetSelection(1, 1, 1, 1);
    b.EditClear(F1ClearValues);
    EXPECT_EQ(b.TypeRC(1, 1), int(CellKind::Empty));
    EXPECT_EQ(b.NumberFormat(), "0%");
    b.EditClear(F1ClearFormats);
    EXPECT_EQ(b.NumberFormat(), "General");
    // Text from another program is entered as typed.
    QApplication::clipboard()->setText("1\t'2\r\nx\r\n");
    b.SetSelection(5, 1, 5, 1);
    b.EditPaste();
    EXPECT_EQ(b.TypeRC(5, 1), int(CellKind::Number));
    EXPECT_EQ(b.TextRC(5, 2), "2");
    EXPECT_EQ(b.TextRC(6, 1), "x");
}

TEST(F1Book, AutoSizesFitTextAndDefaultsReset)
{
    TF1Book b;
    b.SetEntryRC(1, 1, "短");
    b.SetEntryRC(2, 1, "一段比较长的文字内容");
    b.SetColWidthAuto(1, 1, 2, 1, false);
    const int fitted = b.ColWidth(1);
    // Fitting to row 1 alone must narrow the column again, so an automatic width can shrink as
    // well as grow.
    b.SetColWidthAuto(1, 1, 1, 1, false);
    EXPECT_LT(b.ColWidth(1), fitted);
    b.SetColWidthAuto(1, 1, 2, 1, true);
    EXPECT_EQ(b.ColWidth(1), kDefaultColWidth);
    b.SetSelection(1, 1, 1, 1);
    b.SetFontSize(24);
    b.SetRowHeightAuto(1, 1, 1, 1, false);
    // 24 points are 480 twips, and the row needs more than the bare font size.
    EXPECT_GT(b.RowHeight(1), 24 * 20);
    b.SetRowHeightAuto(1, 1, 1, 1, true);
    EXPECT_EQ(b.RowHeight(1), kDefaultRowHeight);
}

} // namespace
