// Runs the translator's fuzz entry over a fixed series of random inputs, so
// builds without libFuzzer exercise the same checks.
#include "tests/userreport/fuzz/exprfuzzcheck.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

TEST(ExpressionFuzz, RandomTreesTranslateOrAreRefused)
{
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 200);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> input(size_t(length(rng)));
        for (std::uint8_t &b : input)
            b = std::uint8_t(byte(rng));
        const auto broken = exprfuzz::checkExpressionInput(input.data(), input.size());
        ASSERT_FALSE(broken) << *broken;
    }
}

} // namespace
