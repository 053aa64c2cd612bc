/*
 * Checks that resource strings load by number, with an empty text for an unknown number, and that
 * font faces are found only under their exact name, letter case included.
 */
#include <gtest/gtest.h>

#include "common/VrxResourceText.h"

namespace {

TEST(VrxResourceTextTest, LoadsStringsAndGivesAnEmptyTextForAMissingOne) {
    EXPECT_EQ(VrxLoadExpandedString(6173, 0, 0), "(none)|Next Page|Odd Page");
    EXPECT_EQ(VrxLoadExpandedString(65535, 0, 0), "");
}

TEST(VrxResourceTextTest, FacesMustBeInstalledUnderExactlyTheirName) {
    EXPECT_TRUE(VrxIsFaceInstalled("DejaVu Sans"));
    EXPECT_FALSE(VrxIsFaceInstalled("dejavu sans"));
    EXPECT_FALSE(VrxIsFaceInstalled(""));
    EXPECT_FALSE(VrxIsFaceInstalled("Nonexistent Face 123"));
}

}  // namespace
