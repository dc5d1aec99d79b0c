#include <gtest/gtest.h>

#include <vector>

#include "orvex/core/random_source.h"

namespace orvex::core {
namespace {

TEST(RandomSource, ScriptedDrawsCrossInstancesThenRealDrawsResume) {
    RandomSource source;
    auto a = source.create();
    auto b = source.create();
    source.script({3, 0, 1, 10});
    EXPECT_EQ(a->random(5), 3u);
    EXPECT_EQ(b->random(5), 0u);
    EXPECT_EQ(a->random(0), 0u);  // no choice: consumes nothing
    EXPECT_EQ(b->random(2), 1u);
    EXPECT_EQ(source.create()->random(4), 2u);  // 10 % 4
    EXPECT_EQ(source.scripted_left(), 0u);
    EXPECT_EQ(source.draws(), 5u);
    for (int i = 0; i < 100; ++i) ASSERT_LT(a->random(7), 7u);
    EXPECT_EQ(source.draws(), 105u);
}

TEST(RandomSource, SameSeedSameSequenceAndInstancesDiffer) {
    RandomSource source;
    auto a = source.create();
    auto b = source.create();
    std::vector<uint32_t> first, second, third;
    for (int i = 0; i < 20; ++i) first.push_back(a->random(1000000));
    for (int i = 0; i < 20; ++i) second.push_back(b->random(1000000));
    EXPECT_NE(first, second);
    a->seed(42);
    b->seed(42);
    first.clear();
    second.clear();
    for (int i = 0; i < 20; ++i) first.push_back(a->random(1000000));
    for (int i = 0; i < 20; ++i) second.push_back(b->random(1000000));
    EXPECT_EQ(first, second);
}

TEST(RandomSource, ZeroRangeAnswersZeroAndOneRangeAnswersZero) {
    RandomSource source;
    auto g = source.create();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g->random(0), 0u);
        EXPECT_EQ(g->random(1), 0u);
    }
}

TEST(RandomSource, DrawsAreUniform) {
    // 60 000 draws over 6 values: each count is 10 000 with a standard deviation near 91;
    // a bound of 600 is over six deviations.
    RandomSource source;
    auto g = source.create();
    std::vector<int> counts(6);
    for (int i = 0; i < 60000; ++i) ++counts[g->random(6)];
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
}

TEST(RandomSource, LargeRangesAreUnbiased) {
    // With n = 3 * 2^30, a plain modulo of 32-bit words would give the lower third of the
    // range twice the weight of the rest; rejection keeps the halves equal.
    RandomSource source;
    auto g = source.create();
    const uint32_t n = 3u << 30;
    int low = 0;
    const int trials = 40000;
    for (int i = 0; i < trials; ++i)
        if (g->random(n) < n / 2) ++low;
    EXPECT_NEAR(low, trials / 2, 1000);
}

}  // namespace
}  // namespace orvex::core
