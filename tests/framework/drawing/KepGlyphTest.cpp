/*
 * Checks vector glyphs from loading to drawing. A glyph is a design box followed by shapes, read
 * from a run of 16-bit words, and drawing scales that box onto a target rectangle. Small glyphs
 * are put together in memory by Words; others are loaded by number from the program's resources.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/drawing/KepGlyph.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

// Packs each value as two bytes, low byte first. Negative values come out in two's complement: -10
// becomes F6 FF.
std::string Words(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(char(value & 0xFF));
        bytes.push_back(char((value >> 8) & 0xFF));
    }
    return bytes;
}

TEST(KepGlyphTest, LoadRulesForShortOddAndTrailingData) {
    CKepGlyph glyph;
    std::string square = Words({-10, -10, 10, 10, 0, 1, -10, -10, 1, 3, 10, -10, 10, 10, -10, 10});
    ASSERT_TRUE(glyph.LoadFromBytes(square));
    EXPECT_EQ(glyph.GetShapeCount(), 2);
    EXPECT_EQ(glyph.GetLargestCount(), 3);

    // The size is tested before the old content is dropped, so the glyph loaded above survives
    // this call, but not the next one.
    EXPECT_FALSE(glyph.LoadFromBytes(square + "x")) << "odd size";
    EXPECT_EQ(glyph.GetShapeCount(), 2) << "an odd-sized resource leaves the glyph alone";
    EXPECT_FALSE(glyph.LoadFromBytes(Words({1, 2, 3})));
    EXPECT_EQ(glyph.GetShapeCount(), 0) << "six bytes clear the glyph";
    // Eight bytes are just the four words of the design box, which is a valid glyph without
    // shapes.
    EXPECT_TRUE(glyph.LoadFromBytes(Words({1, 2, 3, 4})));
    EXPECT_EQ(glyph.GetShapeCount(), 0);
    EXPECT_FALSE(glyph.LoadFromBytes(square + Words({7})));
    EXPECT_EQ(glyph.GetShapeCount(), 2) << "the shapes before the fault stay";
}

TEST(KepGlyphTest, DrawsOnePathWithItsOriginMapped) {
    CKepGlyph glyph;
    ASSERT_TRUE(glyph.LoadFromBytes(Words({-10, -10, 10, 10, 0, 1, -10, -10, 1, 3, 10, -10, 10, 10, -10, 10})));
    KepRecordingDC dc;
    glyph.DrawInRect(dc, {0, 0, 100, 100});
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_EQ(dc.Calls()[0].op, "StrokeAndFillPath");
    // The box from -10 to 10 is 20 wide and maps to 100, a scale of 5, so -10 lands on 0 and 10 on
    // 100.
    EXPECT_EQ(dc.Calls()[0].args, (std::vector<int32_t>{0, 0, 100, 0, 100, 100, 0, 100}));
    EXPECT_EQ(glyph.GetScaledBounds(50, 50, 100, 100), (KepRect{0, 0, 100, 100}));
}

TEST(KepGlyphTest, ProgramGlyphsLoadWithTheirDesignBoxes) {
    CKepGlyph head;
    ASSERT_TRUE(head.Load(8961));
    EXPECT_EQ(head.GetDesignBox(), (KepRect{-860, -657, 860, 656}));
    // The box is 1720 by 1313, and 1720 * 100 / 1313 = 130.998, which is rounded, not cut, to 131.
    EXPECT_EQ(head.GetSizeForHeight(100), (KepSize{131, 100}));
    EXPECT_GT(head.GetShapeCount(), 1);
    CKepGlyph missing;
    EXPECT_FALSE(missing.Load(1));
}

TEST(KepGlyphTest, HalfAndWholeRestsAreBlocksFillingTheirDesignBoxes) {
    // A half rest sits on a staff line and a whole rest hangs from one: both are blocks as
    // wide as their box at the top and at the bottom, with no stretch of line of their own.
    for (uint32_t id : {8986u, 8987u}) {
        CKepGlyph rest;
        ASSERT_TRUE(rest.Load(id)) << id;
        const KepRect box = rest.GetDesignBox();
        for (int32_t edge : {box.top, box.bottom}) {
            // Both start at the opposite side of the box, so an edge without a single point fails
            // the two checks below.
            int32_t left = box.right;
            int32_t right = box.left;
            for (int i = 0; i < rest.GetShapeCount(); ++i) {
                for (const KepPoint& p : rest.GetShape(i)->points) {
                    if (p.y == edge) {
                        left = std::min(left, p.x);
                        right = std::max(right, p.x);
                    }
                }
            }
            EXPECT_EQ(left, box.left) << id << " at y " << edge;
            EXPECT_EQ(right, box.right) << id << " at y " << edge;
        }
    }
}

}  // namespace
