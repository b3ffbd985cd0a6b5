/*
 * Turns a double into text, either in one of the TFloatFormat styles or by a picture such as
 * "#,##0.00". The value is first reduced to at most 15 significant decimal digits and a power of
 * ten, and later rounding works on those digits, not on the binary value. Styles and pictures go
 * through toDecimal; FloatToStr writes the output of significantDigits straight into a small
 * buffer. FloatPicture splits and measures its sections once, in the constructor. Its format picks
 * a section by sign and by whether the rounded result is zero, and renderSection then walks that
 * section's text with the measured Layout.
 */
#include "platform/text/floatformat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

constexpr int kMaxPrecision = 15;
// Passed as `decimals` when only the count of significant digits limits the result; toDecimal then
// skips its second rounding.
constexpr int kNoLimit = 9999;

// At most 15 significant digits and a carry: kept in place, as every number shown goes through them.
class Digits
{
public:
    Digits() = default;
    // The caller keeps count within the array: significantDigits delivers 15 digits at most, which
    // leaves one place free for prepend.
    Digits(const char *digits, qsizetype count)
        : m_size(count)
    {
        std::copy(digits, digits + count, m_digits);
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    char at(qsizetype i) const { return m_digits[i]; }
    char &operator[](qsizetype i) { return m_digits[i]; }
    void truncate(qsizetype n) { m_size = std::clamp<qsizetype>(n, 0, m_size); }
    void clear() { m_size = 0; }
    // Needs a free place at the end. roundAt calls it only after truncating, so at most 14 digits
    // are held by then.
    void prepend(char c)
    {
        std::copy_backward(m_digits, m_digits + m_size, m_digits + m_size + 1);
        m_digits[0] = c;
        ++m_size;
    }
    // Digits from..from + count - 1 (to the end when count is -1 or reaches past it).
    QString text(qsizetype from = 0, qsizetype count = -1) const
    {
        from = std::clamp<qsizetype>(from, 0, m_size);
        const qsizetype n = count < 0 ? m_size - from : std::min(count, m_size - from);
        return QString::fromLatin1(m_digits + from, n);
    }

private:
    char m_digits[kMaxPrecision + 1] = {};
    qsizetype m_size = 0;
};

// |value| = 0.d1d2d3... x 10^exponent; no digits means zero.
struct Decimal
{
    Digits digits;
    // Counts the integer digits when positive: 150 is "15" with 3, 0.5 is "5" with 0, and 0.005 is
    // "5" with -2.
    int exponent = 0;

    bool isZero() const { return digits.isEmpty(); }
};

// Keeps one form per value, so that isZero and the digit count can be relied on: no zeros at the
// end, and zero itself has no digits and exponent 0. The exponent needs no change otherwise,
// because it is counted from the front.
void stripTrailingZeros(Decimal &d)
{
    qsizetype n = d.digits.size();
    while (n > 0 && d.digits.at(n - 1) == '0')
        --n;
    d.digits.truncate(n);
    if (d.digits.isEmpty())
        d.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void roundAt(Decimal &d, qsizetype keep)
{
    if (keep >= d.digits.size())
        return;
    // The first digit lies at least one place below the last one kept, so the value is under a
    // tenth of that unit and becomes zero: 0.05 at no decimals has exponent -1, hence keep -1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // Read before truncate drops the digit. With keep 0 this is the first digit: 0.5 at no
    // decimals goes up to "1" with exponent 1, while 0.4 ends up without digits.
    const bool up = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = keep - 1;
        // The carry runs left through the nines. 9.996 at two decimals keeps "999", which turns to
        // "000"; the prepended 1 and the raised exponent make it 10.
        while (i >= 0 && d.digits.at(i) == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = char(d.digits.at(i) + 1);
        } else {
            d.digits.prepend('1');
            ++d.exponent;
        }
    }
    // Both dropping digits and carrying can leave zeros at the end: 1.204 at two decimals is cut
    // to "120" and stored as "12".
    stripTrailingZeros(d);
}

// NaN is tested first because it compares false with 0 and would otherwise come out as "INF". The
// texts do not depend on the format settings.
QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The first 15 significant digits of |value| (finite, not zero) exactly as printf's "%.14e"
// gives them, without trailing zeros: |value| ~ 0.d1d2... x 10^exponent. std::to_chars with a
// precision is defined as that printf; it is many times faster.
struct SignificantDigits
{
    char digits[kMaxPrecision];
    int count = 0;
    int exponent = 0;
};

// The magnitude must be finite and above zero. The result has at least one digit, which
// generalText15 relies on when it reads digits[0].
SignificantDigits significantDigits(double magnitude)
{
    char buf[32];
    // The shortest text that reads back as the value is cheaper still. When it has at most 15
    // digits it is what "%.14e" rounds to: a normal value lies within half a unit in its last
    // place of it (2^-53 of the value), far less than half a unit in the 15th digit (5E-16 of
    // it at least). Subnormal values are too coarse for that.
    const char *end = buf;
    if (magnitude >= std::numeric_limits<double>::min()) {
        end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific).ptr;
        const char *e = std::find(static_cast<const char *>(buf), end, 'e');
        // Counts the digits before the 'e', less the point when there is one. 0.1 + 0.2 gives
        // "3.0000000000000004e-01", 17 digits, so end is reset and the call below rounds it to 15,
        // leaving a single "3".
        if (e - buf - (e - buf > 1 ? 1 : 0) > kMaxPrecision)
            end = buf;
    }
    if (end == buf)
        end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kMaxPrecision - 1).ptr;
    // buf: "d.ddde[+-]xx" or "de[+-]xx"
    SignificantDigits d;
    d.digits[d.count++] = buf[0];
    // A one-digit text has no point: "1e+02" goes straight from the digit to the 'e'.
    const char *p = buf[1] == '.' ? buf + 2 : buf + 1;
    while (p < end && *p != 'e')
        d.digits[d.count++] = *p++;
    int exponent = 0;
    const bool negative = p + 1 < end && p[1] == '-';
    // Steps over the 'e' and its sign, both of which to_chars writes in scientific form, positive
    // exponents included.
    for (p += 2; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    // One is added because the point moves in front of the first digit: "1.5e+02" becomes "15"
    // with exponent 3.
    d.exponent = (negative ? -exponent : exponent) + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// The decimal digits of |value| (finite), at most `precision` significant
// ones and at most `decimals` after the point.
Decimal toDecimal(double value, int precision, int decimals)
{
    Decimal d;
    const double a = std::fabs(value);
    if (a == 0)
        return d;
    const SignificantDigits s = significantDigits(a);
    d.digits = Digits(s.digits, s.count);
    d.exponent = s.exponent;
    // Precision is applied before the decimals, so a low precision wins: 123.45 at precision 3 is
    // already 123 when two decimals are asked for.
    roundAt(d, std::clamp(precision, 1, kMaxPrecision));
    // Exponent plus decimals is the number of digits to keep. 2.675 has exponent 1, so two
    // decimals keep 3 digits of "2675"; the 5 that follows rounds it to "268".
    if (decimals < kNoLimit && !d.isZero())
        roundAt(d, qsizetype(d.exponent) + decimals);
    return d;
}

// FloatToStr's text, built in place: it is what every number shown in a report goes through.
QString generalText15(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Catches negative zero too, and keeps zero away from significantDigits.
    if (value == 0)
        return QStringLiteral("0");
    const SignificantDigits d = significantDigits(std::fabs(value));
    // Ample for the longest result: the plain form needs at most 21 characters, a sign, "0.",
    // three zeros and 15 digits.
    char16_t out[48];
    int n = 0;
    if (value < 0)
        out[n++] = u'-';
    // 1E15 has exponent 16 and takes the exponent form; 0.0001 has -3 and is still written out,
    // while 0.00001 has -4 and becomes "1E-5".
    if (d.exponent > kMaxPrecision || d.exponent < -3) {
        out[n++] = char16_t(d.digits[0]);
        if (d.count > 1) {
            out[n++] = decimalSeparator.unicode();
            for (int i = 1; i < d.count; ++i)
                out[n++] = char16_t(d.digits[i]);
        }
        out[n++] = u'E';
        int e = d.exponent - 1;
        if (e < 0) {
            out[n++] = u'-';
            e = -e;
        }
        char exp[8];
        const auto end = std::to_chars(exp, exp + sizeof exp, e).ptr;
        for (const char *p = exp; p < end; ++p)
            out[n++] = char16_t(*p);
    } else if (d.exponent <= 0) {
        out[n++] = u'0';
        out[n++] = decimalSeparator.unicode();
        for (int i = d.exponent; i < 0; ++i)
            out[n++] = u'0';
        for (int i = 0; i < d.count; ++i)
            out[n++] = char16_t(d.digits[i]);
    } else {
        // Places beyond the stored digits are zeros that were stripped: "15" with exponent 4 gives
        // "1500".
        for (int i = 0; i < d.exponent; ++i)
            out[n++] = i < d.count ? char16_t(d.digits[i]) : u'0';
        if (d.count > d.exponent) {
            out[n++] = decimalSeparator.unicode();
            for (int i = d.exponent; i < d.count; ++i)
                out[n++] = char16_t(d.digits[i]);
        }
    }
    return QString(reinterpret_cast<const QChar *>(out), n);
}

// The padding counts digits without the sign: 5 with a forced sign and two digits gives "+05", -7
// with none required gives "-7". A longer exponent is not cut.
QString exponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString s = QString::number(std::abs(exponent));
    s = s.rightJustified(std::clamp(minDigits, 0, 4), QLatin1Char('0'));
    if (exponent < 0)
        return QLatin1Char('-') + s;
    return alwaysSign ? QLatin1Char('+') + s : s;
}

// Integer digits of d ("" when below 1) and its fraction digits (no trailing zeros).
QString integerDigits(const Decimal &d)
{
    if (d.isZero() || d.exponent <= 0)
        return QString();
    // The digits may end before the units place, so 1500, stored as "15" with exponent 4, is
    // filled up with zeros.
    QString s = d.digits.text(0, d.exponent);
    return s.leftJustified(d.exponent, QLatin1Char('0'));
}

QString fractionDigits(const Decimal &d)
{
    if (d.isZero())
        return QString();
    if (d.exponent >= d.digits.size())
        return QString();
    if (d.exponent >= 0)
        return d.digits.text(d.exponent);
    // A negative exponent stands for zeros between the point and the first digit: "5" with -2
    // gives "005", the fraction of 0.005.
    return QString(-d.exponent, QLatin1Char('0')) + d.digits.text();
}

QString groupThousands(const QString &intDigits, QChar separator)
{
    QString out;
    const qsizetype n = intDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += intDigits.at(i);
        // Counts the digits still to come, so the groups are formed from the right: "1234567" gets
        // separators after 1 and 4, and none at the end.
        const qsizetype pos = n - 1 - i;
        if (pos > 0 && pos % 3 == 0)
            out += separator;
    }
    return out;
}

// Expects d already rounded to `precision`, which also sets where the exponent form begins: 1234
// at precision 3 is "123" with exponent 4 and gives "1.23E3". Here `digits` is the least number of
// exponent digits.
QString generalText(const Decimal &d, bool negative, int precision, int digits, const TFormatSettings &fs)
{
    if (d.isZero())
        return QStringLiteral("0");
    QString s = negative ? QStringLiteral("-") : QString();
    if (d.exponent > precision || d.exponent < -3) {
        s += QLatin1Char(d.digits.at(0));
        if (d.digits.size() > 1)
            s += fs.DecimalSeparator + d.digits.text(1);
        s += QLatin1Char('E') + exponentText(d.exponent - 1, false, digits);
        return s;
    }
    const QString intPart = integerDigits(d);
    const QString frac = fractionDigits(d);
    s += intPart.isEmpty() ? QStringLiteral("0") : intPart;
    if (!frac.isEmpty())
        s += fs.DecimalSeparator + frac;
    return s;
}

// `number` comes without a sign, as the chosen form brings the minus or the brackets. In the forms
// '$' and '1' stand for the currency string and the number; other characters are copied.
QString currencyText(const QString &number, bool negative, const TFormatSettings &fs)
{
    static const char *const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char *const negativeForms[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                                "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const char *form = negative ? negativeForms[std::clamp(fs.NegCurrFormat, 0, 15)]
                                : positive[std::clamp(fs.CurrencyFormat, 0, 3)];
    QString out;
    for (const char *p = form; *p; ++p) {
        if (*p == '$')
            out += fs.CurrencyString;
        else if (*p == '1')
            out += number;
        else
            out += QLatin1Char(*p);
    }
    return out;
}

// ---- picture formats -------------------------------------------------------

QStringList splitSections(const QString &format)
{
    // Most pictures have one section: shared, not rebuilt a character at a time.
    if (!format.contains(QLatin1Char(';')))
        return {format};
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // The quotes stay in the section text, because analyse and renderSection need them to
            // tell literals from placeholders. A semicolon within them does not split.
            quote = c;
        } else if (c == QLatin1Char(';') && sections.size() < 2) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so the list has at least one entry, which FloatPicture::format
    // depends on. Beyond two splits a semicolon stays in the third section as text.
    sections << current;
    return sections;
}

// An E without a sign after it is ordinary text, so a unit or word containing one does not switch
// to scientific form.
bool isExponentAt(const QString &s, qsizetype i)
{
    return (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e')) && i + 1 < s.size()
           && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'));
}

// What a section asks for, measured before drawing, because the first placeholder must already
// know how many integer places follow it.
struct Layout
{
    int intPlaces = 0;
    int fracPlaces = 0;
    int firstIntZero = -1;  // index among the integer places
    int forcedFrac = 0;     // fraction places up to and including the last '0'
    bool thousands = false;
    bool scientific = false;
    bool expAlwaysSign = false;
    int expDigits = 0;
};

// Has to read quotes, placeholders and the exponent by the same rules as renderSection, which uses
// these counts as positions while it walks the same text.
Layout analyse(const QString &section)
{
    Layout l;
    bool afterPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                // From the first '0' on, the integer places are forced: "#0##" has 4 places and
                // its first zero at index 1, so at least 3 digits are shown.
                if (c == QLatin1Char('0') && l.firstIntZero < 0)
                    l.firstIntZero = l.intPlaces;
                ++l.intPlaces;
            } else {
                ++l.fracPlaces;
                if (c == QLatin1Char('0'))
                    l.forcedFrac = l.fracPlaces;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            l.thousands = true;
        } else if (isExponentAt(section, i)) {
            l.scientific = true;
            l.expAlwaysSign = section.at(i + 1) == QLatin1Char('+');
            i += 2;
            while (i < section.size() && section.at(i) == QLatin1Char('0') && l.expDigits < 4) {
                ++l.expDigits;
                ++i;
            }
            break; // what follows the exponent is literal text
        }
    }
    return l;
}

struct Rendered
{
    QString text;
    bool zero = false;
};

// Takes the magnitude only; the sign is left to FloatPicture::format. `zero` in the result tells
// whether the value vanished at this section's own number of places.
Rendered renderSection(const QString &section, const Layout &l, double magnitude, const TFormatSettings &fs)
{
    QString intDigits;
    QString fracDigits;
    QString expText;
    Decimal d;
    if (l.scientific) {
        const int significant = std::clamp(l.intPlaces + l.fracPlaces, 1, kMaxPrecision);
        d = toDecimal(magnitude, significant, kNoLimit);
        const QString all = d.digits.text();
        // The mantissa fills all integer places, with zeros if digits run out: 5 in "000E+0"
        // becomes "500" with exponent -2. Zero is not filled here, so only forced places show for
        // it.
        intDigits = all.left(l.intPlaces).leftJustified(d.isZero() ? 0 : l.intPlaces, QLatin1Char('0'));
        fracDigits = all.mid(l.intPlaces);
        // The exponent is lowered by the integer places used: 1234 in "0.00E+00" is "123" with
        // exponent 4, shown as 1.23 with 4 - 1 = 3, so "1.23E+03".
        const int shown = d.isZero() ? 0 : d.exponent - l.intPlaces;
        expText = exponentText(shown, l.expAlwaysSign, std::max(l.expDigits, 1));
    } else {
        d = toDecimal(magnitude, kMaxPrecision, l.fracPlaces);
        intDigits = integerDigits(d);
        fracDigits = fractionDigits(d);
    }
    // Only the part from the first '0' is forced. "#,##0" has 4 places with the zero at index 3,
    // which forces one digit, so zero shows as "0" while "#" shows nothing.
    const int forcedInt = l.firstIntZero < 0 ? 0 : l.intPlaces - l.firstIntZero;
    intDigits = intDigits.rightJustified(forcedInt, QLatin1Char('0'));
    fracDigits = fracDigits.leftJustified(l.forcedFrac, QLatin1Char('0'));

    const qsizetype intLen = intDigits.size();
    QString out;
    out.reserve(section.size() + intLen + intLen / 3 + fracDigits.size() + expText.size() + 2);
    // The separator follows the digit at 3, 6 and so on, counted from the units, so it does not
    // depend on where the comma stands in the picture.
    auto emitDigit = [&](qsizetype pos) { // pos counts from the units digit
        out += intDigits.at(intLen - 1 - pos);
        if (l.thousands && pos > 0 && pos % 3 == 0)
            out += fs.ThousandSeparator;
    };
    bool intEmitted = false;
    // Without this a number longer than its picture would lose its front digits. In "00-00" the
    // value 12345 puts the 1 out first, then fills the four places: "123-45".
    auto emitLeadingDigits = [&](qsizetype from) { // digits beyond the placeholders go in front
        for (qsizetype pos = intLen - 1; pos >= from; --pos)
            emitDigit(pos);
        intEmitted = true;
    };

    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                if (intSeen == 0)
                    emitLeadingDigits(l.intPlaces);
                const qsizetype pos = l.intPlaces - 1 - intSeen;
                // A place to the left of the number's first digit stays blank. Forced zeros are
                // already part of intDigits, so '0' and '#' need no separate treatment here.
                if (pos < intLen)
                    emitDigit(pos);
                ++intSeen;
            } else if (fracSeen < fracDigits.size()) {
                out += fracDigits.at(fracSeen++);
            }
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint) {
                // A picture such as ".00" has no integer place, yet 12.5 must keep its 12: the
                // integer digits go out before the point, giving "12.50".
                if (!intEmitted)
                    emitLeadingDigits(0);
                afterPoint = true;
                // The point is dropped when no fraction digits are left: "0.##" shows 3 as "3".
                if (!fracDigits.isEmpty())
                    out += fs.DecimalSeparator;
            }
        } else if (c == QLatin1Char(',')) {
            // only switches the thousand separators on
        } else if (l.scientific && isExponentAt(section, i)) {
            if (!intEmitted)
                emitLeadingDigits(0);
            // The letter keeps the case it has in the picture. Its sign and zeros are then
            // skipped, since expText already holds both.
            out += c + expText;
            i += 1;
            while (i + 1 < section.size() && section.at(i + 1) == QLatin1Char('0'))
                ++i;
            // the rest is literal text
            for (++i; i < section.size(); ++i) {
                const QChar r = section.at(i);
                if (!quote.isNull()) {
                    if (r == quote)
                        quote = QChar();
                    else
                        out += r;
                } else if (r == QLatin1Char('"') || r == QLatin1Char('\'')) {
                    quote = r;
                } else {
                    out += r;
                }
            }
            break;
        } else {
            out += c;
        }
    }
    // Zero has no integer digits unless a '0' forces them, so a section of plain text, such as a
    // zero section "none" in quotes, shows the text alone.
    if (!intEmitted && !intDigits.isEmpty())
        out += intDigits; // a section without any placeholder still shows the number
    return {out, d.isZero()};
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    precision = std::clamp(precision, 1, kMaxPrecision);
    const bool negative = value < 0;
    switch (format) {
    case ffGeneral:
        // The minus may be passed on unchecked, because generalText returns "0" for zero before it
        // looks at the sign.
        return generalText(toDecimal(value, precision, kNoLimit), negative, precision, digits, fs);
    case ffExponent: {
        const Decimal d = toDecimal(value, precision, kNoLimit);
        // Stripped zeros are put back to show exactly `precision` digits. Zero becomes a row of
        // zeros, so at precision 4 and two exponent digits it reads "0.000E+00".
        const QString all = d.digits.text().leftJustified(precision, QLatin1Char('0'));
        QString s = negative && !d.isZero() ? QStringLiteral("-") : QString();
        s += all.at(0);
        if (precision > 1)
            s += fs.DecimalSeparator + all.mid(1);
        s += QLatin1Char('E') + exponentText(d.isZero() ? 0 : d.exponent - 1, true, digits);
        return s;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        const Decimal d = toDecimal(value, precision, digits);
        // Digits past the precision are lost, and filling them with zeros would show a different
        // number as exact. 12345.6 at precision 3 therefore gives "1.23E4".
        if (d.exponent > precision) // too many integer digits to show faithfully
            return generalText(d, negative, precision, 0, fs);
        QString intPart = integerDigits(d);
        if (intPart.isEmpty())
            intPart = QStringLiteral("0");
        if (format != ffFixed)
            intPart = groupThousands(intPart, fs.ThousandSeparator);
        QString number = intPart;
        if (digits > 0)
            number += fs.DecimalSeparator + fractionDigits(d).leftJustified(digits, QLatin1Char('0'));
        // Tested on the rounded digits, so -0.001 at two decimals reads "0.00".
        const bool showMinus = negative && !d.isZero();
        if (format == ffCurrency)
            return currencyText(number, showMinus, fs);
        return showMinus ? QLatin1Char('-') + number : number;
    }
    }
    return QString();
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, currentFormatSettings());
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    return generalText15(value, settings.DecimalSeparator);
}

QString FloatToStr(double value)
{
    return generalText15(value, currentFormatSettings().DecimalSeparator);
}

// Defined here because Layout is local to this source; the header only declares it.
struct FloatPicture::Section
{
    QString text;
    Layout layout;
};

FloatPicture::FloatPicture(const QString &format)
{
    for (const QString &section : splitSections(format))
        m_sections.push_back({ section, analyse(section) });
}

// Defaulted here rather than in the header, since copying and destroying the vector need the
// complete Section type.
FloatPicture::FloatPicture(const FloatPicture &) = default;
FloatPicture &FloatPicture::operator=(const FloatPicture &) = default;
FloatPicture::~FloatPicture() = default;

QString FloatPicture::format(double value) const
{
    return format(value, currentFormatSettings());
}

QString FloatPicture::format(double value, const TFormatSettings &fs) const
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Section &first = m_sections.at(0);
    // An empty first section sends negative values and zero to FloatToStr as well, whatever the
    // other sections hold.
    if (first.text.isEmpty())
        return FloatToStr(value, fs);
    const double magnitude = std::fabs(value);
    // Beyond 18 digits a picture cannot show the number; fall back as the old runtime did.
    if (magnitude >= 1e18 && !first.layout.scientific)
        return FloatToStr(value, fs);

    const bool negative = value < 0;
    // A negative section supplies its own sign: -5 in "0.00;(0.00)" is "(5.00)". An empty one
    // counts as missing, and the first section is used with a minus in front.
    const bool ownNegative = negative && m_sections.size() > 1 && !m_sections[1].text.isEmpty();
    const Section &shown = ownNegative ? m_sections[1] : first;
    Rendered r = renderSection(shown.text, shown.layout, magnitude, fs);
    if (r.zero) {
        // A value that rounds to zero is drawn as zero, never as a negative.
        if (m_sections.size() > 2 && !m_sections[2].text.isEmpty())
            return renderSection(m_sections[2].text, m_sections[2].layout, 0, fs).text;
        // -0.001 in "0.00;(0.00)" vanishes in the negative section, so the first one is drawn
        // again with 0 and gives "0.00" without brackets.
        return ownNegative ? renderSection(first.text, first.layout, 0, fs).text : r.text;
    }
    // The minus goes before the whole text, literals included: -5 in "$0.00" reads "-$5.00".
    if (negative && !ownNegative)
        return QLatin1Char('-') + r.text;
    return r.text;
}

QString FormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    // Reads the picture anew on each call; keep a FloatPicture where one format serves many
    // values.
    return FloatPicture(format).format(value, fs);
}

QString FormatFloat(const QString &format, double value)
{
    return FormatFloat(format, value, currentFormatSettings());
}

} // namespace platform
