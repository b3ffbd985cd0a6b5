// A discounted price against decimal arithmetic done here in whole numbers: every four-decimal
// price under the rates a shop uses, every exact half at the fourth decimal included.
#include "pos/frontend/sale/openbill.h"
#include "pos/frontend/sale/pricing.h"

#include "exactprices.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using corelink::Currency;

namespace {

using exactprices::TypedRate;

const TypedRate kRates[] = {
    { "90", 90, 0 }, { "95", 95, 0 }, { "88", 88, 0 }, { "85", 85, 0 }, { "87.5", 875, 1 }, { "33.3", 333, 1 }, { "12.34", 1234, 2 },
};

TEST(DiscountedPrice, EveryFourDecimalPriceMatchesTheDecimalProductHalvesUp)
{
    for (const TypedRate &r : kRates) {
        const double percent = std::stod(r.text);
        const qint64 divisor = 100 * exactprices::powerOfTen(r.places);
        int halves = 0;
        // 0.0000 to 10.0000 and a band of large prices.
        for (const auto &[from, to] : { std::pair<qint64, qint64> { 0, 100000 }, { 99990000, 100010000 } }) {
            for (qint64 price = from; price <= to; ++price) {
                const qint64 expected = exactprices::discounted(price, r);
                halves += 2 * (price * r.digits % divisor) == divisor;
                const Currency got = posfront::DiscountedPrice(Currency::fromRaw(price).toDouble(), percent);
                if (got.raw != expected) {
                    ADD_FAILURE() << price << " at " << r.text << "%: " << got.raw << " for " << expected;
                    break;
                }
            }
        }
        // 88 % of four decimals never ends in a half; every other rate here does.
        if (std::string(r.text) != "88")
            EXPECT_GT(halves, 0) << r.text;
    }
}

TEST(DiscountedPrice, TheRowsTheCashierSeesAndTheEdges)
{
    const struct
    {
        double price;
        double percent;
        qint64 expected; // ten-thousandths
    } cases[] = {
        { 1.2345, 90, 11111 },  // 1.11105
        { 2.4995, 90, 22496 },  // 2.24955
        { 7.0005, 90, 63005 },  // 6.30045
        { 1.001, 95, 9510 },    // 0.95095
        { 1.007, 85, 8560 },    // 0.85595
        { 1.0148, 87.5, 8880 }, // 0.88795
        { 1.05, 33.3, 3497 },   // 0.34965
        { 10, 100, 100000 },
        { 10, 0, 0 },
        { 0, 90, 0 },
        { 0.0001, 50, 1 },      // half of the smallest price stays a price
        { 0.0001, 49.9, 0 },
        { 99999999.9999, 100, 999999999999 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(posfront::DiscountedPrice(c.price, c.percent), Currency::fromRaw(c.expected)) << c.price << " at " << c.percent;
}

// A member's class rate (a factor) and the typed percent meet by moving the decimal point, never
// by a binary product that lands beside the rate.
TEST(DiscountRate, AFactorAndItsPercentAreTheSameDecimal)
{
    const struct
    {
        double factor;
        double percent;
    } cases[] = {
        { 0.9, 90 }, { 0.95, 95 }, { 0.57, 57 }, { 0.875, 87.5 }, { 0.333, 33.3 }, { 0.07, 7 }, { 1, 100 }, { 0.0001, 0.01 }, { 0.1234, 12.34 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(posfront::FactorToPercent(c.factor), c.percent) << c.factor;
        EXPECT_EQ(posfront::PercentToFactor(c.percent), c.factor) << c.percent;
    }
    EXPECT_EQ(posfront::FactorToPercent(0), 0);
    EXPECT_EQ(posfront::PercentToFactor(0), 0);
    // What the binary product gives instead: the 57 % price of 1.0050 would be cut to 0.5728.
    EXPECT_NE(0.57 * 100, 57.0);
    EXPECT_EQ(posfront::DiscountedPrice(1.005, posfront::FactorToPercent(0.57)), Currency::fromRaw(5729));
}

} // namespace
