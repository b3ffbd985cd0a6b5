#pragma once

// The rules behind the formatting commands of both sheet windows, without a
// window: border presets, the alignment and font-style toggles, the fill
// colour, sizes in centimetres and the tool-bar state of the active cell.
// Every rule acts on the book's current selection and nothing else.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class TF1Book;
}

namespace userreport {

// One border preset: the styles SetBorder gets (-1 leaves a side as it is).
struct BorderPreset
{
    int outline, left, right, top, bottom;
};

constexpr int BorderPresetCount = 12;
// Indexed by code, which is also the popup item's index; code 1 (thin bottom)
// is the border button's preset until another is chosen.
const std::array<BorderPreset, BorderPresetCount> &borderPresets();
constexpr int InitialBorderPreset = 1;

// Draws preset `code` on the selection, every line in `color`, no shading.
void ApplyBorderPreset(platform::TF1Book &book, int code, uint32_t color = 0);

// Horizontal alignment codes of the tool-bar buttons.
constexpr int HAlignGeneral = 1, HAlignLeft = 2, HAlignCenter = 3, HAlignRight = 4, HAlignCenterAcross = 7;

// A second press of the button of the selection's alignment sets general
// alignment. Returns whether the button is pressed afterwards.
bool ToggleHAlign(platform::TF1Book &book, int code);

enum class FontStyle { Bold, Italic, Underline };
// Turns the flag over; returns the new state (the button's).
bool ToggleFontStyle(platform::TF1Book &book, FontStyle style);

constexpr uint32_t White = 0xFFFFFF;
// White takes the fill away instead of painting white; any other colour fills solid.
void ApplyFillColor(platform::TF1Book &book, uint32_t color);

// The radio items of the alignment dialog and the codes they stand for.
int HAlignToItem(int code);     // 1, 2, 3, 4, 7 -> 0..4; other codes -> 0
int ItemToHAlign(int item);     // 0..4 -> 1, 2, 3, 4, 7; no item (-1) -> 1
int VAlignToItem(int code);     // 1, 2, 3 -> 0..2; other -> 0
int ItemToVAlign(int item);     // 0..2 -> 1, 2, 3; no item -> 1

// Sheet sizes are twips; the size dialogs speak centimetres.
constexpr double TwipsPerCentimetre = 566.92;
enum class SizeKind { RowHeight, ColWidth };
// The largest size the sheet keeps for a row or a column.
int MaxSizeTwips(SizeKind kind);
// What the dialog shows for a size in twips (two decimals).
double CentimetresFromTwips(int twips);
// The twips a typed size stands for, truncated towards zero: two decimals
// first, as shown. Empty with `error` set when the text is not a number or the
// size is out of the sheet's range, so nothing is written.
std::optional<int> TwipsFromText(const QString &text, SizeKind kind, QString &error);

// Gives every row (column) of every range of the selection the size.
void ApplySize(platform::TF1Book &book, SizeKind kind, int twips);
// "默认行高" / "默认列宽": every range back to the default size.
void DefaultRowHeights(platform::TF1Book &book);
void DefaultColWidths(platform::TF1Book &book);
// "自动适应列宽": the first range only.
void FitColWidths(platform::TF1Book &book);

// The index of the last entry equal to the font name (exact text); -1 when none.
int MatchingFontIndex(const QStringList &entries, const QString &fontName);
// The initial entry of a font name box: the system's CJK sans font by name, -1 when missing.
int DefaultFontIndex(const QStringList &entries);

// What the tool-bar buttons show for the active cell.
struct StyleButtonState
{
    int pressedAlign = 0; // 2, 3, 4 or 7; 0 none
    bool bold = false, italic = false, underline = false;
};
StyleButtonState StyleButtonsFor(const platform::TF1Book &book);

// Clears the page header and footer texts and their margins when any is set
// (the page setup's rule): the sheet windows print without them. True when
// something was cleared.
bool ClearHeaderFooter(platform::TF1Book &book);

} // namespace userreport
