/*
 * Tables of literal texts drive the text-to-number readers, which come in a throwing form, a Try
 * form that reports by bool and a Def form that returns a given fallback. Where a throwing form
 * refuses a text, the EConvertError message must quote that text unchanged. Integers are read at
 * two widths, and floating point takes its decimal separator from a TFormatSettings when one is
 * passed.
 */
#include "platform/text/conversion.h"

#include "platform/exception.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

TEST(StrToInt, AcceptedForms)
{
    struct Case
    {
        const char *text;
        int value;
        // Kept apart from value because hexadecimal differs by width: "$FFFFFFFF" fills all 32
        // bits of an int and gives -1, but fits a qint64 as 4294967295.
        qint64 value64;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"12", 12, 12},
        {"  12", 12, 12},
        {"+5", 5, 5},
        {"-5", -5, -5},
        {"007", 7, 7},
        {"$1F", 31, 31},
        {"$1f", 31, 31},
        {"0x1F", 31, 31},
        {"x10", 16, 16},
        {"-$1F", -31, -31},
        // Hexadecimal wraps into the signed range of the type.
        {"$FFFFFFFF", -1, 0xFFFFFFFFLL},
        {"$80000000", std::numeric_limits<int>::min(), 0x80000000LL},
        {"2147483647", std::numeric_limits<int>::max(), 2147483647LL},
        {"-2147483648", std::numeric_limits<int>::min(), -2147483648LL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_EQ(StrToInt64(QString::fromUtf8(c.text)), c.value64) << c.text;
    }
}

TEST(StrToInt, RejectedForms)
{
    // Leading blanks are allowed, yet "12 " fails on its trailing one. Decimal 2147483648 is one
    // past the int maximum and is refused, though the same value as "$80000000" wraps;
    // "$100000000" needs 33 bits. Full-width digits don't count as digits, and "80a" has no prefix
    // to make it hexadecimal.
    const char *const texts[] = {"", " ", "abc", "12 ", "1 2", "1.5", "1e3", "-", "+", "$", "0x", "$G",
                                 "2147483648", "-2147483649", "$100000000", "１２", "80a"};
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << t << "'";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
        EXPECT_EQ(StrToIntDef(text, -8888), -8888) << t;
    }
}

TEST(StrToInt64, Limits)
{
    struct Case
    {
        const char *text;
        bool ok;
        qint64 value;
    };
    // The 64-bit edge follows the same pattern: sixteen F digits wrap to -1, a seventeenth
    // hexadecimal digit overflows. 4294967296 is 2^32, which would come out as 0 if it passed
    // through 32 bits.
    const Case cases[] = {
        {"9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$10000000000000000", false, 0},
        {"4294967296", true, 4294967296LL},
    };
    for (const Case &c : cases) {
        qint64 v = 0;
        EXPECT_EQ(TryStrToInt64(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(StrToInt64Def(QString::fromUtf8(c.text), 99), c.ok ? c.value : 99) << c.text;
    }
}

TEST(StrToFloat, AcceptedAndRejectedForms)
{
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"  1.5  ", true, 1.5},
        {"-0.25", true, -0.25},
        {"+3", true, 3},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1e3", true, 1000},
        {"-1.5E-3", true, -0.0015},
        {"123.45", true, 123.45},
        {"1e-400", true, 0},       // too small to hold: zero, no error
        {"", false, 0},
        {"abc", false, 0},
        {"1,5", false, 0},         // not the decimal separator here
        {"1,234.5", false, 0},     // no thousand separators
        {".", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"0x10", false, 0},
        {"inf", false, 0},
        {"1.5.2", false, 0},
        {"1e400", false, 0},       // too large for a double
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // No row expects -1, so the "1e-400" row proves that zero was really stored.
        double v = -1;
        EXPECT_EQ(TryStrToFloat(text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            EXPECT_DOUBLE_EQ(StrToFloat(text), c.value) << c.text;
        } else {
            try {
                StrToFloat(text);
                ADD_FAILURE() << "accepted '" << c.text << "'";
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
            }
            EXPECT_EQ(StrToFloatDef(text, 7.5), 7.5) << c.text;
        }
    }
}

TEST(StrToFloat, ReadsTheDecimalSeparatorOfTheSettings)
{
    // These settings stay local to the call. The chosen separator replaces the dot, so "1.5" is
    // then refused.
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1,5"), s), 1.5);
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), v, s));
}
