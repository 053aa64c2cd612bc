/*
 * Feeds wheel deltas to KepWheelSteps and checks the whole steps it returns. A full notch is 120
 * units, and what is too small for a step is carried to the next call until the direction turns or
 * Reset is called.
 */
#include "platform/core/KepWheelSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int32_t TakeAll(KepWheelSteps& steps, const std::vector<int32_t>& deltas, int32_t perNotch)
{
    int32_t total = 0;
    for (const int32_t delta : deltas)
        total += steps.Take(delta, perNotch);
    return total;
}

TEST(KepWheelSteps, FineDeltasAddUpToWhatANotchMoves)
{
    struct Case {
        std::vector<int32_t> deltas;
        int32_t perNotch, expected;
    };
    // In the last case a kept 90 would leave -30 and no step; starting afresh, -120 gives -1.
    const Case cases[] = {
        {{120}, 1, 1},
        {{-240}, 1, -2},
        {std::vector<int32_t>(8, 15), 1, 1},
        {std::vector<int32_t>(7, 15), 1, 0},
        {std::vector<int32_t>(8, -15), 1, -1},
        {std::vector<int32_t>(8, 15), 20, 20},   // a 20-pixel line: 2.5 pixels an event, none lost
        {std::vector<int32_t>(24, 5), 3, 3},
        {{60, 60, 60}, 1, 1},                    // half a notch stays for the next event
        {{90, -30}, 1, 0},                       // turning back starts afresh
        {{90, -120}, 1, -1},
    };
    for (const Case& c : cases) {
        KepWheelSteps steps;
        EXPECT_EQ(TakeAll(steps, c.deltas, c.perNotch), c.expected) << c.deltas.size() << " deltas of " << c.deltas[0];
    }
}

TEST(KepWheelSteps, ResetDropsTheRemainder)
{
    KepWheelSteps steps;
    // Without the Reset the two hundreds would make 200 and yield a step; after it, 100 + 20
    // completes exactly one notch.
    EXPECT_EQ(steps.Take(100), 0);
    steps.Reset();
    EXPECT_EQ(steps.Take(100), 0);
    EXPECT_EQ(steps.Take(20), 1);
}

}  // namespace
