#include "corelink/rateprice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using corelink::Currency;

// A rate is the decimal it reads as, whatever binary value holds it: 0.57 is 57 hundredths,
// not the 0.56999999999999995 beside it.
TEST(ShortestDecimal, IsTheDecimalTheDoubleReadsAs)
{
    const struct
    {
        double value;
        qint64 digits;
        int exponent;
    } cases[] = {
        { 0.9, 9, -1 }, { 87.5, 875, -1 }, { 0.57, 57, -2 }, { -0.875, -875, -3 }, { 1e20, 1, 20 },
        { 0.1 + 0.2, 30000000000000004, -17 }, { 5e-324, 5, -324 },
    };
    for (const auto &c : cases) {
        const std::optional<corelink::ShortDecimal> d = corelink::shortestDecimal(c.value);
        ASSERT_TRUE(d) << c.value;
        EXPECT_EQ(d->digits, c.digits) << c.value;
        EXPECT_EQ(d->exponent, c.exponent) << c.value;
    }
    for (const double none : { 0.0, -0.0, std::nan(""), std::numeric_limits<double>::infinity() })
        EXPECT_FALSE(corelink::shortestDecimal(none)) << none;
}

// price × rate, the rate as the factor a reduction row holds: one rounding at the fourth decimal,
// halves away from zero; none where the rate is no number or the price would not fit.
TEST(PriceAtRate, IsTheExactProductRoundedOnceOrNone)
{
    const struct
    {
        qint64 price; // ten-thousandths
        double rate;
        int ratePower;
        std::optional<qint64> expected;
    } cases[] = {
        { 14100, 0.875, 0, 12338 },   // 1.23375: the binary product is 1.2337499...
        { -14100, 0.875, 0, -12338 },
        { 31900, 0.875, 0, 27913 },   // 2.79125
        { 12345, 0.9, 0, 11111 },     // 1.11105
        { 12345, 90, -2, 11111 },     // the same rate as a percent
        { 1, 0.5, 0, 1 },             // half the smallest price stays a price
        { 1, 0.49999999999999994, 0, 0 },
        { 50000, 0, 0, 0 },
        { 50000, 1e-300, 0, 0 },
        { 10000, 1e15, 0, std::nullopt }, // 10^15 yuan: beyond what money holds
        { std::numeric_limits<qint64>::max(), 1, 0, std::numeric_limits<qint64>::max() },
        { std::numeric_limits<qint64>::max(), 1.0000000000000002, 0, std::nullopt },
        { 10000, std::nan(""), 0, std::nullopt },
        { 10000, -std::numeric_limits<double>::infinity(), 0, std::nullopt },
    };
    for (const auto &c : cases) {
        const std::optional<Currency> got = corelink::priceAtRate(Currency::fromRaw(c.price), c.rate, c.ratePower);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.price << " at " << c.rate;
        if (got) {
            EXPECT_EQ(got->raw, *c.expected) << c.price << " at " << c.rate;
        }
    }
}

} // namespace
