#pragma once

#include <QCursor>

namespace widgets {

// The data grid's own pointers, which tell where a click selects a column or a row, ticks a
// check box or opens a memo. Drawn in code on first use.
enum class TGXGridCursor {
    ColumnSelect, // a down arrow, over the bottom strip of a title
    RowSelect, // a right arrow, over the indicator
    CheckMark, // over a check-box cell
    NoteSheet, // a written page, over a memo cell
};

const QCursor &gridCursor(TGXGridCursor kind);

} // namespace widgets
