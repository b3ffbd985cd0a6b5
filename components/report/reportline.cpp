/*
 * Builds the cells of one line and keeps their indexes, left edges and rectangles in step with the
 * line. CalcLineHeight settles height and left edges, and GetLineRect and SetLineTop then derive
 * the rectangles from them.
 */
#include "components/report/reportline.h"

#include <cmath>

namespace report {

TReportLine::~TReportLine()
{
    // Merge links point across lines; whoever frees a layout frees all its lines.
    for (qsizetype i = Cells.size() - 1; i >= 0; --i)
        delete Cells[i];
}

void TReportLine::CreateLine(int left, int count, int width)
{
    if (count <= 0)
        return;
    // Rounded to the nearest pixel, so the cells may not add up to width: 600 over 7 cells gives
    // 86 each, 602 in all.
    const int w = int(std::trunc(double(width) / count + 0.5));
    for (int i = 0; i < count; ++i) {
        auto *cell = new TReportCell;
        cell->OwnerLine = this;
        cell->CellIndex = i;
        cell->CellLeft = left + i * w;
        cell->CellWidth = w;
        Cells.append(cell);
    }
}

void TReportLine::CopyLine(TReportLine *source, bool withContents)
{
    if (!source)
        return;
    DragHeight = 0;
    // A starting height until CalcLineHeight measures the copied cells.
    CellsHeight = 20;
    for (TReportCell *s : std::as_const(source->Cells)) {
        auto *cell = new TReportCell;
        cell->OwnerLine = this;
        cell->CopyCell(s, withContents);
        Cells.append(cell);
    }
}

void TReportLine::CalcLineHeight()
{
    int height = 0;
    for (qsizetype i = 0; i < Cells.size(); ++i) {
        TReportCell *cell = Cells[i];
        height = qMax(height, cell->GetCellHeight());
        cell->CellIndex = int(i);
        // Chained from the left neighbour, so a changed width moves every cell after it; the first
        // cell's left edge is the anchor.
        if (i > 0)
            cell->CellLeft = Cells[i - 1]->CellLeft + Cells[i - 1]->CellWidth;
    }
    CellsHeight = height;
}

IntRect TReportLine::GetLineRect()
{
    int width = 0;
    for (qsizetype i = 0; i < Cells.size(); ++i) {
        Cells[i]->CellIndex = int(i);
        Cells[i]->CalcCellRect();
        width += Cells[i]->CellWidth;
    }
    if (!Cells.isEmpty())
        LineRect.left = Cells.first()->CellLeft;
    LineRect.top = LineTop;
    LineRect.bottom = LineTop + GetLineHeight();
    LineRect.right = LineRect.left + width;
    return LineRect;
}

void TReportLine::SetLineTop(int y)
{
    if (y == LineTop)
        return;
    LineTop = y;
    // The rectangles hold page positions and go stale when the line moves.
    for (TReportCell *cell : std::as_const(Cells))
        cell->CalcCellRect();
}

bool TReportLine::hasOwnedCell() const
{
    for (const TReportCell *cell : Cells)
        if (cell->OwnerCell)
            return true;
    return false;
}

} // namespace report
