/*
 * Checks Format through two tables, one of calls that must give a text and one of calls that must
 * raise EConvertError. Each row goes through Format by itself and shares no state with the next,
 * so rows can be added or reordered freely. The comparisons are exact, down to padding, letter
 * case and the wording of messages.
 */
#include "platform/text/format.h"

#include "platform/exception.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Format, Specifiers)
{
    struct Case
    {
        const char *format;
        // The type held in the variant matters as much as its value: 1, 1.0 and qint64(1) are
        // different arguments here.
        QVariantList args;
        const char *expected;
    };
    // An explicit index also moves the place where unindexed specifiers go on: in "%1:s %0:s %s"
    // the last one follows index 0, so it takes argument 1, "b". A star uses up an argument before
    // the value does: {5, 3} gives width 5, then the number 3.
    const Case cases[] = {
        // Amounts on the register: width 8, two decimals by default.
        {"%8.2f", {2.675}, "    2.68"},
        {"%8.2f", {-12.5}, "  -12.50"},
        {"%8f", {1.0}, "    1.00"},
        {"%8f", {12.345}, "   12.35"},
        {"%5.2f", {1.0}, " 1.00"},
        {"%4.2f", {3.456}, "3.46"},
        {"%8.2f", {123456789.0}, "123456789.00"},   // wider than the field: not cut
        {"%.0f", {2.5}, "3"},
        {"%8.2f", {0.9 * 100}, "   90.00"},
        // Integers.
        {"%d", {42}, "42"},
        {"%d", {qint64(-9000000000)}, "-9000000000"},
        {"%5d|%-5d|", {7, 7}, "    7|7    |"},
        {"%.3d", {-7}, "-007"},
        {"%d.%d.%d.%d", {192, 168, 0, 1}, "192.168.0.1"},
        {"%d,%d,%d,%d,%d,%s,%s,%d,%d,%d", {64, 1, 0, 2, 0, QStringLiteral("T"), QStringLiteral("F"), 3, 0, 1},
         "64,1,0,2,0,T,F,3,0,1"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%.4x", {31}, "001F"},
        {"%u", {-1}, "4294967295"},
        // Texts.
        {"%s.%s", {QStringLiteral("TMainfrm"), QStringLiteral("Grid1")}, "TMainfrm.Grid1"},
        {"%-10s|", {QStringLiteral("ab")}, "ab        |"},
        {"%10s|", {QStringLiteral("ab")}, "        ab|"},
        {"%.2s", {QStringLiteral("abcdef")}, "ab"},
        {"%4s", {QStringLiteral("中文")}, "  中文"},   // widths count characters
        {"%s", {QByteArray("\xd6\xd0\xce\xc4")}, "中文"}, // byte texts are GBK
        {"%s", {QChar(u'x')}, "x"},
        // Indexes, stars and percent signs.
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%*d", {5, 3}, "    3"},
        {"%-*d|", {3, 1}, "1  |"},
        {"%.*f", {1, 2.25}, "2.3"},
        {"100%%", {}, "100%"},
        {"%8.2f%%", {90.0}, "   90.00%"},
        // Other floating forms.
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {1234.5}, "1.23E+003"},
        {"%g", {0.1}, "0.1"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%m", {-5.0}, "￥-5.00"},
        {"%D %S %F", {1, QStringLiteral("s"), 1.0}, "1 s 1.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(Format, MismatchesRaiseTheOldMessages)
{
    struct Case
    {
        const char *format;
        QVariantList args;
        const char *message;
    };
    // Nothing is converted to suit a specifier: %f refuses the integer 1, and a star refuses 1.0
    // as a width. In "%d %d" the first number is served, yet the message still quotes the whole
    // format.
    const Case cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%8.2f", {QStringLiteral("1.5")}, "Format '%8.2f' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"a%k", {1}, "Format 'a%k' invalid or incompatible with argument"},
        {"50%", {}, "Format '50%' invalid or incompatible with argument"},
        {"%*d", {1.0, 2}, "Format '%*d' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%s", {}, "No argument for format '%s'"},
        {"%5:d", {1}, "No argument for format '%5:d'"},
    };
    for (const Case &c : cases) {
        try {
            Format(QString::fromUtf8(c.format), c.args);
            // Reached only when Format returns normally; without it a row that raised nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.format;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}
