// Painting of the data grid: indicator, titles (multi-level included), data cells, empty rows.
#include "components/widgets/figuredrawing.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/moneytext.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "components/widgets/support/edges3d.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/text/conversion.h"
#include "platform/text/floatformat.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <optional>

using platform::DataSet;
using platform::Field;

namespace widgets {

namespace {

// Points the fields at a window row while a cell is painted, and back afterwards.
class ReadRowScope
{
public:
    // Saves the dataset's read row before the link moves it, so the order of initialiser and body
    // matters. Without a dataset the scope does nothing at either end, and -1 is just a filler.
    ReadRowScope(TGXGridDataLink *link, int row)
        : m_ds(link->dataSet())
        , m_saved(m_ds ? m_ds->readRow() : -1)
    {
        if (m_ds)
            link->setActiveRecord(row);
    }
    ~ReadRowScope()
    {
        if (m_ds)
            m_ds->setReadRow(m_saved);
    }
    // A copy would put the read row back a second time, possibly in the middle of another cell's
    // painting.
    ReadRowScope(const ReadRowScope &) = delete;
    ReadRowScope &operator=(const ReadRowScope &) = delete;

private:
    // Must stay declared before m_saved, whose initialiser reads it: members are initialised in
    // order of declaration.
    DataSet *m_ds;
    int m_saved;
};

// Tells for which fields a leading minus may be dropped and shown by red text instead. Data cells
// and footers both ask here, so they agree; a text field holding "-5" keeps its minus.
bool isRedWordType(platform::TFieldType type)
{
    switch (type) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
    case platform::ftLargeint:
        return true;
    default:
        return false;
    }
}

// A value is drawn by its field's kind: numbers and dates as figures, anything else (a code
// of digits too) as a text.
platform::TextKind fieldTextKind(const Field &field)
{
    switch (field.DataType()) {
    case platform::ftDate:
    case platform::ftTime:
    case platform::ftDateTime:
        return platform::TextKind::Figure;
    default:
        return field.isNumeric() ? platform::TextKind::Figure : platform::TextKind::Text;
    }
}

// Writes a data cell's value, by its field's kind where it has a field.
void writeValue(QPainter &painter, const QRect &rect, int margin, const QString &text, TGXColumn *column,
    bool wordWrap)
{
    if (const Field *field = column->GetField())
        GXWriteText(painter, rect, true, margin, margin, text, column->Alignment(), tlTop, wordWrap,
            column->EndEllipsis(), fieldTextKind(*field));
    else
        GXWriteText(painter, rect, true, margin, margin, text, column->Alignment(), tlTop, wordWrap,
            column->EndEllipsis());
}

void raisedFrame(QPainter &p, QRect r, bool sunken, const QPalette &palette)
{
    DrawEdge(p, r, sunken ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT, palette);
}

} // namespace

// Reads the record the fields point at, so while painting it must run inside a ReadRowScope. A
// column without a field gives an empty text.
QString TTsCustomDBGrid::cellText(TGXColumn *column) const
{
    Field *field = column->GetField();
    if (!field)
        return {};
    return column->DisplayText();
}

// Stripes follow the row in the window, not the record's number. Record 4 is row 4 and gets
// m_rowSingleColor while the window starts at record 0; scrolled down by one it is row 3 and gets
// m_rowDoubleColor. Without a record the column's own colour is used, and without a column the
// grid's.
TColor TTsCustomDBGrid::rowColor(TGXColumn *column, int dataRow, bool showsRecord) const
{
    if ((m_optionsEx & dghDichromatic) && showsRecord)
        return (dataRow % 2 == 0) ? m_rowSingleColor : m_rowDoubleColor;
    return column ? column->Color() : Color();
}

void TTsCustomDBGrid::GetCellParams(TGXColumn *column, QFont &font, TColor &fontColor, TColor &background,
    bool &readOnly, TGridDrawState state)
{
    if (OnGetCellParams)
        OnGetCellParams(*this, column, font, fontColor, background, readOnly, state);
}

// Turns the dataset's cursor row into a window row: cursor 13 with a first record of 10 gives 3.
// The result is -1 for an inactive link, which equals no painted data row.
int TTsCustomDBGrid::cursorDataRow() const
{
    DataSet *ds = dataSet();
    if (!m_dataLink->Active() || !ds)
        return -1;
    return ds->cursorRow() - m_dataLink->FirstRecord();
}

// Decides whether a cell gets the highlight colours. The state is changed in place, so a
// gdSelected added here is also seen by what drawDataCell does afterwards: the parameter handler,
// the drawing handler and the dotted focus frame.
bool TTsCustomDBGrid::HighlightCell(int dataCol, int dataRow, const QString &value, TGridDrawState &state)
{
    (void)value;
    // The painted row has been made the link's active record: the current row is the cursor's.
    const bool currentRow = dataRow == cursorDataRow();
    // A cell in the multiple selection is lit whatever the focus or the update lock, and leaves
    // before the state is touched.
    if ((m_options & dgMultiSelect) && m_dataLink->Active() && cellInSelection(dataCol, dataRow))
        return true;
    bool focusHighlight = hasFocus() && (m_optionsEx & dghHighlightFocus);
    // Row highlighting lights the rest of the current row even without focus. The selected cell
    // itself is left out and follows the ordinary focus rule below, and a multiple selection
    // switches the effect off.
    if (m_rowHighlight && currentRow && !hasSelection() && dataCol != SelectedIndex()) {
        focusHighlight = true;
        state |= gdSelected;
    }
    // Two conditions must hold: the selection may be shown at this moment, and no update lock is
    // set. Row selection is exempt from the lock.
    if ((state & gdSelected) || ((m_options & dgRowSelect) && currentRow))
        return ((m_options & dgAlwaysShowSelection) || focusHighlight)
            && (m_updateLock == 0 || (m_options & dgRowSelect));
    return false;
}

void TTsCustomDBGrid::DrawColumnCell(
    QPainter &painter, const QRect &rect, int dataCol, TGXColumn *column, TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(*this, painter, rect, dataCol, column, state);
}

// Draws the text alone. The read row and the painter's font and pen are taken as they stand, so
// the caller has to set them first.
void TTsCustomDBGrid::DefaultDrawColumnCell(
    QPainter &painter, const QRect &rect, int dataCol, TGXColumn *column, TGridDrawState state)
{
    (void)dataCol;
    (void)state;
    QRect r = rect;
    int margin = 2;
    if (m_optionsEx & dghData3D) {
        r.adjust(1, 1, -1, -1);
        margin = 1;
    }
    writeValue(painter, r, margin, cellText(column), column, column->WordWrap() && m_multiLine);
}

// Sorts a cell into indicator, title or data by its offsets, then leaves the painting to the
// matching method. Footer and spacer rows go through drawDataCell, which sorts them out itself.
// The frame comes last, around whatever was painted.
void TTsCustomDBGrid::DrawCell(QPainter &p, int col, int row, const QRect &cellRect, TGridDrawState state)
{
    QRect rect = cellRect;
    if (rect.width() <= 0)
        return;
    // While loading, the cell is only filled, and neither columns nor dataset are asked for
    // anything.
    if (m_loading) {
        p.fillRect(rect, qcolor(Color()));
        return;
    }
    const int dataCol = RawToDataColumn(col);
    const int dataRow = row - m_titleOffset;
    const bool footer = isFooterRow(row);
    const bool spacer = isSpacerRow(row);
    // Fixed covers frozen data columns too, not just titles and indicators, which is why dataRow
    // and dataCol are tested along with it.
    const bool fixed = state & gdFixed;
    const bool titleOrIndicator = fixed && (dataRow < 0 || dataCol < 0);
    // Each kind of cell has its own 3D option: titles and indicators dghFixed3D, footers
    // dghFooter3D, scrolling cells dghData3D, frozen ones dghFrozen3D. The indicator beside the
    // spacer row needs dghFixed3D and one of the last two, so it is framed only when data cells
    // may be framed as well.
    bool is3D = false;
    if (titleOrIndicator && (m_optionsEx & dghFixed3D) && !spacer)
        is3D = true;
    else if (footer && (m_optionsEx & dghFooter3D))
        is3D = true;
    else if (!fixed && !footer && (m_optionsEx & dghData3D))
        is3D = true;
    else if (spacer && dataCol < 0 && (m_optionsEx & dghFixed3D) && (m_optionsEx & (dghData3D | dghFrozen3D)))
        is3D = true;
    else if (fixed && dataCol >= 0 && dataRow >= 0 && !footer && (m_optionsEx & dghFrozen3D))
        is3D = true;
    int margin = 2;
    // The edge takes one pixel on each side and the margin gives one back, so text does not move:
    // with a cell at x 100 it starts at 102 either way, as 100 + 2 or as 101 + 1.
    if (is3D) {
        rect.adjust(1, 1, -1, -1);
        margin = 1;
    }
    bool sunken = false;
    // Tested before the title branch, so the corner cell above the indicators is painted as an
    // indicator.
    if (fixed && dataCol < 0) {
        drawIndicatorCell(p, col, row, rect, state, margin);
    } else if (dataRow < 0) {
        drawTitleCell(p, dataCol, rect, state, margin);
        sunken = titleButtonDown(dataCol);
    } else {
        drawDataCell(p, dataCol, dataRow, row, rect, state, margin, is3D);
        sunken = (state & gdSelected) && !footer && !spacer && is3D;
    }
    // Uses the full cell and not the shrunken rect: the edge belongs on the pixel ring that the
    // contents left free.
    if (is3D)
        raisedFrame(p, cellRect, sunken, palette());
}

// Centres the picture vertically and sets it to the right with one free pixel: in a cell from x 0
// to 11 it starts at 5 and ends at 10. An image other than 0 or 1 is drawn as the insert mark.
void TTsCustomDBGrid::drawIndicatorImage(QPainter &p, const QRect &rect, int image, bool onDark)
{
    // 6 by 11 pictures drawn in code: arrow, edit, insert.
    const int w = 6;
    const int h = IndicatorImageHeight;
    const int x = rect.right() + 1 - w - 1;
    const int y = rect.top() + (rect.height() - h) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = onDark ? Qt::white : Qt::black;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (image == 0) {
        const QPoint tri[3] = { QPoint(x + 1, y + 1), QPoint(x + 1, y + 9), QPoint(x + 5, y + 5) };
        p.drawPolygon(tri, 3);
    } else if (image == 1) {
        p.fillRect(QRect(x + 2, y + 1, 1, 9), ink);
        p.fillRect(QRect(x, y + 1, 5, 1), ink);
        p.fillRect(QRect(x, y + 9, 5, 1), ink);
    } else {
        p.setPen(QPen(ink, 1));
        p.drawLine(x + 2, y + 2, x + 2, y + 8);
        p.drawLine(x, y + 3, x + 4, y + 7);
        p.drawLine(x, y + 7, x + 4, y + 3);
    }
    p.restore();
}

// Paints in layers, each over the one before: background, darker background of a selected row,
// serial number, state mark, and last the handler's picture. Title rows and an inactive link stop
// after the background.
void TTsCustomDBGrid::drawIndicatorCell(
    QPainter &p, int col, int row, QRect rect, TGridDrawState state, int margin)
{
    (void)col;
    (void)state;
    (void)margin;
    const int dataRow = row - m_titleOffset;
    TColor background = FixedColor();
    if (isSpacerRow(row) && !(m_optionsEx & dghFrozen3D))
        background = Color();
    p.fillRect(rect, qcolor(background));
    if (!m_dataLink->Active() || dataRow < 0)
        return;
    // Guards the bookmark and numbering code below, which must not run for footer, spacer or
    // surplus rows.
    const bool showsRecord = !isFooterRow(row) && !isSpacerRow(row) && dataRow < m_dataLink->RecordCount();
    if (showsRecord) {
        DataSet *ds = dataSet();
        // A selected row's indicator is dark grey.
        const bool selected = m_selection->SelectionType() == gstAll
            || ((m_options & dgMultiSelect)
                && m_selection->Rows().contains(ds->rowBookmark(m_dataLink->FirstRecord() + dataRow)));
        if (selected) {
            background = SelectedFixedColor;
            p.fillRect(rect, qcolor(background));
        }
        // Serial numbers are left out for a platform::Query dataset.
        if (m_showSerialNo && !dynamic_cast<platform::Query *>(ds)) {
            const int active = m_dataLink->ActiveRecord();
            // RecNo belongs to the current record, so other rows are numbered by their distance
            // from it: RecNo 12 on window row 3 makes row 5 number 14. Without a positive RecNo
            // the current record counts as one after the last: with 20 records it shows 21 and the
            // row above it 20.
            const int serial
                = ds->RecNo() > 0 ? ds->RecNo() + dataRow - active : ds->RecordCount() + dataRow - active + 1;
            p.save();
            p.setFont(m_titleFont);
            p.setPen(qcolor(clWindowText));
            p.setBrush(qcolor(FixedColor()));
            GXWriteText(p, rect, true, 0, 0, QString::number(serial), taCenter, tlCenter, true, true);
            p.restore();
        }
        // Selected rows carry the edit or insert picture along with the current one; while
        // browsing only the current row has its arrow.
        const bool current = dataRow == m_dataLink->ActiveRecord();
        // Here -1 means no picture. The dataset's state then overrides this for every row, and the
        // test further down decides which rows really draw it.
        int image = current ? 0 : -1;
        if (ds->State() == platform::dsEdit)
            image = 1;
        else if (ds->State() == platform::dsInsert)
            image = 2;
        if (image >= 0 && (current || selected))
            drawIndicatorImage(p, rect, image, selected);
        // Kept as a grid row, titles included: data row 2 under one title row is stored as 3.
        if (current)
            m_selectedRow = row;
    }
    // Reached for footer, spacer and empty rows as well; showsRecord tells the callee whether
    // there is a record to point the fields at.
    if (OnGetIndicatorParams)
        drawIndicatorPicture(p, row, rect, showsRecord, background);
}

// Offers the handler a transparent picture of the cell's size and puts it in place of the grid's
// marks if it was used.
void TTsCustomDBGrid::drawIndicatorPicture(
    QPainter &p, int row, const QRect &rect, bool showsRecord, TColor background)
{
    QPixmap image(rect.size());
    image.fill(Qt::transparent);
    // Painting into the picture or replacing it changes its key; an untouched one keeps the
    // grid's own marks, so a handler may picture only the rows it cares about.
    const qint64 untouched = image.cacheKey();
    {
        // The scope is optional because only a row with a record can be made active. It ends with
        // this block, so the read row is back before the picture is drawn.
        std::optional<ReadRowScope> scope;
        if (showsRecord)
            scope.emplace(m_dataLink.get(), row - m_titleOffset);
        OnGetIndicatorParams(*this, row, rect, image);
    }
    if (image.isNull() || image.cacheKey() == untouched)
        return;
    // Wipes the arrow and serial number painted earlier, which would otherwise show through the
    // transparent parts. The background passed in keeps a selected row dark.
    p.fillRect(rect, qcolor(background));
    // Two pixels above the centred position: with an IndicatorImageHeight of 11, a cell from y 0
    // to 19 gives (0 + 19 + 1 - 11) / 2 - 2 = 2.
    const int top = (rect.top() + rect.bottom() + 1 - IndicatorImageHeight) / 2 - 2;
    p.drawPixmap(rect.left(), top, image);
}

// Draws the up triangle for whatever is not smDown, so smNone has to be ruled out by the caller;
// drawTitleCell does so by a marker width of 0.
void TTsCustomDBGrid::drawSortMarker(QPainter &p, const QRect &area, TGXSortMarker marker)
{
    // 10 by 9 triangles: down for a descending hint, up for ascending.
    const int x = area.left();
    const int y = area.top() + (area.height() - 9) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(qcolor(clBtnShadow), 1));
    p.setBrush(qcolor(clBtnShadow));
    if (marker == smDown) {
        const QPointF tri[3] = { QPointF(x + 1, y + 2), QPointF(x + 9, y + 2), QPointF(x + 5, y + 7) };
        p.drawPolygon(tri, 3);
    } else {
        const QPointF tri[3] = { QPointF(x + 1, y + 7), QPointF(x + 9, y + 7), QPointF(x + 5, y + 2) };
        p.drawPolygon(tri, 3);
    }
    p.restore();
}

// Settles colours, text and picture first, then takes the sort marker's room from the right, and
// fits caption or image into what is left.
void TTsCustomDBGrid::drawTitleCell(QPainter &p, int dataCol, QRect rect, TGridDrawState state, int margin)
{
    (void)state;
    if (dataCol < 0 || dataCol >= m_columns->Count()) {
        p.fillRect(rect, qcolor(FixedColor()));
        return;
    }
    TGXColumn *column = m_columns->GetColumn(dataCol);
    TGXColumnTitle *title = column->Title();
    const bool selected = columnSelected(column);
    const bool pressed = titleButtonDown(dataCol);
    TColor background = title->Color();
    TGXSortMarker marker = title->SortMarker();
    QFont titleFont = title->Font();
    TColor fontColor = clBtnText;
    // The handler can change the marker as well as font and colours, so this must come before the
    // marker is measured. Columns without a field are not offered to it.
    if (column->GetField() && OnGetBtnParams)
        OnGetBtnParams(*this, column, titleFont, fontColor, background, marker, pressed);
    // Applied after the handler, so a selected column looks selected whatever colours were chosen
    // there.
    if (selected) {
        background = SelectedFixedColor;
        fontColor = clWhite;
    }
    p.fillRect(rect, qcolor(background));
    // A pressed title button moves its text in as a pushed button does.
    const int shift = !pressed ? 0 : (m_multiTitle || m_titleHeight != 0 || m_titleLines != 0) ? 2 : 1;
    QString text;
    QRect area = rect;
    // With a title tree, the leaf's caption takes only the lower part of the cell and the group
    // captions go above it. In a cell from 0 to 59 a leaf of height 20 starts at 60 - 20 + 3 = 43.
    // drawTitleLevels uses the same sum for the lower border of the first group, so the two must
    // change together.
    if (TGXHeadTreeNode *leaf = titleLeaf(dataCol)) {
        text = leaf->Text;
        area.setTop(std::max(rect.top(), rect.bottom() + 1 - leaf->Height + 3));
    } else {
        text = title->Caption();
    }
    // A title image stands in place of the caption.
    QPixmap titleImage;
    // The caption goes as soon as an image index is set, even if the list then yields a null
    // picture.
    if (!m_titleImages.isEmpty() && title->ImageIndex() > -1) {
        text.clear();
        titleImage = m_titleImages.value(title->ImageIndex());
    }
    int markerWidth = 0;
    int indexWidth = 0;
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(8);
    if (marker != smNone) {
        markerWidth = 16;
        // The sort position is shown only when several columns are sorted; with a single one it
        // would tell nothing.
        if (m_sortMarkedColumns.size() > 1)
            indexWidth = QFontMetrics(small).horizontalAdvance(QString::number(title->SortIndex()));
        // In a narrow column the marker gives way to the title. With an area of 24, a marker of 16
        // and an index of 5, only 3 pixels remain, fewer than 4, so both widths fall to 0. A title
        // image raises that minimum to its own width.
        if (area.width() - markerWidth - indexWidth < std::max(4, titleImage.width())) {
            markerWidth = 0;
            indexWidth = 0;
        }
    }
    QRect textArea = area.adjusted(0, 0, -(markerWidth + indexWidth), 0);
    p.save();
    p.setFont(titleFont);
    p.setPen(qcolor(fontColor));
    p.setBrush(qcolor(background));
    // Three layouts: multi-level titles are centred both ways and ignore the column's alignment,
    // titles with a set height or line count wrap and are centred vertically, and plain ones stay
    // on one line at the top.
    if (m_multiTitle)
        GXWriteText(
            p, textArea, true, margin + shift, shift, text, taCenter, tlCenter, true, title->EndEllipsis());
    else if (m_titleHeight != 0 || m_titleLines != 0)
        GXWriteText(p, textArea, true, margin + shift, shift, text, title->Alignment(), tlCenter, true,
            title->EndEllipsis());
    else
        GXWriteText(p, textArea, true, margin + shift, margin + shift, text, title->Alignment(), tlTop, false,
            title->EndEllipsis());
    // Follows the alignment the caption would have had. The clip is intersected, not replaced, so
    // a large image stays off the marker and inside any clip already set.
    if (!titleImage.isNull()) {
        const QRect box = textArea.adjusted(shift, shift, 0, 0);
        const TAlignment align = m_multiTitle ? taCenter : title->Alignment();
        int x = box.left() + margin;
        if (align == taCenter)
            x = box.left() + (box.width() - titleImage.width()) / 2;
        else if (align == taRightJustify)
            x = box.right() + 1 - margin - titleImage.width();
        p.setClipRect(box, Qt::IntersectClip);
        p.drawPixmap(x, box.top() + (box.height() - titleImage.height()) / 2, titleImage);
    }
    p.restore();
    if (markerWidth > 0) {
        // Placed from the right edge: for an area from 0 to 99 and an index width of 5, the marker
        // starts at 100 - 10 - 2 - 5 = 83 and the index follows at 93. The shift moves both along
        // with a pressed title.
        const int x = area.right() + 1 - 10 - 2 - indexWidth + shift;
        drawSortMarker(p, QRect(x, area.top(), 10, area.height()), marker);
        if (indexWidth > 0) {
            p.save();
            p.setFont(small);
            p.setPen(qcolor(clBtnText));
            p.drawText(QRect(x + 10, area.top(), indexWidth + 1, area.height()),
                Qt::AlignVCenter | Qt::AlignLeft, QString::number(title->SortIndex()));
            p.restore();
        }
    }
}

// The box is at most 13 pixels, less in a smaller cell, and centred: in a cell of 30 by 18 it lies
// 8 from the left and 2 from the top.
void TTsCustomDBGrid::drawCheckBox(QPainter &p, const QRect &rect, TCheckBoxState state)
{
    QStyleOptionButton option;
    const int size = std::min({ 13, rect.width(), rect.height() });
    option.rect
        = QRect(rect.left() + (rect.width() - size) / 2, rect.top() + (rect.height() - size) / 2, size, size);
    option.state = QStyle::State_Enabled;
    option.state |= state == cbChecked ? QStyle::State_On
        : state == cbGrayed            ? QStyle::State_NoChange
                                       : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);
}

// Paints background, track, bar and percentage in that order. Without a value, as in the empty
// bands below the records, or without a field it stops at the track.
void TTsCustomDBGrid::drawProgressBar(
    QPainter &p, const QRect &rect, TGXColumn *column, bool withValue, TColor background)
{
    p.fillRect(rect, qcolor(background));
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    p.fillRect(inner, qcolor(cl3DLight));
    Field *field = column->GetField();
    if (!withValue || !field)
        return;
    // A MaxValue of 0 stands for 100, which also keeps the divisions below from dividing by zero.
    const double maxValue = column->MaxValue != 0 ? column->MaxValue : 100;
    QString text = field->IsNull() || field->AsString().trimmed().isEmpty() ? QStringLiteral("0")
                                                                            : field->DisplayText();
    // Cuts, without rounding, to two places after the point: "12.3456" becomes "12.34". The number
    // is taken from the display text, so the field's formatting affects the bar.
    const int dot = int(text.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        text = text.left(dot + 3);
    double value = 0;
    platform::TryStrToFloat(text, value);
    // The bar is capped at the track but the percentage is not: 150 of 100 fills a 60 pixel track
    // and reads 150%. With a maximum of 200, a value of 50 fills 20 of 80 pixels and reads 25%. A
    // negative value draws no bar.
    const int width = std::min(inner.width(), int(std::lround(value / maxValue * inner.width())));
    if (width > 0)
        p.fillRect(QRect(inner.left(), inner.top(), width, inner.height()), qcolor(clHighlight));
    p.save();
    p.setPen(qcolor(clWindow));
    // The percentage is a figure: whole, smaller, or marked in a narrow column.
    drawFigure(p, QRectF(inner), Qt::AlignCenter, platform::FloatToStr(value / maxValue * 100) + QStringLiteral("%"));
    p.restore();
}

// Footer, spacer and recordless cells are finished early. For a record, colours are settled in
// rising priority: row colour, highlight, red for negatives, then the handler. After that come the
// text, the drawing handler, the special display styles, the focus frame and the money lines.
void TTsCustomDBGrid::drawDataCell(
    QPainter &p, int dataCol, int dataRow, int row, QRect rect, TGridDrawState state, int margin, bool is3D)
{
    (void)is3D;
    TGXColumn *column
        = dataCol >= 0 && dataCol < m_columns->Count() ? m_columns->GetColumn(dataCol) : nullptr;
    if (isFooterRow(row)) {
        drawFooterCell(p, dataCol, row, rect, state, margin);
        return;
    }
    if (isSpacerRow(row)) {
        const bool selected = column && columnSelected(column);
        p.fillRect(rect, qcolor(selected ? clHighlight : Color()));
        drawMoneyLines(p, rect, dataCol);
        return;
    }
    const bool showsRecord = m_dataLink->Active() && dataRow < m_dataLink->RecordCount();
    // A money column is still passed to its painter with an empty text, where other columns get
    // just the fill.
    if (!column || !showsRecord) {
        p.fillRect(rect, qcolor(rowColor(column, dataRow, false)));
        if (column && column->DisplayStyle() == dsMoney)
            drawMoneyCell(p, rect, column, QString(), true, Color(), m_optionsEx & dghDichromatic, dataRow);
        drawMoneyLines(p, rect, dataCol);
        return;
    }
    // Must come before the first read of a field and live to the end of the method, since the
    // handlers and display styles below read the same record.
    ReadRowScope scope(m_dataLink.get(), dataRow);
    QFont font = column->Font();
    TColor fontColor = clWindowText;
    TColor background = rowColor(column, dataRow, true);
    QString text = cellText(column);
    if (HighlightCell(dataCol, dataRow, text, state)) {
        background = clHighlight;
        fontColor = clHighlightText;
    }
    Field *field = column->GetField();
    // Red replaces the sign, so "-12.50" is shown as a red 12.50, on a highlighted cell too. Only
    // a minus at the very start counts.
    if (m_redWord && field && isRedWordType(field->DataType()) && text.startsWith(QLatin1Char('-'))) {
        text.remove(0, 1);
        fontColor = clRed;
    }
    bool readOnly = column->ReadOnly();
    GetCellParams(column, font, fontColor, background, readOnly, state);
    const bool money = column->DisplayStyle() == dsMoney;
    // Money columns skip this block whatever DefaultDrawing says, as their digits are laid out
    // further down.
    if (DefaultDrawing && !money) {
        p.save();
        p.setFont(font);
        p.setPen(qcolor(fontColor));
        p.setBrush(qcolor(background));
        // A key with no picture leaves the plain background, and the cell's text is not shown
        // instead.
        if (column->GetColumnType() == ctKeyImageList) {
            p.fillRect(rect, qcolor(background));
            const QPixmap image = column->keyImage();
            if (!image.isNull())
                p.drawPixmap(rect.left() + (rect.width() - image.width()) / 2,
                    rect.top() + (rect.height() - image.height()) / 2, image);
        } else {
            writeValue(p, rect, margin, text, column, column->WordWrap() && m_multiLine);
        }
        // Both the shown text and the field's value must be empty: a value that merely displays as
        // nothing gets no prompt.
        if (field && text.isEmpty() && column->PromptOnEmpty && field->AsString().isEmpty()) {
            p.setPen(qcolor(clBtnShadow));
            const int h = QFontMetrics(font).height();
            p.drawText(QRect(rect.left() + 2, rect.top() + (rect.height() - h) / 2, rect.width() - 2, h),
                Qt::AlignLeft | Qt::AlignTop, column->PromptText);
        }
        p.restore();
    }
    // Comes before the special styles. Progress bars and check boxes fill the cell again below and
    // so cover what a handler painted here.
    DrawColumnCell(p, rect, dataCol, column, state);
    if (money) {
        // A null or absent field counts as zero and is drawn as a positive amount.
        const std::optional<corelink::Currency> amount
            = field && !field->IsNull() ? currencyFromDouble(field->AsFloat()) : corelink::Currency {};
        // Judged by the final colour, so a handler that sets or replaces clHighlight changes the
        // outcome. Any other background is not passed on: the money cell then gets the grid's
        // colour, or the stripes when dghDichromatic is set.
        const bool highlighted = background == clHighlight;
        drawMoneyCell(p, rect, column, FloatToMoneyText(amount.value_or(corelink::Currency {})),
            !amount || amount->raw >= 0, highlighted ? background : Color(),
            !highlighted && (m_optionsEx & dghDichromatic), dataRow);
    } else if (column->DisplayStyle() == dsProgressBar)
        drawProgressBar(p, rect, column, true, background);
    else if (column->DisplayStyle() == dsCheckBoxes) {
        // Covers the value's text, which the default drawing has already written into the cell.
        p.fillRect(rect, qcolor(background));
        drawCheckBox(p, rect, column->GetCheckBoxState());
    }
    // HighlightCell may have added gdSelected for the current row, so with row highlighting its
    // other cells are framed too. Under dgRowSelect this is left to Paint, which draws one frame
    // around the whole row.
    if (DefaultDrawing && (state & gdSelected) && ((m_options & dgAlwaysShowSelection) || hasFocus())
        && !(m_options & dgRowSelect) && m_updateLock == 0) {
        p.save();
        QPen pen(qcolor(clWindowText), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // With a one pixel pen drawRect reaches one pixel beyond the width and height it is given,
        // so both are reduced by one.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.restore();
    }
    // Last, so that no fill or frame covers the line.
    drawMoneyLines(p, rect, dataCol);
}

// Accepts indexes outside the columns and answers false, so drawMoneyLines can ask for the
// neighbours of the first and last column without checks.
bool TTsCustomDBGrid::isMoneyColumn(int dataCol) const
{
    return dataCol >= 0 && dataCol < m_columns->Count() && m_columns->GetColumn(dataCol)->DisplayStyle() == dsMoney;
}

void TTsCustomDBGrid::drawMoneyCell(QPainter &p, const QRect &rect, TGXColumn *column, const QString &moneyText,
    bool positive, TColor background, bool dichromatic, int dataRow)
{
    p.save();
    p.setFont(column->Font());
    PaintMoneyText(p, moneyText, rect, positive, background, column->MoneyColCount(), dichromatic,
        m_rowSingleColor, m_rowDoubleColor, dataRow);
    p.restore();
}

// Adjacent money columns are parted by a green line.
void TTsCustomDBGrid::drawMoneyLines(QPainter &p, const QRect &rect, int dataCol)
{
    if (!isMoneyColumn(dataCol))
        return;
    const QColor green = qcolor(clGreen);
    // Each cell draws its own side of the border, on its last or first pixel column, so repainting
    // a single cell leaves the line complete.
    if (isMoneyColumn(dataCol + 1))
        p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), green);
    if (isMoneyColumn(dataCol - 1))
        p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), green);
}

void TTsCustomDBGrid::GetFooterParams(int dataCol, int footerRow, TGXColumn *column, QFont &font,
    TColor &background, TAlignment &alignment, TGridDrawState state, QString &text)
{
    if (OnGetFooterParams)
        OnGetFooterParams(*this, dataCol, footerRow, column, font, background, alignment, state, text);
}

// Footers are the last rows of the grid: with 12 rows and 2 footers, rows 11 and 10 are
// invalidated.
void TTsCustomDBGrid::InvalidateFooter()
{
    for (int i = 0; i < m_footerRowCount; ++i)
        invalidateRow(RowCount() - 1 - i);
}

// Picks the footer's text in a fixed order: nothing for a column without a calculation, a message
// when there is no result, the field's own display format, money notation for fractional types,
// and otherwise the plain number.
QString TTsCustomDBGrid::footerValueText(TGXColumn *column) const
{
    if (!column || !column->ShowCalcValue() || column->CalcType == ctNone)
        return {};
    // An empty optional is not the same as zero: it is reported by a message, where zero is
    // formatted like other results.
    const std::optional<corelink::Currency> value = column->CalcValue();
    if (!value)
        return FooterTooLargeText;
    Field *field = column->GetField();
    if (field && !field->DisplayFormat().isEmpty())
        return platform::FormatFloat(field->DisplayFormat(), value->toDouble());
    if (field
        && (field->DataType() == platform::ftFloat || field->DataType() == platform::ftCurrency
            || field->DataType() == platform::ftBCD))
        return moneyValueText(*value);
    return platform::FloatToStr(value->toDouble());
}

// Only the first footer row has contents; the others get the fill and the money lines. With 12
// rows and 2 footers, row 10 is footer row 0.
void TTsCustomDBGrid::drawFooterCell(QPainter &p, int dataCol, int row, QRect rect, TGridDrawState state, int margin)
{
    TGXColumn *column
        = dataCol >= 0 && dataCol < m_columns->Count() ? m_columns->GetColumn(dataCol) : nullptr;
    const int footerRow = row - (RowCount() - m_footerRowCount);
    p.fillRect(rect, qcolor(m_footerColor));
    if (footerRow != 0 || !column) {
        drawMoneyLines(p, rect, dataCol);
        return;
    }
    DefaultDrawFooterCell(p, rect, dataCol, footerRow, column, state);
    (void)margin;
    // Runs after the default drawing, so the handler paints over a finished cell.
    if (OnDrawFooterCell)
        OnDrawFooterCell(*this, dataCol, footerRow, column, rect, state);
}

// Works out value, font and colours, lets the handler change them, and only then decides between
// money digits and plain text. With DefaultDrawing off the handler is still asked, but nothing is
// painted.
void TTsCustomDBGrid::DefaultDrawFooterCell(
    QPainter &p, const QRect &rect, int dataCol, int footerRow, TGXColumn *column, TGridDrawState state)
{
    // Must agree with the margin DrawCell chose for the same option, or the text would shift when
    // the 3D edge is switched on.
    const int margin = (m_optionsEx & dghFooter3D) ? 1 : 2;
    const bool hasValue = column->ShowCalcValue() && column->CalcType != ctNone;
    QString text = footerValueText(column);
    TColor background = m_footerColor;
    TAlignment alignment = column->Alignment();
    QFont font = hasValue ? m_footerFont : this->font();
    GetFooterParams(dataCol, footerRow, column, font, background, alignment, state, text);
    if (!DefaultDrawing)
        return;
    if (column->DisplayStyle() == dsMoney) {
        double number = 0;
        // Tests the text as the handler left it. An empty one leaves number at 0 and is painted as
        // a zero amount; one that is not a number, such as a caption, falls through to the
        // ordinary text below.
        if (text.trimmed().isEmpty() || platform::TryStrToFloat(text.trimmed(), number)) {
            const std::optional<corelink::Currency> amount = currencyFromDouble(number);
            p.save();
            p.setFont(column->Font());
            // Footers have no stripes, so that flag is false and the row colours and row number
            // are passed as zeros.
            PaintMoneyText(p, FloatToMoneyText(amount.value_or(corelink::Currency {})), rect,
                number >= 0, background, column->MoneyColCount(), false, 0, 0, 0);
            p.restore();
            drawMoneyLines(p, rect, dataCol);
            return;
        }
    }
    TColor fontColor = hasValue ? clWindowText : 8421376;
    Field *field = column->GetField();
    // The same red notation as in the data cells, applied after the handler so that it sees the
    // text with its sign.
    if (m_redWord && field && isRedWordType(field->DataType()) && text.startsWith(QLatin1Char('-'))) {
        text.remove(0, 1);
        fontColor = clRed;
    }
    p.save();
    p.setFont(font);
    p.setPen(qcolor(fontColor));
    p.setBrush(qcolor(background));
    // Centres one line of text: a height of 20 and a line of 14 give 3. A line taller than the
    // cell starts at the top, not above it.
    const int dy = std::max(0, (rect.height() - TextLineHeight(font)) / 2);
    // A sum, count or average is a figure; a footer's own caption is judged as it reads.
    if (hasValue)
        GXWriteText(p, rect, true, margin, dy, text, alignment, tlTop, column->WordWrap() && m_multiLine,
            column->EndEllipsis(), platform::TextKind::Figure);
    else
        GXWriteText(p, rect, true, margin, dy, text, alignment, tlTop, column->WordWrap() && m_multiLine,
            column->EndEllipsis());
    p.restore();
    drawMoneyLines(p, rect, dataCol);
}

// Lets the base grid paint the cells, then lays on top whatever crosses cell borders: group
// titles, empty rows, the drag mark and the row's focus frame. Painting them earlier would let the
// cells cover them.
void TTsCustomDBGrid::Paint(QPainter &painter)
{
    if (m_paintLock)
        return;
    CustomGrid::Paint(painter);
    if ((m_options & dgTitles) && m_multiTitle) {
        // Clears the marks of the previous paint, as drawTitleLevels sets Painted again for each
        // group it draws.
        m_headTree->DoForAllNode([](TGXHeadTreeNode *node) { node->Painted = false; });
        drawTitleLevels(painter);
    }
    if (m_optionsEx & dghFullDraw)
        paintEmptyRows(painter);
    if (m_dragging)
        drawColumnDragMark(painter);
    if ((m_options & dgRowSelect) && DefaultDrawing && hasFocus() && m_dataLink->Active()
        && m_dataLink->RecordCount() > 0) {
        const QRect r = CellRect(FixedCols(), Row());
        if (!r.isEmpty()) {
            painter.save();
            painter.setPen(QPen(qcolor(clWindowText), 1, Qt::DotLine));
            // Spans from the first unfixed column to the grid's right edge, as the frame belongs
            // to the row and not to a cell.
            painter.drawRect(QRect(r.left(), r.top(), GridWidth() - r.left() - 1, r.height() - 1));
            painter.restore();
        }
    }
}

// Where a dragged column would land: a bar on the border it would take.
void TTsCustomDBGrid::drawColumnDragMark(QPainter &p)
{
    // No mark over the indicator or over the column's own place, where a drop would move nothing.
    if (m_dragToCol < m_indicatorOffset || m_dragToCol == m_dragFromCol)
        return;
    const int left = columnLeft(m_dragToCol);
    if (left < 0)
        return;
    // A column dragged to the right lands behind the target, one dragged to the left before it.
    // For a target at 200, 50 wide, a move to the right gives x 250 and a bar over 249 to 251; a
    // move to the left gives x 199 and a bar over 198 to 200.
    const int x = m_dragToCol > m_dragFromCol ? left + ColWidths(m_dragToCol) : left - 1;
    p.save();
    // The bar is combined with the pixels beneath it instead of covering them.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(x - 1, 0, 3, GridHeight()), qcolor(LightGreyLine));
    p.restore();
}

// The group captions above the leaves: every title cell paints the part of each span that
// lies over it, so spans join up whatever columns are scrolled or frozen.
void TTsCustomDBGrid::drawTitleLevels(QPainter &p)
{
    const int lw = (m_options & dgColLines) ? 1 : 0;
    TGXHeadTreeNode *root = m_headTree.get();
    for (int i = 0; i < int(m_leafTable.size()); ++i) {
        TGXHeadTreeNode *leaf = m_leafTable[size_t(i)];
        // A leaf directly under the root has no group above it.
        if (leaf->Parent == root)
            continue;
        const int raw = DataToRawColumn(i);
        const QRect cell = CellRect(raw, 0);
        if (cell.isEmpty())
            continue;
        const int cellBottom = cell.bottom() + 1;
        // The border between leaf and first group, by the same sum as in drawTitleCell.
        int levelBottom = cellBottom - leaf->Height + 3;
        TGXHeadTreeNode *node = leaf;
        int offset = 0;
        // Climbs from the leaf to the root, one group per step. The offset is not reset between
        // levels: it adds up all that lies left of this leaf inside the current group.
        while (node->Parent && node->Parent != root) {
            TGXHeadTreeNode *parent = node->Parent;
            for (TGXHeadTreeNode *sibling : parent->children()) {
                if (sibling == node)
                    break;
                // With siblings 60 and 40 wide and lines of 1, the third leaf has an offset of 61
                // + 41 = 102, so in a cell at 300 the group's span starts at 198.
                offset += sibling->Width + lw;
            }
            const QRect span(cell.left() - offset, levelBottom - parent->Height, parent->Width,
                parent->Height - ((m_options & dgRowLines) ? 1 : 0));
            // This cell's share of the span, with the line right of it when the span goes on.
            const bool continues = span.right() > cell.right();
            QRect clip(
                cell.left(), std::max(0, span.top()), cell.width() + (continues ? lw : 0), span.height());
            p.save();
            // The whole span is painted, text included, but only this cell's share shows. The
            // caption is therefore centred on the group and its pieces meet without a seam.
            p.setClipRect(clip);
            p.fillRect(span, qcolor(FixedColor()));
            p.setFont(m_titleFont);
            p.setPen(qcolor(clBtnText));
            p.setBrush(qcolor(FixedColor()));
            GXWriteText(p, span, true, 2, 0, parent->Text, taCenter, tlCenter, true,
                leaf->Column ? leaf->Column->Title()->EndEllipsis() : false);
            if (m_optionsEx & dghFixed3D) {
                QRect frame = span;
                raisedFrame(p, frame, false, palette());
            }
            if (m_options & dgRowLines)
                p.fillRect(QRect(span.left(), span.bottom() + 1, span.width() + lw, 1), Qt::black);
            p.restore();
            parent->Painted = true;
            // The next group up rests on the top of this one.
            levelBottom = span.top();
            node = parent;
        }
    }
}

// Below the last record the rows go on as empty bands, so the grid looks filled.
void TTsCustomDBGrid::paintEmptyRows(QPainter &p)
{
    // The area is either the spacer row just above the footers or, without footers, the client
    // area below the last grid row. If neither has any height there is nothing to fill.
    QRect area;
    if (m_footerRowCount >= 1) {
        const int spacerRow = RowCount() - m_footerRowCount - 1;
        if (spacerRow < m_titleOffset)
            return;
        const int top = rowTop(spacerRow);
        if (top < 0 || RowHeights(spacerRow) <= 0)
            return;
        area = QRect(0, top, GridWidth(), RowHeights(spacerRow));
    } else {
        const int top = GridHeight();
        if (top >= ClientHeight())
            return;
        area = QRect(0, top, GridWidth(), ClientHeight() - top);
    }
    const bool rowLines = m_options & dgRowLines;
    const bool colLines = m_options & dgColLines;
    // A band and its line together, so that band b starts at b times the pitch.
    const int pitch = DefaultRowHeight() + (rowLines ? 1 : 0);
    // One band more than fits, to cover the remainder: 100 pixels at a pitch of 21 give 4 + 1 = 5,
    // and the clip cuts the last one off. The lower limit of 1 guards the division.
    const int bands = area.height() / std::max(1, pitch) + 1;
    const int records = m_dataLink->Active() ? m_dataLink->RecordCount() : 0;
    // An empty dataset still shows its one (empty) data row above the bands.
    const int first = records > 0 ? records : 1;
    p.save();
    p.setClipRect(area);
    for (int raw = 0; raw < ColCount(); ++raw) {
        const int x = columnLeft(raw);
        const int w = ColWidths(raw);
        // Columns with no place in the view or no width are skipped.
        if (x < 0 || w <= 0)
            continue;
        const int dataCol = RawToDataColumn(raw);
        TGXColumn *column
            = dataCol >= 0 && dataCol < m_columns->Count() ? m_columns->GetColumn(dataCol) : nullptr;
        for (int b = 0; b < bands; ++b) {
            const QRect band(x, area.top() + b * pitch, w, pitch - (rowLines ? 1 : 0));
            // Indicator bands look like fixed cells, with a black line instead of a grey one, and
            // take no part in the striping.
            if (dataCol < 0) {
                p.fillRect(band, qcolor(FixedColor()));
                if (m_optionsEx & dghFixed3D)
                    raisedFrame(p, band, false, palette());
                if (rowLines)
                    p.fillRect(QRect(x, band.bottom() + 1, w, 1), Qt::black);
                continue;
            }
            // Carries the stripes on from the data rows: after 5 records, rows 0 to 4, the first
            // band counts as row 5 and gets m_rowDoubleColor.
            const TColor color = (m_optionsEx & dghDichromatic)
                ? (((first + b) % 2 == 0) ? m_rowSingleColor : m_rowDoubleColor)
                : (column ? column->Color() : Color());
            // Draws only the empty track, so progress columns look the same down to the bottom.
            if (column && column->DisplayStyle() == dsProgressBar)
                drawProgressBar(p, band, column, false, color);
            else
                p.fillRect(band, qcolor(color));
            if (rowLines)
                p.fillRect(QRect(x, band.bottom() + 1, w, 1), qcolor(LightGreyLine));
        }
        // One line over the full height, drawn after the bands because the row lines stop at the
        // column's edge.
        if (colLines)
            p.fillRect(QRect(x + w, area.top(), 1, area.height()),
                dataCol < 0 ? QColor(Qt::black) : lineColor(false));
    }
    // Closes the spacer row against the footer on its last pixel row, after the bands, which would
    // otherwise cover it.
    if (m_footerRowCount >= 1 && rowLines)
        p.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), qcolor(LightGreyLine));
    p.restore();
}

} // namespace widgets
