/*
 * Checks the preview notes that a sample compiler writes into a music track: chords, arpeggios,
 * scales, blocks, drum hits and metronome clicks. Each test binds a compiler to its own track,
 * runs a compile call, and reads the track back as tick, pitch, velocity and length values to
 * compare with exact lists. One compiler is reused for several calls in a row, so the expected
 * lists also show that a new compile replaces the notes of the one before. The metronome test
 * takes its pitches from sound settings that are built once and shared.
 */
#include "framework/foundation/KepEventState.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "tests/music/compiler/TrackNotes.h"

#include <gtest/gtest.h>

namespace {

using SampleNote = TrackNote;

std::vector<SampleNote> SampleNotes(const CRynMusicTrack& track)
{
    return TrackNotes(track);
}

// The settings are built on the first call and reused afterwards. The elements are defined only
// while the registry is empty, so a set defined earlier in the same process is kept, and this
// happens before Init and ResetDefaults.
const CRynSoundSettings& Sound()
{
    static CRynSoundSettings sound;
    static const bool ready = [] {
        static constexpr uint16_t kIds[] = {101, 102, 103, 104, 105, 106, 107, 108};
        // Ids and names pair up by position, so 105 is Click, 106 Accent and 107 Subaccent, the
        // three that MetronomeBars looks up. Reordering either list would break that.
        if (RynSoundElementCount() == 0)
            RynDefineSoundElements(8, kIds, "Chord|Strum|Arpeggio|Scale|Click|Accent|Subaccent|Tutorial");
        sound.Init(0, 0);
        sound.ResetDefaults();
        return true;
    }();
    (void)ready;
    return sound;
}

TEST(SampleCompiler, NoteStepsHeldAndUnheld)
{
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    // A strummed chord: every note ends with the last onset plus the length.
    compiler.AddNotes(0, {60, 64, 67, 72}, 1500, 26, 100, true, false);
    // The last onset is 3 * 26 = 78, so every note ends at 78 + 1500 = 1578, and the second lasts
    // 1578 - 26 = 1552.
    EXPECT_EQ(SampleNotes(track), (std::vector<SampleNote> {{0, 60, 100, 1578}, {26, 64, 100, 1552}, {52, 67, 100, 1526},
                                                {78, 72, 100, 1500}}));

    // An arpeggio up and back, held.
    compiler.CompileChordNotes({60, 64, 67, 71}, 1000, 166, 0, 0, 90, true);
    const std::vector<SampleNote> arpeggio = SampleNotes(track);
    // Four pitches up and three back, as the top note is not repeated: 2 * 4 - 1 = 7.
    ASSERT_EQ(arpeggio.size(), 7u);
    std::vector<int> pitches;
    for (const SampleNote& n : arpeggio) {
        pitches.push_back(n.pitch);
        EXPECT_EQ(n.tick + n.length, 6 * 166 + 1000);
    }
    EXPECT_EQ(pitches, (std::vector<int> {60, 64, 67, 71, 67, 64, 60}));

    // A scale: each note lasts until the next, the last the full length.
    compiler.CompileScaleNotes({60, 62, 64, 65, 67, 69, 71, 72}, 1500, 166, 0, 0, 100);
    const std::vector<SampleNote> scale = SampleNotes(track);
    ASSERT_EQ(scale.size(), 8u);
    // Onsets are 166 apart: 3 * 166 = 498 and 7 * 166 = 1162.
    EXPECT_EQ(scale[3], (SampleNote {498, 65, 100, 166}));
    EXPECT_EQ(scale[7], (SampleNote {1162, 72, 100, 1500}));

    // A block: all at 0, only the last pitch carries the length; empty slots are skipped.
    compiler.CompileBlock(nullptr, {48, 128, 55, 64}, 700, 80);
    EXPECT_EQ(SampleNotes(track), (std::vector<SampleNote> {{0, 48, 80, 0}, {0, 55, 80, 0}, {0, 64, 80, 700}}));

    // Pairs: two pitches a step.
    compiler.CompileBlock(nullptr, {}, 0, 0);
    compiler.AddNotes(0, {36, 42, 38, 42}, 100, 250, 90, false, true);
    EXPECT_EQ(SampleNotes(track), (std::vector<SampleNote> {{0, 36, 90, 250}, {0, 42, 90, 250}, {250, 38, 90, 100},
                                                {250, 42, 90, 100}}));
}

TEST(SampleCompiler, InitialStateIsTheDefaultsWithTheCallersOverThem)
{
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    CKepEventState state(false);
    CKepEventKernel voice;
    voice.SetType(RYN_MUSIC_VOICE);
    voice.SetLong(0, 33);
    state.SetEvent(&voice);
    compiler.CompileNote(&state, 60, 500, 100);
    // The 18 set-up events, the voice replaced in place, then the note.
    ASSERT_EQ(track.GetCount(), 19);
    const int at = track.FindType(RYN_MUSIC_VOICE, 0, true);
    ASSERT_GE(at, 0);
    EXPECT_EQ(track.GetEvent(at)->GetLong(0), 33);
    EXPECT_EQ(track.GetTypeAt(18), RYN_MUSIC_NOTE);

    // The earlier note at pitch 60 must be gone, leaving the snare alone.
    compiler.CompileSnare();
    EXPECT_EQ(SampleNotes(track), (std::vector<SampleNote> {{0, 38, 127, 100}}));
}

TEST(SampleCompiler, DrumBeat)
{
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    compiler.CompileDrumBeat(nullptr);
    std::vector<SampleNote> kicks;
    std::vector<SampleNote> snares;
    int hats = 0;
    for (const SampleNote& n : SampleNotes(track)) {
        if (n.pitch == 35)
            kicks.push_back(n);
        else if (n.pitch == 38)
            snares.push_back(n);
        else if (n.pitch == 42)
            ++hats;
    }
    EXPECT_EQ(kicks, (std::vector<SampleNote> {{0, 35, 100, 500}, {500, 35, 100, 500}, {1000, 35, 100, 500},
                                         {1500, 35, 100, 100}}));
    // A drum lasts until the next hit of its own pitch: the snare at 500 runs to 1500, past the
    // kick at 1000. The last hit gets 100.
    EXPECT_EQ(snares, (std::vector<SampleNote> {{500, 38, 100, 1000}, {1500, 38, 100, 100}}));
    EXPECT_EQ(hats, 8);
}

TEST(SampleCompiler, MetronomeBars)
{
    const CRynSoundSettings& sound = Sound();
    // An element's click value holds the pitch above the low byte and the velocity in the low
    // byte.
    const int click = int(sound.GetElementClick(105) >> 8);
    const int accent = int(sound.GetElementClick(106) >> 8);
    const int subaccent = int(sound.GetElementClick(107) >> 8);
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);

    // The meter has the beat count in its high byte and the beat unit in its low byte, so 0x0304
    // is 3/4. A position mark every 240 ticks gives 3 * 960 / 240 = 12 marks, the sixth at 5 * 240
    // = 1200.
    compiler.CompileMetronomeBar(0x0304, 0, 960, 240, false, 0, false, sound);
    EXPECT_EQ(track.GetInitialState(), nullptr);
    std::vector<int32_t> marks;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) == RYN_MUSIC_SONG_POS)
            marks.push_back(track.GetTime(i));
    }
    EXPECT_EQ(marks.size(), 12u);
    EXPECT_EQ(marks[5], 1200);
    std::vector<SampleNote> notes = SampleNotes(track);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].tick, 960);
    EXPECT_EQ(notes[2].length, 160);
    EXPECT_EQ(notes[2].pitch, click);

    // 6/8: beats of 480; pattern 3 clicks beats 0 and 3; accents from the mask.
    compiler.CompileMetronomeBar(0x0608, 0x9000, 960, 0, false, 3, true, sound);
    notes = SampleNotes(track);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].tick, 0);
    EXPECT_EQ(notes[0].pitch, accent);
    EXPECT_EQ(notes[1].tick, 1440);
    EXPECT_EQ(notes[1].pitch, subaccent);

    // A meter of zero beats gives an empty track and also clears the previous bar.
    compiler.CompileMetronomeBar(0x0004, 0, 960, 240, false, 0, false, sound);
    EXPECT_TRUE(track.IsEmpty());

    compiler.CompileMetronome(nullptr, sound, true);
    notes = SampleNotes(track);
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0].pitch, accent);
    EXPECT_EQ(notes[3], (SampleNote {900, subaccent, int(sound.GetElementClick(107) & 0xFF), 50}));
    EXPECT_EQ(notes[5].pitch, click);
}

} // namespace
