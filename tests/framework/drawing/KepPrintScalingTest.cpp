/*
 * Checks the arithmetic behind scaled printing: size steps, text anchors and the font description.
 * The functions keep no state, so tables of inputs and results cover them.
 */
#include "framework/drawing/KepPrintScaling.h"

#include <gtest/gtest.h>

TEST(KepPrintScalingTest, SizeStepsScaleByTheirShareOfThePercent)
{
    // Step 2 takes the whole percentage and step 1 half of it: 50 gives factors of 1.5 and 1.25.
    // Negative steps divide, so 1000 / 1.5 rounds to 667. The half is a whole number: 25 gives 12,
    // hence 1120. Steps beyond 2 change nothing.
    const struct {
        int32_t value;
        int step, percent;
        int32_t result;
    } cases[] = {
        {1000, 1, 50, 1250}, {1000, -1, 50, 800},  {1000, 2, 50, 1500},  {1000, -2, 50, 667},
        {1000, 0, 50, 1000}, {1000, 3, 50, 1000},  {1000, -3, 50, 1000}, {1000, 2, 100, 2000},
        {1000, -2, 100, 500}, {1000, 1, 25, 1120}, {-1000, 1, 50, -1250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KepScaleBySizeStep(c.value, c.step, c.percent), c.result)
            << c.value << " step " << c.step << " at " << c.percent;
}

TEST(KepPrintScalingTest, AlignmentPlacesTheAnchorBetweenTheMargins)
{
    const struct {
        int alignment;
        uint32_t align;
        int32_t x;
    } cases[] = {{-1, TA_LEFT, 100}, {0, TA_CENTER, 250}, {1, TA_RIGHT, 401}, {5, TA_RIGHT, 401}};
    for (const auto& c : cases) {
        EXPECT_EQ(KepTextAlignOf(c.alignment), c.align) << c.alignment;
        // The centre is (100 + 401) / 2 = 250.5, cut to 250.
        EXPECT_EQ(KepAnchorX(c.alignment, 100, 401), c.x) << c.alignment;
    }
}

TEST(KepPrintScalingTest, TheFontHasTheFaceAndStyleAndLeavesTheHeight)
{
    const KepLogFont font = KepPrintLogFont("Verdana", true, true);
    EXPECT_EQ(font.faceName, "Verdana");
    EXPECT_EQ(font.weight, FW_BOLD);
    EXPECT_EQ(font.italic, 1);
    EXPECT_EQ(font.charSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.height, 0);
    EXPECT_EQ(KepPrintLogFont("", false, false).weight, FW_NORMAL);
}
