#pragma once

#include "platform/exception.h"

#include <QString>
#include <QtGlobal>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>

namespace corelink {

// Fixed-point money with four decimals, held as a 64-bit count of
// ten-thousandths like the old currency type. Header-only: the control
// library uses it without linking Corelink.
struct Currency
{
    qint64 raw = 0;

    static constexpr qint64 Scale = 10000;

    static constexpr Currency fromRaw(qint64 raw) { return Currency { raw }; }
    // Rounds to the nearest ten-thousandth, halves away from zero. None for NaN,
    // an infinity or a value whose ten-thousandths do not fit in 64 bits (about
    // ±922,337,203,685,477.58).
    static std::optional<Currency> tryFromDouble(double value)
    {
        // 2^63: the first magnitude a 64-bit count cannot hold. Checked before
        // converting, where an overflow would come out as the most negative count.
        constexpr double limit = 9223372036854775808.0;
        const double rounded = std::round(value * Scale);
        if (!std::isfinite(rounded) || std::fabs(rounded) >= limit)
            return std::nullopt;
        return Currency { qint64(rounded) };
    }
    // The same; what it cannot hold raises platform::EConvertError.
    static Currency fromDouble(double value)
    {
        const std::optional<Currency> c = tryFromDouble(value);
        if (!c)
            throw platform::EConvertError(QStringLiteral("金额超出范围: %1").arg(value, 0, 'g', 17));
        return *c;
    }
    // A decimal text ("-12.34567", "+3", ".5") read exactly, rounded to the
    // nearest ten-thousandth, halves away from zero. None for anything else
    // (exponents, blanks, separators) and for what 64 bits cannot hold.
    static std::optional<Currency> tryFromDecimal(QStringView text)
    {
        qsizetype i = 0;
        const bool negative = i < text.size() && text[i] == u'-';
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        constexpr qint64 limit = std::numeric_limits<qint64>::max();
        qint64 raw = 0;
        int digits = 0;
        int decimals = -1; // digits after the point; -1 before it
        bool roundUp = false;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c == u'.' && decimals < 0) {
                decimals = 0;
                continue;
            }
            if (c < u'0' || c > u'9')
                return std::nullopt;
            ++digits;
            if (decimals >= 4) {
                if (decimals++ == 4)
                    roundUp = c >= u'5';
                continue;
            }
            if (raw > (limit - 9) / 10)
                return std::nullopt;
            raw = raw * 10 + (c - u'0');
            if (decimals >= 0)
                ++decimals;
        }
        if (digits == 0)
            return std::nullopt;
        for (int k = decimals < 0 ? 0 : decimals; k < 4; ++k) {
            if (raw > limit / 10)
                return std::nullopt;
            raw *= 10;
        }
        if (roundUp) {
            if (raw == limit)
                return std::nullopt;
            ++raw;
        }
        return Currency { negative ? -raw : raw };
    }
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
