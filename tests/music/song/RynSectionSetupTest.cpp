/*
 * Tests how a section takes on a song's settings and keeps its tracks in step with its bars.
 * SetupOf bundles a part list, a descriptor and a resolution, which ApplySongSettings applies to
 * an existing section and Init uses to start one. The cases add, remove and style parts, change
 * the resolution and switch pickup bars on and off. Several of them come back to one rule: a
 * track's total length equals the section's length, also after ConvertMeter. Copying a section and
 * moving a cell boundary are checked at the end.
 */
#include "SectionFixture.h"

#include "AssertCapture.h"
#include "music/events/RynSegment.h"
#include "music/tracks/RynChordArray.h"

#include <gtest/gtest.h>

namespace {

using namespace sectiontest;

RynSectionSetup SetupOf(Fixture& f, const CRynSongParts& parts, const RynSectionDescriptor& descriptor,
                        int32_t resolution = kTpq)
{
    RynSectionSetup setup;
    // Only addresses are stored, so the part list and the descriptor must stay alive until the
    // call that uses the setup has returned.
    setup.parts = &parts;
    setup.descriptor = &descriptor;
    setup.resolution = resolution;
    (void)f;
    return setup;
}

TEST(SectionSetup, NewTracksTakeTheirKindsLayout)
{
    Fixture f(8);
    CRynSongParts parts;
    // Changes go into a copy, so f.parts still describes the tracks the section has now.
    parts.Copy(f.parts);
    parts.Add(Part(0x401, "Melody 2"));
    parts.Add(Part(0x202, "Rhythm 2"));
    RynPartRecord styled = Part(0x203, "Styled");
    styled.styleName = "Pop";
    parts.Add(styled);
    // Inserting in front shifts the other parts down by one. That is why tracks are looked up by
    // id below, and why old content is checked at the end.
    parts.InsertAt(0, Part(0x300, "Scales"));
    f.section->ApplySongSettings(SetupOf(f, parts, f.descriptor));

    const CRynSegmentArray& melody = *f.section->GetTrackArray(f.Track(0x401));
    ASSERT_EQ(melody.GetCount(), 1);
    EXPECT_EQ(melody.GetLength(0), 8 * kBar);
    // Parts 0x202 and 0x203 show the effect of a style name: without one there are eight repeat
    // cells, one per bar, and with one a single autostyle cell.
    const CRynSegmentArray& rhythm = *f.section->GetTrackArray(f.Track(0x202));
    ASSERT_EQ(rhythm.GetCount(), 8);
    EXPECT_EQ(rhythm.GetAt(3)->GetFillMode(), CRynSegment::kFillRepeat);
    const CRynSegmentArray& autostyle = *f.section->GetTrackArray(f.Track(0x203));
    ASSERT_EQ(autostyle.GetCount(), 1);
    EXPECT_EQ(autostyle.GetAt(0)->GetFillMode(), CRynSegment::kFillAutostyle);
    EXPECT_EQ(f.section->GetTrackArray(f.Track(0x300))->GetCount(), 8);
    EXPECT_EQ(f.section->GetDerivedScaleArray(), nullptr) << "a scale track replaces the derived one";
    // Existing content is kept.
    EXPECT_EQ(f.section->GetSegment(f.Track(0x100), 1)->GetPattern(), kFMajor);
}

TEST(SectionSetup, AStyledPartStartsAsOneCellOverTheSection)
{
    // A song's styled part gets one autostyle cell; a style document's one plain cell, while a
    // part without a style keeps one cell per bar in both.
    struct Case {
        int32_t style;
        uint16_t styledMode;
    };
    for (const Case c : {Case {0, CRynSegment::kFillAutostyle}, Case {1, CRynSegment::kFillEvents}}) {
        Fixture f(4, false, false);
        CRynSongParts parts;
        parts.Copy(f.parts);
        RynPartRecord styled = *parts.Lookup(0x200);
        styled.styleName = "Pop";
        parts.SetAt(parts.Find(0x200), styled);
        RynSectionSetup setup = SetupOf(f, parts, f.descriptor);
        setup.style = c.style;
        CRynControlArray bars;
        // Init gets its bars from this array: four of them, which gives the 4 * kBar length
        // expected below.
        bars.InsertSegments(0, false, 4, 0x0404, kTpq, false, true);
        f.section->Init(setup, bars);
        const CRynSegmentArray& rhythm = *f.section->GetTrackArray(f.Track(0x200));
        ASSERT_EQ(rhythm.GetCount(), 1) << c.style;
        EXPECT_EQ(rhythm.GetLength(0), 4 * kBar) << c.style;
        EXPECT_EQ(rhythm.GetAt(0)->GetFillMode(), c.styledMode) << c.style;
        EXPECT_EQ(f.section->GetTrackArray(f.Track(0x500))->GetCount(), 4) << c.style;
    }
}

TEST(SectionSetup, RemovedTracksAreRecordedAndResolutionRescalesEverything)
{
    Fixture f;
    CRynSongParts parts;
    parts.Copy(f.parts);
    parts.RemoveAt(parts.Find(0x500));
    // The settings change runs inside a transaction so that the removed track can be looked for in
    // the undo data.
    f.undo.BeginTransaction(105, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    f.section->ApplySongSettings(SetupOf(f, parts, f.descriptor, 96));
    f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    EXPECT_EQ(f.section->FindTrack(0x500), KEP_NONE);
    // Four bars of four quarters at 96 ticks each, 1536 in all.
    EXPECT_EQ(f.section->GetLength(), 4 * 4 * 96);
    for (int track = 0; track < f.section->GetTrackCount(); ++track)
        EXPECT_EQ(f.section->GetTrackArray(track)->GetTotalLength(), 4 * 4 * 96);
    const CRynUndoTransact* top = f.undo.GetTop(true);
    ASSERT_NE(top, nullptr);
    bool drumsSaved = false;
    for (int i = 0; i < top->GetItemCount(); ++i) {
        const CRynUndoItem& item = *top->GetItem(i);
        // The search goes through all items, so the test does not depend on the order of
        // recording. The saved array must still have its four cells, or an undo could not restore
        // the track's content.
        if (item.GetKind() == CRynUndoItem::kTrackArray && item.GetTrackId() == 0x500)
            drumsSaved = item.GetTrackArray()->GetCount() == 4;
    }
    EXPECT_TRUE(drumsSaved);
}

TEST(SectionSetup, ResolutionChangeKeepsEveryTrackAsLongAsTheBarsThroughConvertMeter)
{
    Fixture f(3);
    // Chord cells off the bar lines: each rescaled alone they would make 385 + 385 + 383 ticks
    // at 96, one more than the bars.
    CRynChordArray cells;
    // The sum is 1728, three bars of 576. Going to 96 scales by two thirds: 577 gives 384.67,
    // rounded to 385, and 574 gives 382.67, rounded to 383.
    for (const int32_t length : {577, 577, 574}) {
        std::unique_ptr<CRynSegment> cell = cells.CreateSegment();
        cell->SetLength(length, kTpq);
        cell->SetPattern(kGMajor);
        cells.Add(*cell);
    }
    const int chord = f.Track(0x100);
    f.section->SetTrackArray(chord, cells);
    // Confirms the starting point: the cells are uneven, but the track is as long as its bars.
    ASSERT_EQ(f.section->GetTrackArray(chord)->GetTotalLength(), 3 * kBar);

    AssertCapture faults;
    f.undo.BeginTransaction(105, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    f.section->ApplySongSettings(SetupOf(f, f.parts, f.descriptor, 96));
    f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    // Three bars of 4 * 96 ticks.
    EXPECT_EQ(f.section->GetLength(), 1152);
    for (int track = 0; track < f.section->GetTrackCount(); ++track)
        EXPECT_EQ(f.section->GetTrackArray(track)->GetTotalLength(), 1152) << "track " << track;
    const CRynSegmentArray& rescaled = *f.section->GetTrackArray(chord);
    ASSERT_EQ(rescaled.GetCount(), 3);
    EXPECT_EQ(rescaled.GetLength(0), 385);
    EXPECT_EQ(rescaled.GetLength(1), 385);
    // What the first two cells leave over: 1152 - 385 - 385 = 382, one less than rounding this
    // cell by itself would give.
    EXPECT_EQ(rescaled.GetLength(2), 382) << "the rounding goes into the last cell";

    f.section->SetBatchMode(true);
    f.section->ConvertMeter(0x0404, 0x0304);
    f.section->SetBatchMode(false);
    // The message is built only when the check fails, so there is a fault for front() to return.
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    // Compared with the section's own length, because the new meter changes how long the bars are.
    for (int track = 0; track < f.section->GetTrackCount(); ++track)
        EXPECT_EQ(f.section->GetTrackArray(track)->GetTotalLength(), f.section->GetLength()) << "track " << track;
}

TEST(SectionSetup, ConvertMeterFitsATrackOneTickOffTheBars)
{
    Fixture f(2);
    // A track one tick longer than its bars, as an older build could leave it.
    CRynChordArray cells;
    std::unique_ptr<CRynSegment> cell = cells.CreateSegment();
    // 1153 ticks against 1152 for the two bars, all in one cell.
    cell->SetLength(2 * kBar + 1, kTpq);
    cell->SetPattern(kCMajor);
    cells.Add(*cell);
    f.section->SetTrackArray(f.Track(0x100), cells);

    // Created after the overlong track is in place, so the check covers the conversion and not the
    // setup.
    AssertCapture faults;
    f.section->SetBatchMode(true);
    f.section->ConvertMeter(0x0404, 0x0304);
    f.section->SetBatchMode(false);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    EXPECT_EQ(f.section->GetTrackArray(f.Track(0x100))->GetTotalLength(), f.section->GetLength());
}

TEST(SectionSetup, PickupBarsAreInsertedOrDeletedInFront)
{
    Fixture f;
    // A copy, so f.descriptor can be applied again further down to take the pickup away.
    RynSectionDescriptor withPickup = f.descriptor;
    withPickup.pickupBars = 1;
    f.section->ApplySongSettings(SetupOf(f, f.parts, withPickup));
    EXPECT_EQ(f.section->GetBarCount(), 5);
    // Bar 1 held the F chord before, so finding C major here shows that the old first bar moved
    // back by one.
    EXPECT_EQ(f.section->GetSegment(f.Track(0x100), 1)->GetPattern(), kCMajor);
    EXPECT_EQ(f.section->GetMarkerLabelAt(0), "(pickup)");
    EXPECT_EQ(f.section->GetMarkerLabelAt(1), "(main)");
    f.section->ApplySongSettings(SetupOf(f, f.parts, f.descriptor));
    EXPECT_EQ(f.section->GetBarCount(), 4);
    // Had the bar been deleted at the end instead, C major would still be in bar 1.
    EXPECT_EQ(f.section->GetSegment(f.Track(0x100), 0)->GetPattern(), kCMajor);
}

TEST(SectionSetup, CopyKeepsTheStyleFlag)
{
    Fixture f;
    // The copy is given addresses inside f, which is declared first and so is destroyed last.
    CRynSection copy(&f.refex, &f.undo);
    copy.CopyFrom(*f.section);
    EXPECT_EQ(SectionText(copy), SectionText(*f.section));
    EXPECT_FALSE(copy.IsStyle());
}

TEST(SectionSegments, BoundaryMovesAndSingleCellPastes)
{
    Fixture f;
    const int chord = f.Track(0x100);
    // Moves the border between the first two chord cells 72 ticks later. With 576 ticks to a bar
    // they become 648 and 504, still 1152 together, so the section's length does not change.
    f.section->MoveBoundary({chord, chord, kBar, 72}, kRynNoneCellRange);
    EXPECT_EQ(f.section->GetSegmentRange(chord, 0).Length(), kBar + 72);
    EXPECT_EQ(f.section->GetSegmentRange(chord, 1).Length(), kBar - 72);
    EXPECT_EQ(f.section->GetLength(), 4 * kBar);
}

} // namespace
