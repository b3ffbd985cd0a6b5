#pragma once

#include <QtGlobal>
#include <cmath>
#include <compare>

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

    // Exact sums; the register never adds amounts as doubles.
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
    friend constexpr Currency operator+(Currency a, Currency b) { return Currency { a.raw + b.raw }; }
    friend constexpr Currency operator-(Currency a, Currency b) { return Currency { a.raw - b.raw }; }
    friend constexpr Currency operator-(Currency a) { return Currency { -a.raw }; }
    constexpr Currency &operator+=(Currency b) { raw += b.raw; return *this; }
    constexpr Currency &operator-=(Currency b) { raw -= b.raw; return *this; }
    // To 0..4 decimals, halves away from zero, symmetric for negative amounts.
    constexpr Currency rounded(int decimals) const
    {
        qint64 step = 1;
        for (int i = decimals; i < 4; ++i)
            step *= 10;
        if (decimals >= 4)
            return *this;
        const qint64 magnitude = raw < 0 ? -raw : raw;
        const qint64 r = (magnitude + step / 2) / step * step;
        return Currency { raw < 0 ? -r : r };
    }
};

} // namespace corelink
