#include "pos/frontend/sale/pricing.h"

#include "pos/frontend/sale/openbill.h"

#include "platform/exception.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace posfront {

namespace {

using corelink::Currency;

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

// The double nearest value × 10^shift, the value taken as the decimal it was written as.
double shifted(double value, int shift)
{
    const auto decimal = shortestDecimal(value);
    if (!decimal)
        return value * std::pow(10.0, shift);
    char buffer[64];
    __int128 digits = decimal->first;
    const bool negative = digits < 0;
    // At most 17 digits: they fit a 64-bit count.
    const long long whole = static_cast<long long>(negative ? -digits : digits);
    char *at = buffer;
    if (negative)
        *at++ = '-';
    at = std::to_chars(at, buffer + sizeof buffer, whole).ptr;
    *at++ = 'e';
    at = std::to_chars(at, buffer + sizeof buffer, decimal->second + shift).ptr;
    double result = 0;
    std::from_chars(buffer, at, result);
    return result;
}

__int128 magnitude(__int128 v)
{
    return v < 0 ? -v : v;
}

// numerator ÷ 10^power to a whole number, halves away from zero; none beyond 64 bits.
std::optional<qint64> roundedQuotient(__int128 numerator, int power)
{
    const __int128 n = magnitude(numerator);
    __int128 whole = n;
    if (power > 0) {
        // Beyond 10^38 the quotient of any product of two 64-bit counts is below a half.
        if (power > 38)
            return 0;
        __int128 divisor = 1;
        for (int i = 0; i < power; ++i)
            divisor *= 10;
        whole = n / divisor;
        if (n % divisor >= divisor - n % divisor)
            ++whole;
    } else {
        for (int i = power; i < 0; ++i) {
            if (whole > std::numeric_limits<__int128>::max() / 10)
                return std::nullopt;
            whole *= 10;
        }
    }
    if (whole > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(numerator < 0 ? -whole : whole);
}

} // namespace

Currency DiscountedPrice(double price, double percent)
{
    const auto rate = shortestDecimal(percent);
    if (!rate)
        return {};
    // price in ten-thousandths × digits × 10^(exponent - 2), back in ten-thousandths.
    const __int128 product = __int128(Currency::fromDouble(price).raw) * rate->first;
    const std::optional<qint64> raw = roundedQuotient(product, 2 - rate->second);
    if (!raw)
        throw platform::EConvertError(QStringLiteral("金额超出范围: %1 × %2%").arg(price, 0, 'g', 17).arg(percent, 0, 'g', 17));
    return Currency::fromRaw(*raw);
}

double PercentToFactor(double percent)
{
    return shifted(percent, -2);
}

double FactorToPercent(double factor)
{
    return shifted(factor, 2);
}

Currency AmountToCent(double qty, double price, double divisor)
{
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

} // namespace posfront
