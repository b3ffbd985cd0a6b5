#include "corelink/rateprice.h"

#include "corelink/storedmoney.h"

#include "platform/db/database.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

namespace corelink {

namespace {

// numerator ÷ 10^power to a whole number, halves away from zero; none beyond 64 bits.
std::optional<qint64> roundedQuotient(__int128 numerator, int power)
{
    __int128 whole = numerator < 0 ? -numerator : numerator;
    if (power > 0) {
        // A product of two 64-bit counts is below 10^38: beyond that the quotient is below a half.
        if (power > 38)
            return 0;
        __int128 divisor = 1;
        for (int i = 0; i < power; ++i)
            divisor *= 10;
        const __int128 rest = whole % divisor;
        whole /= divisor;
        if (rest >= divisor - rest)
            ++whole;
    } else {
        for (int i = power; i < 0; ++i) {
            if (whole > std::numeric_limits<qint64>::max())
                return std::nullopt;
            whole *= 10;
        }
    }
    if (whole > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(numerator < 0 ? -whole : whole);
}

} // namespace

std::optional<ShortDecimal> shortestDecimal(double value)
{
    if (value == 0 || !std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return std::nullopt;
    const std::string_view text(buffer, end - buffer);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos || e + 1 >= text.size())
        return std::nullopt;
    // At most 17 significant digits: they fit a 64-bit count.
    qint64 digits = 0;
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
    return ShortDecimal { value < 0 ? -digits : digits, exponent - fraction };
}

std::optional<Currency> priceAtRate(Currency price, double rate, int ratePower)
{
    if (!std::isfinite(rate))
        return std::nullopt;
    const std::optional<ShortDecimal> decimal = shortestDecimal(rate);
    if (!decimal)
        return Currency {};
    // In ten-thousandths: raw × digits × 10^(exponent + ratePower).
    const std::optional<qint64> raw
        = roundedQuotient(__int128(price.raw) * decimal->digits, -(decimal->exponent + ratePower));
    if (!raw)
        return std::nullopt;
    return Currency::fromRaw(*raw);
}

void RegisterRatePriceFunction()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Database::registerFunction(QStringLiteral("RatePrice"), 2, [](const QVariantList &a) -> QVariant {
            if (a.size() != 2 || a[0].isNull() || a[1].isNull())
                return {};
            // The price as the book keeps it: four decimals, from the decimal it reads as.
            const std::optional<Currency> price = storedMoney(a[0]);
            const std::optional<Currency> product = price ? priceAtRate(*price, a[1].toDouble()) : std::nullopt;
            return product ? QVariant(product->toDouble()) : QVariant();
        });
    });
}

} // namespace corelink
