// The staff context while it magnifies: beams keep the pen and brush the drawer chose, and
// their slanted edges are smoothed like the other symbols.
#include "music/staff/RynStaffDC.h"
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepDC.h"

#include <gtest/gtest.h>

namespace {

// Draws a slanted beam through the staff context into a small bitmap, once directly and once
// magnified, and reads the pixels back. Drawing happens between BeginMagnify and EndMagnify, and
// the target is read only after EndMagnify.
TEST(StaffDCTest, BeamsKeepTheirColourWhileSymbolsAreMagnified)
{
    for (int factor : {1, 3}) {
        KepBitmap target(60, 40, 0xFFFFFF);
        KepBitmap work(60, 40);
        auto dc = KepCreateBitmapDC(target);
        CRynStaffDC staff;
        // At factor 1 no work bitmap is passed, and the context reports that it is not magnifying.
        staff.BeginMagnify(dc.get(), factor > 1 ? &work : nullptr, work.Width(), work.Height(), factor);
        EXPECT_EQ(staff.IsMagnifying(), factor > 1);
        staff.SelectPen(KepPen {PS_SOLID, 1, 0x0000FF});
        staff.SelectBrush(KepBrush::Solid(0x0000FF));
        staff.DrawBeam(10, 10, 50, 20, 6);
        staff.EndMagnify();
        // Halfway along, the beam runs from y 15 to 21.
        EXPECT_EQ(target.GetPixel(30, 17), KepColor(0x0000FF)) << factor;
        EXPECT_EQ(target.GetPixel(30, 30), KepColor(0xFFFFFF)) << factor;
    }
}

TEST(StaffDCTest, MagnifiedBeamsHaveSmoothedEdges)
{
    for (int factor : {1, 4}) {
        KepBitmap target(60, 40, 0xFFFFFF);
        // Four times the target in both directions, 60 by 40, so the whole picture fits at factor
        // 4.
        KepBitmap work(240, 160);
        auto dc = KepCreateBitmapDC(target);
        CRynStaffDC staff;
        staff.BeginMagnify(dc.get(), factor > 1 ? &work : nullptr, work.Width(), work.Height(), factor);
        // Without a pen the beam has no outline, so its edges come from the fill alone.
        staff.SelectPen(KepPen {PS_NULL, 0, 0});
        staff.SelectBrush(KepBrush::Solid(0x000000));
        staff.DrawBeam(10, 10, 50, 20, 6);
        staff.EndMagnify();
        // Counts the pixels that are neither paper nor beam. The upper and lower edges each cross
        // about 40 columns, so more than 40 blended pixels means over half of those places are
        // smoothed.
        int blended = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (const KepColor c = target.GetPixel(x, y); c != 0xFFFFFF && c != 0x000000)
                    ++blended;
        EXPECT_EQ(target.GetPixel(30, 17), KepColor(0x000000)) << factor;
        if (factor == 1)
            EXPECT_EQ(blended, 0) << "without magnification every pixel is beam or paper";
        else
            EXPECT_GT(blended, 40) << "the slanted edges are shades of grey";
    }
}

} // namespace
