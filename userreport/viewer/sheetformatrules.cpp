/*
 * Reads and writes formatting through the book passed in and keeps no changing state of its own.
 * Toggles look at the current value first and report the resulting button state. Typed sizes go
 * through TwipsFromText, which converts and range-checks them, to ApplySize, which writes whatever
 * it is given. Paired functions map the alignment dialog's item indices to the sheet's codes and
 * back, with a default for unknown values.
 */
#include "userreport/viewer/sheetformatrules.h"

#include "platform/exception.h"
#include "platform/sheet/f1book.h"
#include "platform/text/conversion.h"
#include "platform/text/floatformat.h"
#include "userreport/viewer/truncatefloat.h"

#include <algorithm>
#include <cmath>

namespace userreport {

const std::array<BorderPreset, BorderPresetCount> &borderPresets()
{
    // The position of a row is its preset code, so rows must not be reordered. Columns run
    // outline, left, right, top, bottom: code 6 is { -1, -1, -1, 1, 1 }, which draws top and
    // bottom and leaves the outline and the sides alone.
    static const std::array<BorderPreset, BorderPresetCount> presets{ {
        { 0, 0, 0, 0, 0 },       // no borders
        { -1, -1, -1, -1, 1 },   // thin bottom
        { -1, 1, -1, -1, -1 },   // thin left
        { -1, -1, 1, -1, -1 },   // thin right
        { -1, -1, -1, -1, 6 },   // double bottom
        { -1, -1, -1, -1, 2 },   // thick bottom
        { -1, -1, -1, 1, 1 },    // thin top and bottom
        { -1, -1, -1, 1, 6 },    // thin top, double bottom
        { -1, -1, -1, 1, 2 },    // thin top, thick bottom
        { 1, 1, 1, 1, 1 },       // all borders thin
        { 1, -1, -1, -1, -1 },   // thin box
        { 2, -1, -1, -1, -1 },   // thick box
    } };
    return presets;
}

void ApplyBorderPreset(platform::TF1Book &book, int code, uint32_t color)
{
    // Codes outside 0..11 are ignored, which also keeps the array index in range.
    if (code < 0 || code >= BorderPresetCount)
        return;
    const BorderPreset &p = borderPresets()[size_t(code)];
    book.SetBorder(p.outline, p.left, p.right, p.top, p.bottom, 0, color, color, color, color, color);
}

bool ToggleHAlign(platform::TF1Book &book, int code)
{
    if (book.HAlign() == code) {
        book.SetHAlign(HAlignGeneral);
        return false;
    }
    book.SetHAlign(code);
    return true;
}

bool ToggleFontStyle(platform::TF1Book &book, FontStyle style)
{
    // The result is read back from the book after the write, so the button shows what the sheet
    // reports.
    switch (style) {
    case FontStyle::Bold:
        book.SetFontBold(!book.FontBold());
        return book.FontBold();
    case FontStyle::Italic:
        book.SetFontItalic(!book.FontItalic());
        return book.FontItalic();
    case FontStyle::Underline:
        book.SetFontUnderline(!book.FontUnderline());
        return book.FontUnderline();
    }
    return false;
}

void ApplyFillColor(platform::TF1Book &book, uint32_t color)
{
    book.SetPattern(color == White ? 0 : 1, color, color);
}

namespace {
// The position in this array is the item index, and both lookups below use it, so they stay
// inverse: code 7 sits at 4, and item 4 gives 7 back.
constexpr std::array<int, 5> HAlignCodes{ HAlignGeneral, HAlignLeft, HAlignCenter, HAlignRight, HAlignCenterAcross };
}

int HAlignToItem(int code)
{
    for (size_t i = 0; i < HAlignCodes.size(); ++i)
        if (HAlignCodes[i] == code)
            return int(i);
    return 0;
}

int ItemToHAlign(int item)
{
    return item >= 0 && item < int(HAlignCodes.size()) ? HAlignCodes[size_t(item)] : HAlignGeneral;
}

int VAlignToItem(int code)
{
    return code >= 1 && code <= 3 ? code - 1 : 0;
}

int ItemToVAlign(int item)
{
    return item >= 0 && item <= 2 ? item + 1 : 1;
}

int MaxSizeTwips(SizeKind kind)
{
    // The sheet's own limit for rows; columns stop where a 16-bit size ends.
    return kind == SizeKind::RowHeight ? 8192 : 32767;
}

double CentimetresFromTwips(int twips)
{
    return TruncateFloat(twips / TwipsPerCentimetre);
}

std::optional<int> TwipsFromText(const QString &text, SizeKind kind, QString &error)
{
    error.clear();
    double cm = 0;
    // The finite test is needed because a NaN would pass both range comparisons below and reach
    // the integer cast.
    if (!platform::TryStrToFloat(text.trimmed(), cm) || !std::isfinite(cm)) {
        error = QStringLiteral("'%1' 不是有效的数值").arg(text);
        return std::nullopt;
    }
    // Two decimals are settled first, then the twips are cut: 1 cm gives 566.92, stored as 566,
    // and CentimetresFromTwips turns 566 (0.998...) back into 1. The range is tested on the
    // double, before the cast, so a huge entry cannot overflow int.
    const double twips = std::trunc(TruncateFloat(cm) * TwipsPerCentimetre);
    const int max = MaxSizeTwips(kind);
    if (twips < 0 || twips > max) {
        const QString what = kind == SizeKind::RowHeight ? QStringLiteral("行高") : QStringLiteral("列宽");
        // The limit is rounded down so that the size named in the message is itself accepted: 8192
        // / 566.92 is just over 14.45, and 14.45 converts to 8191.
        error = QStringLiteral("%1必须在 0 到 %2 厘米之间")
                    .arg(what, platform::FloatToStr(std::floor(max / TwipsPerCentimetre * 100) / 100));
        return std::nullopt;
    }
    return int(twips);
}

void ApplySize(platform::TF1Book &book, SizeKind kind, int twips)
{
    for (int i = 0; i < book.SelectionCount(); ++i) {
        const platform::F1RangeRef r = book.SelectionEx(i);
        // Rows are set one by one, both ends included, which is why an end at kMaxRow is cut back;
        // if the used rows stop above StartRow, StartRow alone is set. Columns take one call per
        // range.
        if (kind == SizeKind::RowHeight) {
            // Whole columns reach as far as the used rows, as whole rows do for columns.
            const int last = r.EndRow == platform::kMaxRow ? std::max(r.StartRow, book.LastRow()) : r.EndRow;
            for (int row = r.StartRow; row <= last; ++row)
                book.SetRowHeight(row, twips);
        } else {
            book.SetColWidthTwips(r.StartCol, r.EndCol, twips, false);
        }
    }
}

void DefaultRowHeights(platform::TF1Book &book)
{
    for (int i = 0; i < book.SelectionCount(); ++i) {
        const platform::F1RangeRef r = book.SelectionEx(i);
        book.SetRowHeightAuto(r.StartRow, r.StartCol, r.EndRow, r.EndCol, true);
    }
}

void DefaultColWidths(platform::TF1Book &book)
{
    for (int i = 0; i < book.SelectionCount(); ++i) {
        const platform::F1RangeRef r = book.SelectionEx(i);
        book.SetColWidthAuto(r.StartRow, r.StartCol, r.EndRow, r.EndCol, true);
    }
}

void FitColWidths(platform::TF1Book &book)
{
    const platform::F1RangeRef r = book.SelectionEx(0);
    book.SetColWidthAuto(r.StartRow, r.StartCol, r.EndRow, r.EndCol, false);
}

int MatchingFontIndex(const QStringList &entries, const QString &fontName)
{
    return int(entries.lastIndexOf(fontName));
}

int DefaultFontIndex(const QStringList &entries)
{
    for (const char *name : { "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Droid Sans Fallback" }) {
        const int i = int(entries.indexOf(QString::fromLatin1(name)));
        if (i >= 0)
            return i;
    }
    return -1;
}

StyleButtonState StyleButtonsFor(const platform::TF1Book &book)
{
    StyleButtonState s;
    const int align = book.HAlign();
    // General alignment and any code without a button leave pressedAlign at 0, so no alignment
    // button shows as pressed.
    if (align == HAlignLeft || align == HAlignCenter || align == HAlignRight || align == HAlignCenterAcross)
        s.pressedAlign = align;
    s.bold = book.FontBold();
    s.italic = book.FontItalic();
    s.underline = book.FontUnderline();
    return s;
}

bool ClearHeaderFooter(platform::TF1Book &book)
{
    const bool set = !book.PrintHeader().isEmpty() || !book.PrintFooter().isEmpty() || book.PrintHeaderMargin() != 0
        || book.PrintFooterMargin() != 0;
    if (!set)
        return false; // an untouched sheet stays unmodified
    book.SetPrintHeader(QString());
    book.SetPrintFooter(QString());
    book.SetPrintHeaderMargin(0);
    book.SetPrintFooterMargin(0);
    return true;
}

} // namespace userreport
