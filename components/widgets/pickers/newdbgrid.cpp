/*
 * Columns are stretched by remembering a base width for each one and dividing the client width in
 * those proportions. ReCalGridSize turns the bases into real widths and left edges, which painting
 * and hit testing then read. Hiding or showing a column edits its base and recalculates. A left
 * press notes the column selected before it, and ColumnTabSkip uses that to send the cursor back
 * from a skipped column.
 */
#include "components/widgets/pickers/newdbgrid.h"

#include "platform/db/dataset.h"

#include <QMouseEvent>
#include <QPainter>

namespace widgets {

namespace {

// Zero means that no column has been hidden yet; ShowOneColum then falls back to the column's own
// width.
int g_hiddenWidth = 0;

} // namespace

TTSNewDBGrid::TTSNewDBGrid(QWidget *parent)
    : TTsCustomDBGrid(parent)
{
}

int TTSNewDBGrid::savedHiddenWidth()
{
    return g_hiddenWidth;
}

int TTSNewDBGrid::columnCount() const
{
    return Columns().Count();
}

// The bases are read from the columns once and then kept, since setWidth overwrites the widths
// they came from; repeated resizes therefore do not add up rounding errors. A new dataset or
// another column count makes them be read again.
void TTSNewDBGrid::ReCalGridSize()
{
    if (dataSet() != m_arraysFor) {
        m_left.clear();
        m_base.clear();
        m_arraysFor = dataSet();
    }
    const int n = columnCount();
    if (n < 1)
        return;
    if (m_base.size() != n) {
        m_base.resize(n);
        for (int i = 0; i < n; ++i)
            m_base[i] = Columns()[i]->Visible() ? Columns()[i]->Width() : 0;
    }
    m_left.resize(n + 1);
    const int cw = ClientWidth();
    int total = 0;
    for (int w : m_base)
        total += w;
    // Each column line takes one pixel out of the space to share. With lines on, client width 803
    // and bases 100, 200, 100, the 800 pixels left give widths 200, 400, 200 and edges 0, 201,
    // 602, 803.
    const int available = cw - (columnLines() ? n : 0);
    int x = 0;
    for (int i = 0; i < n - 1; ++i) {
        m_left[i] = x;
        // With no width at all the space is shared equally.
        const float share = total > 0 ? float(m_base[i]) * float(available) / float(total) : float(available) / float(n);
        const int w = int(share + 0.5f);
        Columns()[i]->setWidth(w);
        x += w + (columnLines() ? 1 : 0);
    }
    // The last column takes what is left, so rounding in the others cannot leave a gap or an
    // overhang; qMax keeps its width from going negative.
    m_left[n - 1] = x;
    Columns()[n - 1]->setWidth(qMax(0, cw - x - (columnLines() ? 1 : 0)));
    m_left[n] = cw;
}

void TTSNewDBGrid::ResetGridSize()
{
    m_left.clear();
    m_base.clear();
    ReCalGridSize();
}

void TTSNewDBGrid::HideOneColum(int fieldIndex)
{
    // A base of zero marks a hidden column. Hiding it again must stop here, or the width put aside
    // would be overwritten with zero.
    if (fieldIndex < 0 || fieldIndex >= m_base.size() || m_base[fieldIndex] == 0)
        return;
    g_hiddenWidth = m_base[fieldIndex];
    m_squeezedWidths.insert(fieldIndex, Columns()[fieldIndex]->Width());
    m_base[fieldIndex] = 0;
    ReCalGridSize();
}

void TTSNewDBGrid::ShowOneColum(int fieldIndex)
{
    if (fieldIndex < 0 || fieldIndex >= m_base.size() || m_base[fieldIndex] != 0)
        return;
    TGXColumn *column = Columns()[fieldIndex];
    m_squeezedWidths.remove(fieldIndex);
    // Nothing put aside in this run (a column stored hidden by an older run): its own width.
    m_base[fieldIndex] = g_hiddenWidth > 0 ? g_hiddenWidth : column->Width() > 0 ? column->Width() : column->DefaultWidth();
    column->setVisible(true);
    ReCalGridSize();
}

// The entries of skip are column indexes. The selection is read afresh for each entry, so without
// a saved column an ascending list passes neighbours in one call: from column 1, skip {1, 2} ends
// on column 3 if there are more than four columns.
void TTSNewDBGrid::ColumnTabSkip(const QVector<int> &skip)
{
    const int n = columnCount();
    // Just the count is compared, so the list must hold each index once.
    if (skip.size() == n) {
        SetSelectedIndex(-1);
        return;
    }
    bool matched = false;
    for (int c : skip) {
        if (c != SelectedIndex())
            continue;
        matched = true;
        if (c != n - 1) {
            SetSelectedIndex(m_savedIndex >= 0 ? m_savedIndex : c + 1);
            continue;
        }
        platform::DataSet *ds = dataSet();
        // Leaving the last column at the end of the data starts a new record in the first column.
        if (ds && ds->Eof()) {
            SetSelectedIndex(0);
            ds->Append();
        } else if (m_savedIndex >= 0) {
            SetSelectedIndex(m_savedIndex);
        } else {
            SetSelectedIndex(0);
            if (ds)
                ds->Next();
        }
    }
    // The cursor rests on an allowed column, so the column saved by the last press no longer
    // applies.
    if (!matched)
        m_savedIndex = -1;
}

bool TTSNewDBGrid::PosOnColumn(int columnIndex, int x, int) const
{
    if (columnIndex < 0 || columnIndex + 1 >= m_left.size())
        return false;
    // Both edges are excluded: between edges 0 and 201, x from 1 to 200 is inside. The closing
    // edge that ReCalGridSize stores makes this work for the last column too.
    return x > m_left[columnIndex] && x < m_left[columnIndex + 1];
}

void TTSNewDBGrid::ColumnCursor(int columnIndex, int x, int y, Qt::CursorShape cursor)
{
    viewport()->setCursor(PosOnColumn(columnIndex, x, y) ? cursor : Qt::ArrowCursor);
}

void TTSNewDBGrid::resizeEvent(QResizeEvent *event)
{
    TTsCustomDBGrid::resizeEvent(event);
    if (!HorzScroll)
        ReCalGridSize();
}

void TTSNewDBGrid::Paint(QPainter &painter)
{
    TTsCustomDBGrid::Paint(painter);
    if (m_left.isEmpty())
        return;
    // The column count may have changed since the edges were computed; the smaller count keeps
    // m_left[i + 1] in range.
    const int n = qMin(columnCount(), int(m_left.size()) - 1);
    const int ch = ClientHeight();
    const int rowH = DefaultRowHeight();
    platform::DataSet *ds = dataSet();
    const int records = ds && ds->Active() ? ds->RecordCount() : 0;
    // One row more than the records is left unfilled: 3 records at row height 20 start the fill at
    // 80.
    const int fillTop = qMin(ch, (records + 1) * rowH);
    for (int i = 0; i < n; ++i) {
        TGXColumn *column = Columns()[i];
        if (column->Color() != Color() && fillTop < ch)
            painter.fillRect(QRect(m_left[i], fillTop, m_left[i + 1] - m_left[i], ch - fillTop), qcolor(column->Color()));
        painter.setPen(Qt::black);
        if (i > 0)
            painter.drawLine(m_left[i] - 1, rowH + 1, m_left[i] - 1, ch);
    }
}

void TTSNewDBGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TTsCustomDBGrid::mousePressEvent(event);
        return;
    }
    // Must be read before the base class handles the press, which may move the selection.
    m_savedIndex = SelectedIndex();
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (OnBeforeLBDMD)
        OnBeforeLBDMD(this, x, y);
    TTsCustomDBGrid::mousePressEvent(event);
    if (OnAfterLBDMD)
        OnAfterLBDMD(this, x, y);
}

} // namespace widgets
