/*
 * Stores a workbook's cells as one vector per row and edits them by inserting, deleting, shifting
 * and clearing. Rows and columns count from 1, the vectors from 0. find() gives null outside the
 * stored cells, while ensure() grows the storage to reach a cell. Whole-row and whole-column edits
 * also move the sizes kept in LineSizes and, for rows, the page marks; block edits move cells
 * alone. The vertical block moves and clearing end with trim(), so blank tails do not pile up.
 */
#include "platform/sheet/sheetdata.h"

#include <cmath>

#include <algorithm>

namespace platform {

namespace {
// setFigure() keeps a span's end below 2^20, so the packed value stays below 2^52, within the 53
// bits a double holds exactly.
constexpr double FigureStartUnit = 4294967296.0; // start * 2^32 + length: exact in a double
}

// A figure of 8 characters at position 3 is packed as 3 * 4294967296 + 8 = 12884901896; the floor
// of the division gives back 3 and the remainder 8. Zero stands for no figure.
FigureSpan Cell::figure() const
{
    if (kind != CellKind::Text || number <= 0)
        return {};
    const double start = std::floor(number / FigureStartUnit);
    return { qsizetype(start), qsizetype(number - start * FigureStartUnit) };
}

// A span that does not lie within the text is stored as 0, so figure() reports none. Set the text
// first: the span is checked against its present length and does not follow later changes.
void Cell::setFigure(FigureSpan span)
{
    const bool fits = !span.isEmpty() && span.start >= 0 && span.end() <= text.size() && span.end() < (1 << 20);
    number = fits ? double(span.start) * FigureStartUnit + double(span.length) : 0.0;
}

// Binary search for the first entry at or after the line. The result may be a later line or the
// end, so callers compare the line themselves.
std::vector<LineSizes::Entry>::const_iterator LineSizes::find(int line) const
{
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), line,
                            [](const Entry &e, int l) { return e.line < l; });
}

int LineSizes::value(int line, int fallback) const
{
    const auto it = find(line);
    return it != m_entries.cend() && it->line == line ? it->size : fallback;
}

void LineSizes::insert(int line, int size)
{
    // Lines added in ascending order need no search. Past this test the last entry is at or after
    // the line, so the search below cannot return the end.
    if (m_entries.empty() || m_entries.back().line < line) {
        m_entries.push_back({line, size});
        return;
    }
    const auto it = m_entries.begin() + (find(line) - m_entries.cbegin());
    if (it->line == line)
        it->size = size;
    else
        m_entries.insert(it, {line, size});
}

void LineSizes::remove(int line)
{
    const auto it = find(line);
    if (it != m_entries.cend() && it->line == line)
        m_entries.erase(it);
}

void LineSizes::shift(int from, int delta)
{
    std::vector<Entry> out;
    out.reserve(m_entries.size());
    for (Entry e : m_entries) {
        if (e.line >= from) {
            if (delta < 0 && e.line < from - delta)
                continue;
            e.line += delta;
        }
        out.push_back(e);
    }
    m_entries = std::move(out);
}

// Row and col must be at least 1. The reference lasts only until the rows or this row's cells are
// resized, so do not hold it across another ensure().
Cell &Sheet::ensure(int row, int col)
{
    if (int(rows.size()) < row)
        rows.resize(size_t(row));
    auto &r = rows[size_t(row - 1)];
    if (int(r.size()) < col) {
        // Rows of a sheet tend to be alike: a new row takes the width of the one above at once
        // instead of growing cell by cell.
        if (r.capacity() < size_t(col) && row > 1)
            r.reserve(std::max(size_t(col), rows[size_t(row - 2)].size()));
        r.resize(size_t(col));
    }
    return r[size_t(col - 1)];
}

void Sheet::reserveRow(int row, int cols)
{
    if (int(rows.size()) < row)
        rows.resize(size_t(row));
    auto &r = rows[size_t(row - 1)];
    if (r.capacity() < size_t(cols))
        r.reserve(size_t(cols));
}

int Sheet::lastRow() const
{
    for (int r = int(rows.size()); r >= 1; --r)
        for (const Cell &c : rows[size_t(r - 1)])
            if (!c.isBlank())
                return r;
    return 0;
}

int Sheet::lastCol() const
{
    int last = 0;
    for (const auto &r : rows)
        for (int c = int(r.size()); c > last; --c)
            if (!r[size_t(c - 1)].isBlank()) {
                last = c;
                break;
            }
    return last;
}

void Sheet::trim()
{
    trimRows(1, int(rows.size()));
}

void Sheet::trimRows(int first, int last)
{
    for (int r = std::max(first, 1); r <= std::min(last, int(rows.size())); ++r) {
        auto &cells = rows[size_t(r - 1)];
        while (!cells.empty() && cells.back().isBlank())
            cells.pop_back();
    }
    // Stops at a row that still has cells, even blank ones, as a row outside first..last may.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
}

void Sheet::insertRows(int row, int count)
{
    if (count <= 0)
        return;
    // Past the stored rows there are no cells to move, but sizes and marks may still lie there and
    // are shifted below.
    if (row <= int(rows.size()))
        rows.insert(rows.begin() + (row - 1), size_t(count), std::vector<Cell>());
    rowHeights.shift(row, count);
    for (QVector<int> *marks : { &rowPageBreaks, &keepWithNextRows })
        for (int &b : *marks)
            if (b >= row)
                b += count;
}

void Sheet::deleteRows(int row, int count)
{
    if (count <= 0)
        return;
    if (row <= int(rows.size())) {
        const int end = std::min<int>(int(rows.size()), row - 1 + count);
        rows.erase(rows.begin() + (row - 1), rows.begin() + end);
    }
    rowHeights.shift(row, -count);
    for (QVector<int> *marks : { &rowPageBreaks, &keepWithNextRows }) {
        QVector<int> kept;
        for (int b : *marks) {
            // Deleting 2 rows from row 3 drops the marks on 3 and 4 and moves one on 5 to 3.
            if (b >= row && b < row + count)
                continue;
            kept.append(b >= row + count ? b - count : b);
        }
        *marks = kept;
    }
}

void Sheet::insertCols(int col, int count)
{
    if (count <= 0)
        return;
    for (auto &r : rows)
        if (col <= int(r.size()))
            r.insert(r.begin() + (col - 1), size_t(count), Cell());
    colWidths.shift(col, count);
}

void Sheet::deleteCols(int col, int count)
{
    if (count <= 0)
        return;
    for (auto &r : rows) {
        if (col > int(r.size()))
            continue;
        const int end = std::min<int>(int(r.size()), col - 1 + count);
        r.erase(r.begin() + (col - 1), r.begin() + end);
    }
    colWidths.shift(col, -count);
}

void Sheet::insertCellsRight(const F1RangeRef &range)
{
    const int n = range.EndCol - range.StartCol + 1;
    for (int row = range.StartRow; row <= std::min<int>(range.EndRow, int(rows.size())); ++row) {
        auto &r = rows[size_t(row - 1)];
        if (range.StartCol <= int(r.size()))
            r.insert(r.begin() + (range.StartCol - 1), size_t(n), Cell());
        // Cells pushed beyond the last column are lost.
        if (int(r.size()) > kMaxCol)
            r.resize(kMaxCol);
    }
}

void Sheet::deleteCellsLeft(const F1RangeRef &range)
{
    const int n = range.EndCol - range.StartCol + 1;
    for (int row = range.StartRow; row <= std::min<int>(range.EndRow, int(rows.size())); ++row) {
        auto &r = rows[size_t(row - 1)];
        if (range.StartCol > int(r.size()))
            continue;
        const int end = std::min<int>(int(r.size()), range.StartCol - 1 + n);
        r.erase(r.begin() + (range.StartCol - 1), r.begin() + end);
    }
}

void Sheet::insertCellsDown(const F1RangeRef &range)
{
    const int n = range.EndRow - range.StartRow + 1;
    const int last = int(rows.size());
    if (range.StartRow > last)
        return;
    for (int col = range.StartCol; col <= range.EndCol; ++col) {
        bool any = false;
        for (int row = range.StartRow; row <= last && !any; ++row)
            any = find(row, col) != nullptr;
        if (!any)
            continue;
        // Goes from the bottom up so that a cell is copied before its place is overwritten: with
        // two rows inserted at 2, row 5 goes to 7 before 3 goes to 5.
        for (int row = last; row >= range.StartRow; --row) {
            const Cell *src = find(row, col);
            // A copy, because ensure() below may resize the rows and leave src dangling.
            const Cell moved = src ? *src : Cell();
            // A blank is written only over a cell that exists, so no cells are created for blanks.
            // What would pass kMaxRow is dropped.
            if (row + n <= kMaxRow && (src || find(row + n, col)))
                ensure(row + n, col) = moved;
            if (src)
                ensure(row, col) = Cell();
        }
    }
    trim();
}

void Sheet::deleteCellsUp(const F1RangeRef &range)
{
    const int n = range.EndRow - range.StartRow + 1;
    const int last = int(rows.size());
    for (int col = range.StartCol; col <= range.EndCol; ++col) {
        // Goes from the top down, as each row is filled from n rows below. Copying through src
        // works here because the row written already exists and is a different vector from the one
        // read.
        for (int row = range.StartRow; row <= last; ++row) {
            const Cell *src = find(row + n, col);
            if (src)
                ensure(row, col) = *src;
            else if (find(row, col))
                ensure(row, col) = Cell();
        }
    }
    trim();
}

void Sheet::clearRange(const F1RangeRef &range, int kind)
{
    const int lastR = std::min<int>(range.EndRow, int(rows.size()));
    for (int row = range.StartRow; row <= lastR; ++row) {
        auto &r = rows[size_t(row - 1)];
        const int lastC = std::min<int>(range.EndCol, int(r.size()));
        for (int col = range.StartCol; col <= lastC; ++col) {
            Cell &c = r[size_t(col - 1)];
            // Clearing values only leaves the style, so a formatted cell does not count as blank
            // and survives the trim.
            if (kind == 1 || kind == 3) {
                c.kind = CellKind::Empty;
                c.text.clear();
                c.number = 0;
            }
            if (kind == 1 || kind == 2)
                c.style = 0;
        }
    }
    trim();
}

bool Sheet::clipToUsed(const F1RangeRef &range, F1RangeRef &out) const
{
    // out is filled even when the result is false. On an unused sheet both limits are 0, so a
    // range starting at 1 yields false.
    const int lr = lastRow(), lc = lastCol();
    out = range;
    out.EndRow = std::min(out.EndRow, lr);
    out.EndCol = std::min(out.EndCol, lc);
    return out.StartRow <= out.EndRow && out.StartCol <= out.EndCol;
}

Workbook::Workbook()
{
    reset();
}

void Workbook::reset()
{
    // A first sheet is put back at once so that current = 0 is a valid index. References to the
    // earlier sheets end here.
    sheets.clear();
    sheets.emplace_back();
    sheets.back().name = defaultSheetName(1);
    styles.clear();
    switches = BookSwitches();
    current = 0;
}

QString Workbook::defaultSheetName(int number)
{
    return QStringLiteral("Sheet%1").arg(number);
}

} // namespace platform
