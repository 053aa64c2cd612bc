#pragma once
#include "tests/music/events/DrawingGolden.h"

// The staff drawer's pictures, in tests/data/staff: glyph outlines smooth a little more
// differently between machines than plain drawing does.
inline ::testing::AssertionResult MatchesStaffGolden(const KepBitmap& picture, const std::string& name,
                                                     int tolerance = 48, int maxOffPermille = 8)
{
    return MatchesBitmapGolden(picture, "staff", name, tolerance, maxOffPermille);
}
