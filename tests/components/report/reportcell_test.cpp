/*
 * Checks the geometry of report lines and cells on objects built in memory. CreateLine makes the
 * cells; a test then changes text, widths, ownership or drag heights and reads back the heights
 * and rectangles worked out from them. Heights come first and rectangles last, because a
 * rectangle's bottom edge depends on the height of each line it covers.
 */
#include "components/report/reportline.h"
#include "components/report/textmetrics.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// A line of cells of the given widths, as a loaded layout holds them.
struct Line
{
    TReportLine line;
    // CreateLine takes the width of the whole line, so the cell width is multiplied by the count:
    // Line(1, 200) gives one cell of 200.
    explicit Line(int count, int width = 100) { line.CreateLine(0, count, width * count); }
    TReportCell &cell(int i) { return *line.Cells[i]; }
};

TEST(ReportCellTest, WidthNeverBelowTen)
{
    Line l(1);
    l.cell(0).SetCellWidth(5);
    EXPECT_EQ(l.cell(0).CellWidth, 10);
    l.cell(0).SetCellWidth(11);
    EXPECT_EQ(l.cell(0).CellWidth, 11);
}

TEST(ReportCellTest, CreateLineSplitsTheWidth)
{
    TReportLine line;
    // 100 / 3 is cut to 33, and the spare unit goes to no cell: the cells start at 0, 33 and 66
    // and end at 99.
    line.CreateLine(0, 3, 100);
    ASSERT_EQ(line.Cells.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line.Cells[i]->CellWidth, 33);
        EXPECT_EQ(line.Cells[i]->CellLeft, 33 * i);
        EXPECT_EQ(line.Cells[i]->CellIndex, i);
        EXPECT_EQ(line.Cells[i]->OwnerLine, &line);
    }
}

TEST(ReportCellTest, MarginIsAlwaysOne)
{
    TReportCell cell;
    cell.SetLeftMargin(7);
    EXPECT_EQ(cell.LeftMargin, 1);
    EXPECT_EQ(cell.GetLeftMargin(), 1);
}

TEST(ReportCellTest, MinimumHeights)
{
    Line l(1, 200);
    TReportCell &c = l.cell(0);
    c.CalcMinCellHeight();
    const int empty = c.MinCellHeight;
    c.SetCellText(QStringLiteral("汉"));
    EXPECT_EQ(c.MinCellHeight, empty); // an empty cell measures like 汉
    EXPECT_EQ(empty, measureTextHeight(fontForLogFont(c.logFont), 200, textFlags(0), QStringLiteral("汉")) + 4);

    c.SetCellText(QStringLiteral("AB"));
    const int plain = c.MinCellHeight;
    c.SetCellText(QStringLiteral("AB\r\n"));
    EXPECT_GT(c.MinCellHeight, plain); // one line of "A" taller
    c.SetCellText(QString(80, u'汉'));
    EXPECT_GT(c.MinCellHeight, 2 * plain); // wraps

    l.line.FixedHeight = true;
    c.CalcMinCellHeight();
    // The 80 characters are still in the cell, but a fixed line height ignores them and gives 20.
    EXPECT_EQ(c.MinCellHeight, 16 + 1 + 1 + 2);

    TReportLine narrowLine;
    narrowLine.CreateLine(0, 1, 2);
    // Written straight to the field, because SetCellWidth would raise 2 to 10.
    narrowLine.Cells[0]->CellWidth = 2; // as a damaged or hand-made layout may hold it
    narrowLine.Cells[0]->TopLineWidth = 3;
    narrowLine.Cells[0]->CalcMinCellHeight();
    EXPECT_EQ(narrowLine.Cells[0]->MinCellHeight, 3 + 18 + 1);
}

TEST(ReportCellTest, AddOwnedCellFlattensAndMovesText)
{
    TReportLine a, b, c;
    a.CreateLine(0, 1, 100);
    b.CreateLine(0, 1, 100);
    c.CreateLine(0, 1, 100);
    TReportCell &top = *a.Cells[0];
    TReportCell &mid = *b.Cells[0];
    TReportCell &low = *c.Cells[0];
    top.CellText = QStringLiteral("上");
    mid.CellText = QStringLiteral("中");
    // Low joins mid before mid joins top, so top has to take over a cell that already owns
    // another.
    mid.AddOwnedCell(&low);
    top.AddOwnedCell(&mid);
    EXPECT_EQ(top.OwnedCells, QList<TReportCell *>({ &mid, &low }));
    EXPECT_TRUE(mid.OwnedCells.isEmpty());
    EXPECT_EQ(low.OwnerCell, &top);
    EXPECT_EQ(top.CellText, QStringLiteral("上中"));
    EXPECT_TRUE(mid.CellText.isEmpty());
    // The cell itself, null and a cell already owned must each leave the count at 2.
    top.AddOwnedCell(&top);
    top.AddOwnedCell(nullptr);
    top.AddOwnedCell(&mid);
    EXPECT_EQ(top.GetOwnedCellCount(), 2);
    top.RemoveAllOwnedCell();
    EXPECT_EQ(low.OwnerCell, nullptr);
    EXPECT_EQ(top.GetOwnedCellCount(), 0);
}

TEST(ReportCellTest, MergedCellSpansTheLinesBelow)
{
    TReportLine a, b;
    a.CreateLine(10, 2, 200);
    b.CreateLine(10, 2, 200);
    a.LineTop = 20;
    b.LineTop = 60;
    a.DragHeight = 40;
    b.DragHeight = 30;
    TReportCell &owner = *a.Cells[0];
    owner.AddOwnedCell(b.Cells[0]);
    owner.CalcMinCellHeight();
    a.CalcLineHeight();
    b.CalcLineHeight();
    // Needs both line heights: the bottom edge is 20 + 40 + 30 = 90.
    owner.CalcCellRect();
    EXPECT_EQ(owner.MinCellHeight, 10);
    EXPECT_EQ(owner.CellRect, (IntRect { 10, 20, 110, 90 }));
    // Centred text: the text box sits in the middle of the merged area.
    const int d = 70 - owner.TextHeight;
    // Half units round up: a spare height of 51 gives 25.5 and moves the text down by 26.
    EXPECT_EQ(owner.TextRect.top, 20 + 1 + 1 + int(d / 2.0 + 0.5));
}

TEST(ReportLineTest, HeightsAndRectangles)
{
    TReportLine line;
    line.CreateLine(5, 2, 200);
    line.Cells[1]->CellDragHeight = 50;
    line.CalcLineHeight();
    EXPECT_EQ(line.CellsHeight, 50);
    // The larger height wins: 70 over the cells' 50, which puts the bottom edge at 170 once the
    // top is 100.
    line.DragHeight = 70;
    EXPECT_EQ(line.GetLineHeight(), 70);
    line.SetLineTop(100);
    const IntRect r = line.GetLineRect();
    EXPECT_EQ(r, (IntRect { 5, 100, 205, 170 }));
    EXPECT_EQ(line.Cells[1]->CellRect, (IntRect { 105, 100, 205, 170 }));
}

} // namespace

// A face GBK cannot hold is refused by name, the cell's face kept (before, stored as "?").
TEST(ReportCellTest, AFontFaceGbkCannotHoldIsRefused)
{
    report::LogFont font;
    font.setFace(QStringLiteral("黑体"));
    EXPECT_THROW(font.setFace(QStringLiteral("Noto 🍎 Sans")), platform::Exception);
    EXPECT_EQ(font.face(), QStringLiteral("黑体"));
}
