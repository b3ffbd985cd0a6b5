/*
 * Checks that Currency adds, subtracts, negates and compares exactly, and that it rounds halves
 * away from zero. Values are built from raw counts of 1/10000, so no double enters the expected
 * results.
 */
#include "corelink/currency.h"

#include <gtest/gtest.h>

using corelink::Currency;

namespace {

Currency raw(qint64 r) { return Currency::fromRaw(r); }

TEST(CurrencyArithmetic, SumsAreExactWhereDoublesDrift)
{
    Currency sum;
    double drift = 0;
    for (int i = 0; i < 10; ++i) {
        sum += raw(1000); // 0.10
        drift += 0.1;
    }
    EXPECT_EQ(sum, raw(10000));
    // Ten additions of the double 0.1 end just below 1.
    EXPECT_NE(drift, 1.0);
    EXPECT_EQ(raw(12345) - raw(345), raw(12000));
    EXPECT_EQ(-raw(5), raw(-5));
    EXPECT_LT(raw(-1), raw(0));
}

TEST(CurrencyArithmetic, RoundingTable)
{
    struct Case
    {
        qint64 in;
        int decimals;
        qint64 out;
    };
    // At two decimals the step is 100 raw units: 26750 is 267.5 steps and becomes 268, or 26800.
    const Case cases[] = {
        { 26750, 2, 26800 }, // 2.675 -> 2.68
        { -26750, 2, -26800 }, // symmetric, not towards +inf
        { 26749, 2, 26700 },
        { 49, 2, 0 },
        { -49, 2, 0 }, // no negative zero in a 64-bit count
        { 50, 2, 100 },
        { 15000, 0, 20000 },
        { -15000, 0, -20000 },
        { 12345, 4, 12345 },
        { 12345, 3, 12350 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(raw(c.in).rounded(c.decimals), raw(c.out)) << c.in << " to " << c.decimals;
}

} // namespace
