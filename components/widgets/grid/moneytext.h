#pragma once

#include "components/widgets/support/tcolor.h"
#include "corelink/currency.h"

#include <QRect>
#include <QString>
#include <optional>

class QPainter;

namespace widgets {

// Ledger money: every digit of an amount in a cell of its own, fen at the right. Amounts
// are carried as the exact fixed-point type; a double from a field is rounded to four
// decimals once, on the way in.

// A finite double as money (four decimals, halves away from zero); none for NaN,
// infinities and values beyond the type's range.
std::optional<corelink::Currency> currencyFromDouble(double value);
// The amount in fen, halves away from zero.
qint64 roundToFen(corelink::Currency value);
// The money digit text: the amount in fen without a point, "-" in front when negative,
// "0" for nothing.
QString FloatToMoneyText(corelink::Currency value);
QString FloatToMoneyText(double value);
// n blanks; empty for n <= 0.
QString Space(int n);
// "##########0.00" of an amount (sign kept), exactly.
QString moneyValueText(corelink::Currency value);
// Sum, difference and division of amounts without leaving the fixed point.
corelink::Currency currencyAdd(corelink::Currency a, corelink::Currency b);
corelink::Currency currencySub(corelink::Currency a, corelink::Currency b);
corelink::Currency currencyDiv(corelink::Currency a, qint64 divisor);
// The mean of amounts whose sum (raw units) may be beyond one amount; halves away from zero.
corelink::Currency currencyMean(__int128 rawSum, qint64 count);

// Draws a money digit text into colCount cells right-aligned in rect. One cell is the font's
// point size wide. A text with more digits than cells shows "#" in every cell rather than
// a misleading part of the amount.
void PaintMoneyText(QPainter &painter, const QString &text, const QRect &rect, bool positive, TColor color,
    int colCount, bool dichromatic, TColor singleColor, TColor doubleColor, int dataRow);
// The digit text the cells show (colCount characters) or none when it overflows.
std::optional<QString> moneyCellText(const QString &text, int colCount);
// Pen colour of the line right of digit position i (0 = fen).
TColor moneyLineColor(int i);
// The width of one digit cell of a font.
int moneyDigitWidth(const QFont &font);

} // namespace widgets
