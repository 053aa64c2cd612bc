/*
 * Checks chord and scale arrays through edits and timing changes, and the link contexts built from
 * them. Tests lay cells end to end with AddCell, edit them, then compare the Shape string, which
 * gives length:fill mode for each cell, and the chord patterns. Later edits in a test start from
 * what earlier ones left, so their order matters. The suite names are aliases of one fixture and
 * differ in name only.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepValueMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynTimeSigArray.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynScaleArray.h"
#include "TrackFixtures.h"

using namespace tracktest;

namespace {

using HarmonyArray = FaultFreeTest;
using HarmonyTiming = FaultFreeTest;
using LinkContext = FaultFreeTest;

constexpr uint32_t kCMajorTriad = 0x89000001;
constexpr uint32_t kGMajorTriad = 0x89000008;
constexpr uint32_t kFMajorTriad = 0x89000006;
constexpr uint32_t kDMajorTriad = 0x89000003;  // holds F sharp
constexpr uint32_t kCMajorScale = 0xAD500001;
constexpr uint32_t kGMajorScale = 0xAD500008;

// A cell that holds no chord, such as a repeat, reads as 0 here, so an expected 0 means the cell
// stores nothing of its own.
std::vector<uint32_t> Patterns(const CRynSegmentArray& array) {
    std::vector<uint32_t> patterns;
    for (int i = 0; i < array.GetCount(); ++i)
        patterns.push_back(array.GetAt(i)->GetPattern());
    return patterns;
}

TEST_F(HarmonyArray, InsertedBarsContinueTheHarmony) {
    CRynChordArray chords;
    AddCell(chords, 2 * kBar, 0, {{0, Chord(kCMajorTriad)}});
    // Tick 1920 is inside the two-bar cell, so the cell splits there. The new bars are repeats,
    // and the tail stores the C chord again as a plain cell.
    chords.InsertSegments(kBar, false, 2, MakeTimeSigWord(4, 4), kRes, false, false);
    EXPECT_EQ(Shape(chords), "1920:0 1920:1 1920:1 1920:0");
    EXPECT_EQ(Patterns(chords), (std::vector<uint32_t>{kCMajorTriad, 0, 0, kCMajorTriad}));
    chords.InsertSegments(chords.GetTotalLength(), false, 1, MakeTimeSigWord(4, 4), kRes, false, false);
    EXPECT_EQ(chords.GetCount(), 5);
}

TEST_F(HarmonyArray, FillFromRepeatsTheSpanAndResolvesALeadingRepeat) {
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, kBar, 1);
    AddCell(chords, kBar, 0, {{0, Chord(kGMajorTriad)}});
    CRynChordArray derived;
    // The span is bars two and three. Bar two repeats a chord from before the span, so it comes
    // out as a stored C; the pair then tiles to five bars, cut after the third C.
    ASSERT_TRUE(chords.FillFrom(derived, kBar, 3 * kBar, 5 * kBar, false));
    EXPECT_EQ(Shape(derived), "1920:0 1920:0 1920:0 1920:0 1920:0");
    EXPECT_EQ(Patterns(derived),
              (std::vector<uint32_t>{kCMajorTriad, kGMajorTriad, kCMajorTriad, kGMajorTriad, kCMajorTriad}));
    ASSERT_TRUE(chords.FillFrom(derived, 0, kBar, 3 * kBar, true));
    EXPECT_EQ(Shape(derived), "5760:0");
    CRynScaleArray wrongKind;
    EXPECT_FALSE(chords.FillFrom(wrongKind, 0, kBar, kBar, false));
    // The span ends at 4 * kBar but the source has three bars. The call fails and also empties the
    // target, which held a cell before.
    EXPECT_FALSE(chords.FillFrom(derived, 0, 4 * kBar, kBar, false));
    EXPECT_TRUE(derived.IsEmpty());
}

TEST_F(HarmonyArray, ConflictsOfAForeignChordTone) {
    CRynScaleArray scales;
    AddCell(scales, 4 * kBar, 0, {{0, Scale(kCMajorScale)}});
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, kBar, 0, {{0, Chord(kFMajorTriad)}});
    AddCell(chords, kBar, 0, {{0, Chord(kDMajorTriad)}});
    AddCell(chords, kBar, 0, {{0, Chord(kGMajorTriad)}});
    std::vector<int32_t> ticks;
    // The D chord alone has a tone outside C major. The two ticks are the start and the end of its
    // bar, 3840 and 5760.
    scales.CollectConflicts(ticks, true, chords);
    EXPECT_EQ(ticks, (std::vector<int32_t>{2 * kBar, 3 * kBar}));
    CKepValueMap use;
    chords.CollectHarmonyUse(use, {kBar / 2, kBar + kBar / 2});
    EXPECT_EQ(use.GetValue(kCMajorTriad), kBar / 2);
    EXPECT_EQ(use.GetValue(kFMajorTriad), kBar / 2);
}

TEST_F(HarmonyArray, OverlayPasteKeepsStrongerCells) {
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, kBar, 0, {{0, Chord(kFMajorTriad)}});
    CRynChordArray source;
    AddCell(source, kBar, 1);
    AddCell(source, kBar, 0, {{0, Chord(kGMajorTriad)}});
    // A chord beats a repeat; where both hold chords the pasted one wins.
    chords.PasteArray(0, true, kRes, source);
    EXPECT_EQ(Patterns(chords), (std::vector<uint32_t>{kCMajorTriad, kGMajorTriad}));
    chords.PasteArray(0, false, kRes, source);
    EXPECT_EQ(Patterns(chords), (std::vector<uint32_t>{0, kGMajorTriad}));
}

TEST_F(HarmonyTiming, CutUpToACellStartKeepsThatCell) {
    CRynChordArray chords;
    for (uint32_t pattern : {kCMajorTriad, kFMajorTriad, kGMajorTriad, kCMajorTriad})
        AddCell(chords, kBar, 0, {{0, Chord(pattern)}});
    // The new length comes before the old one: three bars shrink to one. The last C starts exactly
    // at the old end, 5760, so it is outside the cut and moves to 1920.
    chords.StretchSegment(0, kBar, 3 * kBar, true);
    EXPECT_EQ(Patterns(chords), (std::vector<uint32_t>{kCMajorTriad, kCMajorTriad}));
    EXPECT_EQ(chords.GetTotalLength(), 2 * kBar);
}

TEST_F(HarmonyTiming, SqueezedChangesDropTheCellBetween) {
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, 10, 0, {{0, Chord(kFMajorTriad)}});
    AddCell(chords, 1950, 0, {{0, Chord(kGMajorTriad)}});
    // 1920 and 1930 both land on the grid step at 400.
    chords.StretchSegment(0, 960, 3880, false);
    EXPECT_EQ(Patterns(chords), (std::vector<uint32_t>{kCMajorTriad, kGMajorTriad}));
    EXPECT_EQ(Shape(chords), "400:0 560:0");
}

TEST_F(HarmonyTiming, SwingThereAndBackStaysOnTheGrid) {
    CRynTimeSigArray timeline;
    timeline.Reset(kRes);
    timeline.AppendBars(MakeTimeSigWord(4, 4), 2);
    CRynChordArray chords;
    AddCell(chords, 240, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, 2 * kBar - 240, 0, {{0, Chord(kGMajorTriad)}});
    // The change at 240 is the off-beat eighth of a 480-tick beat; swing puts it at two thirds,
    // 320.
    chords.SwingizeRange(KEP_NONE, KEP_NONE, true, timeline);
    EXPECT_EQ(chords.GetStart(1), 320);
    chords.SwingizeRange(KEP_NONE, KEP_NONE, false, timeline);
    EXPECT_LE(std::abs(chords.GetStart(1) - 240), 80);
    EXPECT_EQ(chords.GetTotalLength(), 2 * kBar);
}

TEST_F(HarmonyTiming, ShiftMovesChangesAndKeepsTheTotal) {
    CRynChordArray chords;
    for (uint32_t pattern : {kCMajorTriad, kFMajorTriad, kGMajorTriad})
        AddCell(chords, kBar, 0, {{0, Chord(pattern)}});
    RynAdjustParams params{};
    InitAdjustParams(params);
    params.value1 = 480;
    // Both changes move by 480, from 1920 and 3840 to 2400 and 4320. The last cell gives up 480
    // ticks to keep the total at 5760.
    chords.ShiftRange(kBar, 2 * kBar, params, nullptr, nullptr);
    EXPECT_EQ(Shape(chords), "2400:0 1920:0 1440:0");
    params.value1 = -470;  // rounds to a whole grid step
    chords.ShiftRange(kBar, 2 * kBar, params, nullptr, nullptr);
    EXPECT_EQ(chords.GetTotalLength(), 3 * kBar);
    EXPECT_EQ(Patterns(chords), (std::vector<uint32_t>{kCMajorTriad, kFMajorTriad, kGMajorTriad}));
}

TEST_F(HarmonyTiming, MeterConversionScalesChanges) {
    CRynChordArray chords;
    AddCell(chords, 960, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, 960, 0, {{0, Chord(kFMajorTriad)}});
    chords.ConvertMeter(MakeTimeSigWord(2, 4), MakeTimeSigWord(4, 4), kRes);
    EXPECT_EQ(Shape(chords), "960:0 960:0");
    CRynChordArray waltz;
    AddCell(waltz, 1440, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(waltz, 1440 + 50, 0, {{0, Chord(kFMajorTriad)}});
    // A 1440-tick bar becomes 1920, a factor of 8/6. The odd 50 ticks scale too, so the total is
    // not rounded to a bar.
    waltz.ConvertMeter(MakeTimeSigWord(3, 4), MakeTimeSigWord(4, 4), kRes);
    EXPECT_EQ(waltz.GetStart(1), 1920);
    EXPECT_EQ(waltz.GetTotalLength(), MulDiv(2930, 8, 6));
}

TEST_F(LinkContext, ItemsOfRepeatAndEmptyCells) {
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kCMajorTriad)}});
    AddCell(chords, kBar, 1);
    AddCell(chords, kBar, 0, {{0, Chord(kGMajorTriad)}});
    AddCell(chords, kBar, 0);
    AddCell(chords, kBar, 0);
    AddCell(chords, kBar, 0, {{0, Chord(kFMajorTriad)}});
    CRynLinkContext link;
    // Six cells make four items: C with its repeat, G, the two empty cells as one item without a
    // segment, and F.
    link.Link(0x100, nullptr, chords, nullptr, nullptr, 0, chords.GetTotalLength(), nullptr);
    ASSERT_EQ(link.GetItemCount(), 4);
    EXPECT_EQ(link.GetItemStart(1), 2 * kBar);
    EXPECT_EQ(link.GetItem(2).segment, nullptr);
    EXPECT_EQ(link.GetItemEnd(2), 5 * kBar);
    EXPECT_EQ(link.FindItem(-1), KEP_NONE);
    EXPECT_EQ(link.FindItem(link.GetLength()), KEP_NONE);
    EXPECT_EQ(link.GetEndAt(-1), 0);
    EXPECT_EQ(link.GetEndAt(link.GetLength()), link.GetLength());
    // The union of the chord tones of C, G and F.
    EXPECT_EQ(link.GetCombinedClasses(), 0xAD50);

    // Linking again replaces the old items. The window starts 96 ticks into the C cell, so the
    // item holds a shortened segment of 1824 ticks instead of the stored one.
    link.Link(0x100, nullptr, chords, nullptr, nullptr, 96, kBar, nullptr);
    ASSERT_EQ(link.GetItemCount(), 1);
    ASSERT_NE(link.GetItem(0).segment, nullptr);
    EXPECT_EQ(link.GetItem(0).segment->GetLength(), kBar - 96);
    EXPECT_EQ(link.GetItem(0).segment->GetPattern(), kCMajorTriad);
    CRynLinkContext copy;
    // The copy gets its own segment with the same length, so the two contexts do not share a
    // pointer.
    copy.CopyFrom(link);
    EXPECT_NE(copy.GetItem(0).segment, link.GetItem(0).segment);
    EXPECT_EQ(copy.GetItem(0).segment->GetLength(), kBar - 96);
}

TEST_F(LinkContext, ScaleClassesIntersectAndWindowsOfUnvoicedChords) {
    CRynScaleArray scales;
    AddCell(scales, kBar, 0, {{0, Scale(kCMajorScale)}});
    AddCell(scales, kBar, 0, {{0, Scale(kGMajorScale)}});
    CRynLinkContext link;
    link.Link(0x300, nullptr, scales, nullptr, nullptr, 0, 2 * kBar, nullptr);
    // Scales combine by intersection, where the chords above combine by union: G major has F
    // sharp, so F drops out.
    EXPECT_EQ(link.GetCombinedClasses(), 0xA950);  // C major without F

    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(0x9100000A)}});  // A minor
    CRynLinkContext minor;
    minor.Link(0x100, nullptr, chords, nullptr, nullptr, 0, kBar, nullptr);
    CRynPitchArray window;
    minor.GetPitchWindow(window, nullptr);
    EXPECT_EQ(window.GetByteArray(), (std::vector<uint8_t>{57, 60, 64}));
}

}  // namespace
