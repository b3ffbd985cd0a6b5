/*
 * Lays out, paints and scrolls a grid of fixed header cells and scrollable cells, and lets the
 * mouse resize columns and rows. Scrolling moves by whole columns and rows: m_leftCol and m_topRow
 * name the first ones after the fixed part, and columnLeft and rowTop turn them into pixels.
 * Changes to columns pass through updateHorzScrollBar, where m_syncingScroll stops the bar's own
 * signals from scrolling again. MoveColRow asks SelectCell before it moves the current cell, Paint
 * leaves the content of cells to DrawCell, and a resize runs from mouse press through move to
 * release.
 */
#include "components/widgets/grid/customgrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace widgets {

namespace {
// The hot zone around a column border: at least 7 pixels wide.
constexpr int SizingZone = 7;
} // namespace

CustomGrid::CustomGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Starts with 5 columns and 5 rows, one of each fixed. The current cell and the scroll origin
    // are 1, the first index behind the fixed part.
    m_colWidths.fill(m_defaultColWidth, 5);
    m_rowHeights.fill(m_defaultRowHeight, 5);
    m_fixedCols = 1;
    m_fixedRows = 1;
    m_col = 1;
    m_row = 1;
    m_leftCol = 1;
    m_topRow = 1;
    m_gridOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    setFocusPolicy(Qt::StrongFocus);
    // Move events must arrive with no button held too, so that sizingMouseMove can change the
    // cursor near a border.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the background, so Paint has to cover every pixel, including the space
    // outside the cells and the gaps where a grid line is switched off.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar counts columns, not pixels, so one step is one column.
    horizontalScrollBar()->setSingleStep(1);
}

CustomGrid::~CustomGrid() = default;

QColor CustomGrid::qcolor(TColor color) const
{
    return colorFromTColor(color, palette());
}

// Keeps the widths of the columns that remain and gives new ones the default width. There is
// always at least one column.
void CustomGrid::setColCount(int value)
{
    value = std::max(1, value);
    if (value == ColCount())
        return;
    const int old = ColCount();
    m_colWidths.resize(value);
    for (int i = old; i < value; ++i)
        m_colWidths[i] = m_defaultColWidth;
    // At least one column stays scrollable: 5 columns with 2 fixed, cut to 2, leave 1 fixed. This
    // has to precede the clamps, whose lower bound would otherwise exceed the upper one, which
    // std::clamp does not allow.
    if (m_fixedCols >= value)
        m_fixedCols = value - 1;
    m_col = std::clamp(m_col, m_fixedCols, value - 1);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, value - 1);
    updateHorzScrollBar();
    viewport()->update();
}

// Follows the rules of setColCount, without a scroll bar to update, since only the horizontal one
// is managed here.
void CustomGrid::setRowCount(int value)
{
    value = std::max(1, value);
    if (value == RowCount())
        return;
    const int old = RowCount();
    m_rowHeights.resize(value);
    for (int i = old; i < value; ++i)
        m_rowHeights[i] = m_defaultRowHeight;
    if (m_fixedRows >= value)
        m_fixedRows = value - 1;
    m_row = std::clamp(m_row, m_fixedRows, value - 1);
    m_topRow = std::clamp(m_topRow, m_fixedRows, value - 1);
    viewport()->update();
}

// Limited so that one column stays scrollable. The current and the first scrolled column are
// pushed up if they would fall into the fixed part; when the count drops, m_leftCol stays where it
// is.
void CustomGrid::setFixedCols(int value)
{
    value = std::clamp(value, 0, ColCount() - 1);
    if (value == m_fixedCols)
        return;
    m_fixedCols = value;
    m_col = std::max(m_col, value);
    m_leftCol = std::max(value, std::min(m_leftCol, ColCount() - 1));
    if (m_leftCol < value)
        m_leftCol = value;
    updateHorzScrollBar();
    viewport()->update();
}

// Unlike setFixedCols, this also scrolls the rows back to the first one after the fixed part.
void CustomGrid::setFixedRows(int value)
{
    value = std::clamp(value, 0, RowCount() - 1);
    m_fixedRows = value;
    m_row = std::max(m_row, value);
    m_topRow = value;
    viewport()->update();
}

// Overwrites the width of every column, including those set one by one; call it before setting
// single widths.
void CustomGrid::setDefaultColWidth(int value)
{
    m_defaultColWidth = value;
    m_colWidths.fill(value);
    updateHorzScrollBar();
    viewport()->update();
}

void CustomGrid::setDefaultRowHeight(int value)
{
    m_defaultRowHeight = value;
    m_rowHeights.fill(value);
    viewport()->update();
}

void CustomGrid::setGridLineWidth(int value)
{
    m_gridLineWidth = std::max(0, value);
    viewport()->update();
}

// An index outside the grid gives 0, so callers need not check it. RowHeights does the same.
int CustomGrid::ColWidths(int col) const
{
    return col >= 0 && col < ColCount() ? m_colWidths[col] : 0;
}

// Does not call ColWidthsChanged; sizingMouseRelease does that itself after a drag. An unknown
// column or an unchanged width is ignored.
void CustomGrid::setColWidthsRaw(int col, int width)
{
    if (col < 0 || col >= ColCount() || m_colWidths[col] == width)
        return;
    m_colWidths[col] = width;
    updateHorzScrollBar();
    viewport()->update();
}

int CustomGrid::RowHeights(int row) const
{
    return row >= 0 && row < RowCount() ? m_rowHeights[row] : 0;
}

void CustomGrid::setRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount() || m_rowHeights[row] == height)
        return;
    m_rowHeights[row] = height;
    viewport()->update();
}

void CustomGrid::setGridOptions(TGridOptions value)
{
    if (m_gridOptions == value)
        return;
    // The options decide whether grid lines take up room, so the scroll range has to be worked out
    // again.
    m_gridOptions = value;
    updateHorzScrollBar();
    viewport()->update();
}

void CustomGrid::setScrollBars(TScrollStyle value)
{
    if (m_scrollBars == value)
        return;
    m_scrollBars = value;
    updateHorzScrollBar();
}

void CustomGrid::setColor(TColor value)
{
    m_color = value;
    viewport()->update();
}

void CustomGrid::setFixedColor(TColor value)
{
    m_fixedColor = value;
    viewport()->update();
}

// Room for lines is reserved between all columns as soon as either the fixed or the normal lines
// are on. Both parts thus share one geometry, and Paint fills the gap with the background color
// where the line is off.
int CustomGrid::effectiveVertLineWidth() const
{
    return (m_gridOptions & (goVertLine | goFixedVertLine)) ? m_gridLineWidth : 0;
}

int CustomGrid::effectiveHorzLineWidth() const
{
    return (m_gridOptions & (goHorzLine | goFixedHorzLine)) ? m_gridLineWidth : 0;
}

int CustomGrid::ClientWidth() const
{
    return viewport()->width();
}

int CustomGrid::ClientHeight() const
{
    return viewport()->height();
}

// Gives the left pixel of a column, or -1 if it does not exist, is scrolled out on the left or
// starts beyond the right edge. With one fixed column of 64, a line of 1 and m_leftCol 3, column 3
// is at 65 and column 2 gives -1. Fixed columns are not checked against the right edge.
int CustomGrid::columnLeft(int col) const
{
    if (col < 0 || col >= ColCount())
        return -1;
    const int lw = effectiveVertLineWidth();
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += m_colWidths[c] + lw;
        return x;
    }
    if (col < m_leftCol)
        return -1;
    for (int c = 0; c < m_fixedCols; ++c)
        x += m_colWidths[c] + lw;
    for (int c = m_leftCol; c < col; ++c) {
        x += m_colWidths[c] + lw;
        if (x >= ClientWidth())
            return -1;
    }
    return x < ClientWidth() ? x : -1;
}

// The vertical twin of columnLeft, with the same use of -1.
int CustomGrid::rowTop(int row) const
{
    if (row < 0 || row >= RowCount())
        return -1;
    const int lw = effectiveHorzLineWidth();
    int y = 0;
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r)
            y += m_rowHeights[r] + lw;
        return y;
    }
    if (row < m_topRow)
        return -1;
    for (int r = 0; r < m_fixedRows; ++r)
        y += m_rowHeights[r] + lw;
    for (int r = m_topRow; r < row; ++r) {
        y += m_rowHeights[r] + lw;
        if (y >= ClientHeight())
            return -1;
    }
    return y < ClientHeight() ? y : -1;
}

// The rectangle leaves out the grid lines. It is empty for a cell out of view and for a column or
// row of no size, so callers test isEmpty().
QRect CustomGrid::CellRect(int col, int row) const
{
    const int x = columnLeft(col);
    const int y = rowTop(row);
    if (x < 0 || y < 0 || m_colWidths[col] <= 0 || m_rowHeights[row] <= 0)
        return {};
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

// Finds column and row independently; either is -1 when the point lies past the cells. A line
// belongs to the cell before it: with a fixed column of 64 and a line of 1, x = 64 is still column
// 0 and x = 65 is column m_leftCol.
QPoint CustomGrid::MouseCoord(int x, int y) const
{
    int col = -1;
    int row = -1;
    const int vlw = effectiveVertLineWidth();
    const int hlw = effectiveHorzLineWidth();
    int pos = 0;
    auto scanCol = [&](int c) {
        const int w = m_colWidths[c] + vlw;
        if (col < 0 && x >= pos && x < pos + w)
            col = c;
        pos += w;
    };
    for (int c = 0; c < m_fixedCols && col < 0; ++c)
        scanCol(c);
    // pos goes on from the end of the fixed columns, which skips the columns scrolled out between
    // them and m_leftCol.
    for (int c = m_leftCol; c < ColCount() && col < 0 && pos < ClientWidth(); ++c)
        scanCol(c);
    pos = 0;
    auto scanRow = [&](int r) {
        const int h = m_rowHeights[r] + hlw;
        if (row < 0 && y >= pos && y < pos + h)
            row = r;
        pos += h;
    };
    for (int r = 0; r < m_fixedRows && row < 0; ++r)
        scanRow(r);
    for (int r = m_topRow; r < RowCount() && row < 0 && pos < ClientHeight(); ++r)
        scanRow(r);
    return QPoint(col, row);
}

// Width covered by the columns on show, cut at the viewport's edge. Paint fills what lies to the
// right of it.
int CustomGrid::GridWidth() const
{
    const int lw = effectiveVertLineWidth();
    int x = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        x += m_colWidths[c] + lw;
    for (int c = m_leftCol; c < ColCount() && x < ClientWidth(); ++c)
        x += m_colWidths[c] + lw;
    return std::min(x, ClientWidth());
}

int CustomGrid::GridHeight() const
{
    const int lw = effectiveHorzLineWidth();
    int y = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        y += m_rowHeights[r] + lw;
    for (int r = m_topRow; r < RowCount() && y < ClientHeight(); ++r)
        y += m_rowHeights[r] + lw;
    return std::min(y, ClientHeight());
}

// Counts the scrollable rows that fit completely; the line below the last may be cut off. With a
// height of 100, rows of 24, lines of 1 and one fixed row, the rows end at 49, 74 and 99, so the
// result is 3.
int CustomGrid::VisibleRowCount() const
{
    const int lw = effectiveHorzLineWidth();
    int y = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        y += m_rowHeights[r] + lw;
    int count = 0;
    for (int r = m_topRow; r < RowCount(); ++r) {
        if (y + m_rowHeights[r] > ClientHeight())
            break;
        y += m_rowHeights[r] + lw;
        ++count;
    }
    return count;
}

int CustomGrid::VisibleColCount() const
{
    const int lw = effectiveVertLineWidth();
    int x = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        x += m_colWidths[c] + lw;
    int count = 0;
    for (int c = m_leftCol; c < ColCount(); ++c) {
        if (x + m_colWidths[c] > ClientWidth())
            break;
        x += m_colWidths[c] + lw;
        ++count;
    }
    return count;
}

// Finds the smallest left column that still shows the last one in full, by adding widths from the
// right. With 5 columns of 64, lines of 1, one fixed and a width of 200, 135 pixels are free:
// columns 4 and 3 take 130, column 2 no longer fits, so the result is 3.
int CustomGrid::maxLeftCol() const
{
    const int lw = effectiveVertLineWidth();
    int fixedExtent = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        fixedExtent += m_colWidths[c] + lw;
    const int avail = ClientWidth() - fixedExtent;
    int sum = 0;
    int c = ColCount() - 1;
    while (c >= m_fixedCols && sum + m_colWidths[c] + lw <= avail) {
        sum += m_colWidths[c] + lw;
        --c;
    }
    // If even the last column is too wide, c + 1 is one past the end and is brought back to that
    // column. If everything fits, the result is m_fixedCols, meaning there is nothing to scroll.
    return std::clamp(c + 1, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
}

// Brings the bar in line with the columns, and must run after any change to widths, counts,
// options or viewport size. It may also move m_leftCol back, so that widening the view leaves no
// needless gap on the right.
void CustomGrid::updateHorzScrollBar()
{
    const int maxLeft = maxLeftCol();
    const bool wanted = (m_scrollBars == ssHorizontal || m_scrollBars == ssBoth) && maxLeft > m_fixedCols;
    if (m_leftCol > maxLeft)
        setLeftCol(maxLeft);
    // Raised only after setLeftCol, which lowers the flag when it ends. Without it, a new range or
    // value would come back through scrollContentsBy.
    m_syncingScroll = true;
    QScrollBar *bar = horizontalScrollBar();
    bar->setRange(m_fixedCols, std::max(m_fixedCols, maxLeft));
    bar->setPageStep(std::max(1, VisibleColCount()));
    bar->setValue(m_leftCol);
    m_syncingScroll = false;
    const Qt::ScrollBarPolicy policy = wanted ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // A changed policy lays the viewport out again and can lead through resizeEvent back into this
    // method, so it is set only when it differs.
    if (horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
}

// Accepts any scrollable column, even one past maxLeftCol; in that case the bar stops at its own
// maximum. TopLeftChanged is called when m_leftCol already has its new value.
void CustomGrid::setLeftCol(int value)
{
    value = std::clamp(value, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
    if (value == m_leftCol)
        return;
    m_leftCol = value;
    m_syncingScroll = true;
    horizontalScrollBar()->setValue(value);
    m_syncingScroll = false;
    TopLeftChanged();
    viewport()->update();
}

void CustomGrid::setTopRow(int value)
{
    value = std::clamp(value, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
    if (value == m_topRow)
        return;
    m_topRow = value;
    TopLeftChanged();
    viewport()->update();
}

void CustomGrid::TopLeftChanged() { }

// The pixel distances are of no use, because the bar's value is a column index. Changes made by
// the grid itself are skipped through the flag.
void CustomGrid::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    if (m_syncingScroll)
        return;
    setLeftCol(horizontalScrollBar()->value());
}

// Called before the current cell changes; returning false stops the move. By default every cell is
// accepted.
bool CustomGrid::SelectCell(int col, int row)
{
    (void)col;
    (void)row;
    return true;
}

// Moves the current cell after limiting the target to the grid, where fixed cells are allowed as
// well. With show set, columns are scrolled into view; a new row leaves m_topRow alone.
void CustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show)
{
    (void)moveAnchor;
    col = std::clamp(col, 0, ColCount() - 1);
    row = std::clamp(row, 0, RowCount() - 1);
    if (col == m_col && row == m_row)
        return;
    if (!SelectCell(col, row))
        return;
    // The old cell must be marked for repainting before m_col and m_row change. With row selection
    // its whole row loses the highlight.
    invalidateCell(m_col, m_row);
    if (m_gridOptions & goRowSelect)
        invalidateRow(m_row);
    m_col = col;
    m_row = row;
    if (show && col >= m_fixedCols) {
        if (col < m_leftCol)
            setLeftCol(col);
        else {
            // The first loop scrolls until the column's left edge is in view, the second until its
            // right edge is. Both stop at m_leftCol == col, so a column wider than the view ends
            // up against the fixed part instead of looping on.
            while (m_leftCol < col && columnLeft(col) < 0)
                setLeftCol(m_leftCol + 1);
            while (m_leftCol < col && columnLeft(col) + m_colWidths[col] > ClientWidth())
                setLeftCol(m_leftCol + 1);
        }
    }
    invalidateCell(m_col, m_row);
    if (m_gridOptions & goRowSelect)
        invalidateRow(m_row);
}

// Takes one more pixel on each side so that the neighbouring lines are repainted too.
void CustomGrid::invalidateCell(int col, int row)
{
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(-1, -1, 1, 1));
}

void CustomGrid::invalidateRow(int row)
{
    const int y = rowTop(row);
    if (y >= 0)
        viewport()->update(QRect(0, y - 1, ClientWidth(), RowHeights(row) + 2));
}

void CustomGrid::invalidateCol(int col)
{
    const int x = columnLeft(col);
    if (x >= 0)
        viewport()->update(QRect(x - 1, 0, ColWidths(col) + 2, ClientHeight()));
}

QColor CustomGrid::lineColor(bool fixed) const
{
    return fixed ? QColor(Qt::black) : qcolor(clSilver);
}

// Collects the fixed and the visible scrolled indexes, fills the space outside the cells, then
// draws each cell with the line to its right and below it, and last the dotted line of a running
// resize.
void CustomGrid::Paint(QPainter &painter)
{
    const int vlw = effectiveVertLineWidth();
    const int hlw = effectiveHorzLineWidth();
    QVector<int> cols;
    for (int c = 0; c < m_fixedCols; ++c)
        cols.append(c);
    {
        int x = 0;
        for (int c = 0; c < m_fixedCols; ++c)
            x += m_colWidths[c] + vlw;
        for (int c = m_leftCol; c < ColCount() && x < ClientWidth(); ++c) {
            cols.append(c);
            x += m_colWidths[c] + vlw;
        }
    }
    QVector<int> rows;
    for (int r = 0; r < m_fixedRows; ++r)
        rows.append(r);
    {
        int y = 0;
        for (int r = 0; r < m_fixedRows; ++r)
            y += m_rowHeights[r] + hlw;
        for (int r = m_topRow; r < RowCount() && y < ClientHeight(); ++r) {
            rows.append(r);
            y += m_rowHeights[r] + hlw;
        }
    }
    const QRect clip = painter.clipBoundingRect().toAlignedRect();
    // An empty clip rectangle is taken to mean that the painter has no clip, so every cell is
    // drawn. paintEvent sets one, which limits the work to the changed region.
    const bool clipAll = clip.isEmpty();
    const int gw = GridWidth();
    const int gh = GridHeight();
    // The area outside the cells.
    painter.fillRect(QRect(gw, 0, ClientWidth() - gw, ClientHeight()), qcolor(m_color));
    painter.fillRect(QRect(0, gh, gw, ClientHeight() - gh), qcolor(m_color));

    const bool focused = hasFocus();
    int y = 0;
    for (int r : rows) {
        const int h = m_rowHeights[r];
        int x = 0;
        for (int c : cols) {
            const int w = m_colWidths[c];
            const bool fixed = c < m_fixedCols || r < m_fixedRows;
            if (w > 0 && h > 0) {
                const QRect cell(x, y, w, h);
                if (clipAll || cell.adjusted(-1, -1, 1, 1).intersects(clip)) {
                    TGridDrawState state;
                    if (fixed)
                        state |= gdFixed;
                    // Fixed cells are not marked as selected. With goRowSelect the whole current
                    // row is, but the focus mark stays with the one current cell.
                    if (!fixed && r == m_row && (c == m_col || (m_gridOptions & goRowSelect))) {
                        state |= gdSelected;
                        if (focused && c == m_col)
                            state |= gdFocused;
                    }
                    painter.save();
                    // Keeps DrawCell from painting over lines and neighbours. The save and restore
                    // around it also undo any pen, brush or font it sets.
                    painter.setClipRect(cell, clipAll ? Qt::ReplaceClip : Qt::IntersectClip);
                    DrawCell(painter, c, r, cell, state);
                    painter.restore();
                }
            }
            // Lines right of and below the cell.
            const bool vline = fixed ? (m_gridOptions & goFixedVertLine) : (m_gridOptions & goVertLine);
            const bool hline = fixed ? (m_gridOptions & goFixedHorzLine) : (m_gridOptions & goHorzLine);
            // A width of -1 with a line of 1 takes no room and draws no line, while a width of 0
            // still shows its line.
            if (vlw > 0 && w + vlw > 0) {
                // Reaches down over the crossing with the horizontal line, which is why that one
                // is only as wide as the cell.
                const QRect line(x + std::max(0, w), y, vlw, h + hlw);
                painter.fillRect(line, vline ? lineColor(fixed) : qcolor(fixed ? m_fixedColor : m_color));
            }
            if (hlw > 0 && w > 0) {
                const QRect line(x, y + std::max(0, h), w, hlw);
                painter.fillRect(line, hline ? lineColor(fixed) : qcolor(fixed ? m_fixedColor : m_color));
            }
            x += w + vlw;
        }
        y += h + hlw;
    }
    if (m_sizingCol >= 0 || m_sizingRow >= 0) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        if (m_sizingCol >= 0)
            painter.drawLine(m_sizingPos, 0, m_sizingPos, gh);
        else
            painter.drawLine(0, m_sizingPos, GridWidth(), m_sizingPos);
    }
}

void CustomGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    Paint(painter);
}

// The bar comes before SizeChanged, so that the hook finds m_leftCol already adjusted to the new
// width.
void CustomGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateHorzScrollBar();
    SizeChanged();
}

// Returns the column whose right border is near x, or -1. Only the height of the fixed rows
// counts, so without fixed rows no column can be dragged.
int CustomGrid::sizingColumnAt(int x, int y) const
{
    if (!(m_gridOptions & goColSizing))
        return -1;
    int fixedHeight = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        fixedHeight += m_rowHeights[r] + effectiveHorzLineWidth();
    if (y < 0 || y >= fixedHeight)
        return -1;
    const int lw = effectiveVertLineWidth();
    // Centres the zone on the line: with a line of 1 and a border at 100, it covers x from 97 to
    // 103. Where the zones of narrow columns overlap, the left column wins.
    const int before = (SizingZone - lw) / 2;
    for (int c = firstSizableCol(); c < ColCount(); ++c) {
        const int left = columnLeft(c);
        if (left < 0)
            continue;
        const int border = left + m_colWidths[c];
        if (x >= border - before && x < border - before + SizingZone)
            return c;
    }
    return -1;
}

int CustomGrid::rowSizingWidth() const
{
    int width = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        width += m_colWidths[c] + effectiveVertLineWidth();
    return width;
}

// Works like sizingColumnAt for the lower border of a scrollable row, within the width given by
// rowSizingWidth. A row that rowSizable refuses is passed over.
int CustomGrid::sizingRowAt(int x, int y) const
{
    if (!(m_gridOptions & goRowSizing) || x < 0 || x >= rowSizingWidth())
        return -1;
    const int lw = effectiveHorzLineWidth();
    const int before = (SizingZone - lw) / 2;
    const int gh = GridHeight();
    int border = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        border += m_rowHeights[r] + lw;
    for (int r = m_topRow; r < RowCount(); ++r) {
        border += m_rowHeights[r];
        // Borders below the drawn part of the grid cannot be grabbed.
        if (border > gh)
            break;
        if (rowSizable(r) && y >= border - before && y < border - before + SizingZone)
            return r;
        border += lw;
    }
    return -1;
}

// Starts a resize and returns true, or returns false if the press is not on a border. Columns are
// tried first, so they win where both zones meet.
bool CustomGrid::sizingMousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint p = event->position().toPoint();
    const int col = sizingColumnAt(p.x(), p.y());
    if (col >= 0) {
        m_sizingCol = col;
        m_sizingPos = columnLeft(col) + m_colWidths[col];
        // Remembers how far the pointer is from the border, so the line does not jump: with the
        // border at 100 and a press at 98 the offset is 2, and moving to 120 puts the line at 122.
        m_sizingOffset = m_sizingPos - p.x();
    } else {
        const int row = sizingRowAt(p.x(), p.y());
        if (row < 0)
            return false;
        m_sizingRow = row;
        m_sizingPos = rowTop(row) + m_rowHeights[row];
        m_sizingOffset = m_sizingPos - p.y();
    }
    viewport()->update();
    return true;
}

// Moves just the dotted line during a drag, and not past the start of the column or row; the size
// itself changes on release.
bool CustomGrid::sizingMouseMove(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_sizingCol >= 0) {
        m_sizingPos = std::max(columnLeft(m_sizingCol), p.x() + m_sizingOffset);
    } else if (m_sizingRow >= 0) {
        m_sizingPos = std::max(rowTop(m_sizingRow), p.y() + m_sizingOffset);
    } else {
        // While a button is held the pointer stays what it was at the press.
        if (event->buttons() == Qt::NoButton)
            viewport()->setCursor(cursorAt(p));
        return false;
    }
    viewport()->update();
    return true;
}

QCursor CustomGrid::cursorAt(const QPoint &pos) const
{
    if (sizingColumnAt(pos.x(), pos.y()) >= 0)
        return Qt::SplitHCursor;
    if (sizingRowAt(pos.x(), pos.y()) >= 0)
        return Qt::SplitVCursor;
    return Qt::ArrowCursor;
}

// Ends the drag and applies the new size, measured from the start of the column or row to the
// pointer plus the offset from the press. The changed hook is called only if the size differs.
bool CustomGrid::sizingMouseRelease(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_sizingRow >= 0) {
        const int row = m_sizingRow;
        // Cleared before RowHeightsChanged runs, so the hook and the repaint no longer see a
        // resize in progress.
        m_sizingRow = -1;
        const int top = rowTop(row);
        const int height = p.y() + m_sizingOffset - top;
        // A row is never dragged down to nothing.
        if (top >= 0 && height > 1 && height != m_rowHeights[row]) {
            setRowHeights(row, height);
            RowHeightsChanged();
        }
        viewport()->update();
        return true;
    }
    if (m_sizingCol < 0)
        return false;
    const int col = m_sizingCol;
    m_sizingCol = -1;
    const int left = columnLeft(col);
    // Unlike a row, a column may be dragged down to a width of 0.
    const int width = std::max(0, p.x() + m_sizingOffset - left);
    if (left >= 0 && width != m_colWidths[col]) {
        setColWidthsRaw(col, width);
        ColWidthsChanged();
    }
    viewport()->update();
    return true;
}

} // namespace widgets
