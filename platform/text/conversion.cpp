/*
 * Turns text into integers and doubles. The Try functions do the work and write their output
 * argument only on success; the plain forms throw EConvertError when they fail and the Def forms
 * return the caller's default. Both integer widths share one parser, which gathers an unsigned
 * 64-bit magnitude and tests the range before each digit is added. Floating point text is checked
 * by hand while an ASCII copy is built, and the C library converts that copy.
 */
#include "platform/text/conversion.h"

#include "platform/exception.h"

#include <QByteArray>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace platform {

namespace {

// Compares code ranges, so digits outside ASCII (full-width ones, say) give -1 like any other
// character.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads an integer of `bits` width (32 or 64).
bool parseInteger(const QString &text, int bits, qint64 &result)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Catches empty text, blanks alone, a lone sign and a bare prefix such as "$" or "0x", so the
    // loops below have at least one character to read.
    if (i >= n)
        return false;

    quint64 magnitude = 0;
    if (hex) {
        const quint64 limit = bits == 32 ? 0xFFFFFFFFull : ~0ull;
        for (; i < n; ++i) {
            const int d = hexValue(text.at(i));
            // Tested before the shift, so no bits are lost. For 32 bits the bound is 0x0FFFFFFF:
            // "$FFFFFFFF" stands exactly there after seven digits and takes the eighth, while a
            // ninth is refused. Leading zeros cost nothing.
            if (d < 0 || magnitude > (limit >> 4))
                return false;
            magnitude = magnitude << 4 | quint64(d);
        }
        // Hexadecimal covers the unsigned range and wraps into the signed type.
        qint64 v = bits == 32 ? qint64(qint32(quint32(magnitude))) : qint64(magnitude);
        // Negated as unsigned, because negating the lowest signed value would overflow.
        // "-$80000000" gives +2147483648 here, and the 32-bit cast below wraps it back to
        // -2147483648.
        result = negative ? qint64(0ull - quint64(v)) : v;
        if (bits == 32)
            result = qint32(quint32(quint64(result)));
        return true;
    }

    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
    const quint64 limit = bits == 32 ? (negative ? 0x80000000ull : 0x7FFFFFFFull)
                                     : (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < '0' || u > '9')
            return false;
        const quint64 d = u - '0';
        // Asks whether magnitude * 10 + d would pass the limit without computing it. At 214748364
        // with limit 2147483647, a 7 gives the bound 214748364 and passes; an 8 gives 214748363
        // and fails.
        if (magnitude > (limit - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
    }
    result = negative ? qint64(0ull - magnitude) : qint64(magnitude);
    return true;
}

[[noreturn]] void invalidInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Plain strtod takes its decimal point from the process locale and could stop at the "." that
// TryStrToFloat writes. The locale object is made on the first call and kept.
double cLocaleStrtod(const char *s, char **end)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(s, end, c);
}

} // namespace

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    if (!parseInteger(text, 32, v))
        return false;
    value = int(v);
    return true;
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    return parseInteger(text, 64, value);
}

int StrToInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        invalidInteger(text);
    return v;
}

qint64 StrToInt64(const QString &text)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v))
        invalidInteger(text);
    return v;
}

// Text that is out of range counts as a failure too: "2147483648" gives the default.
int StrToIntDef(const QString &text, int defaultValue)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : defaultValue;
}

qint64 StrToInt64Def(const QString &text, qint64 defaultValue)
{
    qint64 v = 0;
    return TryStrToInt64(text, v) ? v : defaultValue;
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings)
{
    // Check the shape ourselves, then let the C library do the exact conversion
    // on an ASCII copy with "." as the point.
    QByteArray ascii;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ascii += char(text.at(i++).unicode());
    int mantissaDigits = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        ascii += char(text.at(i++).unicode());
        ++mantissaDigits;
    }
    // Only the separator of the settings is taken. With a comma set, "1,5" becomes "1.5" for the C
    // library, while "1.5" stops at the point and fails the end test below.
    if (i < n && text.at(i) == settings.DecimalSeparator) {
        ascii += '.';
        ++i;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            ascii += char(text.at(i++).unicode());
            ++mantissaDigits;
        }
    }
    // Digits on either side of the separator count, so "5." and ".5" pass and a lone "." does not.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ascii += char(text.at(i++).unicode());
        int expDigits = 0;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            ascii += char(text.at(i++).unicode());
            ++expDigits;
        }
        // An "e" must be followed by digits: "1E" and "1E+" are refused.
        if (expDigits == 0)
            return false;
    }
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;

    char *end = nullptr;
    errno = 0;
    const double v = cLocaleStrtod(ascii.constData(), &end);
    // The C library must have used the whole copy. A value such as "1E400" comes back as infinity
    // and is refused.
    if (end != ascii.constData() + ascii.size() || std::isinf(v))
        return false; // overflow; an underflow reads as (nearly) zero, which is what it is
    value = v;
    return true;
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, formatSettings());
}

double StrToFloat(const QString &text, const TFormatSettings &settings)
{
    double v = 0;
    if (!TryStrToFloat(text, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

double StrToFloat(const QString &text)
{
    return StrToFloat(text, formatSettings());
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    double v = 0;
    return TryStrToFloat(text, v) ? v : defaultValue;
}

} // namespace platform
