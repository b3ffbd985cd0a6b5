/*
 * Keeps a cell's measured heights and its rectangles in step with its text, font, borders and
 * merges. Setters of text and font store the value and measure it through CalcMinCellHeight();
 * those of width and borders go on to place CellRect and TextRect through CalcCellRect(), which
 * needs the measured heights and the line's top and height. A merge is held on both sides, as
 * OwnedCells in the owner and OwnerCell in the covered cell, and the two must change together.
 */
#include "components/report/reportcell.h"

#include "components/report/reportline.h"
#include "components/report/textmetrics.h"

#include <cmath>

namespace report {

namespace {

int roundHalfUp(double value)
{
    return int(std::trunc(value + 0.5));
}

} // namespace

TReportCell::TReportCell() = default;
TReportCell::~TReportCell() = default;

void TReportCell::SetLeftMargin(int)
{
    // The argument is ignored: the margin is one pixel here, as it is on reading a file.
    LeftMargin = 1;
    CalcMinCellHeight();
}

void TReportCell::SetOwnerLine(TReportLine *line)
{
    if (line)
        OwnerLine = line;
}

bool TReportCell::IsCellOwned(const TReportCell *cell) const
{
    return OwnedCells.contains(const_cast<TReportCell *>(cell));
}

void TReportCell::SetCellContain(char kind, const QString &name, const QString &format, const QString &text)
{
    SourceKind = kind;
    SourceName = name;
    DisplayFormat = format;
    SetCellText(text);
}

// Takes over a cell together with what it covers, so a merge stays one level deep. If B covers C
// and A adds B, A ends up covering B and C, and B covers nothing. The texts are joined with
// nothing between them, and a cell already covered returns early, so its text is not added twice.
void TReportCell::AddOwnedCell(TReportCell *cell)
{
    // A cell never covers itself: that would make a merge without end.
    if (!cell || cell == this || IsCellOwned(cell))
        return;
    cell->OwnerCell = this;
    CellText += cell->CellText;
    cell->CellText.clear();
    OwnedCells.append(cell);
    // Copied first, because RemoveAllOwnedCell() empties the list and clears the owner of each
    // cell in it.
    const QList<TReportCell *> inherited = cell->OwnedCells;
    cell->RemoveAllOwnedCell();
    for (TReportCell *c : inherited) {
        // If the added cell covered this one, this one must not end up in its own list.
        if (c == this)
            continue;
        c->OwnerCell = this;
        OwnedCells.append(c);
    }
}

void TReportCell::RemoveOwnedCell(TReportCell *cell)
{
    // The owner link is cleared only if the cell was in this list, so a cell under another owner
    // keeps its link.
    if (OwnedCells.removeAll(cell) > 0)
        cell->OwnerCell = nullptr;
}

void TReportCell::RemoveAllOwnedCell()
{
    const QList<TReportCell *> owned = OwnedCells;
    OwnedCells.clear();
    for (TReportCell *c : owned) {
        c->OwnerCell = nullptr;
        c->CalcMinCellHeight();
    }
}

void TReportCell::SetCellLeft(int x)
{
    if (x == CellLeft)
        return;
    CellLeft = x;
    CalcCellRect();
}

void TReportCell::SetCellWidth(int w)
{
    if (w == CellWidth)
        return;
    CellWidth = qMax(w, 10);
    geometryChanged();
}

int TReportCell::GetCellHeight() const
{
    if (!OwnerLine)
        return 0;
    return qMax(MinCellHeight, CellDragHeight);
}

int TReportCell::GetCellTop() const
{
    return OwnerLine ? OwnerLine->LineTop : 0;
}

int TReportCell::GetOwnerLineHeight() const
{
    return OwnerLine ? OwnerLine->GetLineHeight() : 0;
}

#define REPORT_BORDER_SETTER(name, member)                                                                             \
    void TReportCell::name(decltype(member) value)                                                                     \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        geometryChanged();                                                                                             \
    }
REPORT_BORDER_SETTER(SetLeftLine, LeftLine)
REPORT_BORDER_SETTER(SetLeftLineWidth, LeftLineWidth)
REPORT_BORDER_SETTER(SetTopLine, TopLine)
REPORT_BORDER_SETTER(SetTopLineWidth, TopLineWidth)
REPORT_BORDER_SETTER(SetRightLine, RightLine)
REPORT_BORDER_SETTER(SetRightLineWidth, RightLineWidth)
REPORT_BORDER_SETTER(SetBottomLine, BottomLine)
REPORT_BORDER_SETTER(SetBottomLineWidth, BottomLineWidth)
#undef REPORT_BORDER_SETTER

void TReportCell::SetCellText(const QString &text)
{
    if (text == CellText)
        return;
    CellText = text;
    CalcMinCellHeight();
}

void TReportCell::SetLogFont(const LogFont &font)
{
    logFont = font;
    CalcMinCellHeight();
}

void TReportCell::geometryChanged()
{
    // Measuring comes first, since CalcCellRect() places the text by the heights it leaves.
    CalcMinCellHeight();
    CalcCellRect();
}

void TReportCell::CalcMinCellHeight()
{
    // No room between the margins, so nothing is measured. 18 is the 16 plus 2 used at the end for
    // a text without height.
    if (2 * LeftMargin >= CellWidth) {
        MinCellHeight = TopLineWidth + 18 + BottomLineWidth;
        MeasuredTextHeight = MeasuredLineHeight = 0;
        return;
    }
    QString text = CellText.isEmpty() ? QStringLiteral("汉") : CellText;
    // A break at the very end is cut off and counted as one more line: A followed by a break gives
    // the height of A plus one line.
    const bool endsWithBreak = text.size() >= 2 && text.endsWith(QStringLiteral("\r\n"));
    if (endsWithBreak)
        text.chop(2);
    const QFont font = fontForLogFont(logFont);
    // The lines are broken already, as the painter draws them: a number wider than the
    // cell stays one line.
    const int flags = textFlags(HorzAlign) & ~Qt::TextWordWrap;
    const int width = textWidth();
    int h = measureTextHeight(font, width, flags, wrapCellText(font, width, text, TextKind));
    const int oneLine = measureTextHeight(font, width, flags, QStringLiteral("A"));
    if (endsWithBreak)
        h += oneLine;
    MeasuredTextHeight = h;
    MeasuredLineHeight = oneLine;

    if (!OwnedCells.isEmpty()) {
        TextHeight = (h > 0 ? h : 16) + TopLineWidth + BottomLineWidth + 2;
        // The owner's text spreads over several lines, so it must not stretch its own. TextHeight
        // keeps the real need for CalcCellRect().
        MinCellHeight = 10;
        if (OwnerLine)
            OwnerLine->CalcLineHeight();
        // Covered cells with cells of their own are passed over, which keeps this recursion one
        // level deep.
        for (TReportCell *c : std::as_const(OwnedCells))
            if (c->OwnedCells.isEmpty())
                c->CalcMinCellHeight();
        return;
    }
    const bool fixed = OwnerLine && OwnerLine->FixedHeight;
    // With borders of 1 and 1, a text 30 high gives 34; on a fixed line the result is 20 whatever
    // the text.
    MinCellHeight = (h > 0 && !fixed ? h : 16) + TopLineWidth + BottomLineWidth + 2;
}

// At width 100 and margin 1 this is 96 for a plain cell and 97 for a merging one.
int TReportCell::textWidth() const
{
    // As CalcCellRect places TextRect: a merging cell keeps one pixel more on the right.
    return CellWidth - 2 * LeftMargin - (OwnedCells.isEmpty() ? 2 : 1);
}

int TReportCell::placedHeight(int lineHeight) const
{
    const bool fixed = OwnerLine && OwnerLine->FixedHeight;
    if (!fixed || MeasuredTextHeight <= 0)
        return MinCellHeight;
    // A fixed line's MinCellHeight is one small line whatever the font: the text is placed by
    // its real height instead, or by its first line's where the painter can only show one.
    const int borders = TopLineWidth + BottomLineWidth + 2;
    const int room = lineHeight - borders;
    int text = MeasuredTextHeight;
    // In a line of 40 with borders of 4, room is 36: a text of 30 is placed as 34 high, a text of
    // 50 with lines of 20 as 24.
    if (text > room)
        text = MeasuredLineHeight;
    return qMax(MinCellHeight, qMin(text, room) + borders);
}

void TReportCell::CalcCellRect()
{
    const int top = GetCellTop();
    const int lineHeight = GetOwnerLineHeight();
    if (OwnedCells.isEmpty()) {
        CellRect = { CellLeft, top, CellLeft + CellWidth, top + lineHeight };
        TextRect.left = CellRect.left + LeftMargin + 1;
        TextRect.top = CellRect.top + TopLineWidth + 1;
        TextRect.right = CellRect.right - LeftMargin - 1;
        const int height = placedHeight(lineHeight);
        TextRect.bottom = TextRect.top + height - 2 - TopLineWidth - BottomLineWidth;
        const int d = lineHeight - height;
        // 1 centres the text, 2 puts it at the bottom, other values leave it on top. A line of 40
        // and a height of 25 give d 15: the shift is 8 when centred, as 7.5 rounds up, and 15 at
        // the bottom.
        const int shift = VertAlign == 1 ? roundHalfUp(d / 2.0) : VertAlign == 2 ? d : 0;
        TextRect.top += shift;
        TextRect.bottom += shift;
        return;
    }
    int height = lineHeight;
    // Adds one line height per covered cell, which counts on each of them standing in a line of
    // its own.
    for (const TReportCell *c : std::as_const(OwnedCells))
        height += c->GetOwnerLineHeight();
    CellRect = { CellLeft, top, CellLeft + CellWidth, top + height };
    TextRect.left = CellRect.left + LeftMargin + 1;
    TextRect.top = CellRect.top + TopLineWidth + 1;
    TextRect.right = CellRect.right - LeftMargin;
    TextRect.bottom = TextRect.top + TextHeight - 2 - TopLineWidth - BottomLineWidth;
    const int d = CellRect.height() - TextHeight;
    const int shift = VertAlign == 1 ? roundHalfUp(d / 2.0) : VertAlign == 2 ? d : 0;
    TextRect.top += shift;
    TextRect.bottom += shift;
}

void TReportCell::CopyCell(TReportCell *source, bool withContents)
{
    if (!source)
        return;
    LeftMargin = source->LeftMargin;
    CellIndex = source->CellIndex;
    CellLeft = source->CellLeft;
    CellWidth = source->CellWidth;
    CellDragHeight = source->CellDragHeight;
    MinCellHeight = source->MinCellHeight;
    MeasuredTextHeight = source->MeasuredTextHeight;
    MeasuredLineHeight = source->MeasuredLineHeight;
    LeftLine = source->LeftLine;
    LeftLineWidth = source->LeftLineWidth;
    TopLine = source->TopLine;
    TopLineWidth = source->TopLineWidth;
    RightLine = source->RightLine;
    RightLineWidth = source->RightLineWidth;
    BottomLine = source->BottomLine;
    BottomLineWidth = source->BottomLineWidth;
    Diagonal = source->Diagonal;
    TextColor = source->TextColor;
    BackGroundColor = source->BackGroundColor;
    HorzAlign = source->HorzAlign;
    VertAlign = source->VertAlign;
    logFont = source->logFont;
    CellRect = {};
    TextRect = {};
    if (withContents)
        PasteCell(*source);
    if (TReportCell *owner = source->OwnerCell) {
        if (withContents) {
            // A copy with contents joins the merge just before its source, or last if the source
            // is not listed. AddOwnedCell() would move the copied text into the owner.
            const qsizetype at = owner->OwnedCells.indexOf(source);
            owner->OwnedCells.insert(at < 0 ? owner->OwnedCells.size() : at, this);
            OwnerCell = owner;
        } else {
            owner->AddOwnedCell(this);
        }
    }
}

// Assigns the members without measuring. CopyCell() has copied the heights already; another caller
// has to measure afterwards.
void TReportCell::PasteCell(const TReportCell &source)
{
    CellText = source.CellText;
    TextKind = source.TextKind;
    DisplayFormat = source.DisplayFormat;
    ValueOrText = source.ValueOrText;
    SourceKind = source.SourceKind;
    CellType = source.CellType;
    SourceName = source.SourceName;
}

} // namespace report
