// Following the play position: how far the notation moves for each scroll mode, in a wrapped
// layout (vertically, by systems) and on one line (horizontally).
#include "music/staff/RynStaffFollow.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the inputs that vary between calls and the movement expected. The delta is
// how far the notation itself moves, so -450 takes a play position at x 550 to 100, and a y of 10
// brings a system top at -10 down to 0.
struct Case {
    const char* name;
    int mode;
    bool first;
    int step;
    bool wrapped;
    int32_t x;        // the play position's x (column of one bar, tick 0)
    KepRect system;   // wrapped only
    bool firstBar;
    KepPoint delta;
};

TEST(StaffFollowTest, TheNotationMovesToKeepThePlayPositionInView)
{
    const KepRect client {0, 0, 600, 400};
    // All rows assume the 600 by 400 client. In the step rows on one line, 550 lies past 500, five
    // sixths of the width, and scrolls, while 300 stays put. In the smooth rows the target is the
    // centre at 300, so 320 gives -20.
    const Case cases[] = {
        {"line, step, past five sixths", 0, false, 1, false, 550, {}, false, {-450, 0}},
        {"line, step, inside", 0, false, 1, false, 300, {}, false, {0, 0}},
        {"line, smooth, first report centres", 1, true, 1, false, 450, {}, false, {-150, 0}},
        {"line, smooth, just past the centre", 1, false, 1, false, 320, {}, false, {-20, 0}},
        {"line, smooth, left of the view", 1, false, 1, false, 50, {}, false, {46, 0}},
        {"wrapped, step, system above", 0, false, 1, true, 0, {0, -10, 600, 90}, false, {0, 10}},
        {"wrapped, step, system below", 0, false, 1, true, 0, {0, 350, 600, 500}, false, {0, -350}},
        {"wrapped, step, lower half at a system start", 0, false, 1, true, 0, {0, 220, 600, 380}, true, {0, -160}},
        {"wrapped, step, not at a system start", 0, false, 1, true, 0, {0, 220, 600, 380}, false, {0, 0}},
        {"wrapped, smooth, first report", 1, true, 1, true, 0, {0, 300, 600, 400}, false, {0, -150}},
        {"wrapped, smooth, by steps", 1, false, 4, true, 0, {0, 380, 600, 480}, false, {0, -63}},
        {"wrapped, constant, half through the system", 2, true, 1, true, 300, {0, 300, 600, 400}, false, {0, -200}},
    };
    for (const Case& c : cases) {
        RynStaffFollowInput in;
        in.mode = c.mode;
        in.first = c.first;
        in.step = c.step;
        in.wrapped = c.wrapped;
        in.canScroll = true;
        in.client = client;
        // The column is 100 wide and the tick is 0, so the play position lies on its left edge, at
        // c.x.
        in.barColumn = {c.x, 0, c.x + 100, 100};
        in.barTicks = 1920;
        in.tick = 0;
        in.bar = 3;
        in.firstBarOfSystem = c.firstBar;
        in.system = c.system;
        in.systemTicks = 4 * 1920;
        in.resolution = 480;
        in.staffSpace = 8;
        const KepPoint delta = RynStaffFollowScroll(in);
        EXPECT_EQ(delta.x, c.delta.x) << c.name;
        EXPECT_EQ(delta.y, c.delta.y) << c.name;
    }
    // A layout that fits its window never scrolls.
    RynStaffFollowInput still;
    // The column is the one that scrolls by -450 in the first row above. Here canScroll is not
    // set, unlike in the loop, and the result must be 0.
    still.wrapped = false;
    still.client = client;
    still.barColumn = {550, 0, 650, 100};
    still.barTicks = 1920;
    still.bar = 3;
    EXPECT_EQ(RynStaffFollowScroll(still).x, 0);
}

} // namespace
