/*
 * Sums numbers in 128-bit decimal integers instead of accumulating doubles. Each value goes to the
 * first accumulator that can hold it: ten-thousandths in m_fixed, other decimals in m_fine, and
 * the rest in the double m_huge. split joins the two integer parts, text writes them out, and
 * total and quotient turn that text into a double once at the end.
 */
#include "corelink/exactsum.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corelink {

namespace {

constexpr double Scale = 10000.0;
// 10^20 is too large for a 64-bit literal, hence the product of two factors.
constexpr __int128 FineUnit = __int128(10000000000LL) * 10000000000LL; // 10^20: one in fine units
constexpr __int128 FixedToFine = __int128(10000000000000000LL);       // 10^16

__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The double at 15 significant digits (what PostgreSQL's cast to numeric
// keeps) in units of 10^-20; none when that does not fit.
std::optional<__int128> fineUnits(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return __int128(0);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const char *p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    __int128 mantissa = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa = mantissa * 10 + (*p - '0');
    const int exponent = std::atoi(p + 1);
    // The 15 digits are read as a whole number, so the exponent drops by 14 and the fine unit adds
    // 20. For 0.123456 the mantissa is 123456000000000 and the exponent -1, which gives a shift of
    // 5.
    const int shift = exponent - 14 + 20;
    __int128 units;
    if (shift >= 0) {
        // The mantissa is below 10^15, so a shift of 23 stays under 10^38 and fits the signed
        // 128-bit range; 24 might not.
        if (shift > 23)
            return std::nullopt;
        units = mantissa * power10(shift);
    } else if (shift < -16) {
        units = 0;
    } else {
        const __int128 d = power10(-shift);
        // Halves round away from zero, because the sign is put back only afterwards.
        units = mantissa / d + (mantissa % d * 2 >= d ? 1 : 0);
    }
    return negative ? -units : units;
}

// Expects a value that is not negative; the callers remove the sign first.
QString digitsOf(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// A decimal text divided by a whole number, to 40 significant digits: enough
// for the double nearest the quotient.
QString dividedText(const QString &text, qint64 divisor)
{
    // Long division, one digit at a time. "-12.5" by 4 gives "-03.125", whose leading zero does no
    // harm when parsed. The divisor must not be 0 and the text must have no exponent.
    const bool negative = text.startsWith(QLatin1Char('-')) != (divisor < 0);
    const __int128 d = divisor < 0 ? -__int128(divisor) : __int128(divisor);
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    QString out;
    __int128 rest = 0;
    int significant = 0;
    auto step = [&](int digit) {
        rest = rest * 10 + digit;
        // The remainder is always below d, so the quotient is a single digit from 0 to 9.
        const int q = int(rest / d);
        rest %= d;
        out += QChar(u'0' + q);
        if (significant > 0 || q != 0)
            ++significant;
    };
    for (const QChar c : whole)
        step(c.digitValue());
    out += QLatin1Char('.');
    // Leading zeros do not count as significant; the limit of 400 steps bounds the loop
    // regardless.
    for (qsizetype i = 0; significant < 40 && (i < fraction.size() || rest != 0) && i < 400; ++i)
        step(i < fraction.size() ? fraction.at(i).digitValue() : 0);
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

std::optional<qint64> exactTenThousandths(double value)
{
    const double scaled = std::round(value * Scale);
    // Below 9.0e15 a double still represents every whole number exactly, so the conversion to
    // qint64 loses nothing.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return std::nullopt;
    // A few units in the last place: what a double amount picks up on its way
    // through a product or a sum, far below a ten-thousandth.
    const double nearest = scaled / Scale;
    const double unit = std::nextafter(std::fabs(value), std::numeric_limits<double>::infinity()) - std::fabs(value);
    // 0.1 + 0.2 lies one such unit from 0.3 and yields 3000, while 0.12345 is far from any
    // ten-thousandth and yields nothing.
    if (std::fabs(value - nearest) > 4 * unit)
        return std::nullopt;
    return qint64(scaled);
}

void ExactSum::add(qint64 value)
{
    m_fixed += __int128(value) * 10000;
    ++m_count;
}

void ExactSum::add(double value)
{
    ++m_count;
    // Set for any double, even 2.0, so total() then returns a double rather than a whole number.
    m_fraction = true;
    // The common case first: the double nearest a four-decimal amount, which the
    // correctly rounded quotient gives back exactly.
    const double scaled = std::nearbyint(value * Scale);
    if (std::fabs(scaled) <= 9.0e15 && scaled / Scale == value) {
        m_fixed += qint64(scaled);
        return;
    }
    if (const std::optional<qint64> t = exactTenThousandths(value)) {
        m_fixed += *t;
        return;
    }
    const std::optional<__int128> fine = fineUnits(value);
    __int128 sum;
    // On overflow m_fine keeps its old value and this number goes to m_huge instead, as do
    // infinities and NaN.
    if (fine && !__builtin_add_overflow(m_fine, *fine, &sum))
        m_fine = sum;
    else
        m_huge += value;
}

void ExactSum::split(__int128 &whole, __int128 &fraction) const
{
    fraction = m_fixed % 10000 * FixedToFine + m_fine % FineUnit;
    whole = m_fixed / 10000 + m_fine / FineUnit + fraction / FineUnit;
    fraction %= FineUnit;
    // The parts can differ in sign, as remainders follow their dividend. Adding 1 and -0.12345
    // gives whole 1 and a negative fraction, which become 0 and 0.87655.
    if (whole > 0 && fraction < 0) {
        whole -= 1;
        fraction += FineUnit;
    } else if (whole < 0 && fraction > 0) {
        whole += 1;
        fraction -= FineUnit;
    }
}

QString ExactSum::text() const
{
    if (m_count == 0)
        return {};
    __int128 whole;
    __int128 fraction;
    split(whole, fraction);
    const bool negative = whole < 0 || fraction < 0;
    QString s = digitsOf(whole < 0 ? -whole : whole);
    if (fraction != 0) {
        QString f = digitsOf(fraction < 0 ? -fraction : fraction);
        // Padding to 20 places keeps leading zeros: 0.05 is 5 * 10^18 units, only 19 digits, and
        // would otherwise print as 0.5.
        f = QString(20 - f.size(), QLatin1Char('0')) + f;
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    if (negative)
        s.prepend(QLatin1Char('-'));
    // Once m_huge takes part the sum is a double, written with the 17 digits needed to read the
    // same double back, possibly with an exponent.
    if (m_huge != 0)
        return QString::number(s.toDouble() + m_huge, 'g', 17);
    return s;
}

QVariant ExactSum::total() const
{
    if (m_count == 0)
        return QVariant();
    constexpr __int128 Max = std::numeric_limits<qint64>::max();
    // With only whole numbers added, m_fixed is a multiple of 10000 and the division is exact.
    if (!m_fraction && m_fixed / 10000 <= Max && m_fixed / 10000 >= -Max)
        return QVariant(qlonglong(m_fixed / 10000));
    return QVariant(text().toDouble());
}

QVariant ExactSum::quotient(qint64 divisor) const
{
    if (m_count == 0)
        return QVariant();
    if (divisor == 0)
        return QVariant(0.0);
    // dividedText cannot read an exponent, so this case divides as doubles.
    if (m_huge != 0)
        return QVariant(text().toDouble() / double(divisor));
    // Dividing the decimal text rounds to a double only once, not once for the sum and again for
    // the quotient.
    return QVariant(dividedText(text(), divisor).toDouble());
}

QString notANumberText(const QString &what, const QString &value)
{
    // Both texts are filled in by one call, so a "%2" inside the first is not replaced by the
    // second.
    return QStringLiteral("%1 的值不是数字: '%2'").arg(what, value);
}

} // namespace corelink
