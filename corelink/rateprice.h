#pragma once

// A price at a rate as the register charges it: the rate is the decimal it was typed or
// stored as (0.9, 87.5), never the binary value beside it; the price times the rate is an
// exact decimal product, rounded once to four decimals, halves away from zero.
// 1.2345 at 0.9 is 1.11105, so 1.1111, where the binary product gives 1.1110.

#include "corelink/corelink_export.h"
#include "corelink/currency.h"

#include <optional>

namespace corelink {

// The shortest decimal that reads back as a double: value = digits × 10^exponent.
struct ShortDecimal
{
    qint64 digits = 0;
    int exponent = 0;
};

// None for zero, NaN or an infinity.
CORELINK_EXPORT std::optional<ShortDecimal> shortestDecimal(double value);

// price × rate × 10^ratePower (a percent is ratePower -2). Zero at a rate of zero; none at a
// rate that is no number or when the price lies beyond what money holds.
CORELINK_EXPORT std::optional<Currency> priceAtRate(Currency price, double rate, int ratePower = 0);

// The SQL function RatePrice(price, rate) that a look-up on SQLite reckons a reduction by
// (PostgreSQL writes the same product in its schema); NULL where priceAtRate gives none.
CORELINK_EXPORT void RegisterRatePriceFunction();

} // namespace corelink
