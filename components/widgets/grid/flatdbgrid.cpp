/*
 * Draws a data-bound grid in a flat style and lets a title click sort rows that are held in
 * memory. The base grid paints first; DrawColumnCell then redraws each unselected cell in one of
 * two row colours with its own frame, and ShowFix covers the edges of the title and indicator
 * cells. TitleClick ties the dataset's sort text to an arrow in front of the column's caption, so
 * clearSortMarkers has to run before a new arrow is added. The colour setters store the value and
 * ask for a repaint; the border colour also goes into the widget's palette.
 */
#include "components/widgets/grid/flatdbgrid.h"

#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/support/edges3d.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"

#include <QPainter>

namespace widgets {

// Both markers are a single QChar, which clearSortMarkers relies on when it cuts one character off
// a caption. A longer marker would leave its tail in the title.
const QString TFlatDBGrid::UpMarker = QStringLiteral("▲");
const QString TFlatDBGrid::DownMarker = QStringLiteral("▼");

TFlatDBGrid::TFlatDBGrid(QWidget *parent)
    : TTsCustomDBGrid(parent)
{
    setIniWidthStyle(IniWidthStyle::FlatGrid);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    applyBorderColor();
    setFixedColor(16108726);
    SetOptionsEx(0);
    SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
        | dgConfirmDelete | dgCancelOnExit);
}

TFlatDBGrid::~TFlatDBGrid() = default;

// A QFrame of the Plain kind draws its line with the palette's WindowText role, so the border
// colour is put there.
void TFlatDBGrid::applyBorderColor()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colorFromTColor(m_colorBorder, pal));
    setPalette(pal);
}

void TFlatDBGrid::SetColors(TColor value)
{
    m_colorBorder = value;
    applyBorderColor();
    update();
}

void TFlatDBGrid::SetColorLine(TColor value)
{
    m_colorLine = value;
    viewport()->update();
}

void TFlatDBGrid::SetSingleColor(TColor value)
{
    m_colorRowSingle = value;
    viewport()->update();
}

void TFlatDBGrid::SetDoubleColor(TColor value)
{
    m_colorRowDouble = value;
    viewport()->update();
}

// The base class decides first, and the focus rule applies to what it leaves unhighlighted. A
// non-zero updateLock turns that rule off.
bool TFlatDBGrid::HighlightCell(int dataCol, int dataRow, const QString &value, TGridDrawState &state)
{
    if (TTsCustomDBGrid::HighlightCell(dataCol, dataRow, value, state))
        return true;
    return (state & gdSelected) && hasFocus() && updateLock() == 0;
}

void TFlatDBGrid::DrawColumnCell(
    QPainter &painter, const QRect &rect, int dataCol, TGXColumn *column, TGridDrawState state)
{
    TTsCustomDBGrid::DrawColumnCell(painter, rect, dataCol, column, state);
    if (state & gdSelected)
        return;
    // The record number of the row being painted, not of the cursor.
    const int recNo = dataLink()->FirstRecord() + dataLink()->ActiveRecord() + 1;
    painter.save();
    // Odd record numbers take the single colour, even ones the double colour. With FirstRecord 10
    // and ActiveRecord 2 the number is 10 + 2 + 1 = 13, so the row is single.
    painter.setBrush(qcolor(recNo % 2 == 1 ? m_colorRowSingle : m_colorRowDouble));
    painter.setPen(qcolor(clWindowText));
    painter.setFont(column->Font());
    DefaultDrawColumnCell(painter, rect, dataCol, column, state);
    // The frame lies one pixel outside the cell, where the grid lines run, so it takes no room
    // from the text.
    FrameRect(painter, rect.adjusted(-1, -1, 1, 1), qcolor(m_colorLine));
    painter.restore();
}

void TFlatDBGrid::Paint(QPainter &painter)
{
    TTsCustomDBGrid::Paint(painter);
    ShowFix(painter);
    platform::DataSource *source = GetDataSource();
    platform::DataSet *ds = source ? source->dataSet() : nullptr;
    if (!source || (ds && !ds->Active())) {
        // An unbound grid still shows its empty cells framed.
        for (int row = TitleOffset(); row < RowCount(); ++row)
            for (int col = IndicatorOffset(); col < ColCount(); ++col) {
                const QRect r = CellRect(col, row);
                if (!r.isEmpty())
                    FrameRect(painter, r.adjusted(-1, -1, 1, 1), qcolor(m_colorLine));
            }
    }
}

void TFlatDBGrid::ShowFix(QPainter &p)
{
    const bool colLines = Options() & dgColLines;
    const bool rowLines = Options() & dgRowLines;
    const QColor fixed = qcolor(FixedColor());
    if (TitleOffset()) {
        for (int c = 0; c < ColCount(); ++c) {
            const QRect r = CellRect(c, 0);
            if (r.isEmpty())
                continue;
            // QRect::right() and bottom() name the last pixel inside, so one is added to get the
            // outer edges: a cell at left 10 that is 64 wide has right() 73 and R 74. The
            // separator is then pixel column 74, just past the cell.
            const int L = r.left();
            const int T = r.top();
            const int R = r.right() + 1;
            const int B = r.bottom() + 1;
            p.fillRect(rectFromLTRB(R - 1, 0, R, B + 1), fixed);
            p.fillRect(rectFromLTRB(L, B - 3, R, B), fixed);
            p.fillRect(rectFromLTRB(L, T, R, T + 1), fixed);
            p.fillRect(rectFromLTRB(L, T, L + 1, B), fixed);
            // The black lines come after the fills because the first fill reaches down to B + 1
            // and would otherwise cover a pixel of the line under the title.
            if (colLines)
                p.fillRect(rectFromLTRB(R, -1, R + 1, B + 1), Qt::black);
            if (rowLines)
                p.fillRect(rectFromLTRB(L - 1, B, R + 1, B + 1), Qt::black);
        }
    }
    if (IndicatorOffset()) {
        for (int r = TitleOffset(); r < RowCount(); ++r) {
            const QRect cell = CellRect(0, r);
            if (cell.isEmpty())
                continue;
            const int T = cell.top();
            const int B = cell.bottom() + 1;
            const int R = cell.right() + 1;
            if (colLines)
                p.fillRect(rectFromLTRB(R, T - 1, R + 1, B + 1), Qt::black);
            if (rowLines)
                p.fillRect(rectFromLTRB(-1, B, R + 1, B + 1), Qt::black);
        }
    }
}

// From "Name" a click on Name gives "Name DESC", and from "name desc" it gives "Name" again. A
// sort by several fields such as "Name,Code", by another field, or with a second word other than
// ASC or DESC starts afresh with the ascending key.
QString TFlatDBGrid::nextSortText(const QString &current, const QString &key, bool &descending)
{
    // The current order as (name, descending) pairs; the names are compared whole.
    const QStringList parts = current.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() == 1) {
        const QStringList words = parts.first().simplified().split(QLatin1Char(' '));
        const bool wasDesc
            = words.size() == 2 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        const bool plain = words.size() == 1
            || (words.size() == 2
                && (wasDesc || words.at(1).compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0));
        if (plain && words.first().compare(key, Qt::CaseInsensitive) == 0) {
            descending = !wasDesc;
            return descending ? key + QStringLiteral(" DESC") : key;
        }
    }
    descending = false;
    return key;
}

void TFlatDBGrid::clearSortMarkers()
{
    for (int i = 0; i < Columns().Count(); ++i) {
        TGXColumnTitle *title = Columns().GetColumn(i)->Title();
        const QString caption = title->Caption();
        if (caption.startsWith(UpMarker) || caption.startsWith(DownMarker))
            title->SetCaption(caption.mid(1));
    }
}

void TFlatDBGrid::DropSort()
{
    clearSortMarkers();
    platform::DataSet *ds = dataSet();
    // A dataset without a sort text is left untouched.
    if (ds && !ds->Sort().isEmpty())
        ds->setSort(QString());
}

void TFlatDBGrid::TitleClick(TGXColumn *column)
{
    TTsCustomDBGrid::TitleClick(column);
    if (!GetDataSource() || !Sorted)
        return;
    // Old arrows go before the checks below, so they come off even when the click leads to no
    // sort. It also keeps a second click on the same column from stacking arrows.
    clearSortMarkers();
    // Only rows the program keeps in memory for a list are sorted. A table or query keeps
    // the order its callers read it in (the sale window's lines, a log).
    auto *ds = dynamic_cast<platform::MemDataSet *>(dataSet());
    platform::Field *field = column ? column->GetField() : nullptr;
    if (!ds || !ds->Active() || !field)
        return;
    // Calculated values are kept in the rows here, so such a column sorts by itself.
    const QString key = field->FieldKind() == platform::fkLookup ? field->KeyFields() : column->FieldName();
    bool descending = false;
    const QString text = nextSortText(ds->Sort(), key, descending);
    // The arrow is added after setSort, so a sort that throws leaves the title unmarked.
    ds->setSort(text);
    column->Title()->SetCaption((descending ? DownMarker : UpMarker) + column->Title()->Caption());
}

} // namespace widgets
