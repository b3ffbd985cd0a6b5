/*
 * Keeps a report's bands, held as row ranges, in step with the rows of the sheet that displays
 * them. A command edits rows through the book, then moves the stored ranges of the bands below by
 * the same amount, and where labels may have changed it repaints column 1 from the model. The
 * group list alternates header and footer, so even and odd positions decide which bands lie above
 * or below an edit. The text form is read and written on the model alone, without touching a
 * sheet.
 */
#include "userreport/designer/bandlayout.h"

#include "platform/exception.h"
#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/numberformat.h"
#include "userreport/definitions/repquery.h"
#include "userreport/designer/datetimeroom.h"
#include "userreport/viewer/sheetformatrules.h"

#include <algorithm>
#include <optional>

namespace userreport {

namespace {

constexpr uint32_t Black = 0;

bool contains(const TKvBandFormat &band, int row)
{
    // Both ends are inclusive, so a band of rows 5 to 6 holds both 5 and 6.
    return band.FirstRow <= row && row <= band.LastRow;
}

int rowsOf(const TKvBandFormat &band)
{
    return band.LastRow - band.FirstRow + 1;
}

void setBand(TKvBandFormat &band, int first, int last)
{
    band.FirstRow = first;
    band.LastRow = last;
}

// The widest value a shop's field of the type holds: eight whole digits and the cents of a
// negative amount, a count of nine digits. A date's is the widest its format writes.
std::optional<double> widestValue(const QString &dataType)
{
    // The sign is part of the width: the minus takes room that a positive amount of the same
    // digits would not.
    if (dataType == QStringLiteral("实数"))
        return -99999999.99;
    if (dataType == QStringLiteral("整数"))
        return -999999999.0;
    // Dates, texts and unknown types all end here; the caller tells them apart by the type name.
    return std::nullopt;
}

// A text field's widest code: the register's own bill numbers and the longest goods codes
// are twenty digits, which a text column shows whole rather than cut.
const QString WidestCode = QStringLiteral("26121601001010010001");

platform::Exception badLayout(const QString &why)
{
    // Returned, not thrown, so each caller shows its own throw; the reason is appended to a fixed
    // opening text.
    return platform::Exception(QStringLiteral("报表的格式非法!") + why);
}

} // namespace

BandLayout::BandLayout()
{
    for (TKvBandFormat *band : { &TitleFormat, &ContentFormat, &SummaryFormat })
        band->Printable = true;
    // The same rows NewLayout uses, so the bands already follow each other before a layout is made
    // or read.
    setBand(TitleFormat, 1, 4);
    setBand(ContentFormat, 5, 6);
    setBand(SummaryFormat, 7, 8);
}

TKvBandFormat *BandLayout::bandOfRow(int row)
{
    for (TKvBandFormat *band : { &TitleFormat, &ContentFormat, &SummaryFormat })
        if (contains(*band, row))
            return band;
    // Group bands live behind unique_ptr, so a returned pointer survives growth of the list but
    // not the removal or replacement of its group.
    for (auto &band : GroupFormats)
        if (contains(*band, row))
            return band.get();
    return nullptr;
}

int BandLayout::positionOf(const TKvBandFormat *band) const
{
    // Compares addresses, not contents: a copy of a group band is not found.
    for (size_t i = 0; i < GroupFormats.size(); ++i)
        if (GroupFormats[i].get() == band)
            return int(i);
    return -1;
}

QString BandLayout::groupLabel(int position)
{
    // Positions count from 0 and group numbers from 1: position 0 is header 1, position 3 is
    // footer 2 (3 / 2 + 1).
    return (position % 2 == 0 ? QStringLiteral("分组头_") : QStringLiteral("分组尾_"))
        + QString::number(position / 2 + 1);
}

QString BandLayout::labelOf(const TKvBandFormat *band) const
{
    if (band == &TitleFormat)
        return TitleLabel;
    if (band == &ContentFormat)
        return ContentLabel;
    if (band == &SummaryFormat)
        return SummaryLabel;
    const int position = positionOf(band);
    // A band that belongs to neither the fixed three nor the list gets an empty label.
    return position < 0 ? QString() : groupLabel(position);
}

uint32_t BandLayout::colourOf(const TKvBandFormat *band) const
{
    if (band == &TitleFormat)
        return rgbColour(240, 248, 99);
    if (band == &ContentFormat)
        return rgbColour(225, 239, 197);
    if (band == &SummaryFormat)
        return rgbColour(232, 198, 140);
    const int position = positionOf(band);
    // Header and footer of one group share a colour, and neighbouring groups alternate: positions
    // 0 and 1 give remainders 1 and 2, positions 2 and 3 give 3 and 0, and position 4 starts again
    // with 1.
    return (position + 1) % 4 == 1 || (position + 1) % 4 == 2 ? rgbColour(140, 249, 240) : rgbColour(185, 185, 255);
}

void BandLayout::shift(std::initializer_list<TKvBandFormat *> bands, int by)
{
    // Changes the model only and keeps each band's height; the caller must insert or delete the
    // matching sheet rows itself.
    for (TKvBandFormat *band : bands) {
        band->FirstRow += by;
        band->LastRow += by;
    }
}

void BandLayout::NewLayout(platform::TF1Book &book, const TRepQuery &query)
{
    book.DeleteRange(1, 2, book.LastRow(), 2, platform::F1ShiftRows);
    GroupFormats.clear();
    setBand(TitleFormat, 1, 4);
    setBand(ContentFormat, 5, 6);
    setBand(SummaryFormat, 7, 8);

    // One height per row of the default bands; rows 2 and 6, the low ones, act as gaps under the
    // report name and under the field line.
    const int heights[] = { 600, 150, 400, 400, 400, 150, 400, 400 };
    for (int row = 1; row <= 8; ++row)
        book.SetRowHeight(row, heights[row - 1]);

    book.SetTextRC(1, 3, QStringLiteral("{报表名称()}"));
    book.SetSelection(1, 3, 1, 3);
    book.SetFontSize(18);
    book.SetFontBold(true);

    const int n = query.Fields.count();
    // Column 1 holds the labels and column 2 stays free, so field i (from 1) sits in column i + 2;
    // three fields fill columns 3 to 5. Without fields lastCol would be 2, left of the first field
    // column, hence the check below.
    const int lastCol = n + 2;
    if (n > 0) {
        const uint32_t cyan = rgbColour(0, 255, 255);
        const uint32_t yellow = rgbColour(255, 255, 0);
        book.SetSelection(4, 3, 4, lastCol);
        book.SetFontSize(12);
        book.SetFontBold(true);
        book.SetPattern(1, cyan, cyan);
        book.SetSelection(7, 3, 7, lastCol);
        book.SetFontSize(12);
        book.SetPattern(1, yellow, yellow);
        book.SetSelection(4, 3, 4, lastCol);
        ApplyBorderPreset(book, 9);
        book.SetSelection(7, 3, 7, lastCol);
        ApplyBorderPreset(book, 10);
        book.SetSelection(4, 3, 7, lastCol);
        ApplyBorderPreset(book, 10);
        for (int i = 1; i <= n; ++i) {
            const TRepField &field = *query.Fields[i - 1];
            book.SetTextRC(4, i + 2, field.OutputName);
            // The field cell refers to the column by its output name, the same text the title cell
            // above it shows.
            book.SetTextRC(5, i + 2, QStringLiteral("{[") + field.OutputName + QStringLiteral("]}"));
            book.SetSelection(5, i + 2, 5, i + 2);
            if (field.DataType == QStringLiteral("实数") || field.DataType == QStringLiteral("整数"))
                book.SetHAlign(platform::F1HAlignRight);
            else if (field.DataType == QStringLiteral("日期")) {
                // The summary row shows a date of the field (its first or last) as the lines do.
                book.SetSelection(5, i + 2, 5, i + 2);
                book.SetNumberFormat(QStringLiteral("yyyy-mm-dd"));
                // The summary band still has its default rows here, so this is row 7, the one
                // filled yellow above.
                book.SetSelection(SummaryFormat.FirstRow, i + 2, SummaryFormat.FirstRow, i + 2);
                book.SetNumberFormat(QStringLiteral("yyyy-mm-dd"));
            }
        }
        book.SetSelection(4, 3, 4, lastCol);
        book.SetHAlign(platform::F1HAlignCenter);
        // Fitted to the titles, but never narrower than a fresh column: the
        // field cells below show "{[name]}" and the report's values.
        book.SetColWidthAuto(4, 3, 4, lastCol, true);
        // Column 3 has just been given the default width, so it serves as the lower limit for the
        // columns fitted to their titles next.
        const int defaultWidth = book.ColWidth(3);
        book.SetColWidthAuto(4, 3, 4, lastCol, false);
        for (int col = 3; col <= lastCol; ++col)
            if (book.ColWidth(col) < defaultWidth)
                book.SetColWidthAuto(4, col, 4, col, true);
        // A figure that does not fit shows as "###": each field's column holds its widest value
        // as the cell's format shows it.
        // A code is a text and is cut, not marked, where it does not fit: a text column holds
        // the widest code.
        for (int i = 1; i <= n; ++i) {
            const QString &type = query.Fields[i - 1]->DataType;
            if (type == QStringLiteral("日期")) {
                // makeRoomForDateTimes works on the current selection, so rows 5 to 7 are selected
                // to let both date cells count; it only ever widens a column.
                book.SetSelection(5, i + 2, SummaryFormat.FirstRow, i + 2);
                makeRoomForDateTimes(book);
                continue;
            }
            const std::optional<double> widest = widestValue(type);
            // A type that is none of the four known ones keeps the width fitted to its title.
            if (!widest && type != QStringLiteral("字符"))
                continue;
            const platform::CellStyle &style = book.styleAt(5, i + 2);
            // Measured in the field cell's own style, so the number format, font and size set
            // earlier must already be in place.
            const int needed = platform::textWidthTwips(
                style, widest ? platform::formatNumber(style.numberFormat, *widest).text : WidestCode);
            if (book.ColWidth(i + 2) < needed)
                book.SetColWidth(i + 2, needed);
        }
    }
    // RedrawAreaLabels restores whatever is selected when it starts, so choosing the report name
    // cell first leaves the cursor there.
    book.SetSelection(1, 3, 1, 3);
    RedrawAreaLabels(book);
}

void BandLayout::RedrawAreaLabels(platform::TF1Book &book)
{
    // Painting works through the selection, so all selected ranges and the active cell are
    // remembered first.
    std::vector<platform::F1RangeRef> selection;
    for (int i = 0; i < book.SelectionCount(); ++i)
        selection.push_back(book.SelectionEx(i));
    const int activeRow = book.Row();
    const int activeCol = book.Col();

    // Column 1 is released from the fixed area while it is repainted and fixed again afterwards.
    book.SetFixedCols(0);
    book.SetSelection(1, 1, book.LastRow(), 1);
    // Labels are wiped over the whole column because a band that moved would otherwise leave its
    // old label on its former first row.
    book.EditClear(platform::F1ClearValues);
    auto paint = [&book](const TKvBandFormat &band, const QString &label, uint32_t colour) {
        // Only the first row of a band carries the label, while the colour covers all its rows.
        book.SetTextRC(band.FirstRow, 1, label);
        book.SetSelection(band.FirstRow, 1, band.LastRow, 1);
        book.SetPattern(1, colour, Black);
    };
    for (TKvBandFormat *band : { &SummaryFormat, &ContentFormat, &TitleFormat })
        paint(*band, labelOf(band), colourOf(band));
    for (size_t i = 0; i < GroupFormats.size(); ++i)
        paint(*GroupFormats[i], groupLabel(int(i)), colourOf(GroupFormats[i].get()));
    book.SetFixedCols(1);

    try {
        for (size_t i = 0; i < selection.size(); ++i) {
            const platform::F1RangeRef &r = selection[i];
            // The first range replaces the selection left by painting; the others are added to it.
            if (i == 0)
                book.SetSelection(r.StartRow, r.StartCol, r.EndRow, r.EndCol);
            else
                book.AddSelection(r.StartRow, r.StartCol, r.EndRow, r.EndCol);
        }
        // Set after the ranges, so the cell that was active within them becomes active again.
        book.SetActiveCell(activeRow, activeCol);
    } catch (const platform::Exception &) {
        // A selection that no longer fits the sheet is simply not restored.
    }
}

void BandLayout::insertAreaRows(platform::TF1Book &book, TKvBandFormat &band, int r1, int r2)
{
    const int n = r2 - r1 + 1;
    // The new rows go in below r1, so the band's first row, which carries its label, stays where
    // it is. In the default layout r1 = 5 and r2 = 6 insert two rows at 6 and 7: content becomes 5
    // to 8 and summary 9 to 10.
    book.SetSelection(r1 + 1, 3, r2 + 1, 3);
    book.EditInsert(platform::F1ShiftRows);
    band.LastRow += n;
    if (&band == &TitleFormat) {
        shift({ &ContentFormat, &SummaryFormat }, n);
        for (auto &g : GroupFormats)
            shift({ g.get() }, n);
    } else if (&band == &ContentFormat) {
        shift({ &SummaryFormat }, n);
        // Headers lie above the content and stay; the odd positions are the footers, which lie
        // below it and move.
        for (size_t i = 1; i < GroupFormats.size(); i += 2)
            shift({ GroupFormats[i].get() }, n);
    }
}

void BandLayout::insertGroupRows(platform::TF1Book &book, TKvBandFormat &band, int r1, int r2, int position)
{
    const int n = r2 - r1 + 1;
    book.SetSelection(r1 + 1, 3, r2 + 1, 3);
    book.EditInsert(platform::F1ShiftRows);
    band.LastRow += n;
    const bool header = position % 2 == 0;
    if (header)
        shift({ &ContentFormat }, n);
    shift({ &SummaryFormat }, n);
    for (int i = 0; i < int(GroupFormats.size()); ++i) {
        const bool footer = i % 2 == 1;
        // Growing a header moves each later header and, together, every footer. Growing a footer
        // moves only the footers of outer groups, which have lower positions but lie further down.
        // With two groups, growing footer 2 (position 3) moves footer 1 (position 1) and no
        // header.
        if ((header && i > position) || (footer && i < position))
            shift({ GroupFormats[size_t(i)].get() }, n);
    }
}

bool BandLayout::InsertRows(platform::TF1Book &book, int r1, int r2)
{
    // Row 1 is the one first row that refuses an insertion; the first rows of the other bands
    // accept one.
    if (r1 == TitleFormat.FirstRow)
        return false;
    for (TKvBandFormat *band : { &TitleFormat, &ContentFormat, &SummaryFormat })
        if (contains(*band, r1)) {
            insertAreaRows(book, *band, r1, r2);
            RedrawAreaLabels(book);
            return true;
        }
    for (size_t i = 0; i < GroupFormats.size(); ++i) {
        TKvBandFormat &band = *GroupFormats[i];
        // Unlike the fixed bands, a group band takes the insertion only if the whole selection
        // lies inside it.
        if (band.FirstRow <= r1 && r2 <= band.LastRow) {
            insertGroupRows(book, band, r1, r2, int(i));
            RedrawAreaLabels(book);
            return true;
        }
    }
    return false;
}

BandLayout::DeleteOutcome BandLayout::DeleteRows(platform::TF1Book &book, int r1, int r2)
{
    // Checked for all three bands before anything else, so a selection that merely reaches a
    // protected row is refused: rows 4 to 5 of the default layout contain the content's first row.
    for (const TKvBandFormat *band : { &TitleFormat, &ContentFormat, &SummaryFormat })
        if (r1 <= band->FirstRow && band->FirstRow <= r2)
            return DeleteOutcome::FirstRowProtected;
    for (TKvBandFormat *band : { &TitleFormat, &ContentFormat, &SummaryFormat }) {
        if (!contains(*band, r1))
            continue;
        // Rows of the next band would go while this band's row count shrank.
        if (r2 > band->LastRow)
            return DeleteOutcome::CrossesBands;
        const int n = r2 - r1 + 1;
        book.DeleteRange(r1, -1, r2, -1, platform::F1ShiftRows);
        // No label repaint is needed in this branch: the first row with the label is protected, so
        // only rows below it go.
        band->LastRow -= n;
        if (band == &TitleFormat) {
            shift({ &ContentFormat, &SummaryFormat }, -n);
            for (auto &g : GroupFormats)
                shift({ g.get() }, -n);
        } else if (band == &ContentFormat) {
            shift({ &SummaryFormat }, -n);
            for (size_t i = 1; i < GroupFormats.size(); i += 2)
                shift({ GroupFormats[i].get() }, -n);
        }
        return DeleteOutcome::Deleted;
    }
    for (size_t p = 0; p < GroupFormats.size(); ++p) {
        TKvBandFormat &band = *GroupFormats[p];
        if (!contains(band, r1))
            continue;
        if (band.FirstRow == band.LastRow)
            return DeleteOutcome::LastRowOfGroup;
        // A group band loses row r1 alone, however tall the selection.
        book.DeleteRange(r1, -1, r1, -1, platform::F1ShiftRows);
        band.LastRow -= 1;
        if (p % 2 == 0)
            shift({ &ContentFormat }, -1);
        shift({ &SummaryFormat }, -1);
        for (auto &other : GroupFormats)
            if (other.get() != &band && other->FirstRow >= r1)
                shift({ other.get() }, -1);
        // The deleted row may have been the one with the label, so the labels are written anew.
        RedrawAreaLabels(book);
        return DeleteOutcome::Deleted;
    }
    return DeleteOutcome::NotInBands;
}

QString BandLayout::deleteRefusalText(DeleteOutcome outcome)
{
    switch (outcome) {
    case DeleteOutcome::FirstRowProtected:
        return QStringLiteral("页头区、主内容区、总结区首行不能删除!");
    case DeleteOutcome::LastRowOfGroup:
        return QStringLiteral("该区至少要保留一行");
    case DeleteOutcome::CrossesBands:
        return QStringLiteral("不能跨区删除行，请只选择同一区内的行!");
    case DeleteOutcome::Deleted:
    case DeleteOutcome::NotInBands:
        break;
    }
    // An empty text means there is nothing to tell the user: the rows went, or the selection lay
    // outside the bands.
    return QString();
}

bool BandLayout::InsertGroup(platform::TF1Book &book, const QString &condition)
{
    const QString stored = normalizeCondition(condition);
    if (stored.isEmpty())
        return false;
    auto plainRows = [&book](int first) {
        // Clears the look the inserted rows may show, from column 2 on; at least column 2 is
        // covered even if the sheet uses fewer columns.
        book.SetSelection(first, 2, first + 1, std::max(2, book.LastCol()));
        book.SetPattern(0, Black, White);
        book.SetFontBold(false);
        book.SetFontSize(10);
    };
    const int c = ContentFormat.FirstRow;
    book.SetSelection(c, 2, c + 1, 2);
    book.EditInsert(platform::F1ShiftRows);
    plainRows(c);
    // Content moves by the two header rows; the summary and the existing footers lie below the new
    // footer too, so they move by four. In the default layout this gives header 5 to 6, content 7
    // to 8, footer 9 to 10 and summary 11 to 12.
    shift({ &ContentFormat }, 2);
    shift({ &SummaryFormat }, 4);
    for (size_t i = 1; i < GroupFormats.size(); i += 2)
        shift({ GroupFormats[i].get() }, 4);
    auto header = std::make_unique<TKvBandFormat>();
    setBand(*header, c, c + 1);
    header->Printable = true;
    header->GroupCondition = stored;
    GroupFormats.push_back(std::move(header));

    // Read after the shift above, so it is the row right below the moved content, ahead of any
    // existing footer.
    const int f = ContentFormat.LastRow + 1;
    book.SetSelection(f, 1, f + 1, 1);
    book.EditInsert(platform::F1ShiftRows);
    plainRows(f);
    book.SetSelection(f, 3, f, 3);
    auto footer = std::make_unique<TKvBandFormat>();
    setBand(*footer, f, f + 1);
    footer->Printable = true;
    footer->GroupCondition = stored;
    // Header and footer must be appended as a pair and in this order, since the position
    // arithmetic elsewhere relies on it; the end of the list is the innermost group.
    GroupFormats.push_back(std::move(footer));
    RedrawAreaLabels(book);
    return true;
}

int BandLayout::groupOfRow(int row) const
{
    // Halving the position gives header and footer the same group number: positions 2 and 3 are
    // both group 1.
    for (size_t i = 0; i < GroupFormats.size(); ++i)
        if (contains(*GroupFormats[i], row))
            return int(i / 2);
    return -1;
}

TKvBandFormat *BandLayout::groupHeaderOfRow(int row)
{
    // Steps by two to visit headers only.
    for (size_t i = 0; i < GroupFormats.size(); i += 2)
        if (contains(*GroupFormats[i], row))
            return GroupFormats[i].get();
    return nullptr;
}

void BandLayout::DeleteGroup(platform::TF1Book &book, int group)
{
    if (group < 0 || group >= groupCount())
        return;
    const size_t hp = size_t(group) * 2;
    TKvBandFormat &header = *GroupFormats[hp];
    TKvBandFormat &footer = *GroupFormats[hp + 1];
    // Both heights are taken before any change, as the shifts below need them after the rows are
    // gone.
    const int h = rowsOf(header);
    const int f = rowsOf(footer);
    // The footer lies below the header: deleting it first keeps the header's rows where they are.
    book.DeleteRange(footer.FirstRow, -1, footer.LastRow, -1, platform::F1ShiftRows);
    book.DeleteRange(header.FirstRow, -1, header.LastRow, -1, platform::F1ShiftRows);
    shift({ &ContentFormat }, -h);
    shift({ &SummaryFormat }, -(h + f));
    for (size_t i = 0; i < GroupFormats.size(); ++i) {
        if (i == hp || i == hp + 1)
            continue;
        // Inner groups lie between this header and footer, so they rise by the header's height
        // alone. Outer footers lie below both and rise by the sum; outer headers lie above and
        // stay.
        if (i > hp + 1)
            shift({ GroupFormats[i].get() }, -h);
        else if (i % 2 == 1)
            shift({ GroupFormats[i].get() }, -(h + f));
    }
    // Destroys both bands, so the header and footer references must not be used from here on.
    GroupFormats.erase(GroupFormats.begin() + long(hp), GroupFormats.begin() + long(hp) + 2);
    RedrawAreaLabels(book);
}

QString BandLayout::BandText() const
{
    QStringList lines;
    for (const TKvBandFormat *band : { &TitleFormat, &ContentFormat, &SummaryFormat })
        lines << TKvBandFormat::WriteLine(*band);
    for (const auto &band : GroupFormats) {
        // Normalized on a copy, so writing the text leaves the stored condition as it was.
        TKvBandFormat copy = *band;
        copy.GroupCondition = normalizeCondition(copy.GroupCondition);
        lines << TKvBandFormat::WriteLine(copy);
    }
    return joinBandLines(lines);
}

void BandLayout::ReadBandText(const QString &text)
{
    const QStringList lines = splitBandLines(text);
    if (lines.size() < 3)
        throw badLayout(QStringLiteral("(分区不足三个)"));
    // Beyond the three fixed bands each group needs two lines: five lines are one group, four are
    // refused.
    if ((lines.size() - 3) % 2 != 0)
        throw badLayout(QStringLiteral("(分组头尾不成对)"));
    // Everything is read into locals first, so an exception part way leaves the current bands
    // untouched.
    TKvBandFormat fixed[3];
    for (int i = 0; i < 3; ++i)
        TKvBandFormat::ReadLine(fixed[i], lines[i]);
    std::vector<std::unique_ptr<TKvBandFormat>> groups;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        auto band = std::make_unique<TKvBandFormat>();
        TKvBandFormat::ReadLine(*band, lines[i]);
        groups.push_back(std::move(band));
    }
    // The commands rely on the bands following each other from row 1 without gaps.
    std::vector<const TKvBandFormat *> order { &fixed[0] };
    for (size_t i = 0; i < groups.size(); i += 2)
        order.push_back(groups[i].get());
    order.push_back(&fixed[1]);
    // Footers run from the innermost group outwards: with two groups, positions 3 and then 1.
    // Stopping at 2 keeps the unsigned index from wrapping below zero.
    for (size_t i = groups.size(); i >= 2; i -= 2)
        order.push_back(groups[i - 1].get());
    order.push_back(&fixed[2]);
    int next = 1;
    for (const TKvBandFormat *band : order) {
        // Each band must start right after the one before and hold at least one row: 1 to 4
        // followed by 6 to 7 fails, because row 5 was expected.
        if (band->FirstRow != next || band->LastRow < band->FirstRow)
            throw badLayout(QStringLiteral("(分区的行不连续)"));
        next = band->LastRow + 1;
    }
    TitleFormat = fixed[0];
    ContentFormat = fixed[1];
    SummaryFormat = fixed[2];
    // Replaces the old group bands, so pointers to them obtained earlier become invalid.
    GroupFormats = std::move(groups);
}

QString BandLayout::normalizeCondition(const QString &condition)
{
    QString text = condition;
    // CR LF is folded to LF first; otherwise the later steps would turn one break into two. A text
    // a CR LF b CR c ends with a CR LF at both breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace userreport
