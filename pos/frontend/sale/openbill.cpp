#include "pos/frontend/sale/openbill.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <limits>

namespace posfront {

corelink::Currency LineAmount(double qty, double price)
{
    // The exact product of the four-decimal quantity and price the line stores, in
    // hundred-millionths, to the cent: no binary product's error and no tolerance, so
    // the amount charged is the one each engine gives from the stored columns.
    using corelink::Currency;
    const __int128 product = __int128(Currency::fromDouble(qty).raw) * Currency::fromDouble(price).raw;
    constexpr __int128 perCent = Currency::Scale * Currency::Scale / 100;
    const __int128 magnitude = product < 0 ? -product : product;
    const __int128 cents = (magnitude + perCent / 2) / perCent;
    if (cents > std::numeric_limits<qint64>::max() / 100)
        throw platform::EConvertError(QStringLiteral("金额超出范围: %1 × %2").arg(qty, 0, 'g', 17).arg(price, 0, 'g', 17));
    return Currency::fromRaw(qint64(product < 0 ? -cents : cents) * 100);
}

namespace {

// The shortest decimal that reads back as `value`: its digits and the power of ten they
// are scaled by (0.9 is 9 and -1). None for zero, NaN or an infinity.
std::optional<std::pair<__int128, int>> shortestDecimal(double value)
{
    if (value == 0 || !std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return std::nullopt;
    const std::string_view text(buffer, end - buffer);
    const std::size_t e = text.find('e');
    __int128 digits = 0;
    int fraction = 0;
    bool afterPoint = false;
    for (const char c : text.substr(0, e)) {
        if (c == '.')
            afterPoint = true;
        else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            fraction += afterPoint;
        }
    }
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    return std::pair { value < 0 ? -digits : digits, exponent - fraction };
}

} // namespace

corelink::Currency AmountToCent(double qty, double price, double divisor)
{
    using corelink::Currency;
    if (divisor == 1)
        return LineAmount(qty, price);
    const auto fault = [&] {
        return platform::EConvertError(
            QStringLiteral("金额超出范围: %1 × %2 ÷ %3").arg(qty, 0, 'g', 17).arg(price, 0, 'g', 17).arg(divisor, 0, 'g', 17));
    };
    // The divisor as the decimal it was written as (0.9, not the double just above it), and the
    // product of the four-decimal values exactly: one exact division, one rounding.
    const auto decimal = shortestDecimal(divisor);
    if (!decimal)
        throw fault();
    const __int128 product = __int128(Currency::fromDouble(qty).raw) * Currency::fromDouble(price).raw;
    // cents = product / 10^6 / (digits × 10^exponent)
    __int128 numerator = product < 0 ? -product : product;
    __int128 denominator = decimal->first < 0 ? -decimal->first : decimal->first;
    int scale = -decimal->second - 6; // powers of ten the quotient still takes
    for (; scale < 0; ++scale) {
        if (denominator > std::numeric_limits<__int128>::max() / 10)
            throw fault();
        denominator *= 10;
    }
    constexpr __int128 limit = std::numeric_limits<qint64>::max() / 100;
    __int128 cents = numerator / denominator;
    __int128 rest = numerator % denominator;
    for (; scale > 0; --scale) {
        if (cents > limit)
            throw fault();
        cents = cents * 10 + rest * 10 / denominator;
        rest = rest * 10 % denominator;
    }
    if (rest >= denominator - rest)
        ++cents;
    if (cents > limit)
        throw fault();
    const bool negative = (product < 0) != (decimal->first < 0);
    return Currency::fromRaw(qint64(negative ? -cents : cents) * 100);
}

std::optional<corelink::Currency> TypedAmount(const QString &text)
{
    using corelink::Currency;
    QString digits = text.trimmed();
    // The cent's rounding looks at the third decimal alone: what follows it must not round it first.
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0 && digits.size() > dot + 4)
        digits.truncate(dot + 4);
    std::optional<Currency> amount = Currency::tryFromDecimal(digits);
    if (!amount) {
        // Other forms the number reader takes (an exponent).
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > 1e12)
            return std::nullopt;
        amount = Currency::fromDouble(v);
    }
    const Currency limit = Currency::fromRaw(qint64(1000000000000) * Currency::Scale);
    if (*amount > limit || *amount < -limit)
        return std::nullopt;
    return amount->rounded(2);
}

double FourDecimals(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

LinePrice priceForLineAmount(double qty, corelink::Currency amount)
{
    LinePrice found;
    if (qty == 0)
        return found;
    const double nearest = FourDecimals(amount.toDouble() / qty);
    bool haveBelow = false;
    bool haveAbove = false;
    // The nearest first; a neighbour only where rounding the line to the cent tips it.
    for (const int step : { 0, -1, 1 }) {
        const double price = FourDecimals(nearest + step * 0.0001);
        const corelink::Currency at = LineAmount(qty, price);
        if (at == amount) {
            if (!found.price)
                found.price = price;
        } else if (at < amount) {
            if (!haveBelow || at > found.below)
                found.below = at;
            haveBelow = true;
        } else {
            if (!haveAbove || at < found.above)
                found.above = at;
            haveAbove = true;
        }
    }
    return found;
}

corelink::Currency SaleLine::MoneySum() const
{
    return LineAmount(UNITQTY, UNITPRICE);
}

void OpenBill::reset()
{
    *this = OpenBill();
}

QString FormatMoney(corelink::Currency amount, int width)
{
    const qint64 cents = amount.rounded(2).raw / 100;
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString text = QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace posfront
