/*
 * Checks a sum that collects doubles and whole numbers as exact decimals and rounds only when a
 * total or quotient is asked for. The text shows the exact decimal sum, while total and quotient
 * give the nearest double.
 */
#include "corelink/exactsum.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corelink;

namespace {

// Amounts and values with more decimals, of either sign, add to the decimal
// sum without loss; the total is the double nearest it.
TEST(ExactSum, AddsEveryValueWithoutLoss)
{
    // In plain doubles 0.1 + 0.2 - 0.3 leaves a tiny remainder; here it must be exactly 0. The
    // mixed signs and very different sizes test borrowing across the decimal point.
    const struct
    {
        std::vector<double> values;
        const char *text;
        double total;
    } cases[] = {
        { { 0.1, 0.2, -0.3 }, "0", 0.0 },
        { { 1.234 * 12.3456, 1.234 * 12.3456, 1.234 * 12.3456 }, "45.7034112", 45.7034112 },
        { { -0.00005, 0.0001 }, "0.00005", 0.00005 },
        { { -1.5e-7, 0.3 }, "0.29999985", 0.29999985 },
        { { -0.3, 1.5e-7 }, "-0.29999985", -0.29999985 },
        { { -2.5, 1.5e-7 }, "-2.49999985", -2.49999985 },
        { { 0.5, -1.00000015 }, "-0.50000015", -0.50000015 },
        { { 123456789012.5, 0.0000001 }, "123456789012.5000001", 123456789012.5000001 },
    };
    for (const auto &c : cases) {
        ExactSum sum;
        for (double v : c.values)
            sum.add(v);
        EXPECT_EQ(sum.text(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(sum.total().toDouble(), c.total) << c.text;
    }
}

TEST(ExactSum, WholeNumbersStayWholeAndNothingIsNull)
{
    ExactSum none;
    // A sum with no values is null, which differs from a sum that comes to zero.
    EXPECT_TRUE(none.total().isNull());
    EXPECT_TRUE(none.quotient(3).isNull());
    EXPECT_TRUE(none.text().isEmpty());
    ExactSum whole;
    whole.add(qint64(7));
    whole.add(qint64(-2));
    EXPECT_EQ(whole.total().typeId(), QMetaType::LongLong);
    EXPECT_EQ(whole.total().toLongLong(), 5);
    // Whole inputs do not force a whole average: 5 / 2 keeps its half.
    EXPECT_EQ(whole.quotient(2).toDouble(), 2.5);
}

// An average is the double nearest the exact quotient.
TEST(ExactSum, QuotientIsTheNearestDouble)
{
    ExactSum sevenTenths;
    // The exact sum is 700.7, and dividing by 1001 gives back 0.7 without the drift of a thousand
    // rounded additions.
    for (int i = 0; i < 1001; ++i)
        sevenTenths.add(0.7);
    EXPECT_EQ(sevenTenths.quotient(1001).toDouble(), 0.7);
    ExactSum third;
    third.add(1.0);
    EXPECT_EQ(third.quotient(3).toDouble(), 1.0 / 3);
    EXPECT_EQ(third.quotient(-3).toDouble(), -1.0 / 3);
}

} // namespace
