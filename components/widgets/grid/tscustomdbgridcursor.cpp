// The data grid's mouse pointers.
#include "components/widgets/grid/gridcursors.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <algorithm>

namespace widgets {

// QRect::bottom() is the last pixel row inside the cell, hence the strict comparison: in a cell
// from 0 to 19 with a strip of 6, y from 14 to 19 counts. Only y is tested, so the caller must
// already have found the cell.
bool TTsCustomDBGrid::inColumnSelectionStrip(const QRect &titleCell, int y)
{
    // The whole cell when it is lower than the strip.
    const int strip = std::min(ColSelectionAreaHeight, titleCell.height());
    return y > titleCell.bottom() - strip;
}

QCursor TTsCustomDBGrid::cursorAt(const QPoint &pos) const
{
    const QCursor base = CustomGrid::cursorAt(pos);
    platform::DataSet *ds = dataSet();
    // A pointer other than the arrow has been chosen by the base grid and is kept.
    if (base.shape() != Qt::ArrowCursor || !ds || !m_dataLink->Active())
        return base;
    const QPoint cell = MouseCoord(pos.x(), pos.y());
    if (cell.x() < 0 || cell.y() < 0)
        return base;
    const int dataCol = RawToDataColumn(cell.x());
    const bool onColumn = dataCol >= 0 && dataCol < m_columns->Count();
    // Bof and Eof together mean an empty dataset, whose data row holds no record.
    const bool onRecordRow
        = cell.y() >= m_titleOffset && cell.y() < dataRowEnd() && !(ds->Bof() && ds->Eof());
    if (m_options & dgMultiSelect) {
        if (dataCol < 0 && onRecordRow)
            return gridCursor(TGXGridCursor::RowSelect);
        if (onColumn && cell.y() == m_titleOffset - 1 && !(m_options & dgRowSelect)
            && inColumnSelectionStrip(CellRect(cell.x(), cell.y()), pos.y()))
            return gridCursor(TGXGridCursor::ColumnSelect);
    }
    if (!onColumn || !onRecordRow)
        return base;
    TGXColumn *column = m_columns->GetColumn(dataCol);
    // The check box style is tested first, so it wins over a memo field.
    if (column->DisplayStyle() == dsCheckBoxes)
        return gridCursor(TGXGridCursor::CheckMark);
    const platform::Field *field = column->GetField();
    if (field && field->DataType() == platform::ftMemo)
        return gridCursor(TGXGridCursor::NoteSheet);
    return base;
}

} // namespace widgets
