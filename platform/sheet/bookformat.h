#pragma once

#include <QByteArray>

#include "platform/sheet/sheetdata.h"

// Our own workbook file (the control's types 1 and 5): a magic, a version, then the whole
// workbook as one CBOR value. See docs/sheet.md for the layout. Writing the same workbook
// gives the same bytes, and reading what was written and writing it again too.

namespace platform {

// Length of the magic that opens our workbook format; nothing shorter is a workbook.
constexpr qsizetype kBookMagicSize = 8;

bool isBookFormat(const QByteArray &bytes);
QByteArray writeBookFormat(const Workbook &book);
// Raises EF1BookError on anything that is not a well-formed workbook of a known version.
void readBookFormat(const QByteArray &bytes, Workbook &book);

// Bounds what one file can make a reader hold: cells across all sheets and sheets.
constexpr qint64 kMaxCellSlots = 16 * 1024 * 1024;
constexpr int kMaxSheets = 256;
// A row holds a slot for every column up to its last cell, so a few cells far out would take
// far more memory than the file that names them: past a small allowance, slots may be at
// most this many times the cells the file really holds.
constexpr qint64 kFreeCellSlots = 1024 * 1024;
constexpr qint64 kSlotsPerCell = 64;

// Counts cell slots as a reader fills sheets and raises EF1BookError past the bounds.
class CellBudget
{
public:
    Cell &ensure(Sheet &sheet, int row, int col);

private:
    qint64 m_slots = 0;
    qint64 m_cells = 0;
};

} // namespace platform
