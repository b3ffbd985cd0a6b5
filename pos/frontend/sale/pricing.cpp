#include "pos/frontend/sale/pricing.h"

#include "pos/frontend/sale/openbill.h"

#include "corelink/rateprice.h"

#include "platform/exception.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace posfront {

namespace {

using corelink::Currency;

// The double nearest value × 10^shift, the value taken as the decimal it was written as.
double shifted(double value, int shift)
{
    const std::optional<corelink::ShortDecimal> decimal = corelink::shortestDecimal(value);
    if (!decimal)
        return value * std::pow(10.0, shift);
    // At most 17 digits, a sign, 'e' and an exponent of four characters.
    char buffer[32];
    char *const last = buffer + sizeof buffer;
    const auto digits = std::to_chars(buffer, last, decimal->digits);
    if (digits.ec != std::errc() || digits.ptr == last)
        return value * std::pow(10.0, shift);
    *digits.ptr = 'e';
    const auto exponent = std::to_chars(digits.ptr + 1, last, decimal->exponent + shift);
    double result = 0;
    if (exponent.ec != std::errc() || std::from_chars(buffer, exponent.ptr, result).ec != std::errc())
        return value * std::pow(10.0, shift);
    return result;
}

} // namespace

Currency DiscountedPrice(double price, double percent)
{
    if (!std::isfinite(percent))
        return {};
    const std::optional<Currency> discounted = corelink::priceAtRate(Currency::fromDouble(price), percent, -2);
    if (!discounted)
        throw platform::EConvertError(QStringLiteral("金额超出范围: %1 × %2%").arg(price, 0, 'g', 17).arg(percent, 0, 'g', 17));
    return *discounted;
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
    const std::optional<corelink::ShortDecimal> decimal = corelink::shortestDecimal(divisor);
    if (!decimal)
        throw fault();
    const __int128 product = __int128(Currency::fromDouble(qty).raw) * Currency::fromDouble(price).raw;
    // cents = product / 10^6 / (digits × 10^exponent)
    __int128 numerator = product < 0 ? -product : product;
    __int128 denominator = decimal->digits < 0 ? -decimal->digits : decimal->digits;
    int scale = -decimal->exponent - 6; // powers of ten the quotient still takes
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
    const bool negative = (product < 0) != (decimal->digits < 0);
    return Currency::fromRaw(qint64(negative ? -cents : cents) * 100);
}

} // namespace posfront
