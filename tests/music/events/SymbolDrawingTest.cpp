/*
 * Checks how segment events are painted by drawing them into a device context that records its
 * calls, then comparing the number, order and arguments of those calls. A facade builds an event,
 * the test copies its kernel, and DrawnPolygons attaches a further copy to a fresh facade and
 * draws it. The recording outlives the draw, so tests can go on to inspect brushes, pens and
 * coordinates. It also accumulates, so it has to be cleared before each draw that is counted.
 * Colour expectations come from GetSymbolColors itself, whose results the first test pins to fixed
 * luminances.
 */
#include <gtest/gtest.h>

#include "SegmentFixtures.h"
#include "framework/drawing/KepColors.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynSymbolContext.h"
#include "music/theory/RynDynamic.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {


// Luminance falls from 216 at velocity 0 to 24 at 127, a span of 192. Velocity 64 gives 64 * 192 /
// 127 = 96.75, rounded to 97, hence 216 - 97 = 119.
TEST(SymbolDrawing, ColoursFollowVelocityAndSelection) {
    struct Case {
        int32_t velocity;
        bool selected;
        uint32_t luminance;
    } cases[] = {{127, false, 24}, {0, false, 216}, {127, true, 104}, {64, false, 216 - 97}};
    for (const Case& c : cases) {
        KepColor main = 0, light = 0, dark = 0;
        CRynSegmentEvent::GetSymbolColors(main, light, dark, MakeHls(160, 200, 0), c.velocity, c.selected, 16);
        // Selection drops the saturation to 0, so a selected symbol is grey whatever its hue.
        EXPECT_EQ(main, HlsToColor(MakeHls(160, c.selected ? 0 : 200, c.luminance))) << c.velocity;
        // The cap matters at velocity 0, where 216 + 38 = 254 becomes 240.
        EXPECT_EQ(light, HlsToColor(MakeHls(160, c.selected ? 0 : 200, std::min(c.luminance + 38, 240u))));
        // Luminance is unsigned, so 24 - 40 at velocity 127 would wrap round; the expected dark
        // shade stops at 0 instead.
        EXPECT_EQ(dark, HlsToColor(MakeHls(160, c.selected ? 0 : 200, c.luminance > 40 ? c.luminance - 40 : 0)));
    }
}

// The caption depends on both arguments: the same bit reads "Note" with 4 and "Drum" with 5, while
// two different bits share "Dynamic".
TEST(SymbolDrawing, AttributeCaptions) {
    EXPECT_EQ(GetAttributeName(0x08000000, 4), "Note");
    EXPECT_EQ(GetAttributeName(0x08000000, 5), "Drum");
    EXPECT_EQ(GetAttributeName(0x00100000, 2), "Dynamic");
    EXPECT_EQ(GetAttributeName(0x00020000, 4), "Dynamic");
    EXPECT_EQ(GetAttributeName(0x00000800, 4), "Sustain");
    EXPECT_EQ(GetAttributeName(0x00000004, 4), "") << "the bend curve has no caption";
}

// The context keeps only the address of dc, so dc must outlive it.
RynSymbolContext Context(KepDC& dc, int32_t width = 80, int32_t height = 20) {
    RynSymbolContext context;
    context.dc = &dc;
    context.area.SetFromRect({0, 0, width, height});
    context.hueSaturation = uint16_t(MakeHls(160, 200, 0));
    context.bevel = 2;
    return context;
}

// Only polygons are counted, so a body painted with FillSolidRect doesn't show in the result.
// Clearing just before the draw leaves exactly this event's calls in dc for the caller to examine.
int DrawnPolygons(const CKepEventKernel& record, RynSymbolContext& context, KepRecordingDC& dc) {
    CRynSegmentEvent event;
    CKepEventKernel copy(record);
    event.AttachKernel(&copy);
    dc.Clear();
    event.DrawSymbol(context);
    return int(dc.CallsOf("Polygon").size());
}

TEST(SymbolDrawing, RollsDrawOneSliceEachHit) {
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc);
    CRynSegmentEvent factory;
    // A 480-tick roll with a hit every 120 ticks has four hits; the zero step below gives a single
    // one.
    CKepEventKernel four = *factory.MakeNoteRoll(480, 120, 60, 100, 0, 0);
    CKepEventKernel one = *factory.MakeNoteRoll(480, 0, 60, 100, 0, 0);
    // Each slice: its body, top and bottom bevels; then the side bevels and the outline.
    EXPECT_EQ(DrawnPolygons(four, context, dc), 4 * 3 + 3);
    EXPECT_EQ(DrawnPolygons(one, context, dc), 1 * 3 + 3);
}

TEST(SymbolDrawing, NarrowRollShowsItsWholeShape) {
    // Sixteen hits in a 16-pixel symbol: eight slices, each coloured by the shape of all
    // sixteen hits at its share of the way, so a narrow roll shows the same shape as a wide one.
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc, 16);
    // Nothing in the expected shape uses this tick, so it must not affect the colours.
    context.tick = 37;
    CRynSegmentEvent factory;
    const CKepEventKernel roll = *factory.MakeNoteRoll(1920, 120, 60, 100, 5, 127);
    DrawnPolygons(roll, context, dc);
    const std::vector<KepDrawCall> polygons = dc.CallsOf("Polygon");
    ASSERT_EQ(polygons.size(), 8u * 3 + 3);
    CRynDynamic shape;
    shape.BuildBelow(5, 16, 100, 127, 127, VelocityToPercent(127));
    for (int i = 0; i < 8; ++i) {
        KepColor main = 0, light = 0, dark = 0;
        // MulDiv rounds to the nearest hit, so slices 0 to 7 sample hits 0, 2, 4, 6, 9, 11, 13 and
        // 15, reaching both ends of the shape.
        CRynSegmentEvent::GetSymbolColors(main, light, dark, context.hueSaturation, shape.GetValue(MulDiv(i, 15, 7)),
                                          false, 16);
        // Each slice records three polygons with its body first, so slice i starts at index 3 * i.
        EXPECT_EQ(polygons[size_t(3 * i)].brush.color, main) << "slice " << i;
    }
}

TEST(SymbolDrawing, BuiltEventsDrawLikeAttachedOnes) {
    // A sample symbol (the display options' note) is drawn by the facade that built it.
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc);
    CRynSegmentEvent built;
    const CKepEventKernel note = *built.MakeNote(480, 60, 100);
    const int attached = DrawnPolygons(note, context, dc);
    // Without this check, two draws that both produced nothing would compare as equal.
    ASSERT_GT(attached, 0);
    dc.Clear();
    built.DrawSymbol(context);
    EXPECT_EQ(int(dc.CallsOf("Polygon").size()), attached);
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), 1u) << "the block's body";

    CRynSegmentEvent unbound;
    dc.Clear();
    unbound.DrawSymbol(context);
    EXPECT_TRUE(dc.Calls().empty()) << "an unbound facade draws nothing";
}

TEST(SymbolDrawing, SilentNotesAreOutlinesOnly) {
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc);
    CRynSegmentEvent factory;
    CKepEventKernel silent = *factory.MakeNote(480, 60, 0);
    EXPECT_EQ(DrawnPolygons(silent, context, dc), 2);
    std::vector<KepDrawCall> outlines = dc.CallsOf("Polygon");
    // The corners run clockwise from the top left, one pixel inside the 80 by 20 area.
    EXPECT_EQ(outlines[0].args, (std::vector<int32_t>{1, 1, 79, 1, 79, 19, 1, 19}));
    EXPECT_EQ(outlines[1].pen.color, 0u);
    EXPECT_EQ(outlines[1].brush.style, BS_NULL);
}

TEST(SymbolDrawing, SilentDynamicNoteDrawsEveryBevelAtVelocity96) {
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc);
    CRynSegmentEvent factory;
    const CKepEventKernel silent = *factory.MakeDynamicNote(480, 60, 0, 0, 0);
    // Four steps of the default rate: no bodies, a top and a bottom bevel each, then the
    // left and right bevels and the outline.
    ASSERT_EQ(DrawnPolygons(silent, context, dc), 4 * 2 + 3);
    const std::vector<KepDrawCall> polygons = dc.CallsOf("Polygon");
    KepColor main = 0, light = 0, dark = 0;
    CRynSegmentEvent::GetSymbolColors(main, light, dark, context.hueSaturation, 96, false, 16);
    // With no bodies, each step takes two polygons: indices 0 to 7 are the steps, 8 and 9 the side
    // bevels and 10 the outline.
    EXPECT_EQ(polygons[0].brush.color, light) << "top bevel";
    EXPECT_EQ(polygons[1].brush.color, dark) << "bottom bevel";
    EXPECT_EQ(polygons[8].brush.color, light) << "left bevel";
    EXPECT_EQ(polygons[9].brush.color, dark) << "right bevel";
}

TEST(SymbolDrawing, SustainChordMarksPressAtStartAndReleaseAtEnd) {
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc);
    CRynSegmentEvent factory;
    CKepEventKernel hit = *factory.MakeSustainChord(480, 0, 1, 100, 0, 0, 4);
    context.toneCount = 2;
    DrawnPolygons(hit, context, dc);
    std::vector<KepDrawCall> triangles;
    for (const KepDrawCall& call : dc.CallsOf("Polygon"))
        if (call.args.size() == 6) triangles.push_back(call);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0].brush.color, 0x000000u);
    EXPECT_EQ(triangles[0].args[0], 0) << "the press stands at the start";
    EXPECT_EQ(triangles[0].args[1], 0) << "in the top corner";
    EXPECT_EQ(triangles[1].brush.color, 0xFFFFFFu);
    // The release sits in the opposite corner, at the last pixel of the 80 by 20 area.
    EXPECT_EQ(triangles[1].args[0], 79);
    EXPECT_EQ(triangles[1].args[1], 19);
}

TEST(SymbolDrawing, LyricTextIsPlainAndFramed) {
    KepRecordingDC dc;
    RynSymbolContext context = Context(dc);
    CRynSegmentEvent factory;
    CKepEventKernel text = *factory.MakeText(480, "<i>la</i> & la");
    CRynSegmentEvent event;
    event.AttachKernel(&text);
    event.DrawSymbol(context);
    ASSERT_EQ(dc.CallsOf("DrawText").size(), 1u);
    EXPECT_EQ(dc.CallsOf("DrawText")[0].text, "<i>la</i> & la");
    // Without DT_NOPREFIX, DrawText would take the "&" as a mnemonic prefix and not show it.
    EXPECT_NE(dc.CallsOf("DrawText")[0].flags & DT_NOPREFIX, 0u);
    EXPECT_EQ(dc.CallsOf("FrameRect").size(), 1u);
    context.noBorder = true;
    // The first draw's frame is still recorded and would fail the check below if it stayed.
    dc.Clear();
    event.DrawSymbol(context);
    EXPECT_TRUE(dc.CallsOf("FrameRect").empty());
}

}  // namespace
