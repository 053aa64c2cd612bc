// The staff context while it magnifies: beams, drawn straight on the target, keep the pen and
// brush the drawer chose.
#include "music/staff/RynStaffDC.h"
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepDC.h"

#include <gtest/gtest.h>

namespace {

TEST(StaffDCTest, BeamsKeepTheirColourWhileSymbolsAreMagnified)
{
    for (int factor : {1, 3}) {
        KepBitmap target(60, 40, 0xFFFFFF);
        KepBitmap work(60, 40);
        auto dc = KepCreateBitmapDC(target);
        CRynStaffDC staff;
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

} // namespace
