/*
 * Paints a two-level title row on top of a data grid. DrawCell leaves the title cells of data
 * columns blank in the title colour, and Paint, after the inherited painting, has drawTitleRow
 * write the captions and lines over them. The groups lie side by side: one starts where the group
 * before it ended, so their order in m_upTitles matters. groupExtent turns a group's column range
 * into pixels even when part of it is scrolled away.
 */
#include "components/widgets/pickers/doubledbgrid.h"

#include <QPainter>

namespace widgets {

QString TUpTitleItem::DisplayName(int index) const
{
    return Caption.isEmpty() ? QStringLiteral("Group%1").arg(index) : Caption;
}

// The reference points into the list, so a later Add or Clear can leave it dangling. The new group
// ends at column 0 until EndColumnIndex is set, and nothing here repaints the grid.
TUpTitleItem &TUpTitles::Add()
{
    m_items.append(TUpTitleItem());
    return m_items.last();
}

TTSDoubleDBGrid::TTSDoubleDBGrid(QWidget *parent)
    : TTsCustomDBGrid(parent)
{
    // Two text lines in the title: the group and the column.
    SetTitleLines(2);
}

void TTSDoubleDBGrid::SetMiddleLineColor(TColor c)
{
    m_middleLineColor = c;
    viewport()->update();
}

void TTSDoubleDBGrid::SetTitleColor(TColor c)
{
    m_titleColor = c;
    viewport()->update();
}

void TTSDoubleDBGrid::TopLeftChanged()
{
    TTsCustomDBGrid::TopLeftChanged();
    // Group captions stay centred over groups that are partly scrolled out.
    viewport()->update();
}

void TTSDoubleDBGrid::DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state)
{
    if (row == 0 && (Options() & dgTitles) && RawToDataColumn(col) >= 0) {
        painter.fillRect(rect, qcolor(m_titleColor));
        return;
    }
    TTsCustomDBGrid::DrawCell(painter, col, row, rect, state);
}

void TTSDoubleDBGrid::Paint(QPainter &painter)
{
    TTsCustomDBGrid::Paint(painter);
    if (Options() & dgTitles)
        drawTitleRow(painter);
}

int TTSDoubleDBGrid::dataColWidth(int dataCol) const
{
    return ColWidths(DataToRawColumn(dataCol)) + effectiveVertLineWidth();
}

bool TTSDoubleDBGrid::groupExtent(int start, int end, int &left, int &right) const
{
    const int leftData = RawToDataColumn(LeftCol());
    const QRect s = CellRect(DataToRawColumn(start), 0);
    const QRect e = CellRect(DataToRawColumn(end), 0);
    const bool sOut = s.isEmpty();
    const bool eOut = e.isEmpty();
    // Both ends can be out of view while the middle still shows: group 2 to 8 with column 5
    // leftmost is kept.
    if (sOut && eOut && !(leftData >= start && leftData <= end))
        return false;
    int w = 0;
    for (int c = start; c <= end; ++c)
        w += dataColWidth(c);
    // A last cell cut by the view's edge has no usable right edge, so the extent is then measured
    // from the leftmost column. With group 2 to 5, column 4 leftmost at x 0 and 61 pixels per
    // column, hidden is 122, left is -122 and right is 122.
    const bool eClipped = !eOut && e.width() < ColWidths(DataToRawColumn(end));
    if (sOut && (eOut || eClipped)) {
        const QRect t = CellRect(LeftCol(), 0);
        int hidden = 0;
        for (int c = start; c < leftData; ++c)
            hidden += dataColWidth(c);
        left = t.left() - hidden;
        right = left + w;
    } else if (sOut) {
        right = e.left() + e.width() + effectiveVertLineWidth();
        left = right - w;
    } else {
        left = s.left();
        right = left + w;
    }
    return true;
}

void TTSDoubleDBGrid::drawTitleRow(QPainter &p)
{
    const int colCount = Columns().Count();
    const QRect title = CellRect(LeftCol(), 0);
    if (title.isEmpty() || colCount == 0)
        return;
    const int top = title.top();
    const int bottom = title.top() + title.height();
    const int middle = (top + bottom) / 2;
    const QColor black(Qt::black);
    p.save();
    p.setFont(TitleFont());
    const QFontMetrics fm(p.font());
    int start = 0;
    for (int g = 0; g < m_upTitles.Count() && start < colCount; ++g) {
        const TUpTitleItem &item = m_upTitles[g];
        const int end = qMin(item.EndColumnIndex, colCount - 1);
        // A group that ends before start adds no columns and leaves start alone: ends 2, 1, 5 give
        // columns 0 to 2 and 3 to 5.
        if (end < start)
            continue;
        int left = 0;
        int right = 0;
        if (groupExtent(start, end, left, right)) {
            // The caption is centred from gl on, not from the hidden left edge: left -122 and
            // right 122 in a later group give gl 1, and a caption 30 wide starts at 46.
            const int gl = g == 0 ? qMax(left, 0) : qMax(left, 1);
            const int textX = (gl + right - fm.horizontalAdvance(item.Caption)) / 2;
            if (end > start) {
                const int gb = middle - 1;
                p.setClipRect(QRect(gl, top, right - gl, gb - top));
                p.setPen(black);
                p.drawText(textX, top + 2 + fm.ascent(), item.Caption);
                p.setClipping(false);
                p.drawLine(right - 1, top, right - 1, gb);
                p.setPen(qcolor(m_middleLineColor));
                p.drawLine(gl, gb, right - 1, gb);
                for (int c = start; c <= end; ++c) {
                    const QRect cell = CellRect(DataToRawColumn(c), 0);
                    if (cell.isEmpty())
                        continue;
                    TGXColumn *column = Columns()[c];
                    const QString caption = column->Title()->Caption();
                    const int cl = cell.left();
                    // Taken from the full column width, so the alignment holds when the cell is
                    // cut; the clip below limits the text to the visible part.
                    const int cr = cell.left() + ColWidths(DataToRawColumn(c));
                    const int tw = fm.horizontalAdvance(caption);
                    int x = cl + 2;
                    if (column->Title()->Alignment() == taRightJustify)
                        x = cr - tw;
                    else if (column->Title()->Alignment() == taCenter)
                        x = (cl + cr - tw) / 2;
                    p.setClipRect(QRect(cl, middle, cr - cl, bottom - middle).intersected(cell));
                    p.setPen(black);
                    p.drawText(x, middle + 2 + fm.ascent(), caption);
                    p.setClipping(false);
                    p.setPen(c == end ? black : qcolor(m_middleLineColor));
                    p.drawLine(cr, middle, cr, bottom);
                }
            } else {
                // A one-column group gives its caption the full title height; the column's own
                // caption is not drawn.
                p.setPen(black);
                p.setClipRect(QRect(gl, top, right - gl, bottom - top));
                p.drawText(textX, (top + bottom - fm.height()) / 2 + fm.ascent(), item.Caption);
                p.setClipping(false);
                p.drawLine(right - 1, top, right - 1, bottom);
            }
        }
        // Advances for groups out of view too, or the next group would begin too early.
        start = end + 1;
    }
    p.restore();
}

} // namespace widgets
