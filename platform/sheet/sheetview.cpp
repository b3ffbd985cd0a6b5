/*
 * Shows the sheet of a TF1Book in a scroll area and turns mouse, wheel and key input into
 * selection, scrolling and in-cell edits. layoutFor is the base of it all: painting, hit testing,
 * editor placement and scroll-bar sizes each build the list of lines in view afresh from the book,
 * so nothing laid out is kept between calls. The scroll position and active cell live in the
 * book's sheet, and the bars only mirror them through updateScrollBars. Input ends in SetSelection
 * or in startEdit and commitEdit, and the book's Changed and SelChange signals bring the repaint.
 */
#include "platform/sheet/sheetview.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <functional>

#include "platform/exception.h"
#include "platform/sheet/f1book.h"

namespace platform {

namespace {

// Headings are sized in twips like the cells, so they zoom with the sheet: 600 twips at 96 dpi and
// 100 % are 600 * 96 / 1440 = 40 pixels, 300 are 20.
constexpr double kRowHeadingTwips = 600;
constexpr double kColHeadingTwips = 300;

// A line shows whole when it ends inside the room; half a pixel of rounding is allowed.
bool showsWhole(const GridSpan &g, double room)
{
    return g.pos + g.size <= room + 0.5;
}

} // namespace

// The view does not own the book and uses it without a null check, so the book must exist before
// the view and stay alive while it is used. The editor is a child of the viewport, which makes
// cellRect's viewport coordinates right for its geometry.
TF1BookView::TF1BookView(TF1Book *book, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_book(book)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->hide();
    // The filter lets eventFilter take Return, Escape, Tab and the arrows before the line edit
    // handles them.
    m_editor->installEventFilter(this);
    connect(m_book, &TF1Book::Changed, this, [this] {
        viewport()->update();
        // The extent costs a pass over the rows: once per burst of changes, not per cell, so
        // filling a shown sheet stays linear.
        if (m_extentPending)
            return;
        // Set before the timer starts, so further changes in the same burst return early. The
        // timer runs when control is back in the event loop, and with this as its context it is
        // dropped if the view is destroyed first.
        m_extentPending = true;
        QTimer::singleShot(0, this, [this] {
            m_extentPending = false;
            m_lastCol = m_book->LastCol();
            updateScrollBars();
        });
    });
    connect(m_book, &TF1Book::SelChange, viewport(), qOverload<>(&QWidget::update));
    // updateScrollBars reads m_lastCol, so it has to be filled first.
    m_lastCol = m_book->LastCol();
    updateScrollBars();
}

bool TF1BookView::isEditing() const
{
    // The editor's visibility is the only record of an edit in progress. Hiding it ends the edit
    // for every other method.
    return m_editor && m_editor->isVisible();
}

double TF1BookView::scale() const
{
    // A twip is 1/1440 inch. At 96 dpi and a view scale of 100 this gives 0.0667, so 15 twips make
    // one pixel; at 200 it is 7.5 twips.
    return logicalDpiX() / 1440.0 * m_book->ViewScale() / 100.0;
}

// Lists the rows and columns a window of this size shows, with positions in pixels from its top
// left corner, headings included. The walk stops at the window's edge, so its cost follows the
// lines from the scroll position to that edge and not the sheet. The last line may reach past the
// edge.
TF1BookView::Layout TF1BookView::layoutFor(const QSize &size) const
{
    Layout l;
    const double s = scale();
    const Sheet &sh = m_book->sheet();
    l.headingW = m_book->ShowRowHeading() ? kRowHeadingTwips * s : 0;
    l.headingH = m_book->ShowColHeading() ? kColHeadingTwips * s : 0;
    // Frozen lines first, then from the scrolled position until the window is full.
    const auto spans = [&](int fixed, int from, int limit, double start, double room,
                           const std::function<int(int)> &size) {
        QVector<GridSpan> out;
        double at = start;
        // Frozen lines are added even when their size is 0, so entry fixed - 1 of a long enough
        // list is the last frozen line. paintSheet relies on this for its dividing line. room is a
        // coordinate, the far edge, and not a length left over.
        for (int i = 1; i <= fixed && at < room; ++i) {
            out.append(GridSpan{i, at, size(i) * s});
            at += size(i) * s;
        }
        // With two frozen rows and topRow 1 this starts at 3, so a frozen line is not listed
        // twice. Hidden lines of size 0 are left out here.
        for (int i = std::max(from, fixed + 1); i <= limit && at < room; ++i) {
            const double extent = size(i) * s;
            if (extent > 0)
                out.append(GridSpan{i, at, extent});
            at += extent;
        }
        return out;
    };
    l.rows = spans(m_book->FixedRows(), sh.topRow, kMaxRow, l.headingH, size.height(),
                   [&](int r) { return sh.rowHeight(r); });
    l.cols = spans(m_book->FixedCols(), sh.leftCol, kMaxCol, l.headingW, size.width(),
                   [&](int c) { return sh.colWidth(c); });
    return l;
}

// Paints from back to front: cells, selection, headings, then the freeze lines, so each layer
// covers what the earlier ones spilled over it. The layout follows the given size, not the
// viewport, while the scale still comes from this widget.
void TF1BookView::paintSheet(QPainter &p, const QSize &size)
{
    const Layout l = layoutFor(size);
    const Sheet &sh = m_book->sheet();
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    CellPaintOptions o;
    o.scale = scale();
    o.gridLines = sh.showGridLines;
    o.showZeroValues = sh.showZeroValues;
    o.showFormulas = m_book->ShowFormulas();
    paintCells(p, m_book->workbook(), sh, l.rows, l.cols, o);

    // Selection: a light tint over each range, a frame round it, the active cell left clear.
    if (m_book->ShowSelections() != 0 && !l.rows.isEmpty() && !l.cols.isEmpty()) {
        // The clip keeps tint and frames off the headings.
        const QRectF area(l.headingW, l.headingH, size.width() - l.headingW, size.height() - l.headingH);
        p.save();
        p.setClipRect(area);
        for (const F1RangeRef &r : sh.selection) {
            QRectF box;
            for (const GridSpan &row : l.rows) {
                if (row.index < r.StartRow || row.index > r.EndRow)
                    continue;
                for (const GridSpan &col : l.cols) {
                    if (col.index < r.StartCol || col.index > r.EndCol)
                        continue;
                    // The box joins only the cells in view, so a selection of whole columns costs
                    // no more than the lines on screen, and a range partly scrolled away is framed
                    // round its shown part.
                    box |= QRectF(col.pos, row.pos, col.size, row.size);
                }
            }
            // No cell of this range is in view.
            if (box.isEmpty())
                continue;
            p.fillRect(box, QColor(0x33, 0x66, 0xCC, 40));
            QPen pen(Qt::black);
            pen.setWidthF(2);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Moved in by 1, the 2 wide pen covers the box's edge inward and does not spill onto
            // neighbouring cells.
            p.drawRect(box.adjusted(1, 1, -1, -1));
        }
        for (const GridSpan &row : l.rows)
            for (const GridSpan &col : l.cols)
                if (row.index == sh.activeRow && col.index == sh.activeCol) {
                    QPen pen(Qt::black);
                    pen.setWidthF(2.5);
                    p.setPen(pen);
                    p.drawRect(QRectF(col.pos, row.pos, col.size, row.size).adjusted(1, 1, -1, -1));
                }
        p.restore();
    }

    // Headings, highlighted where the selection reaches.
    const double s = scale();
    // A row counts as selected when one of the ranges crosses it, whatever columns that range has.
    const auto selectedRow = [&](int r) {
        for (const F1RangeRef &x : sh.selection)
            if (r >= x.StartRow && r <= x.EndRow)
                return true;
        return false;
    };
    const auto selectedCol = [&](int c) {
        for (const F1RangeRef &x : sh.selection)
            if (c >= x.StartCol && c <= x.EndCol)
                return true;
        return false;
    };
    if (l.headingH > 0)
        for (const GridSpan &c : l.cols)
            paintHeading(p, QRectF(c.pos, 0, c.size, l.headingH), columnName(c.index), s, selectedCol(c.index));
    if (l.headingW > 0)
        for (const GridSpan &r : l.rows)
            paintHeading(p, QRectF(0, r.pos, l.headingW, r.size), QString::number(r.index), s, selectedRow(r.index));
    if (l.headingW > 0 && l.headingH > 0)
        paintHeading(p, QRectF(0, 0, l.headingW, l.headingH), QString(), s, false);

    // A line where the frozen part ends.
    const int fixedCols = m_book->FixedCols(), fixedRows = m_book->FixedRows();
    p.setPen(QPen(Qt::darkGray, 1));
    // A window too small for all frozen columns yields fewer entries than fixedCols. The size test
    // then skips the line and keeps the index in range.
    if (fixedCols > 0 && l.cols.size() >= fixedCols) {
        const double x = l.cols[fixedCols - 1].pos + l.cols[fixedCols - 1].size;
        p.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    if (fixedRows > 0 && l.rows.size() >= fixedRows) {
        const double y = l.rows[fixedRows - 1].pos + l.rows[fixedRows - 1].size;
        p.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
}

void TF1BookView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    paintSheet(p, viewport()->size());
}

// Finds the cell by walking the same layout that was painted. A row heading gives the row with col
// = -1, a column heading gives the column with row = -1, and both return true, so callers have to
// handle -1. The corner and the space past the last line leave a 0 and return false.
bool TF1BookView::cellAt(const QPoint &pos, int &row, int &col) const
{
    const Layout l = layoutFor(viewport()->size());
    row = col = 0;
    for (const GridSpan &r : l.rows)
        if (pos.y() >= r.pos && pos.y() < r.pos + r.size)
            row = r.index;
    for (const GridSpan &c : l.cols)
        if (pos.x() >= c.pos && pos.x() < c.pos + c.size)
            col = c.index;
    // Rows start below the column headings and columns right of the row headings, so over a row
    // heading only the row was found and col is still 0.
    if (pos.x() < l.headingW && row > 0)
        col = -1; // row heading
    if (pos.y() < l.headingH && col > 0)
        row = -1; // column heading
    return row != 0 && col != 0;
}

// Gives an empty rectangle for a cell that is not laid out, which startEdit takes as a reason not
// to open the editor.
QRect TF1BookView::cellRect(int row, int col) const
{
    const Layout l = layoutFor(viewport()->size());
    for (const GridSpan &r : l.rows)
        if (r.index == row)
            for (const GridSpan &c : l.cols)
                if (c.index == col)
                    return QRectF(c.pos, r.pos, c.size, r.size).toAlignedRect();
    return {};
}

// Fits both bars to the sheet's stored position and extent. It has to run after topRow or leftCol
// is set in code, or the bars would keep showing the old place.
void TF1BookView::updateScrollBars()
{
    const Sheet &sh = m_book->sheet();
    const Layout l = layoutFor(viewport()->size());
    // A page is the scrolling lines shown whole; the extent is the used area plus a screenful, so
    // the thumb's share of the groove is the share of that extent in view.
    const auto whole = [](const QVector<GridSpan> &spans, int fixed, double room) {
        // At least 1, so that a page step still moves when no line fits whole.
        int n = 0;
        for (const GridSpan &s : spans)
            if (s.index > fixed && showsWhole(s, room))
                ++n;
        return std::max(1, n);
    };
    const int pageRows = whole(l.rows, m_book->FixedRows(), viewport()->height());
    const int pageCols = whole(l.cols, m_book->FixedCols(), viewport()->width());
    // An active cell beyond the data widens the extent. With 100 used rows and 20 shown whole the
    // range is 1 to 101 with a page step of 20, and Qt draws the thumb as 20 / (100 + 20) of the
    // groove.
    const int usedRows = std::max<int>(int(sh.rows.size()), sh.activeRow);
    const int usedCols = std::max(m_lastCol, sh.activeCol);
    // The range always holds the shown position, so setting it never moves the view.
    verticalScrollBar()->setRange(1, std::clamp(std::max(usedRows + 1, sh.topRow), 1, kMaxRow));
    horizontalScrollBar()->setRange(1, std::clamp(std::max(usedCols + 1, sh.leftCol), 1, kMaxCol));
    verticalScrollBar()->setPageStep(pageRows);
    horizontalScrollBar()->setPageStep(pageCols);
    // Without the blockers a changed value would call scrollContentsBy, which commits an open
    // edit.
    const QSignalBlocker bv(verticalScrollBar()), bh(horizontalScrollBar());
    verticalScrollBar()->setValue(sh.topRow);
    horizontalScrollBar()->setValue(sh.leftCol);
}

// Takes the position from the bars and ignores the pixel offsets, because one bar step is one row
// or column whatever its size.
void TF1BookView::scrollContentsBy(int, int)
{
    Sheet &sh = m_book->sheet();
    sh.topRow = std::clamp(verticalScrollBar()->value(), 1, kMaxRow);
    sh.leftCol = std::clamp(horizontalScrollBar()->value(), 1, kMaxCol);
    // The editor stays at its place in the viewport while the cells move under it, so an open edit
    // ends here.
    if (isEditing())
        commitEdit();
    viewport()->update();
}

void TF1BookView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Scrolls as little as needed. A line before the scroll position becomes the first one, a line
// past or cut by the far edge becomes the last whole one, and frozen lines need no scrolling.
void TF1BookView::ensureVisible(int row, int col)
{
    Sheet &sh = m_book->sheet();
    const Layout l = layoutFor(viewport()->size());
    const double s = scale();
    const auto shownWhole = [](const QVector<GridSpan> &spans, int index, double room) {
        for (const GridSpan &g : spans)
            if (g.index == index)
                return showsWhole(g, room);
        return false;
    };
    // First line that still shows `last` whole at the far edge; frozen lines take their room first.
    const auto firstFor = [s](int last, int fixed, double room, const std::function<int(int)> &size) {
        // With 20 pixel rows, a room of 100 and no frozen rows, row 12 gives 8, as rows 8 to 12
        // fill the 100 exactly. One frozen row leaves 80 and gives 9. A line larger than the room
        // is returned itself, so its start shows.
        for (int i = 1; i <= fixed; ++i)
            room -= size(i) * s;
        int first = last;
        double used = size(last) * s;
        while (first - 1 > fixed && used + size(first - 1) * s <= room + 0.5)
            used += size(--first) * s;
        return first;
    };
    if (row > m_book->FixedRows()) {
        if (row < sh.topRow)
            sh.topRow = row;
        else if (!shownWhole(l.rows, row, viewport()->height()))
            sh.topRow = firstFor(row, m_book->FixedRows(), viewport()->height() - l.headingH,
                                 [&](int r) { return sh.rowHeight(r); });
    }
    if (col > m_book->FixedCols()) {
        if (col < sh.leftCol)
            sh.leftCol = col;
        else if (!shownWhole(l.cols, col, viewport()->width()))
            sh.leftCol = firstFor(col, m_book->FixedCols(), viewport()->width() - l.headingW,
                                  [&](int c) { return sh.colWidth(c); });
    }
    updateScrollBars();
    viewport()->update();
}

// Selects from the anchor to the given cell. A -1 pair leaves out the columns for whole rows, or
// the rows for whole columns.
void TF1BookView::selectFromDrag(int row, int col)
{
    try {
        if (m_dragKind == 1)
            m_book->SetSelection(m_anchorRow, -1, std::max(1, row), -1);
        else if (m_dragKind == 2)
            m_book->SetSelection(-1, m_anchorCol, -1, std::max(1, col));
        else
            m_book->SetSelection(m_anchorRow, m_anchorCol, std::max(1, row), std::max(1, col));
        // The active cell is put back on the anchor, whichever way the drag went.
        m_book->sheet().activeRow = m_anchorRow;
        m_book->sheet().activeCol = m_anchorCol == -1 ? 1 : m_anchorCol;
    } catch (const Exception &) {
        // A drag outside the sheet keeps the last selection.
    }
}

// An open edit is committed first, before the selection can change. Then the press sets the kind
// of drag and the anchor that mouse moves work from.
void TF1BookView::mousePressEvent(QMouseEvent *event)
{
    if (isEditing())
        commitEdit();
    setFocus();
    int row = 0, col = 0;
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), row, col))
        return;
    m_dragging = true;
    m_dragKind = col == -1 ? 1 : row == -1 ? 2 : 0;
    m_anchorRow = row == -1 ? 1 : row;
    m_anchorCol = col == -1 ? 1 : col;
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl adds a single cell, row or column as a further range and starts no drag, since a
        // drag would go through SetSelection.
        m_book->AddSelection(m_dragKind == 2 ? -1 : m_anchorRow, m_dragKind == 1 ? -1 : m_anchorCol,
                             m_dragKind == 2 ? -1 : m_anchorRow, m_dragKind == 1 ? -1 : m_anchorCol);
        m_dragging = false;
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // With Shift the selection runs from the active cell to the pressed one.
        m_anchorRow = m_book->Row();
        m_anchorCol = m_book->Col();
    }
    // For a heading the missing coordinate becomes the sheet's end, but selectFromDrag does not
    // use it for whole rows or columns.
    selectFromDrag(row == -1 ? kMaxRow : row, col == -1 ? kMaxCol : col);
    if (m_dragKind == 0 && !(event->modifiers() & Qt::ShiftModifier))
        m_book->SetSelection(row, col, row, col);
}

void TF1BookView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    int row = 0, col = 0;
    if (!cellAt(event->position().toPoint(), row, col))
        return;
    // When the pointer runs onto a heading, the coordinate that is missing there falls back to the
    // anchor's.
    selectFromDrag(row == -1 ? m_anchorRow : row, col == -1 ? m_anchorCol : col);
}

void TF1BookView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

// A row or column below 1 is a heading and is ignored.
void TF1BookView::mouseDoubleClickEvent(QMouseEvent *event)
{
    int row = 0, col = 0;
    if (!cellAt(event->position().toPoint(), row, col) || row < 1 || col < 1)
        return;
    m_book->notifyDblClick(row, col);
    // These tests come after the notification, so if a listener has started an edit or moved the
    // active cell, none is opened here.
    if (m_book->AllowInCellEditing() && !isEditing() && m_book->Row() == row && m_book->Col() == col)
        startEdit();
}

// Moves the active cell, or with extend the opposite corner of the first range. Targets are
// clamped to the sheet, so paging up 20 from row 3 ends on row 1.
void TF1BookView::moveActive(int dRow, int dCol, bool extend)
{
    const int row = std::clamp(m_book->Row() + dRow, 1, kMaxRow);
    const int col = std::clamp(m_book->Col() + dCol, 1, kMaxCol);
    if (extend) {
        // The active cell stays; the far corner moves.
        F1RangeRef r = m_book->SelectionEx(0);
        // The far corner is the end that is not the active cell. For rows 3 to 5 and a step of 1,
        // active row 3 gives 3 to 6, while active row 5 gives 4 to 5.
        const int farRow = (r.StartRow == m_book->Row() ? r.EndRow : r.StartRow) + dRow;
        const int farCol = (r.StartCol == m_book->Col() ? r.EndCol : r.StartCol) + dCol;
        const int ar = m_book->Row(), ac = m_book->Col();
        m_book->SetSelection(ar, ac, std::clamp(farRow, 1, kMaxRow), std::clamp(farCol, 1, kMaxCol));
        // Row and column were read before SetSelection, so the active cell can be restored after
        // it.
        m_book->sheet().activeRow = ar;
        m_book->sheet().activeCol = ac;
        ensureVisible(std::clamp(farRow, 1, kMaxRow), std::clamp(farCol, 1, kMaxCol));
        return;
    }
    m_book->SetSelection(row, col, row, col);
    ensureVisible(row, col);
}

// The paging distance is the step updateScrollBars worked out, the rows shown whole.
void TF1BookView::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int page = std::max(1, verticalScrollBar()->pageStep());
    switch (event->key()) {
    case Qt::Key_Up: if (m_book->AllowArrows()) moveActive(-1, 0, shift); return;
    case Qt::Key_Down: if (m_book->AllowArrows()) moveActive(1, 0, shift); return;
    case Qt::Key_Left: if (m_book->AllowArrows()) moveActive(0, -1, shift); return;
    case Qt::Key_Right: if (m_book->AllowArrows()) moveActive(0, 1, shift); return;
    case Qt::Key_PageUp: moveActive(-page, 0, shift); return;
    case Qt::Key_PageDown: moveActive(page, 0, shift); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: moveActive(shift ? -1 : 1, 0, false); return;
    case Qt::Key_Tab: moveActive(0, 1, false); return;
    case Qt::Key_Backtab: moveActive(0, -1, false); return;
    case Qt::Key_F2: if (m_book->AllowInCellEditing()) startEdit(); return;
    case Qt::Key_Delete: m_book->EditClear(F1ClearValues); return;
    default: break;
    }
    const QString text = event->text();
    // A printable key starts an edit with that character in place of the old entry. Ctrl and Alt
    // combinations go on to the base class.
    if (m_book->AllowInCellEditing() && !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        startEdit(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TF1BookView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120 units, so it moves three rows; turning away from the user gives a
    // negative step and goes up. Setting the bar leads to scrollContentsBy, which stores the new
    // position.
    const int steps = -event->angleDelta().y() / 40;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + steps);
}

// Opens the editor over the active cell, with the cell's entry or, with replace, the given text.
// Nothing happens under protection or when the cell has no area on screen.
void TF1BookView::startEdit(const QString &initial, bool replace)
{
    if (m_book->EnableProtection())
        return;
    m_editRow = m_book->Row();
    m_editCol = m_book->Col();
    // The scroll has to come before cellRect, which finds only cells in view.
    ensureVisible(m_editRow, m_editCol);
    const QRect r = cellRect(m_editRow, m_editCol);
    if (r.isEmpty())
        return;
    const CellStyle &st = m_book->styleAt(m_editRow, m_editCol);
    m_editor->setFont(cellFont(st, scale()));
    // Narrow cells get a wider editor: for a cell 70 pixels wide the right edge moves out by 50,
    // to 120 from the cell's left. Cells of 120 or more keep their own edge.
    m_editor->setGeometry(r.adjusted(1, 1, std::max(0, 120 - r.width()), 0));
    m_editor->setText(replace ? initial : m_book->EntryRC(m_editRow, m_editCol));
    m_editor->show();
    m_editor->setFocus();
    // The cursor goes to the end with nothing selected, so the next key adds to the first typed
    // character.
    m_editor->end(false);
    m_book->notifyStartEdit(m_editRow, m_editCol);
}

// Stores the text in the cell where the edit began, which need not be the active one any more.
// Calling it with no edit open does nothing.
void TF1BookView::commitEdit()
{
    if (!isEditing())
        return;
    const QString text = m_editor->text();
    // Hidden before the focus moves: the FocusOut this causes then finds isEditing() false and
    // does not commit a second time.
    m_editor->hide();
    setFocus();
    try {
        m_book->SetEntryRC(m_editRow, m_editCol, text);
    } catch (const Exception &) {
        // A refused entry is reported as a cancelled edit, so a started edit is closed by either
        // an end or a cancel notice.
        m_book->notifyCancelEdit(m_editRow, m_editCol);
        return;
    }
    m_book->notifyEndEdit(m_editRow, m_editCol);
}

void TF1BookView::cancelEdit()
{
    if (!isEditing())
        return;
    m_editor->hide();
    setFocus();
    m_book->notifyCancelEdit(m_editRow, m_editCol);
}

// Returning true keeps a handled key from the line edit. The edit is committed before moveActive,
// which changes the selection.
bool TF1BookView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                commitEdit();
                moveActive(1, 0, false);
                return true;
            case Qt::Key_Escape: cancelEdit(); return true;
            case Qt::Key_Tab:
                commitEdit();
                moveActive(0, 1, false);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                // With arrows allowed they end the edit and move, as on the sheet.
                if (m_book->AllowArrows()) {
                    commitEdit();
                    moveActive(key->key() == Qt::Key_Up ? -1 : 1, 0, false);
                    return true;
                }
                break;
            default: break;
            }
        } else if (event->type() == QEvent::FocusOut && isEditing()) {
            // Losing the focus, say to another widget, keeps the typed text. The event still goes
            // on to the editor.
            commitEdit();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace platform
