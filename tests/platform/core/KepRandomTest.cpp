#include "platform/core/KepRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(KepRandom, SeededSequenceIsTheRuntimeGenerators) {
    KepSeedRandom(1);
    EXPECT_EQ(KepRandom(), 41);
    EXPECT_EQ(KepRandom(), 18467);
    EXPECT_EQ(KepRandom(), 6334);
    EXPECT_EQ(KepRandom(), 26500);

    CKepRandom own(1);
    EXPECT_EQ(own.Next(), 41);
    KepSeedRandom(1);
    EXPECT_EQ(KepRandom(), 41);  // the process-wide generator is independent of a local one
    EXPECT_EQ(own.Next(), 18467);
}

}  // namespace
