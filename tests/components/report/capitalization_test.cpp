/*
 * Checks the Chinese capital text of money amounts, with its signs, zeros, rounding and upper
 * limit.
 */
#include "components/report/capitalization.h"

#include <gtest/gtest.h>

using report::CapitalizationCurrency;

namespace {

struct Case
{
    double amount;
    const char *text;
};

class CapitalizationTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CapitalizationTest, GivesTheCapitalText)
{
    EXPECT_EQ(CapitalizationCurrency(GetParam().amount), QString::fromUtf8(GetParam().text));
}

// Zeros between digits give one 零 (1005.5), 整 closes a nonzero amount without 分, 0.005 rounds up
// to 壹分, and 1e12 is too large.
INSTANTIATE_TEST_SUITE_P(Amounts, CapitalizationTest,
    ::testing::Values(Case { 0, "零" }, Case { 0.5, "伍角整" }, Case { 0.05, "伍分" }, Case { 10, "壹拾元整" },
        Case { 1005.5, "壹仟零伍元伍角整" }, Case { 100000, "壹拾万元整" },
        Case { 100010.01, "壹拾万零壹拾元零壹分" }, Case { -3.2, "负叁元贰角整" },
        Case { 123456789012.34, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分" },
        Case { 100000000, "壹亿元整" }, Case { 0.005, "壹分" }, Case { 1e12, "超过仟亿的数据" },
        Case { -1e12, "超过仟亿的数据" }));

} // namespace
