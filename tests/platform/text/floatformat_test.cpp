#include "platform/text/floatformat.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

// Settings of a locale that writes 1.234,5 so that separators are seen to come from them.
TFormatSettings commaLocale()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    return s;
}

} // namespace

TEST(FormatFloat, Pictures)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    };
    const Case cases[] = {
        // Binary values a hair below the half still round up, as the register's amounts need.
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -2.675, "-2.68"},
        {"0.##", 2.675 + 0.000001, "2.68"},
        {"0.00", 5.1, "5.10"},
        {"0.00", 0.125, "0.13"},   // exact half: away from zero, not to even
        {"0", 0.5, "1"},
        {"0", 2.5, "3"},
        {"0", -0.5, "-1"},
        // Money columns and amounts in the grid and the tickets.
        {"##########0.00", 1234.5, "1234.50"},
        {"##########0.00", -5, "-5.00"},
        {"###########0", std::fabs(1.15 * 100), "115"},
        {"###########0", 0, "0"},
        {"#0.00", 0.05, "0.05"},
        {"####0.00", 0, "0.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"#,##0.00", -1234, "-1,234.00"},
        {"0.####,", 1234.5, "1,234.5"},
        {"0.##", 2, "2"},
        {"0.##", 2.5, "2.5"},
        {"0.##", 1.999, "2"},
        {"0.##", 123456789.125, "123456789.13"},
        // Optional and forced digits.
        {"#", 0, ""},
        {"#.##", 0.5, ".5"},
        {"00.00", 1.5, "01.50"},
        {"0#", 5, "05"},
        {"0.0#", 1, "1.0"},
        {"0", 123456, "123456"},
        // Rounded to zero: no minus sign.
        {"0.00", -0.001, "0.00"},
        {"0", -0.4, "0"},
        {"0.00;(0.00)", -0.004, "0.00"},
        // Sections and literal text.
        {"0.00;(0.00)", -3.456, "(3.46)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.##;-0.##;''", 0, ""},
        {"0.00;;'nil'", -1.5, "-1.50"},      // empty negative section: the positive one with a minus
        {"'$'#,##0.00' total'", 1234.5, "$1,234.50 total"},
        {"\"No. \"0", 7, "No. 7"},
        {"0\"-\"00", 12345, "123-45"},
        // Exponent pictures.
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"##.0E+0", 1234.5, "12.3E+2"},
        {"0.00E+00", 0, "0.00E+00"},
        // Nothing to draw with: the general form.
        {"", 1.5, "1.5"},
        {";0.00", 1.5, "1.5"},
        {"0.00", 1e20, "1E20"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " of " << c.value;
}

TEST(FormatFloat, SeparatorsComeFromTheSettings)
{
    const TFormatSettings s = commaLocale();
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, s), QStringLiteral("1.234,50"));
    EXPECT_EQ(FloatToStr(1.5, s), QStringLiteral("1,5"));
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1, s), QStringLiteral("1.234,5"));
}

TEST(FloatToStr, FifteenDigitsWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        const char *expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {-1.5, "-1.5"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3, "0.666666666666667"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1.5e15, "1.5E15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.23e-10, "-1.23E-10"},
        {1e100, "1E100"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.value;
}

TEST(FloatToStrF, Formats)
{
    struct Case
    {
        double value;
        TFloatFormat format;
        int precision;
        int digits;
        const char *expected;
    };
    const Case cases[] = {
        {2.675, ffFixed, 15, 2, "2.68"},
        {-0.004, ffFixed, 15, 2, "0.00"},
        {1, ffFixed, 15, 0, "1"},
        {1234567.5, ffNumber, 15, 2, "1,234,567.50"},
        {1234.5, ffExponent, 15, 3, "1.23450000000000E+003"},
        {-0.00012, ffExponent, 4, 2, "-1.200E-04"},
        {0, ffExponent, 3, 1, "0.00E+0"},
        {12345.678, ffGeneral, 4, 0, "1.235E4"},
        {1234.5, ffGeneral, 15, 0, "1234.5"},
        {1.5, ffCurrency, 15, 2, "￥1.50"},
        {-1.5, ffCurrency, 15, 2, "￥-1.50"},
        {1e17, ffFixed, 15, 2, "1E17"},      // more integer digits than the precision holds
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString::fromUtf8(c.expected))
            << c.value << " format " << c.format;
}
