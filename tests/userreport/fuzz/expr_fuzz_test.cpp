// Runs the translator's fuzz entry over a fixed series of random inputs, so
// builds without libFuzzer exercise the same checks.
#include "tests/userreport/fuzz/exprfuzzcheck.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// `rounds` random inputs of up to `longest` bytes from `seed`, each through `check`.
template<typename Check>
void fuzzRounds(unsigned seed, int rounds, int longest, Check check)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, longest);
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::uint8_t> input(size_t(length(rng)));
        for (std::uint8_t &b : input)
            b = std::uint8_t(byte(rng));
        const auto broken = check(input.data(), input.size());
        ASSERT_FALSE(broken) << *broken;
    }
}

TEST(ExpressionFuzz, RandomTreesTranslateOrAreRefused)
{
    fuzzRounds(20261217, 3000, 200, exprfuzz::checkExpressionInput);
}

// Whole reports, with inputs long enough to reach the bounds.
TEST(ExpressionFuzz, RandomReportsAreWrittenWithinTheirBoundsOrRefused)
{
    fuzzRounds(20261218, 100, 400, exprfuzz::checkReportInput);
}

} // namespace
