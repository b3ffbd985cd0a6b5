/*
 * Drives a ReportSheet without a window and checks cell widths, owner links, line positions and
 * the Modified flag after editing calls and mouse drags. The Sheet helper supplies a 640 by 900
 * page with 20-pixel margins and records the messages the sheet sends. A typical test lays out a
 * table, selects cells by line and column, calls an operation that works on that selection and
 * reads the geometry back. The save tests go on to a layout file in a temporary directory, compare
 * its bytes or load it again, once also in the print engine.
 */
#include "components/report/reportsheet.h"
#include "components/report/reportstyle.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A sheet with an A4-like page and margins of 20 pixels, so the numbers stay simple.
struct Sheet
{
    ReportSheet sheet;
    QStringList messages;
    Sheet()
    {
        // The handler captures this, so a Sheet has to stay where it was built; a copy would still
        // write into the first one's messages.
        sheet.OnMessage = [this](const QString &text, const QString &) { messages << text; };
        sheet.NoPageSetSize(640, 900);
        // The layout is changed on a copy and handed back whole, so the sheet takes the margins
        // and the page size in one step.
        ReportLayout l = sheet.copyLayout();
        l.leftMargin = l.topMargin = l.rightMargin = l.bottomMargin = 20;
        l.pageWidth = 640;
        l.pageHeight = 900;
        sheet.setLayout(std::move(l));
    }
    // A table of the given cell widths per line, laid out from the left margin.
    void table(const QList<QList<int>> &widths)
    {
        // The first width list sets the column count. Lines can only be shortened below, so the
        // first list must be the longest. ASSERT_TRUE compiles here because the helper returns
        // void.
        ASSERT_TRUE(sheet.NewTable(int(widths[0].size()), int(widths.size())));
        for (int l = 0; l < widths.size(); ++l) {
            TReportLine *line = sheet.line(l);
            // DeleteCell works on the selection, so the last cell is selected alone before each
            // call. A width list needs at least one entry: DeleteCell also removes a line whose
            // last cell goes, and line would then point at a deleted line.
            while (line->Cells.size() > widths[l].size()) {
                sheet.RemoveAllSelectedCell();
                sheet.AddSelectedCell(line->Cells.last());
                sheet.DeleteCell();
            }
            for (int c = 0; c < widths[l].size(); ++c)
                line->Cells[c]->SetCellWidth(widths[l][c]);
        }
        // The widths were set cell by cell, so positions are recomputed here before a test reads
        // CellLeft, CellRect or LineTop.
        sheet.UpdateLines();
        sheet.RemoveAllSelectedCell();
    }
    // Looks the cell up by its present position. After an insertion, deletion or merge the same
    // indexes can name another cell, so a test that follows one cell keeps the pointer.
    TReportCell *cell(int l, int c) { return sheet.line(l)->Cells[c]; }
    QList<int> widths(int l)
    {
        QList<int> w;
        // as_const keeps the range loop from detaching the list.
        for (const TReportCell *c : std::as_const(sheet.line(l)->Cells))
            w << c->CellWidth;
        return w;
    }
    // Replaces the selection and keeps the order given, which matters where a test compares
    // selection() as a list.
    void select(const QList<QPair<int, int>> &cells)
    {
        sheet.RemoveAllSelectedCell();
        for (const auto &[l, c] : cells)
            sheet.AddSelectedCell(cell(l, c));
    }
    // The point is in unzoomed sheet coordinates. For the owner of a merged area the rectangle
    // reaches down over the covered lines, so the centre can lie in a lower line.
    QPoint centre(TReportCell *c) { return { (c->CellRect.left + c->CellRect.right) / 2, (c->CellRect.top + c->CellRect.bottom) / 2 }; }
};

// The width between the margins is shared out: 640 - 20 - 20 = 600, so three columns get 200 each
// and the last ends at 620.
TEST(ReportSheetTest, NewTableSpansTheMarginsAndRefusesAFilledSheet)
{
    Sheet s;
    ASSERT_TRUE(s.sheet.NewTable(3, 2));
    ASSERT_EQ(s.sheet.lines().size(), 2u);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(s.widths(l), QList<int>({ 200, 200, 200 }));
        EXPECT_EQ(s.cell(l, 0)->CellLeft, 20);
        EXPECT_EQ(s.cell(l, 2)->CellLeft + s.cell(l, 2)->CellWidth, 620);
    }
    EXPECT_EQ(s.sheet.line(0)->LineTop, 20);
    EXPECT_EQ(s.sheet.line(1)->LineTop, 20 + s.sheet.line(0)->GetLineHeight());
    EXPECT_TRUE(s.sheet.Modified);
    // A sheet that already has lines refuses a new table and says so once; the two lines stay the
    // document being edited.
    EXPECT_FALSE(s.sheet.NewTable(2, 2));
    EXPECT_EQ(s.messages, QStringList({ QStringLiteral("关闭正在编辑的文件后，才能建立新表格。") }));
}

// Merging works differently in the two directions. Cells side by side become one cell of the
// summed width, 100 + 100 = 200, while the cell below stays in its line and is linked to the owner
// through OwnerCell and OwnedCells.
TEST(ReportSheetTest, CombineTwoByTwoAndSplitBack)
{
    Sheet s;
    s.table({ { 100, 100, 100 }, { 100, 100, 100 }, { 100, 100, 100 } });
    s.cell(1, 1)->SetCellText(QStringLiteral("乙"));
    s.select({ { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    TReportCell *owner = s.cell(0, 0);
    ASSERT_EQ(s.sheet.selection(), QList<TReportCell *>({ owner }));
    EXPECT_EQ(s.widths(0), QList<int>({ 200, 100 }));
    EXPECT_EQ(s.widths(1), QList<int>({ 200, 100 }));
    ASSERT_EQ(owner->OwnedCells, QList<TReportCell *>({ s.cell(1, 0) }));
    EXPECT_EQ(s.cell(1, 0)->OwnerCell, owner);
    EXPECT_EQ(owner->CellRect.bottom, s.sheet.line(1)->LineTop + s.sheet.line(1)->GetLineHeight());
    // The merged area answers with its owner everywhere.
    EXPECT_EQ(s.sheet.CellFromPoint(s.centre(s.cell(1, 0))), owner);

    ASSERT_TRUE(s.sheet.CanSplit());
    // Splitting undoes the link between the lines, not the joining within a line: both lines keep
    // 200 and 100, and the lower cell answers to the mouse for itself again.
    s.sheet.SplitCell();
    EXPECT_TRUE(owner->OwnedCells.isEmpty());
    EXPECT_EQ(s.cell(1, 0)->OwnerCell, nullptr);
    EXPECT_EQ(s.widths(0), QList<int>({ 200, 100 }));
    EXPECT_EQ(s.widths(1), QList<int>({ 200, 100 }));
    EXPECT_EQ(s.sheet.CellFromPoint(s.centre(s.cell(1, 0))), s.cell(1, 0));
}

TEST(ReportSheetTest, CombineRefusesWhatIsNoRectangle)
{
    const QList<QList<QPair<int, int>>> cases = {
        { { 0, 0 }, { 1, 0 }, { 1, 1 } }, // lines of different spans
        { { 0, 0 }, { 0, 2 } }, // a gap in the line
        { { 0, 0 }, { 2, 0 } }, // lines not next to each other
    };
    for (const auto &selection : cases) {
        Sheet s;
        s.table({ { 100, 100, 100 }, { 100, 100, 100 }, { 100, 100, 100 } });
        s.select(selection);
        // Building the table has set the flag, so it is cleared here; otherwise the check below
        // could not tell whether the refused merge touched it.
        s.sheet.Modified = false;
        EXPECT_FALSE(s.sheet.CombineCell());
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(s.widths(l), QList<int>({ 100, 100, 100 }));
        EXPECT_FALSE(s.sheet.Modified);
    }
}

TEST(ReportSheetTest, CombiningAMergedAreaWithItsNeighboursDetachesEveryLink)
{
    Sheet s;
    s.table({ { 100, 100 }, { 100, 100 }, { 100, 100 } });
    s.select({ { 0, 0 }, { 1, 0 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    // The merged column and the column beside it, over all three lines.
    s.select({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 2, 0 }, { 2, 1 } });
    // The selection names the owner (0,0) but not the covered cell (1,0). The new merge has to
    // take that cell along and relink it, or it would keep pointing at an old area.
    ASSERT_TRUE(s.sheet.CombineCell());
    TReportCell *owner = s.cell(0, 0);
    EXPECT_EQ(owner->OwnedCells.size(), 2);
    for (int l = 0; l < 3; ++l) {
        ASSERT_EQ(s.sheet.line(l)->Cells.size(), 1);
        EXPECT_EQ(s.cell(l, 0)->CellWidth, 200);
        EXPECT_EQ(s.cell(l, 0)->OwnerCell, l == 0 ? nullptr : owner);
    }
}

TEST(ReportSheetTest, DeleteCellFreesOwnedCellsAndEmptyLines)
{
    Sheet s;
    s.table({ { 100, 100 }, { 100 }, { 100, 100 } });
    s.select({ { 0, 0 }, { 1, 0 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    s.sheet.DeleteCell(); // the owner and the cell it covers, which was its line's only cell
    ASSERT_EQ(s.sheet.lines().size(), 2u);
    EXPECT_EQ(s.widths(0), QList<int>({ 100 }));
    EXPECT_EQ(s.cell(0, 0)->CellLeft, 20);
    EXPECT_TRUE(s.sheet.selection().isEmpty());
    EXPECT_EQ(s.sheet.celldisp(), nullptr);
    EXPECT_EQ(s.sheet.line(1)->LineTop, s.sheet.line(0)->LineTop + s.sheet.line(0)->GetLineHeight());
}

TEST(ReportSheetTest, DeleteLineReleasesCellsCoveredFromIt)
{
    Sheet s;
    s.table({ { 100, 100 }, { 100, 100 }, { 100, 100 } });
    s.select({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    // The pointer is kept because this cell survives while its line index drops from 1 to 0.
    TReportCell *second = s.cell(1, 0);
    s.select({ { 0, 1 } });
    s.sheet.DeleteLine();
    ASSERT_EQ(s.sheet.lines().size(), 2u);
    EXPECT_EQ(second->OwnerCell, nullptr);
    EXPECT_EQ(s.sheet.line(0)->Cells[0], second);
    // Indexes count after the deletion: cell(1, 0) is the first cell of what was the third line.
    EXPECT_EQ(s.sheet.celldisp(), s.cell(1, 0));
    // A cell covered from a deleted line is hit by the mouse again.
    EXPECT_EQ(s.sheet.CellFromPoint(s.centre(second)), second);
}

TEST(ReportSheetTest, LinesAndCellsAreAddedAndInserted)
{
    Sheet s;
    s.table({ { 100, 150 } });
    s.cell(0, 1)->SetCellText(QStringLiteral("单价"));
    s.select({ { 0, 1 } });
    s.sheet.InsertLine();
    s.sheet.AddLine();
    ASSERT_EQ(s.sheet.lines().size(), 3u);
    EXPECT_EQ(s.cell(0, 1)->CellText, QStringLiteral("单价")); // a full copy before the line
    EXPECT_TRUE(s.cell(2, 1)->CellText.isEmpty()); // a format copy after the last
    EXPECT_EQ(s.widths(2), QList<int>({ 100, 150 }));
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(s.sheet.line(l)->LineIndex, l);

    s.select({ { 1, 0 } });
    s.sheet.InsertCell();
    s.sheet.AddCell();
    // InsertCell puts a 100-pixel copy before the selected cell, and AddCell puts a copy of the
    // last cell, 150 wide, at the end.
    EXPECT_EQ(s.widths(1), QList<int>({ 100, 100, 150, 150 }));
    EXPECT_EQ(s.cell(1, 3)->CellLeft, 20 + 100 + 100 + 150);
    s.select({ { 0, 0 }, { 0, 1 } });
    s.sheet.AddLine(); // two cells selected: nothing
    EXPECT_EQ(s.sheet.lines().size(), 3u);
}

TEST(ReportSheetTest, VSplitMakesPartsOfTwelvePixelsAtLeast)
{
    Sheet s;
    s.table({ { 30, 100 } });
    s.select({ { 0, 0 } });
    s.sheet.VSplitCell(5);
    // Five parts were asked for, but 30 pixels give three parts of 10; the neighbour keeps its
    // 100.
    EXPECT_EQ(s.widths(0), QList<int>({ 10, 10, 10, 100 }));
}

// Both the owner and the cell it covers are cut in two, 120 / 2 = 60, and the halves are linked
// again column by column, giving two merged areas instead of one.
TEST(ReportSheetTest, VSplitSplitsAMergedAreaColumnByColumn)
{
    Sheet s;
    s.table({ { 120 }, { 120 } });
    s.select({ { 0, 0 }, { 1, 0 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    s.sheet.VSplitCell(2);
    EXPECT_EQ(s.widths(0), QList<int>({ 60, 60 }));
    EXPECT_EQ(s.widths(1), QList<int>({ 60, 60 }));
    EXPECT_EQ(s.cell(0, 0)->OwnedCells, QList<TReportCell *>({ s.cell(1, 0) }));
    EXPECT_EQ(s.cell(0, 1)->OwnedCells, QList<TReportCell *>({ s.cell(1, 1) }));
}

TEST(ReportSheetTest, ShareAlikeGivesTheRestToTheLastSelected)
{
    Sheet s;
    s.table({ { 10, 20, 31 } });
    s.select({ { 0, 0 }, { 0, 1 }, { 0, 2 } });
    s.sheet.ShareAlikeCell();
    // 10 + 20 + 31 = 61 pixels make 20 for each of the three, and the remaining pixel goes to the
    // last, so the total width does not change.
    EXPECT_EQ(s.widths(0), QList<int>({ 20, 20, 21 }));
}

TEST(ReportSheetTest, MouseSelection)
{
    Sheet s;
    s.table({ { 100, 100, 100 }, { 100, 100, 100 }, { 100, 100, 100 } });
    s.select({ { 1, 1 }, { 2, 1 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    // A plain drag from (0,0) into the merged area selects its owner and replaces the selection.
    s.select({ { 2, 2 } });
    s.sheet.StartMouseSelect(s.centre(s.cell(0, 0)), false);
    s.sheet.MouseMoveHandler(s.centre(s.cell(2, 0)) + QPoint(101, 0), false);
    QList<TReportCell *> expected { s.cell(0, 0), s.cell(0, 1), s.cell(1, 0), s.cell(1, 1), s.cell(2, 0) };
    // Sorting by address makes the comparison independent of the order in which the drag collected
    // the cells.
    auto sorted = [](QList<TReportCell *> l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(sorted(s.sheet.selection()), sorted(expected));
    // Shift keeps what was selected.
    s.select({ { 2, 2 } });
    s.sheet.StartMouseSelect(s.centre(s.cell(0, 0)), true);
    s.sheet.MouseMoveHandler(s.centre(s.cell(0, 0)), true);
    EXPECT_EQ(s.sheet.selection(), QList<TReportCell *>({ s.cell(2, 2), s.cell(0, 0) }));
}

TEST(ReportSheetTest, BoundaryDragMovesTheBoundaryWhereItLinesUp)
{
    Sheet s;
    s.table({ { 100, 100 }, { 100, 100 }, { 150, 50 } });
    const int edge = 120; // right edge of the first column in the first two lines
    // The press is one pixel inside the edge at 120, close enough to take hold of the boundary.
    // The last two arguments are the client size that limits the drag.
    SheetDrag drag = s.sheet.StartMouseDrag({ edge - 1, s.centre(s.cell(0, 0)).y() }, 640, 900);
    ASSERT_EQ(drag.kind, SheetDrag::Boundary);
    s.sheet.moveDrag(drag, { edge + 30, 0 });
    ASSERT_TRUE(s.sheet.finishDrag(drag));
    EXPECT_EQ(s.widths(0), QList<int>({ 130, 70 }));
    EXPECT_EQ(s.widths(1), QList<int>({ 130, 70 }));
    EXPECT_EQ(s.widths(2), QList<int>({ 150, 50 }));
    EXPECT_EQ(s.cell(1, 1)->CellLeft + s.cell(1, 1)->CellWidth, 220);
}

TEST(ReportSheetTest, BoundaryDragOfASelectedCellMovesOnlyItsLineAndStopsBeforeTheNextEdge)
{
    Sheet s;
    s.table({ { 100, 100 }, { 100, 100 } });
    s.select({ { 1, 0 } });
    SheetDrag drag = s.sheet.StartMouseDrag({ 119, s.centre(s.cell(1, 0)).y() }, 640, 900);
    s.sheet.moveDrag(drag, { 600, 0 });
    EXPECT_EQ(drag.pos, 210); // 10 pixels before the neighbour's right edge
    ASSERT_TRUE(s.sheet.finishDrag(drag));
    EXPECT_EQ(s.widths(0), QList<int>({ 100, 100 }));
    EXPECT_EQ(s.widths(1), QList<int>({ 190, 10 }));
    // The last cell of a line stops 10 pixels inside the client.
    drag = s.sheet.StartMouseDrag({ 219, s.centre(s.cell(0, 1)).y() }, 400, 900);
    s.sheet.moveDrag(drag, { 1000, 0 });
    EXPECT_EQ(drag.pos, 390);
    // The last cell of the other line ends there too and moves with it, so its left bounds the drag.
    s.sheet.moveDrag(drag, { 0, 0 });
    // That cell now starts at 210, so the limit is 220. The dragged cell alone starts at 120 and
    // would have allowed 130.
    EXPECT_EQ(drag.pos, s.cell(1, 1)->CellLeft + 10);
}

TEST(ReportSheetTest, HeightDragSetsTheLowestLineOfAMergedArea)
{
    Sheet s;
    s.table({ { 100, 100 }, { 100, 100 } });
    s.select({ { 0, 0 }, { 1, 0 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    TReportCell *owner = s.cell(0, 0);
    SheetDrag drag = s.sheet.StartMouseDrag({ 60, owner->CellRect.bottom - 1 }, 640, 900);
    ASSERT_EQ(drag.kind, SheetDrag::Height);
    const int lowerTop = s.sheet.line(1)->LineTop;
    s.sheet.moveDrag(drag, { 60, lowerTop + 80 });
    ASSERT_TRUE(s.sheet.finishDrag(drag));
    EXPECT_EQ(s.sheet.line(1)->GetLineHeight(), 80);
    EXPECT_EQ(owner->CellRect.bottom, lowerTop + 80);
    s.sheet.moveDrag(drag, { 60, 5000 });
    // The page height of 900 less 10 pixels bounds the drag.
    EXPECT_EQ(drag.pos, 890);
}

TEST(ReportSheetTest, ZoomIsClamped)
{
    Sheet s;
    for (const auto &[asked, got] : QList<QPair<int, int>> { { 0, 20 }, { -50, 20 }, { 150, 150 }, { 900, 200 } }) {
        s.sheet.SetScale(asked);
        EXPECT_EQ(s.sheet.scale(), got);
    }
    s.sheet.SetScale(150);
    // 640 * 150 / 100 = 960.
    EXPECT_EQ(s.sheet.zoomedWidth(), 960);
}

TEST(ReportSheetTest, EditedLayoutSavesLoadsInTheEngineAndPrints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ticket.Rpt"));
    Sheet s;
    s.table({ { 100, 100, 100 }, { 100, 100, 100 } });
    s.select({ { 0, 0 }, { 0, 1 } });
    ASSERT_TRUE(s.sheet.CombineCell());
    // After the merge the owner is the selection, so the text goes there. The engine fills <&NO>
    // from its variable of that name when it prints.
    s.sheet.SetCellText(QStringLiteral("销售小票 <&NO>"));
    s.cell(1, 0)->SetCellText(QStringLiteral("收款员"));
    // Saving puts the zoom back to 100, which is checked below; 150 makes that visible.
    s.sheet.SetScale(150);
    s.sheet.fieldList() = { { QStringLiteral("品名"), QStringLiteral("D.NAME"), false } };
    s.sheet.SaveToFile(path);
    EXPECT_FALSE(s.sheet.Modified);
    EXPECT_EQ(s.sheet.scale(), 100);
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), 0);

    ReportSheet back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.lines().size(), 2u);
    EXPECT_EQ(back.line(0)->Cells[0]->CellWidth, 200);
    EXPECT_EQ(back.layout().fields, s.sheet.layout().fields);

    TVantrelReportStyle engine;
    engine.loadfile(path);
    engine.SetVarValue(QStringLiteral("NO"), QStringLiteral("0042"));
    // With a PDF name set, Print needs no printer.
    engine.setPdfFileName(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_EQ(engine.Print(), TVantrelReportStyle::PrintStatus::Printed);
    EXPECT_GT(QFile(dir.filePath(QStringLiteral("out.pdf"))).size(), 0);
}

TEST(ReportSheetTest, AFailedSaveLeavesTheFileAndTheFlag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ticket.Rpt"));
    Sheet s;
    s.table({ { 100 } });
    s.sheet.SaveToFile(path);
    const QByteArray saved = readFileBytes(path);
    // 3000 CJK characters are more bytes than a layout file holds in a cell.
    s.select({ { 0, 0 } });
    s.sheet.SetCellText(QString(4000, u'汉'));
    // The 4000 characters are cut to MaxEditText, and what remains is still too long for the file,
    // so the save throws.
    EXPECT_EQ(s.cell(0, 0)->CellText.size(), MaxEditText);
    ASSERT_TRUE(s.sheet.Modified);
    EXPECT_THROW(s.sheet.SaveToFile(path), ELayoutFileError);
    EXPECT_TRUE(s.sheet.Modified);
    EXPECT_EQ(readFileBytes(path), saved);
}

// The designer's layout file is GBK: a cell text it cannot hold is refused by name, never
// saved as "?"; the file and the flag stay.
TEST(ReportSheetTest, ASaveRefusesWhatTheLayoutFileCannotHoldNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ticket.Rpt"));
    Sheet s;
    s.table({ { 100 } });
    s.sheet.SaveToFile(path);
    const QByteArray saved = readFileBytes(path);
    s.select({ { 0, 0 } });
    s.sheet.SetCellText(QStringLiteral("한국라면"));
    ASSERT_TRUE(s.sheet.Modified);
    // Caught by hand because the message is checked too: it must name the first character that
    // cannot be stored, with its code point.
    try {
        s.sheet.SaveToFile(path);
        ADD_FAILURE() << "saved";
    } catch (const ELayoutFileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“한”(U+D55C)"))) << qPrintable(e.message());
    }
    EXPECT_TRUE(s.sheet.Modified);
    EXPECT_EQ(readFileBytes(path), saved);
}

TEST(ReportSheetTest, MarginsConvertByThePaper)
{
    Sheet s;
    ReportLayout l = s.sheet.copyLayout();
    l.paperWidth = 2100;
    l.paperLength = 2970;
    l.orientation = 1;
    l.pageWidth = 794;
    l.pageHeight = 1123;
    s.sheet.setLayout(std::move(l));
    s.sheet.SetMargin(10, 20, 10, 20);
    EXPECT_EQ(s.sheet.layout().leftMargin, 37); // 10 * 794 / 210
    EXPECT_EQ(s.sheet.layout().topMargin, 75); // 20 * 1123 / 297
    EXPECT_EQ(s.sheet.GetMargin(), (IntRect { 10, 20, 10, 20 }));
    EXPECT_TRUE(s.sheet.Modified);
}

} // namespace
