/*
 * Lays a report out on a sheet from top to bottom: title, subtitle, table heads, records, summary.
 * `Conversion` drives it; each part returns the area it filled, and the next part starts in column
 * 1 of the row below. The heads, taken from a grid or set by the caller, also decide which fields
 * the body reads and in what order. Fonts, borders and alignment go to the book's current
 * selection, so each of those calls depends on the selection made just before it.
 */
#include "server/components/reporttof1book.h"

#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/pickers/doubledbgrid.h"
#include "platform/db/controlsdisabled.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/sheet/cellstyle.h"
#include "platform/sheet/f1book.h"

#include <algorithm>

namespace server {

namespace {

const QString kFontName = QStringLiteral("宋体");
constexpr int kThin = 1;

bool isStringField(const platform::Field *field)
{
    return field->DataType() == platform::ftString;
}

TNestedColumn headFromColumn(const widgets::TGXColumn &column)
{
    TNestedColumn head;
    head.Caption = column.Title()->Caption();
    head.FieldName = column.FieldName();
    head.Width = column.Width();
    head.Font = column.Font();
    return head;
}

// The leaf heads in column order: a head without sub-heads, or each sub-head.
QList<const TNestedColumn *> leaves(const TNestedColumns &heads)
{
    // The pointers lead into `heads`, which must stay alive and unchanged while they are used.
    QList<const TNestedColumn *> out;
    for (const TNestedColumn &head : heads) {
        if (head.NestedColumns.isEmpty())
            out << &head;
        for (const TNestedColumn &sub : head.NestedColumns)
            out << &sub;
    }
    return out;
}

// What a part with nothing to write reports. The next part starts a row lower, so the unused part
// still takes up one row.
SheetArea cellArea(const SheetArea &start)
{
    return { start.r1, start.c1, start.r1, start.c1 };
}

SheetArea below(const SheetArea &previous)
{
    return { previous.r2 + 1, 1, previous.r2 + 1, 1 };
}

} // namespace

void TNestedColumn::SetFieldName(const QString &name, const platform::DataSet *dataSet)
{
    FieldName = name;
    // When the field is not found the caption stays as it was.
    if (const platform::Field *field = GetField(dataSet))
        Caption = field->DisplayLabel();
}

platform::Field *TNestedColumn::GetField(const platform::DataSet *dataSet) const
{
    if (FieldName.isEmpty() || !dataSet)
        return nullptr;
    return dataSet->FindField(FieldName);
}

TNestedColumns nestedColumnsFromGrid(const widgets::TGXDBGridColumns &columns)
{
    TNestedColumns heads;
    for (int i = 0; i < columns.Count(); ++i)
        heads << headFromColumn(*columns[i]);
    return heads;
}

// Makes one head per group title, the group reaching from the column after the previous group's
// end to its own end. With ends 0 and 2, the first group spans one column and becomes a plain
// head, the second takes columns 1 and 2 as sub-heads. Columns after the last group's end get no
// head.
TNestedColumns nestedColumnsFromDoubleGrid(widgets::TTSDoubleDBGrid &grid)
{
    const widgets::TUpTitles &groups = grid.UpTitles();
    const widgets::TGXDBGridColumns &columns = grid.Columns();
    if (groups.Count() == 0)
        return nestedColumnsFromGrid(columns);
    TNestedColumns heads;
    int previousEnd = -1;
    for (int k = 0; k < groups.Count(); ++k) {
        // An end past the last column is cut back to it; with no columns at all it becomes -1,
        // which the checks on `end` below catch.
        const int end = std::min(groups[k].EndColumnIndex, columns.Count() - 1);
        const int span = end - previousEnd;
        TNestedColumn head;
        if (span < 2) {
            head.FieldName = end >= 0 ? columns[end]->FieldName() : QString();
        } else {
            for (int i = previousEnd + 1; i <= end; ++i)
                head.NestedColumns << headFromColumn(*columns[i]);
        }
        head.Caption = groups[k].Caption;
        if (end >= 0) {
            head.Width = columns[end]->Width();
            head.Font = columns[end]->Font();
        }
        heads << head;
        // A group ending before its predecessor must not move this back, or the next group would
        // take columns already given out.
        previousEnd = std::max(previousEnd, end);
    }
    return heads;
}

platform::DataSet *TReportToF1Book::dataSet() const
{
    return DataSource ? DataSource->dataSet() : nullptr;
}

// Writes one line, spreading tab-separated pieces over columns, and returns the last column
// reached. With m_tabCell 2, "A\tB" from column 1 puts A in column 1 and B in column 3. With
// m_tabCell 0 the line goes into one cell, tabs included.
int TReportToF1Book::InsertLine(int row, int column, const QString &line)
{
    const QChar tab = QLatin1Char('\t');
    if (line.isEmpty())
        return column;
    if (m_tabCell == 0 || !line.contains(tab)) {
        DestF1Book->SetEntrySRC(1, row, column, line);
        return column;
    }
    // `c` is the last column used so far, so the next piece goes to c + 1.
    int c = column - 1;
    QString rest = line;
    // Each round uses up one tab or ends the loop, so one round more than there are tabs is
    // enough.
    const int rounds = int(line.count(tab)) + 1;
    for (int k = 0; k < rounds; ++k) {
        if (rest.startsWith(tab)) {
            // A tab with no text before it moves one column less than one that follows text: with
            // m_tabCell 2, "\tB" from column 1 puts B in column 2.
            c += m_tabCell - 1;
            if (rest.size() == 1)
                break;
            rest.remove(0, 1);
            continue;
        }
        const int at = int(rest.indexOf(tab));
        // A tab that ends the line moves nothing further, so the returned column is that of the
        // last text.
        if (at >= 0 && at == rest.size() - 1) {
            DestF1Book->SetEntrySRC(1, row, c + 1, rest.left(at));
            c += 1;
            break;
        }
        if (at >= 0) {
            DestF1Book->SetEntrySRC(1, row, c + 1, rest.left(at));
            rest = rest.mid(at + 1);
            c += m_tabCell;
        } else {
            DestF1Book->SetEntrySRC(1, row, c + 1, rest);
            c += 1;
            break;
        }
    }
    return c;
}

SheetArea TReportToF1Book::insertLines(const SheetArea &start, const QStringList &lines, int points, bool bold)
{
    SheetArea area = cellArea(start);
    // Lines that are all empty count as no lines: nothing is written and the area stays one cell,
    // though it still gets the font. An empty line among others keeps its row.
    if (!lines.join(QString()).isEmpty()) {
        int last = start.c1;
        for (int i = 0; i < lines.size(); ++i)
            last = std::max(last, InsertLine(start.r1 + i, start.c1, lines.at(i)));
        area.r2 = start.r1 + int(lines.size()) - 1;
        area.c2 = last;
    }
    DestF1Book->SetSelection(area.r1, area.c1, area.r2, area.c2);
    DestF1Book->SetFont(kFontName, points, bold, false, false, false, 0, false, true);
    return area;
}

// Leaves the area selected, which callers use to set alignment or font right after.
void TReportToF1Book::frame(const SheetArea &area, bool inner)
{
    DestF1Book->SetSelection(area.r1, area.c1, area.r2, area.c2);
    const int side = inner ? kThin : -1;
    DestF1Book->SetBorder(kThin, side, side, side, side, 0, 0, 0, 0, 0, 0);
}

SheetArea TReportToF1Book::RealInsTabHead(const SheetArea &start)
{
    if (TableHeads.isEmpty())
        return cellArea(start);
    // One head with sub-heads is enough to give the whole table head two rows; plain heads are
    // then framed over both.
    const bool twoRows = std::any_of(
        TableHeads.cbegin(), TableHeads.cend(), [](const TNestedColumn &h) { return !h.NestedColumns.isEmpty(); });
    const int r = start.r1;
    int c = start.c1;
    for (const TNestedColumn &head : TableHeads) {
        // A twip is 1/1440 inch: 96 pixels at 96 pixels per inch give 1440. The lower bound of 1
        // keeps an unset resolution from dividing by zero.
        const int twips = head.Width * 1440 / std::max(1, PixelsPerInch);
        DestF1Book->SetEntrySRC(1, r, c, head.Caption);
        frame({ r, c, r, c }, true);
        DestF1Book->SetColWidthTwips(c, c, twips, false);
        if (!head.NestedColumns.isEmpty()) {
            const int first = c;
            for (const TNestedColumn &sub : head.NestedColumns) {
                DestF1Book->SetEntrySRC(1, r + 1, c, sub.Caption);
                frame({ r + 1, c, r + 1, c }, true);
                DestF1Book->SetColWidthTwips(c, c, twips, false);
                ++c;
            }
            // Selects the group's upper cells again, so the alignment below centres the caption
            // across all its sub-columns.
            frame({ r, first, r, c - 1 }, true);
            DestF1Book->SetAlignment(platform::F1HAlignCenterAcrossCells, true, platform::F1VAlignCenter, 0);
            continue;
        }
        if (twoRows)
            frame({ r, c, r + 1, c }, false);
        ++c;
    }
    const SheetArea area{ r, start.c1, twoRows ? r + 1 : r, c - 1 };
    DestF1Book->SetSelection(area.r1, area.c1, area.r2, area.c2);
    DestF1Book->SetFont(kFontName, 9, true, false, false, false, 0, false, true);
    return area;
}

SheetArea TReportToF1Book::RealInsTabBody(const SheetArea &start)
{
    platform::DataSet *data = dataSet();
    if (TableHeads.isEmpty() || !data || !data->Active())
        return cellArea(start);
    const QList<const TNestedColumn *> columns = leaves(TableHeads);
    int row = start.r1;
    {
        const platform::ControlsDisabled off(data);
        data->First();
        while (!data->Eof()) {
            int col = start.c1;
            for (const TNestedColumn *leaf : columns) {
                const platform::Field *field = leaf->GetField(data);
                if (field && !field->IsNull()) {
                    // A text field stays text in the sheet ("007", not 7).
                    const QString shown = field->DisplayText();
                    DestF1Book->SetEntrySRC(1, row, col, isStringField(field) ? QLatin1Char('\'') + shown : shown);
                }
                // A null or unknown field leaves its cell empty but still uses up the column, so
                // later values stay under their heads.
                ++col;
            }
            data->Next();
            ++row;
        }
    }
    // `row` is one past the last record. From row 4, two records give r2 = 5; none give r2 = 3, an
    // empty area that is not framed, and the summary then starts in row 4 itself.
    const SheetArea area{ start.r1, start.c1, row - 1, start.c1 + int(columns.size()) - 1 };
    if (area.r2 >= area.r1) {
        frame(area, true);
        DestF1Book->SetFont(kFontName, 9, false, false, false, false, 0, false, true);
    }
    return area;
}

void TReportToF1Book::Conversion()
{
    // ConvBefore runs ahead of the checks, so it can still supply the data source or the book. A
    // run stopped here leaves the book untouched and does not call ConvAfter.
    bool goOn = true;
    if (ConvBefore)
        ConvBefore(*this, goOn);
    platform::DataSet *data = dataSet();
    if (!goOn || !data || !data->Active() || !DestF1Book)
        return;
    platform::TF1Book &book = *DestF1Book;
    book.ClearRange(-1, -1, -1, -1, platform::F1ClearAll);

    // Gives a part's event the value to change and the chance to switch the part off; without an
    // event the part is written. Texts are passed as copies, so the report's own stay as set, but
    // TableHeads is passed itself and keeps the changes.
    auto wanted = [this](const auto &event, auto &value) {
        bool on = true;
        if (event)
            event(*this, value, on);
        return on;
    };
    QString header = Header;
    if (wanted(InsertHeaderBefore, header))
        book.SetPrintHeader(header);
    QString footer = Footer;
    if (wanted(InsertFooterBefore, footer))
        book.SetPrintFooter(footer);
    QStringList lines = Title;
    if (wanted(InsertTitleBefore, lines))
        m_title = insertLines({ 1, 1, 1, 1 }, lines, 16, true);
    lines = Subtitle;
    if (wanted(InsertSubtitleBefore, lines))
        m_subtitle = insertLines(below(m_title), lines, 12, false);
    if (wanted(InsertTabHeadBefore, TableHeads))
        m_heads = RealInsTabHead(below(m_subtitle));
    if (wanted(InsertTabBodyBefore, TableHeads))
        m_body = RealInsTabBody(below(m_heads));
    lines = Summary;
    if (wanted(InsertSummaryBefore, lines))
        m_summary = insertLines(below(m_body), lines, 12, false);

    // The print area is the smallest rectangle around all parts, so one wide part widens it for
    // the others.
    const SheetArea parts[] = { m_title, m_subtitle, m_heads, m_body, m_summary };
    SheetArea all = m_title;
    for (const SheetArea &a : parts) {
        all.r1 = std::min(all.r1, a.r1);
        all.c1 = std::min(all.c1, a.c1);
        all.r2 = std::max(all.r2, a.r2);
        all.c2 = std::max(all.c2, a.c2);
    }
    book.SetSelection(all.r1, all.c1, all.r2, all.c2);
    book.SetPrintAreaFromSelection();
    // The print area has to be taken before this, since both calls read the current selection. The
    // heads' rows become the print titles.
    book.SetSelection(m_heads.r1, -1, m_heads.r2, -1);
    book.SetPrintTitlesFromSelection();
    book.SetPrintGridLines(false);
    if (ConvAfter)
        ConvAfter(*this);
}

} // namespace server
