#pragma once

#include <QtGlobal>
#include <cmath>

namespace corelink {

// Fixed-point money with four decimals, held as a 64-bit count of
// ten-thousandths like the old currency type.
struct Currency
{
    qint64 raw = 0;

    static constexpr qint64 Scale = 10000;

    static constexpr Currency fromRaw(qint64 raw) { return Currency { raw }; }
    // Rounds to the nearest ten-thousandth, halves away from zero.
    static Currency fromDouble(double value) { return Currency { qint64(std::llround(value * Scale)) }; }
    double toDouble() const { return double(raw) / Scale; }

    friend constexpr bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
};

} // namespace corelink
