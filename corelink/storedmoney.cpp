/*
 * Turns a stored number into money of four decimals without letting the binary tail of a double
 * decide the rounding. The QVariant overload sorts by type: texts are parsed as decimals, integers
 * are scaled directly, and the rest goes through the double overload, which works on printed
 * digits in integer arithmetic. An empty optional means no amount, as distinct from zero.
 */
#include "corelink/storedmoney.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corelink {

std::optional<Currency> storedMoney(double value)
{
    constexpr double limit = 922337203685477.5808; // 2^63 ten-thousandths
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        return std::nullopt;
    if (value == 0)
        return Currency {};
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value)); // d.dddddddddddddde[+-]x
    quint64 digits = 0;
    const char *c = text;
    for (; *c != 'e'; ++c) {
        if (*c != '.')
            digits = digits * 10 + quint64(*c - '0');
    }
    // value = digits * 10^(exponent - 14); in ten-thousandths, 10^(exponent - 10).
    const int shift = std::atoi(c + 1) - 10;
    // With shift -16 or less the amount is under a tenth of a ten-thousandth, and units stays 0.
    quint64 units = 0;
    if (shift >= 0) {
        units = digits;
        for (int i = 0; i < shift; ++i)
            units *= 10; // at most 10^15 * 10^4: within 64 bits unsigned
    } else if (shift > -16) {
        quint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        // 1.00185 has digits 100185000000000 and shift -10: quotient 10018, remainder 5000000000,
        // exactly half the divisor, so units is 10019.
        units = digits / divisor + (digits % divisor * 2 >= divisor ? 1 : 0);
    }
    // Printing can round up past the limit: 922337203685477.5 prints as 922337203685478, which
    // makes 9223372036854780000 units, more than qint64 holds.
    if (units > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return Currency::fromRaw(value < 0 ? -qint64(units) : qint64(units));
}

std::optional<Currency> storedMoney(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Currency::tryFromDecimal(value.toString().trimmed());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 whole = value.toLongLong();
        // The bounds are divided because multiplying whole first could overflow.
        if (whole > std::numeric_limits<qint64>::max() / Currency::Scale
            || whole < std::numeric_limits<qint64>::min() / Currency::Scale
            || (value.metaType().id() == QMetaType::ULongLong && value.toULongLong() > quint64(whole)))
            return std::nullopt;
        return Currency::fromRaw(whole * Currency::Scale);
    }
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? storedMoney(number) : std::nullopt;
}

} // namespace corelink
