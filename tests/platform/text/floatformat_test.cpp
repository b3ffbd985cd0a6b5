#include "platform/text/floatformat.h"

#include <gtest/gtest.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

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

// FloatToStr as C's own "%.15G" writes it: 15 significant digits without trailing zeros,
// the exponent form from 1E15 and below 1E-4. Only the exponent is written differently
// ("1E15", "1E-5") and zero has no sign.
QString printfGeneral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string text = buf;
    if (text == "-0")
        text = "0";
    const size_t e = text.find('E');
    if (e != std::string::npos) {
        const bool negative = text[e + 1] == '-';
        const std::string digits = text.substr(text.find_first_not_of('0', e + 2));
        text = text.substr(0, e + 1) + (negative ? "-" : "") + digits;
    }
    return QString::fromLatin1(text.c_str());
}

// Edge values of the double range and of the two switches to the exponent form, amounts as
// the shop has them, and random bit patterns of every exponent.
std::vector<double> manyDoubles()
{
    std::vector<double> values = { 0.0, -0.0, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::epsilon(), 1e15, 999999999999999.5,
        999999999999999.4, 999999999999999.6, 99999999999999.95, 1e-4, 0.00009999999999999995, 0.000099999999999999,
        1e-5, 0.1 + 0.2, 2.0 / 3, 1.0 / 3, 2.675, 1.005, 0.125, 123456789012345678.0, 9007199254740993.0,
        0.30000000000000004, 4.35, 0.07, 1234.5, 1e21, 1e22, 1e23, 5e-324, 2.2250738585072009e-308 };
    for (int p = -323; p <= 308; ++p) {
        const double v = std::pow(10.0, p);
        values.insert(values.end(), { v, std::nextafter(v, 0.0), std::nextafter(v, HUGE_VAL), 5 * v, 9.5 * v });
    }
    for (int k = -20000; k <= 20000; ++k)
        values.insert(values.end(), { k / 100.0, k * 0.25, k * 0.1, k / 3.0, k * 1.13 });
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 100000; ++i) {
        const quint64 bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i)
        values.push_back(-values[i]);
    return values;
}

} // namespace

// Where snprintf and strtod were, std::to_chars and std::from_chars are: the standard defines
// them as the same conversions, and they give the same texts and values here.
TEST(FloatToStr, ToCharsWritesWhatPrintfWrites)
{
    int differences = 0;
    const auto differ = [&](const char *viaPrintf, const char *viaCharconv) {
        if (std::strcmp(viaPrintf, viaCharconv) != 0 && ++differences < 20)
            ADD_FAILURE() << viaPrintf << " != " << viaCharconv;
    };
    for (const double v : manyDoubles()) {
        if (!std::isfinite(v))
            continue;
        char viaPrintf[40];
        char viaCharconv[40];
        std::snprintf(viaPrintf, sizeof viaPrintf, "%.14e", std::fabs(v));
        *std::to_chars(viaCharconv, viaCharconv + sizeof viaCharconv - 1, std::fabs(v), std::chars_format::scientific, 14)
             .ptr
            = 0;
        differ(viaPrintf, viaCharconv);
        std::snprintf(viaPrintf, sizeof viaPrintf, "%.15g", v);
        *std::to_chars(viaCharconv, viaCharconv + sizeof viaCharconv - 1, v, std::chars_format::general, 15).ptr = 0;
        differ(viaPrintf, viaCharconv);
        // Read back as ROUND reads its scaled values, all far below the largest double.
        double read = 0;
        std::from_chars(viaCharconv, viaCharconv + std::strlen(viaCharconv), read);
        if (std::fabs(v) < 1e300 && read != std::strtod(viaPrintf, nullptr) && ++differences < 20)
            ADD_FAILURE() << viaPrintf << " reads differently";
    }
    EXPECT_EQ(differences, 0);
}

TEST(FloatToStr, SameTextAsPrintfOverManyValues)
{
    int differences = 0;
    for (const double v : manyDoubles()) {
        const QString expected = printfGeneral(v);
        if (FloatToStr(v) != expected && ++differences < 20)
            ADD_FAILURE() << "FloatToStr(" << v << ") = " << FloatToStr(v).toStdString() << ", printf: "
                          << expected.toStdString();
    }
    EXPECT_EQ(differences, 0);
}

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

// The process-wide settings are read without a copy per number, and a change is seen at once,
// on this thread and on others.
TEST(FloatToStr, FollowsTheProcessSettings)
{
    const TFormatSettings before = formatSettings();
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
    setFormatSettings(commaLocale());
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    QString elsewhere;
    std::thread([&] { elsewhere = FloatToStr(2.5); }).join();
    EXPECT_EQ(elsewhere, QStringLiteral("2,5"));
    setFormatSettings(before);
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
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
