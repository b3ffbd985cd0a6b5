#include "corelink/lineamount.h"

#include <gtest/gtest.h>

namespace {

using corelink::Currency;

Currency money(const char *text)
{
    return *Currency::tryFromDecimal(QString::fromLatin1(text));
}

// The exact product rounded once at the cent, half away from zero: never the
// product's 15 significant digits, nor its four decimals, rounded again.
TEST(LineAmount, IsTheExactProductRoundedOnceAtTheCent)
{
    const struct
    {
        const char *quantity, *price, *amount;
    } cases[] = {
        { "69642.44", "15905.9709", "1107730624.04" }, // ...624.044996; its 15 digits end in .045
        { "-69642.44", "15905.9709", "-1107730624.04" },
        { "1.5", "0.0033", "0" }, // 0.00495: taken to four decimals first it would be a cent
        { "3", "0.0033", "0.01" }, // 0.0099
        { "1.5", "3.55", "5.33" }, // 5.325, below it in binary
        { "-1.5", "3.55", "-5.33" },
        { "0.3", "2.05", "0.62" }, // 0.615
        { "0", "99999.9999", "0" },
        { "0.0001", "0.0001", "0" },
        { "12345678.9", "1234567.8901", "15241578751425.09" }, // 15241578751425.08889
    };
    for (const auto &c : cases) {
        const std::optional<Currency> got = corelink::lineAmount(money(c.quantity), money(c.price));
        ASSERT_TRUE(got.has_value()) << c.quantity << " x " << c.price;
        EXPECT_EQ(got->raw, money(c.amount).raw) << c.quantity << " x " << c.price;
    }
}

TEST(LineAmount, BeyondWhatMoneyHoldsIsNone)
{
    EXPECT_FALSE(corelink::lineAmount(money("100000000"), money("100000000")).has_value());
    EXPECT_FALSE(corelink::lineAmount(money("-922337203685477"), money("2")).has_value());
}

} // namespace
