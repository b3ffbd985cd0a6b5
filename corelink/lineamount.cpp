/*
 * Multiplies the raw counts in 128 bits, rounds the magnitude once to whole cents and then puts
 * the sign back, so halves go away from zero on both sides.
 */
#include "corelink/lineamount.h"

#include <limits>

namespace corelink {

std::optional<Currency> lineAmount(Currency quantity, Currency price)
{
    // In hundred-millionths: two four-decimal factors, at most 2^126 in magnitude.
    const __int128 product = __int128(quantity.raw) * price.raw;
    constexpr __int128 perCent = __int128(Currency::Scale) * Currency::Scale / 100;
    const __int128 magnitude = product < 0 ? -product : product;
    const __int128 cents = (magnitude + perCent / 2) / perCent;
    // Checked before cents go back to raw units, since the multiplication by 100 could otherwise
    // overflow 64 bits.
    if (cents > std::numeric_limits<qint64>::max() / 100)
        return std::nullopt;
    return Currency::fromRaw(qint64(product < 0 ? -cents : cents) * 100);
}

} // namespace corelink
