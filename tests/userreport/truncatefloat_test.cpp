#include "userreport/viewer/truncatefloat.h"

#include "platform/text/formatsettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using userreport::TruncateFloat;

struct Case
{
    double in;
    double out;
};

class TruncateFloatCases : public testing::TestWithParam<Case>
{
};

TEST_P(TruncateFloatCases, KeepsTwoDecimalsRoundedOnTheThird)
{
    EXPECT_DOUBLE_EQ(TruncateFloat(GetParam().in), GetParam().out) << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(TruncateFloat, TruncateFloatCases,
    testing::Values(Case{ 0.125, 0.13 }, Case{ -0.125, -0.13 }, Case{ 0.12, 0.12 }, Case{ 7, 7 },
        Case{ 1.2349, 1.23 }, Case{ 1.235, 1.24 }, Case{ -1.235, -1.24 }, Case{ 2.5, 2.5 }, Case{ 3, 3 },
        // Binary values a hair below the half still round up: their text is what counts.
        Case{ 2.675, 2.68 }, Case{ 1.005, 1.01 },
        // 0.75 inch in centimetres, as the page setup shows it.
        Case{ 0.75 * 2.54, 1.91 }, Case{ 400 / 566.92, 0.71 }, Case{ 0.994, 0.99 }, Case{ 0.995, 1.0 },
        Case{ 0, 0 }, Case{ 123456.789, 123456.79 },
        // Exponent forms: tiny values are zero at two decimals, huge ones have no decimals.
        Case{ 0.00004, 0 }, Case{ -0.00004, 0 }, Case{ 1e16, 1e16 }));

TEST(TruncateFloat, IgnoresTheRegionalDecimalSeparator)
{
    const platform::TFormatSettings saved = platform::formatSettings();
    platform::TFormatSettings comma = saved;
    comma.DecimalSeparator = QLatin1Char(',');
    platform::setFormatSettings(comma);
    const double r = TruncateFloat(1.235);
    platform::setFormatSettings(saved);
    EXPECT_DOUBLE_EQ(r, 1.24);
}

TEST(TruncateFloat, PassesNonFiniteValuesThrough)
{
    EXPECT_TRUE(std::isnan(TruncateFloat(std::nan(""))));
    EXPECT_EQ(TruncateFloat(INFINITY), INFINITY);
}

} // namespace
