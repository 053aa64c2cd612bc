/*
 * Checks that bar labels and zero-based bar indices convert both ways. Each row of the first table
 * runs through GetBarLabel and back through ParseBarLabel, so the two must stay inverses; the
 * second table feeds the parser alone.
 */
#include "music/basics/BarLabel.h"

#include <gtest/gtest.h>

#include "platform/core/MulDiv.h"

namespace {

TEST(BarLabel, PickupBarsAreNumberedApart)
{
    const struct {
        int32_t index, pickups;
        const char* label;
    } cases[] = {{0, 2, "i"}, {1, 2, "ii"}, {2, 2, "1"}, {5, 2, "4"}, {0, 0, "1"}, {3, 4, "iv"}, {9, 0, "10"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetBarLabel(c.index, c.pickups), c.label) << c.index << "/" << c.pickups;
        EXPECT_EQ(ParseBarLabel(c.label, c.pickups), c.index) << c.label;
    }
}

TEST(BarLabel, ParseRefusesOtherTexts)
{
    // A numeral above the pickup count is refused, so "iii" fails with 2 pickups, while "-2" gives
    // -2 + 0 - 1 = -3.
    const struct {
        const char* text;
        int32_t pickups, index;
    } cases[] = {
        {"ii", 2, 1}, {"3", 2, 4}, {"IV", 4, KEP_NONE}, {"iii", 2, KEP_NONE}, {"", 2, KEP_NONE},
        {"3a", 2, KEP_NONE}, {" 3", 2, KEP_NONE}, {"99999999999", 0, KEP_NONE}, {"-2", 0, -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseBarLabel(c.text, c.pickups), c.index) << c.text;
}

} // namespace
