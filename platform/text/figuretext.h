#pragma once

#include <QString>

class QFontMetricsF;

// Texts that a person reads as a figure. Wherever one is drawn, it is drawn whole (smaller
// when need be) or marked as too wide, never cut to some of its digits. Whether a text is a
// figure comes from where it came from: a number, or a number a format or a formula wrote
// (FigureSpan), is one wherever it stands in the text; a text field's value is a text, all
// digits or not. A text is drawn whole (smaller when need be) or cut with a clear mark.

namespace platform {

// Where in a text the number a format gave stands: "合计：1,234.00元" holds one from 3, 8 long.
// The words and units around it belong to it: the whole text is drawn by the figure's rule.
struct FigureSpan
{
    qsizetype start = 0;
    qsizetype length = 0;

    bool isEmpty() const { return length <= 0; }
    qsizetype end() const { return start + length; }
    static FigureSpan whole(const QString &text) { return { 0, text.size() }; }
    bool operator==(const FigureSpan &) const = default;
};

// The span of the text `a` + `b` (a is `aLength` long): one figure keeps its place; two
// become one reaching over both, so neither is cut.
FigureSpan joinedFigure(FigureSpan a, qsizetype aLength, FigureSpan b);
// The span in `text` after `cut` characters are dropped from its front and the text ends at
// `size`; empty when the figure is gone.
FigureSpan keptFigure(FigureSpan span, qsizetype cut, qsizetype size);

// How a text is drawn: as a figure (whole, smaller, or the mark) or as a text (whole,
// smaller, or cut with a clear mark).
enum class TextKind { Text, Figure };

// A number as a cell shows it: digits with their separators, perhaps a sign, a currency
// sign, a percent sign or a short unit ("-1,499.00", "12.345kg", "¥5.40", "15%", "12:30").
// Only for texts whose origin is unknown (a layout's typed text): a value's kind comes from
// its source.
bool isFigure(const QString &text);

// A figure, or a figure after a word that names it ("合计 1,234.00", "合计: ¥5", "Total -3.5%"):
// the word holds no digit and a blank or a mark stands between them, so names and codes that
// run into digits ("SP001", "矿泉水550ml") are none. Same caveat as isFigure.
bool readsAsFigure(const QString &text);

// A figure (or a text) wider than its room is drawn smaller down to this share of its size;
// smaller than that it is no longer read, and the room shows the "#" mark instead (a text is
// cut and marked).
inline constexpr double MinFigureShrink = 2.0 / 3.0;

// The factor a figure `need` wide is drawn at in `room`: 1 when it fits, less down to
// MinFigureShrink, 0 when it takes the mark.
double figureShrink(double need, double room);

// The too-wide mark: as many "#" as the room holds in the font, at least one.
QString figureMark(const QFontMetricsF &metrics, double room);

// What is drawn of a text of `kind` in `room` (device units of `metrics`).
struct TextFit
{
    QString text;        // the text, or a figure's too-wide mark
    double shrink = 1.0; // drawn at this share of its size
    bool cut = false;    // a text too wide even smaller: drawn at its size, cut and marked
};
TextFit fitText(TextKind kind, const QFontMetricsF &metrics, const QString &text, double room);

// The mark a cut text shows at the edge where it is cut: a glyph no digit or dot is taken
// for, so a reader knows the text goes on and is not the number the digits left make.
QString cutMark(bool atRight);
// The room the mark takes beside a cut text.
double cutMarkWidth(const QFontMetricsF &metrics);
// The stretch of a line of text, drawn from x = 0, that shows whole characters only within
// [lo, hi]: a cut text shows no half glyph to be read as another character.
struct Stretch
{
    double from = 0;
    double to = 0;
};
Stretch wholeCharacters(const QFontMetricsF &metrics, const QString &line, double lo, double hi);

} // namespace platform
