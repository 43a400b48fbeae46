/*
 * Checks that reseeding the generator repeats its sequence and that ranges respect their ends. The
 * generator's state is global, so each test seeds it first.
 */
#include <gtest/gtest.h>

#include "runtime/Random.h"

namespace ts {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random::Seed(42);
    std::vector<uint32_t> a;
    for (int i = 0; i < 8; ++i) a.push_back(Random::NextBits());
    Random::Seed(42);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::NextBits(), a[size_t(i)]);
    Random::Seed(43);
    EXPECT_NE(Random::NextBits(), a[0]);
}

TEST(Random, RangesAndTheirEnds) {
    Random::Seed(7);
    bool sawLow = false;
    for (int i = 0; i < 20000; ++i) {
        float f = Random::Range(-2.f, 3.f);
        ASSERT_GE(f, -2.f);
        ASSERT_LE(f, 3.f);
        int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3) << "the upper end of an int range is excluded";
        sawLow = sawLow || n == 0;
        ASSERT_LE(Random::insideUnitSphere().SqrMagnitude(), 1.f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // Reversed ends differ by type: the int version returns its first argument, while the float
    // version still draws a value between the two, here from 1 to 3.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(1.f, 1.f), 1.f);
    float mirrored = Random::Range(3.f, 1.f);
    EXPECT_GE(mirrored, 1.f);
    EXPECT_LE(mirrored, 3.f);
}

}  // namespace
}  // namespace ts
