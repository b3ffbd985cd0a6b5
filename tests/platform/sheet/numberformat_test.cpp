#include <gtest/gtest.h>

#include "platform/sheet/numberformat.h"

using namespace platform;

namespace {

const QString A0 = QStringLiteral("￥* _-#,##0;￥* -#,##0;￥* _-\"-\";@");
const QString A2 = QStringLiteral("￥* _-#,##0.00;￥* -#,##0.00;￥* _-\"-\"??;@");
const QString P0 = QStringLiteral("* #,##0;* -#,##0;* \"-\";@");
const QString P2 = QStringLiteral("* #,##0.00;* -#,##0.00;* \"-\"??;@");

struct NumberCase
{
    QString code;
    double value;
    QString text;
    bool red = false;
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.code.toStdString() << " @ " << c.value;
}

class NumberCodes : public testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberCodes, RenderAsTheSheetShowsThem)
{
    const NumberCase &c = GetParam();
    const FormattedValue v = formatNumber(c.code, c.value);
    EXPECT_EQ(v.text, c.text) << qPrintable(c.code) << " " << c.value;
    EXPECT_EQ(v.color.has_value() && *v.color == 0x0000FF, c.red) << qPrintable(c.code);
}

// Every code the number-format buttons, popups and dialog offer, on a positive and a
// negative sample.
INSTANTIATE_TEST_SUITE_P(
    FormatCodes, NumberCodes,
    testing::Values(
        NumberCase{"General", 1234.5678, "1234.5678"}, NumberCase{"General", -0.5, "-0.5"},
        NumberCase{"General", 0, "0"},
        // Money-sized values show every digit; past the digits a double holds, the exponent.
        NumberCase{"General", 123456789012.0, "123456789012"}, NumberCase{"General", -123456789012.0, "-123456789012"},
        NumberCase{"General", 1234567890123.45, "1234567890123.45"},
        // Below 1e11 too: every digit to the 15 a double holds, the float's noise beyond them dropped.
        NumberCase{"General", 1234567890.12, "1234567890.12"}, NumberCase{"General", 123456789.45, "123456789.45"},
        NumberCase{"General", -98765.4321, "-98765.4321"}, NumberCase{"General", 0.1 + 0.2, "0.3"},
        NumberCase{"General", 1.0 / 3, "0.333333333333333"}, NumberCase{"General", 0.0000123456789012345, "0.0000123456789012345"},
        NumberCase{"General", 1e15, "1E+15"},
        NumberCase{"#0.0000", 1234.5678, "1234.5678"}, NumberCase{"#0.0000", -1234.5678, "-1234.5678"},
        NumberCase{"######0", 1234.5678, "1235"}, NumberCase{"######0", -1234.5678, "-1235"},
        NumberCase{"######0.00", 1234.5678, "1234.57"}, NumberCase{"######0.00", -1234.5678, "-1234.57"},
        NumberCase{"##,###,###,##0", 1234.5678, "1,235"}, NumberCase{"##,###,###,##0", -1234.5678, "-1,235"},
        NumberCase{"##,###,###,##0.00", 1234.5678, "1,234.57"},
        NumberCase{"##,###,###,##0.00", -1234.5678, "-1,234.57"},
        NumberCase{"0", 1234.5678, "1235"}, NumberCase{"0.00", 1234.5678, "1234.57"},
        NumberCase{"#,##0", 1234567.5, "1,234,568"}, NumberCase{"#,##0.00", -1234.5678, "-1,234.57"},
        NumberCase{"￥#,##0;￥-#,##0", 1234.5678, "￥1,235"}, NumberCase{"￥#,##0;￥-#,##0", -1234.5678, "￥-1,235"},
        NumberCase{"￥#,##0;[Red]￥-#,##0", -1234.5678, "￥-1,235", true},
        NumberCase{"￥#,##0;[Red]￥-#,##0", 1234.5678, "￥1,235"},
        NumberCase{"￥#,##0.00;￥-#,##0.00", -1234.5678, "￥-1,234.57"},
        NumberCase{"￥#,##0.00;[Red]￥-#,##0.00", -1234.5678, "￥-1,234.57", true},
        NumberCase{"#,##0;-#,##0", -1234.5678, "-1,235"}, NumberCase{"#,##0;[Red]-#,##0", -1234.5678, "-1,235", true},
        NumberCase{"#,##0.00;-#,##0.00", 1234.5678, "1,234.57"},
        NumberCase{"#,##0.00;[Red]-#,##0.00", -1234.5678, "-1,234.57", true},
        NumberCase{A0, 1234.5678, "￥ 1,235"}, NumberCase{A0, -1234.5678, "￥-1,235"}, NumberCase{A0, 0, "￥ -"},
        NumberCase{A2, 1234.5678, "￥ 1,234.57"}, NumberCase{A2, -1234.5678, "￥-1,234.57"},
        NumberCase{A2, 0, "￥ -  "}, NumberCase{P0, 1234.5678, "1,235"}, NumberCase{P0, -1234.5678, "-1,235"},
        NumberCase{P0, 0, "-"}, NumberCase{P2, 1234.5678, "1,234.57"}, NumberCase{P2, 0, "-  "},
        NumberCase{"$#,##0_);($#,##0)", 1234.5678, "$1,235 "}, NumberCase{"$#,##0_);($#,##0)", -1234.5678, "($1,235)"},
        NumberCase{"$#,##0_);[Red]($#,##0)", -1234.5678, "($1,235)", true},
        NumberCase{"$#,##0.00_);($#,##0.00)", -1234.5678, "($1,234.57)"},
        NumberCase{"$#,##0.00_);[Red]($#,##0.00)", 1234.5678, "$1,234.57 "},
        NumberCase{"#######%", 1.234, "123%"}, NumberCase{"#######%", -1.234, "-123%"},
        NumberCase{"#######.00%", 1.234, "123.40%"}, NumberCase{"#######.00%", -1.234, "-123.40%"},
        NumberCase{"0%", 0.1234, "12%"}, NumberCase{"0.00%", 0.1234, "12.34%"},
        NumberCase{"# ?/?", 1234.2, "1234 1/5"}, NumberCase{"# ?/?", -1234.2, "-1234 1/5"},
        NumberCase{"# ??/??", 1234.0625, "1234  1/16"}, NumberCase{"# ??/??", -1234.0625, "-1234  1/16"},
        NumberCase{"# ?/?", 5, "5    "},
        NumberCase{"0.00E+00", 1234.5678, "1.23E+03"}, NumberCase{"0.00E+00", -0.000123, "-1.23E-04"},
        NumberCase{"##0.0E+0", 1234.5678, "1.2E+3"}, NumberCase{"##0.0E+0", 12345, "12.3E+3"},
        NumberCase{"##0.0E+0", 0.00123, "1.2E-3"},
        // What the thousands and decimal buttons make of codes.
        NumberCase{"##,###,###,###", 1234.5678, "1,235"}, NumberCase{"##,###,###,###.00", 1234.5678, "1,234.57"},
        NumberCase{"##,###,###,###%", 1.234, "123%"}, NumberCase{"########.0", 1234.5678, "1234.6"},
        NumberCase{"##,###,###.0%", 12.345, "1,234.5%"}, NumberCase{"#0.00", 1234.5678, "1234.57"},
        // Rounding is half away from zero on the decimal value.
        NumberCase{"0", 2.5, "3"}, NumberCase{"0", -2.5, "-3"}, NumberCase{"0.00", 1.005, "1.01"},
        NumberCase{"0.00", 0.0096, "0.01"}, NumberCase{"0.00", -0.001, "0.00"}, NumberCase{"#,##0", 999.5, "1,000"},
        NumberCase{"\"共\"0\"件\"", 12, "共12件"}, NumberCase{"0.0,", 12345, "12.3"}));

struct DateCase
{
    QString code;
    QString text;
};

class DateCodes : public testing::TestWithParam<DateCase>
{
};

TEST_P(DateCodes, RenderADayAndTime)
{
    const double serial = dateTimeToSerial(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(formatNumber(GetParam().code, serial).text, GetParam().text) << qPrintable(GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    FormatCodes, DateCodes,
    testing::Values(DateCase{"yyyy-mm-dd", "2024-03-05"}, DateCase{"yyyy-m-d", "2024-3-5"},
                    DateCase{"d-mmm-yy", "5-Mar-24"}, DateCase{"d-mmm", "5-Mar"}, DateCase{"mmm-yy", "Mar-24"},
                    DateCase{"h:mm 上午/下午", "2:07 下午"}, DateCase{"h:mm:ss 上午/下午", "2:07:09 下午"},
                    DateCase{"h:mm", "14:07"}, DateCase{"h:mm:ss", "14:07:09"},
                    DateCase{"yyyy-m-d h:mm", "2024-3-5 14:07"}, DateCase{"m/d/yy", "3/5/24"},
                    DateCase{"mm:ss", "07:09"}, DateCase{"h:mm AM/PM", "2:07 PM"}));

TEST(NumberFormat, ElapsedHoursAndTenthsOfSeconds)
{
    EXPECT_EQ(formatNumber("[h]:mm:ss", 1.5).text, "36:00:00");
    const double t = (12 * 3600 + 60 + 15.3) / 86400.0;
    EXPECT_EQ(formatNumber("mm:ss.0", t).text, "01:15.3");
    // A time is cut to the shown precision, never rounded up into the next second.
    EXPECT_EQ(formatNumber("h:mm:ss", (59.6) / 86400.0).text, "0:00:59");
    EXPECT_EQ(formatNumber("h:mm 上午/下午", 0.25).text, "6:00 上午");
}

// A time is shown on its own day and in its own second: cut to the shown
// precision, never rounded into the next one (a bill at the year's last
// millisecond stays in December).
TEST(NumberFormat, ATimeIsCutToTheShownPrecision)
{
    const struct
    {
        int ms;
        const char *code;
        const char *text;
    } cases[] = {
        { 999, "yyyy-mm-dd", "2024-12-31" },
        { 999, "yyyy-m-d h:mm", "2024-12-31 23:59" },
        { 999, "h:mm:ss", "23:59:59" },
        { 999, "hh:mm:ss.00", "23:59:59.99" },
        { 999, "hh:mm:ss.000", "23:59:59.999" },
        { 500, "yyyy-mm-dd hh:mm:ss", "2024-12-31 23:59:59" },
        { 500, "ss.0", "59.5" },
        { 499, "yyyy-mm-dd hh:mm:ss", "2024-12-31 23:59:59" },
        { 499, "ss.00", "59.49" },
    };
    for (const auto &c : cases) {
        const double serial = dateTimeToSerial(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, c.ms)));
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.code), serial).text, QString::fromUtf8(c.text))
            << c.code << " ." << c.ms;
    }
    // Read to the nearest millisecond first: a serial a hair below a whole second is that second.
    EXPECT_EQ(formatNumber("hh:mm:ss", dateTimeToSerial(QDateTime(QDate(2024, 6, 5), QTime(10, 0))) - 1e-12).text,
        "10:00:00");
}

TEST(NumberFormat, DatesOutsideTheCalendarShowHashes)
{
    EXPECT_EQ(formatNumber("yyyy-mm-dd", -1).text, "########");
}

TEST(NumberFormat, TextGoesThroughTheTextSection)
{
    EXPECT_EQ(formatText("@", "abc").text, "abc");
    EXPECT_EQ(formatText(A0, "abc").text, "abc");
    EXPECT_EQ(formatText("0.00", "abc").text, "abc");
    EXPECT_EQ(formatText("\"[\"@\"]\"", "x").text, "[x]");
    EXPECT_EQ(formatNumber("@", 1234.5678).text, "1234.5678");
}

TEST(NumberFormat, FillRepeatsToTheWidth)
{
    const FormattedValue v = formatNumber(A0, 1235);
    EXPECT_EQ(v.fillPos, 1);
    EXPECT_EQ(v.filled(13), QStringLiteral("￥       1,235"));
    EXPECT_EQ(v.filled(3), v.text);
}

TEST(NumberFormat, DateSerialsRoundTrip)
{
    const QDateTime t(QDate(2026, 12, 14), QTime(13, 5, 30));
    EXPECT_EQ(serialToDateTime(dateTimeToSerial(t)), t);
    EXPECT_EQ(dateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_TRUE(isDateFormat("yyyy-mm-dd"));
    EXPECT_TRUE(isDateFormat("[h]:mm:ss"));
    EXPECT_FALSE(isDateFormat("#,##0.00"));
    EXPECT_FALSE(isDateFormat("0.00E+00"));
}

} // namespace
