/*
 * Turns Currency amounts into text, does checked arithmetic on them and paints them as ledger
 * cells with one digit per column. Texts are built from whole fen, which roundToFen gets through
 * divRound, so they all round halves away from zero. For painting, moneyCellText pads a digit text
 * to the column count, and PaintMoneyText then places its characters from the right edge
 * leftwards.
 */
#include "components/widgets/grid/moneytext.h"

#include "platform/exception.h"
#include "platform/text/conversion.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <limits>

namespace widgets {

using corelink::Currency;

// None for NaN, infinity or an amount outside the raw range, so llround is never asked for a
// result that qint64 cannot hold.
std::optional<Currency> currencyFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = value * double(Currency::Scale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(std::fabs(scaled) < 9223372036854775808.0))
        return std::nullopt;
    return Currency::fromRaw(qint64(std::llround(scaled)));
}

namespace {

// raw / d rounded halves away from zero (d > 0); the caller knows the quotient fits.
qint64 divRound(__int128 raw, qint64 d)
{
    // Division truncates towards zero and the remainder has the sign of raw. For -250 / 100 that
    // is -2 and -50; twice 50 reaches 100, so the result steps away from zero to -3. The 128-bit
    // type leaves room for the doubling.
    const __int128 q = raw / d;
    const __int128 r = raw % d;
    if (2 * (r < 0 ? -r : r) >= d)
        return qint64(raw < 0 ? q - 1 : q + 1);
    return qint64(q);
}

} // namespace

qint64 roundToFen(Currency value)
{
    return divRound(value.raw, Currency::Scale / 100);
}

// Gives the fen without a point: 12.30 becomes "1230" and 0.05 becomes "5". The zero test follows
// the rounding, so a tiny negative amount shows no minus.
QString FloatToMoneyText(Currency value)
{
    const qint64 fen = roundToFen(value);
    if (fen == 0)
        return QStringLiteral("0");
    // Negated as unsigned, where even the lowest qint64 would have a magnitude.
    const quint64 magnitude = fen < 0 ? quint64(0) - quint64(fen) : quint64(fen);
    QString text = QString::number(magnitude);
    if (fen < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// A double that is no valid amount is shown as "0", just like zero.
QString FloatToMoneyText(double value)
{
    const std::optional<Currency> money = currencyFromDouble(value);
    return money ? FloatToMoneyText(*money) : QStringLiteral("0");
}

// Callers pass a column count less a text length, which may be negative; that gives an empty
// string.
QString Space(int n)
{
    return n <= 0 ? QString() : QString(n, QLatin1Char(' '));
}

QString moneyValueText(Currency value)
{
    const qint64 fen = roundToFen(value);
    const quint64 magnitude = fen < 0 ? quint64(0) - quint64(fen) : quint64(fen);
    // The fen are padded to two digits, so 5 fen reads "0.05". The sign is added apart, as the
    // whole part of -0.05 is 0 and could not carry it.
    QString text = QStringLiteral("%1.%2").arg(magnitude / 100).arg(int(magnitude % 100), 2, 10, QLatin1Char('0'));
    if (fen < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Throws on overflow instead of wrapping round to a wrong amount.
Currency currencyAdd(Currency a, Currency b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a.raw, b.raw, &sum))
        throw platform::Exception(QStringLiteral("Currency overflow"));
    return Currency::fromRaw(sum);
}

Currency currencySub(Currency a, Currency b)
{
    qint64 diff = 0;
    if (__builtin_sub_overflow(a.raw, b.raw, &diff))
        throw platform::Exception(QStringLiteral("Currency overflow"));
    return Currency::fromRaw(diff);
}

// A divisor of zero or less gives zero and does not throw.
Currency currencyDiv(Currency a, qint64 divisor)
{
    return currencyMean(a.raw, divisor);
}

// The sum is 128 bits wide so that many amounts can be added before dividing. The quotient must
// fit qint64 again, as the mean of Currency values does.
Currency currencyMean(__int128 rawSum, qint64 count)
{
    if (count <= 0)
        return Currency {};
    return Currency::fromRaw(divRound(rawSum, count));
}

std::optional<QString> moneyCellText(const QString &text, int colCount)
{
    QString s = text;
    const QString trimmed = s.trimmed();
    if (!trimmed.isEmpty() && trimmed != QLatin1String("0")) {
        double v = 0;
        // A lone "0" leaves the cell blank, while a longer zero such as "000" or "0.00" fills the
        // last three columns with zeros.
        if (trimmed.size() >= 2 && platform::TryStrToFloat(trimmed, v) && v == 0)
            s = Space(colCount - 3) + QStringLiteral("000");
    } else {
        s = QStringLiteral(" ");
    }
    // The sign is shown by the colour, never in a cell.
    if (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    // Too many digits give none, never a shortened number; the painter then puts "#" in each
    // column.
    if (s.size() > colCount)
        return std::nullopt;
    s = Space(colCount - int(s.size())) + s;
    return s;
}

TColor moneyLineColor(int i)
{
    if (i == 0)
        return 0xC0C0C0;
    if ((i - 2) % 3 == 0)
        return 0x808080;
    return 0xBFE0DF;
}

// The point size is used directly as the column width in pixels. A font set in pixels reports no
// positive point size, so three quarters of its pixel size stand in: 16 gives 12.
int moneyDigitWidth(const QFont &font)
{
    const int points = font.pointSize();
    if (points > 0)
        return points;
    return std::max(1, font.pixelSize() * 3 / 4);
}

void PaintMoneyText(QPainter &p, const QString &text, const QRect &rect, bool positive, TColor color,
    int colCount, bool dichromatic, TColor singleColor, TColor doubleColor, int dataRow)
{
    const std::optional<QString> cells = moneyCellText(text, colCount);
    p.save();
    QFont font = p.font();
    const int w = moneyDigitWidth(font);
    font.setFamily(QStringLiteral("Courier New"));
    p.setFont(font);
    TColor fill = color;
    // Alternating row colours, when on, replace the given colour: odd rows take doubleColor, even
    // ones singleColor.
    if (dichromatic)
        fill = (dataRow % 2 != 0) ? doubleColor : singleColor;
    p.fillRect(rect, colorFromTColor(fill));
    p.setClipRect(rect, Qt::IntersectClip);
    const QFontMetrics fm(font);
    const int right = rect.left() + rect.width();
    const int digitWidth = fm.horizontalAdvance(QLatin1Char('0'));
    // One baseline for every digit: the cell's text band is the font size high.
    const int top = rect.top() + (rect.height() - w) / 2 - 1;
    // Centres the glyph's height in the band: with a row 20 high, w 12, ascent 11 and descent 3,
    // the band starts at 3 and the baseline lies at 13.
    const int baseline = top + (w + fm.ascent() - fm.descent()) / 2;
    const QColor ink = positive ? QColor(Qt::black) : QColor(Qt::red);
    for (int i = 0; i < colCount; ++i) {
        const int x = right - w * i - 1;
        // Columns that run past the left edge of a narrow cell get no line.
        if (x >= rect.left()) {
            p.setPen(colorFromTColor(moneyLineColor(i)));
            p.drawLine(x, rect.top(), x, rect.bottom());
        }
        // Column 0 is the rightmost, so the text is read from its end.
        const QChar c = cells ? cells->at(colCount - 1 - i) : QLatin1Char('#');
        if (c == QLatin1Char(' ') || c == QLatin1Char('-'))
            continue;
        p.setPen(ink);
        // Half the spare width goes on each side, which centres the digit between its lines.
        p.drawText(QPoint(right - w * (i + 1) + (w - digitWidth) / 2, baseline), QString(c));
    }
    // Between the units of yuan and the jiao.
    const int yuan = right - 2 * w - 1;
    if (yuan >= rect.left()) {
        p.setPen(QColor(Qt::red));
        p.drawLine(yuan, rect.top(), yuan, rect.bottom());
    }
    p.restore();
}

} // namespace widgets
