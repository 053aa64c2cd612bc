#include "common/VrxRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(VrxRandom, MatchesTheRuntimeGeneratorSequence)
{
    // The first draws of the runtime's generator after seeding with 1 (its default seed).
    CVrxRandom random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (const int value : expected)
        EXPECT_EQ(random.Next(), value);
}

TEST(VrxRandom, ProcessGeneratorReplaysFromItsSeed)
{
    VrxSeedRandom(1234);
    int first[16];
    for (int& value : first) {
        value = VrxRandom();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, CVrxRandom::kMax);
    }
    VrxSeedRandom(1234);
    for (const int value : first)
        EXPECT_EQ(VrxRandom(), value);
}

} // namespace
