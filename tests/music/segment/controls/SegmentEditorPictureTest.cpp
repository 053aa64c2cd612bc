/*
 * Renders the segment editor with fixed notes and compares the pictures with golden images, at
 * normal and at double scale. Each test fills a harness with notes, loads them into the editor,
 * applies view settings and then renders twice from the same state. The melody test also passes in
 * a chord context and selects everything first.
 */
#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "GoldenImage.h"
#include "music/events/RynChordSegment.h"
#include "music/tracks/RynLinkContext.h"

namespace {

using segtest::Harness;

// C major for the cell's first bar and F major for its second, shown behind the notes.
struct Harmony {
    CRynChordSegment c;
    CRynChordSegment f;
    CRynLinkContext context;

    explicit Harmony(const Harness& h)
    {
        for (CRynChordSegment* chord : {&c, &f})
            chord->SetLength(h.sigs.GetBarsLength(1, 1), segtest::kRes);
        c.SetPattern(0x89000001);
        f.SetPattern(0x89000006);
        context.LinkSegment(0x0100, h.sigs.GetBarStart(1), h.sigs.GetBarsLength(1, 2), &c, nullptr);
        // Placed one bar after the cell's start, where c ends.
        context.AddItem(h.sigs.GetBarsLength(1, 1), 1, &f, nullptr);
    }
};

TEST(SegmentEditorPicture, MelodyGridWithItsHarmonyAt100And200Percent)
{
    Harness h(false, 640, 320);
    h.part.linkFlags = 0x08;
    // Lengths cycle through 72, 96 and 120 ticks, under the 144-tick step, so notes never overlap;
    // pitches climb from 60 to 72, then wrap to 61.
    for (int i = 0; i < 8; ++i)
        h.AddNote(i * 144, 72 + (i % 3) * 24, 60 + (i * 2) % 13, 40 + i * 10);
    Harmony harmony(h);
    ASSERT_NE(harmony.c.GetPitchClasses(), 0);
    h.editor->SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, 2, &harmony.context, false, 0x8000);
    h.editor->ApplyViewSettings(DefaultSegmentView(), 0x1060A0, 0xF4F0E0);
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    KepDeliverPosted();
    const QImage normal = h.editor->RenderImage(1.0);
    EXPECT_EQ(normal.size(), QSize(640, 320));
    EXPECT_TRUE(MatchesGolden(normal, "segment_melody", 24, 400));
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(2.0), "segment_melody_2x", 24, 1600));
}

TEST(SegmentEditorPicture, DrumGridAt100And200Percent)
{
    Harness h(true, 640, 320);
    // Pitches repeat as 36, 42, 38, 42 while velocity rises from 60 to 120.
    for (int i = 0; i < 16; ++i)
        h.AddNote(i * 72, 36, i % 4 == 0 ? 36 : (i % 2 == 0 ? 38 : 42), 60 + i * 4);
    h.Load(1);
    h.editor->ApplyViewSettings(DefaultSegmentView(), 0x206020, 0xF0F8F0);
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(1.0), "segment_drums", 24, 400));
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(2.0), "segment_drums_2x", 24, 1600));
}

} // namespace
