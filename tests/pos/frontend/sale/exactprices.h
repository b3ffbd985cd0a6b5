// Prices and amounts worked out here in whole numbers, apart from the code that prices a
// line: ten-thousandths for prices, cents for amounts, halves away from zero.
#pragma once

#include <QString>
#include <QtGlobal>

namespace exactprices {

// A rate in percent as typed: its digits and their decimal places (87.5 is 875 and 1).
struct TypedRate
{
    const char *text;
    qint64 digits;
    int places;
};

inline qint64 powerOfTen(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// numerator ÷ divisor to a whole number, halves away from zero (both not negative).
inline qint64 halfUp(qint64 numerator, qint64 divisor)
{
    return (2 * numerator + divisor) / (2 * divisor);
}

// The price (ten-thousandths) at the rate, in ten-thousandths.
inline qint64 discounted(qint64 price, const TypedRate &r)
{
    return halfUp(price * r.digits, 100 * powerOfTen(r.places));
}

// The rate as the factor a timed reduction row holds, as a decimal literal: 87.5 is 0.875.
inline QString factorText(const TypedRate &r)
{
    const int places = r.places + 2;
    return QStringLiteral("%1.%2").arg(r.digits / powerOfTen(places)).arg(r.digits % powerOfTen(places), places, 10, QLatin1Char('0'));
}

// Whole `qty` at `price` (ten-thousandths), in cents.
inline qint64 amount(qint64 qty, qint64 price)
{
    return halfUp(qty * price, 100);
}

} // namespace exactprices
