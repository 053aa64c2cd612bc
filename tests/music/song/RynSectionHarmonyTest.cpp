/*
 * Checks how a chord edit carries on to the tracks that follow it: the scale track is derived
 * again from the chords, then the melody is refit to the scales. Followed sets up that chain, and
 * the first test repeats both passes by hand on copies and compares them with what the section
 * did. The other tests cover when harmony snapshots are taken, an edit that leaves the followers
 * alone, and a paste that must keep its notes.
 */
#include "SectionFixture.h"

#include "music/events/RynSegment.h"
#include "music/song/RynPasteClipData.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynHarmonyChange.h"

#include <gtest/gtest.h>

namespace {

using namespace sectiontest;

constexpr uint32_t kDMinor = 0x91000003;

// Chords, a scale track following them and a melody following the scales.
struct Followed : Fixture {
    Followed() : Fixture(4, true, false)
    {
        // The order matters: the link goes into the part list first, ApplySongSettings passes that
        // list to the section, and Fill() then writes content into tracks that are already linked.
        RynPartRecord melody = *parts.Lookup(0x400);
        melody.firstLink = 0x300;
        melody.linkFlags = RYN_LINK_HARMONY;
        parts.SetAt(parts.Find(0x400), melody);
        section->SetPartState(0x400, melody.controllerState);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        section->ApplySongSettings(setup);
        Fill();
    }

    void SetChord(int bar, uint32_t pattern)
    {
        const int chord = Track(0x100);
        std::unique_ptr<CRynSegment> cell = section->GetTrackArray(chord)->CreateSegment();
        // Starting from the existing cell keeps everything but the pattern. The edit goes through
        // SetSegment, and the tests expect the section to update the followers from there.
        cell->Copy(*section->GetSegment(chord, bar), true);
        cell->SetPattern(pattern);
        section->SetSegment(chord, bar, *cell);
    }

    std::vector<int32_t> MelodyPitches(int bar) const
    {
        std::vector<int32_t> pitches;
        // The melody is a single cell over the whole section, so a bar is picked by event time.
        // Bar 1 takes times from kBar up to but not including 2 * kBar.
        const CRynSegment& line = *section->GetSegment(Track(0x400), 0);
        for (int i = 0; i < line.GetCount(); ++i) {
            if (line.GetTime(i) >= bar * kBar && line.GetTime(i) < (bar + 1) * kBar)
                pitches.push_back(line.GetEvent(i)->GetByte(1));
        }
        return pitches;
    }
};

std::vector<uint16_t> RecordedTracks(const CRynUndoManager& undo)
{
    std::vector<uint16_t> ids;
    // Reads the newest transaction alone and gives an empty list if there is none. Order and
    // duplicates are kept, so a track saved twice would show up in a comparison.
    const CRynUndoTransact* top = undo.GetTop(true);
    for (int i = 0; top != nullptr && i < top->GetItemCount(); ++i)
        ids.push_back(top->GetItem(i)->GetTrackId());
    return ids;
}

std::unique_ptr<CRynSegmentArray> CopyOf(const CRynSegmentArray& array)
{
    std::unique_ptr<CRynSegmentArray> copy = array.CreateLike();
    copy->CopyFrom(array);
    return copy;
}

std::string Text(const CRynSegmentArray& array)
{
    std::string all;
    std::string text;
    for (int i = 0; i < array.GetCount(); ++i) {
        array.GetAt(i)->ToText(text);
        // The separator keeps cell borders visible, so the same content divided differently does
        // not compare equal.
        all += text + ";";
    }
    return all;
}

TEST(HarmonyFollowUp, AChordChangeRederivesTheScaleThenRefitsTheMelody)
{
    Followed f;
    const int chord = f.Track(0x100);
    const int scale = f.Track(0x300);
    const int melody = f.Track(0x400);
    ASSERT_EQ(RynGetPatternRoot(f.section->GetSegment(scale, 1)->GetPattern()), 6u) << "scales follow the F chord";
    const std::vector<int32_t> before = f.MelodyPitches(1);
    // These copies must be taken before the edit, because the section's own arrays change with it.
    const std::unique_ptr<CRynSegmentArray> oldChords = CopyOf(*f.section->GetTrackArray(chord));
    const std::unique_ptr<CRynSegmentArray> oldScales = CopyOf(*f.section->GetTrackArray(scale));
    const std::unique_ptr<CRynSegmentArray> oldMelody = CopyOf(*f.section->GetTrackArray(melody));

    f.undo.BeginTransaction(118, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    f.SetChord(1, kDMinor);
    f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);

    // The chord pass: the scale track gets the old and the new chords over the edited cell,
    // with the scale types and every melody.
    const std::unique_ptr<CRynSegmentArray> scales = CopyOf(*oldScales);
    const CRynSegmentArray* melodies[] = {oldMelody.get()};
    RynHarmonyChange chordPass;
    chordPass.pass = 0;
    // In ticks, and limited to bar 1, the one bar that SetChord changes.
    chordPass.span = {kBar, 2 * kBar};
    chordPass.part = f.section->GetParts().Lookup(0x300);
    chordPass.harmony = f.section->GetTrackArray(chord);
    chordPass.oldHarmony = oldChords.get();
    chordPass.melodyCount = 1;
    chordPass.melodyArrays = melodies;
    chordPass.formulas = &f.scaleTypes;
    scales->RefreshFromContext(chordPass);
    EXPECT_EQ(Text(*f.section->GetTrackArray(scale)), Text(*scales));
    // The root was 6 before the edit, so 3 shows that the scale really moved to the new chord.
    EXPECT_EQ(RynGetPatternRoot(scales->GetAt(1)->GetPattern()), 3u);

    // The scale pass: the melody gets the scales before the edit and after the chord pass.
    const std::unique_ptr<CRynSegmentArray> refit = CopyOf(*oldMelody);
    RynHarmonyChange scalePass;
    scalePass.pass = 1;
    scalePass.span = {kBar, 2 * kBar};
    scalePass.part = f.section->GetParts().Lookup(0x400);
    // Takes the result of the chord pass, so the two passes cannot be swapped.
    scalePass.harmony = scales.get();
    scalePass.oldHarmony = oldScales.get();
    scalePass.formulas = &f.scaleTypes;
    refit->RefreshFromContext(scalePass);
    EXPECT_EQ(Text(*f.section->GetTrackArray(melody)), Text(*refit));
    // Guards against a refit that does nothing, which could still match the section.
    EXPECT_NE(f.MelodyPitches(1), before);
    EXPECT_EQ(f.MelodyPitches(0), std::vector<int32_t>({60, 61, 62, 63})) << "bars outside the edit stay";

    // Chord, then the scale and the melody that the follow-up changed, each saved once.
    EXPECT_EQ(RecordedTracks(f.undo), (std::vector<uint16_t> {0x100, 0x300, 0x400}));
    // One replay has to bring back the followers too, not just the edited chord.
    Replay(*f.section, f.undo, true);
    EXPECT_EQ(f.MelodyPitches(1), before);
    EXPECT_EQ(Text(*f.section->GetTrackArray(scale)), Text(*oldScales));
}

TEST(HarmonyFollowUp, OnlyHarmonyEditsWithFollowersTakeSnapshots)
{
    Followed f;
    std::unique_ptr<CRynSegmentArray> chords;
    std::unique_ptr<CRynSegmentArray> scales;
    // The last two arguments are the first and last edited track; the two pointers are outputs,
    // and both stay null when no snapshot is needed.
    f.section->SnapshotHarmony(chords, scales, f.Track(0x200), f.Track(0x200));
    EXPECT_FALSE(chords || scales) << "a rhythm row holds no harmony";
    f.section->SnapshotHarmony(chords, scales, f.Track(0x100), f.Track(0x100));
    EXPECT_TRUE(chords && scales) << "the scale track follows the chords and is drawn in";

    Fixture plain;
    // Still filled by the call above; cleared so that whatever they hold afterwards comes from the
    // next call.
    chords.reset();
    scales.reset();
    plain.section->SnapshotHarmony(chords, scales, plain.Track(0x100), plain.Track(0x100));
    EXPECT_FALSE(chords || scales) << "nothing follows the chords";
}

TEST(HarmonyFollowUp, TheChordOfTheSameScaleChangesNoFollower)
{
    Followed f;
    f.undo.BeginTransaction(118, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    f.SetChord(3, kCMajor); // already C major
    f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    // The chord track is recorded even though its pattern stays the same, but neither follower may
    // appear.
    EXPECT_EQ(RecordedTracks(f.undo), (std::vector<uint16_t> {0x100}));
}

TEST(HarmonyFollowUp, PastedMelodyIsNotRefitToPastedChords)
{
    Followed f;
    const std::vector<int32_t> source = f.MelodyPitches(0);
    // Spans from the chord row to the last track, so chords and melody travel in the same clip.
    const RynCellRange area {0, f.Track(0x100), kBar, f.section->GetTrackCount() - 1};
    // Done before the clip is made. The final check therefore reads bar 0 again, as it stands
    // after this edit.
    f.SetChord(0, kDMinor);
    const std::string text = f.section->MakeClipboardText(area);
    CRynPasteClipData clip;
    // Bar 2 on the chord row: the same top row as the copied area, so the tracks line up.
    clip.Load(text, *f.section, false, {2 * kBar, f.Track(0x100), 3 * kBar, f.Track(0x100)});
    ASSERT_TRUE(clip.CheckFailure(false));
    RynCellRange target;
    f.section->Paste(clip, target);
    EXPECT_EQ(f.MelodyPitches(2), f.MelodyPitches(0)) << "the pasted notes stay as copied";
    (void)source;
}

} // namespace
