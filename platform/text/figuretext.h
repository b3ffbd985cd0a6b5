#pragma once

#include <QString>

class QFontMetricsF;

// Texts that a person reads as a figure. Wherever one is drawn, it is drawn whole (smaller
// when need be) or marked as too wide, never cut to some of its digits.

namespace platform {

// A number as a cell shows it: digits with their separators, perhaps a sign, a currency
// sign, a percent sign or a short unit ("-1,499.00", "12.345kg", "¥5.40", "15%", "12:30").
bool isFigure(const QString &text);

// A figure, or a figure after a word that names it ("合计 1,234.00", "合计: ¥5", "Total -3.5%"):
// the word holds no digit and a blank or a mark stands between them, so names and codes that
// run into digits ("SP001", "矿泉水550ml") are none.
bool readsAsFigure(const QString &text);

// A figure wider than its room is drawn smaller down to this share of its size; smaller than
// that it is no longer read, and the room shows the "#" mark instead.
inline constexpr double MinFigureShrink = 2.0 / 3.0;

// The factor a figure `need` wide is drawn at in `room`: 1 when it fits, less down to
// MinFigureShrink, 0 when it takes the mark.
double figureShrink(double need, double room);

// The too-wide mark: as many "#" as the room holds in the font, at least one.
QString figureMark(const QFontMetricsF &metrics, double room);

} // namespace platform
