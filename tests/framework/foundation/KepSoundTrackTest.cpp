/*
 * Checks the builders that turn pitches, intervals and masks into timed note events, from single
 * notes up to scales, chords and random phrases. Most tests render the track through Notes and
 * compare one string, which fixes the order at equal ticks too. In pitch lists 128 is a rest, and
 * as a program it means that no program change is written. The random builders draw from a
 * generator seeded by KepSeedRandom, so tests that depend on exact draws seed it first.
 */
#include "framework/foundation/KepSoundTrack.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// "tick:on60" / "tick:off60" / "tick:prog5" per event, for the notes of channel 0.
std::string Notes(const CKepEventArray& track)
{
    std::string text;
    for (int i = 0; i < track.GetCount(); ++i) {
        const CKepEventKernel& r = *track.GetEvent(i);
        if (!text.empty())
            text += ' ';
        text += std::to_string(track.GetTime(i)) + ':';
        // The low byte of the type is the status without its channel. The channel is neither
        // checked nor printed, so tests that care about it use the event count or ToText.
        switch (r.GetType() & 0xFF) {
        case 0x90: text += "on" + std::to_string(r.GetByte(1)); break;
        case 0x80: text += "off" + std::to_string(r.GetByte(1)); break;
        case 0xC0: text += "prog" + std::to_string(r.GetByte(1)); break;
        default: text += "?"; break;
        }
    }
    return text;
}

// One AddNotes call starting at tick 100, with the text expected from Notes.
struct NotesCase {
    const char* name;
    std::vector<uint8_t> pitches;
    int32_t duration, step;
    bool together;
    const char* expected;
};

// A step of 120 puts the third entry at 100 + 2 * 120 = 340. Without "together" a note ends when
// the next sounding one starts, so 60 stops at 340 and not at the rest; with it, 60 runs its full
// 480 ticks to 580. The last note has no successor and ends at 340 + 480 = 820. Only 128 is a
// rest, so 130 is lowered to 127.
const NotesCase kNotesCases[] = {
    {"legato with a rest", {60, 128, 64}, 480, 120, false, "100:on60 340:off60 340:on64 820:off64"},
    {"strummed with a rest", {60, 128, 64}, 480, 120, true, "100:on60 340:on64 580:off60 820:off64"},
    {"zero length lasts a tick", {60}, 0, 0, false, "100:on60 101:off60"},
    {"step longer than the notes", {60, 62}, 100, 200, false, "100:on60 200:off60 300:on62 400:off62"},
    {"chord struck at once", {60, 64}, 50, 0, true, "100:on60 100:on64 150:off64 150:off60"},
    {"pitches above 127", {130}, 10, 0, false, "100:on127 110:off127"},
    {"only rests", {128, 128}, 10, 10, false, ""},
};

TEST(KepSoundTrackTest, AddNotesTimesEachNote)
{
    for (const NotesCase& c : kNotesCases) {
        SCOPED_TRACE(c.name);
        CKepSoundTrack track;
        track.AddNotes(100, c.pitches.data(), int(c.pitches.size()), c.duration, c.step, 0, 100, c.together, 128);
        EXPECT_EQ(Notes(track), c.expected);
    }
}

// The first note would end at 480, in the middle of the second one, which runs from 240 to 720.
// Its note off is removed, since it would silence the restruck note 240 ticks early.
TEST(KepSoundTrackTest, RestruckNoteIsNotCutShort)
{
    CKepSoundTrack track;
    const uint8_t pitch = 60;
    track.AddNotes(0, &pitch, 1, 480, 0, 0, 100, false, 128);
    track.AddNotes(240, &pitch, 1, 480, 0, 0, 100, false, 128);
    EXPECT_EQ(Notes(track), "0:on60 240:on60 720:off60");

    // A note of the same pitch ending where the new one starts keeps its note off.
    CKepSoundTrack repeated;
    repeated.AddNotes(0, &pitch, 1, 240, 0, 0, 100, false, 128);
    repeated.AddNotes(240, &pitch, 1, 240, 0, 0, 100, false, 128);
    // At tick 240 the note off has to come before the new note on, or it would end the note just
    // started.
    EXPECT_EQ(Notes(repeated), "0:on60 240:off60 240:on60 480:off60");

    // Another channel is left alone.
    CKepSoundTrack other;
    other.AddNotes(0, &pitch, 1, 480, 0, 1, 100, false, 128);
    other.AddNotes(240, &pitch, 1, 480, 0, 0, 100, false, 128);
    // Two notes on and two off remain, because a note off is removed only for the same channel.
    EXPECT_EQ(other.GetCount(), 4);
}

// The values are start, pitch, length, channel, velocity and program. Channel 20 becomes 15 (F),
// and velocity 200 and program 200 become 127 (7F). The program change goes ahead of the note
// already at tick 0, so that it takes effect before anything at that tick sounds.
TEST(KepSoundTrackTest, ArgumentsAreClampedAndProgramGoesFirst)
{
    CKepSoundTrack track;
    track.AddNote({0, 60, 10, 0, 100, 128});  // an earlier event at tick 0
    track.AddNote({0, 62, 10, 20, 200, 200});
    std::string text;
    track.ToText(text);
    EXPECT_EQ(text, "0,100200C0,F,7F|0,10030090,0,3C,64|0,10030090,F,3E,7F|A,10030080,F,3E,0|A,10030080,0,3C,0");

    CKepSoundTrack keep;
    // 127 is the last real program and is written, unlike 128.
    keep.AddNote({0, 60, 10, 0, 100, 127});
    EXPECT_EQ(Notes(keep), "0:prog127 0:on60 10:off60");
}

TEST(KepSoundTrackTest, PhraseBuilders)
{
    CKepSoundTrack chord;
    // The test sound: C major spread over two octaves, strummed 25 ticks apart.
    chord.AddChord(0, 48, 0x89089000, 2000, 25, 0, 86, 1, 128);
    EXPECT_EQ(Notes(chord), "0:on48 25:on52 50:on55 75:on60 100:on64 125:on67 "
                            "2000:off48 2025:off52 2050:off55 2075:off60 2100:off64 2125:off67");

    CKepSoundTrack repeated;
    // Two repeats place the second chord at 100, right after the first; program 3 is written only
    // once.
    repeated.AddChord(0, 60, 0x88000000, 100, 0, 0, 86, 2, 3);
    EXPECT_EQ(Notes(repeated), "0:prog3 0:on60 0:on64 100:off64 100:off60 100:on60 100:on64 200:off64 200:off60");

    CKepSoundTrack scale;
    // 0xAD500000 sets the semitones 0, 2, 4, 5, 7, 9 and 11, and the pattern continues in the next
    // octave until the top pitch 72. Each note is cut at the step of 200 except the last, which
    // keeps its 600 ticks from 1400 to 2000.
    scale.AddScale(0, 60, 0xAD500000, 600, 200, 0, 108, 72, 128);
    EXPECT_EQ(Notes(scale), "0:on60 200:off60 200:on62 400:off62 400:on64 600:off64 600:on65 800:off65 "
                            "800:on67 1000:off67 1000:on69 1200:off69 1200:on71 1400:off71 1400:on72 2000:off72");
    CKepSoundTrack octave;
    octave.AddScale(0, 60, 0x80000000, 10, 10, 0, 100, 0, 128);  // top 0: one octave up
    EXPECT_EQ(Notes(octave), "0:on60 10:off60 10:on72 20:off72");

    CKepSoundTrack range;
    // Runs through every semitone, with both end pitches included.
    range.AddRange(0, 60, 62, 10, 10, 0, 100, 128);
    EXPECT_EQ(Notes(range), "0:on60 10:off60 10:on61 20:off61 20:on62 30:off62");

    CKepSoundTrack dyad;
    dyad.AddDyad({0, 60, 67, 100, 0, 0, 100, 128});
    EXPECT_EQ(Notes(dyad), "0:on60 0:on67 100:off67 100:off60");
}

// The major mask has seven degrees, and the octave of the root joins them as the eighth candidate.
// KepSeedRandom returns the seed in use.
TEST(KepSoundTrackTest, RandomPitchesComeFromTheMask)
{
    const uint32_t major = 0xAD500000;
    const std::vector<uint8_t> allowed = {60, 62, 64, 65, 67, 69, 71, 72};
    EXPECT_EQ(KepSeedRandom(1234), 1234u);
    std::vector<uint8_t> first;
    KepRandomPitches(first, 60, false, major, 200);
    ASSERT_EQ(first.size(), 200u);
    for (uint8_t p : first)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), p), allowed.end()) << int(p);

    // The same seed replays the same phrase.
    KepSeedRandom(1234);
    std::vector<uint8_t> again;
    KepRandomPitches(again, 60, false, major, 200);
    EXPECT_EQ(first, again);

    // With rests, 8 candidates are drawn from 12 slots: some rests, never other pitches.
    std::vector<uint8_t> withRests;
    KepRandomPitches(withRests, 60, true, major, 400);
    const auto rests = std::count(withRests.begin(), withRests.end(), 128);
    // Four empty slots out of twelve lead to about 133 rests in 400 draws; the wide limits leave
    // room for chance.
    EXPECT_GT(rests, 50);
    EXPECT_LT(rests, 250);

    // A mask without any degree plays rests instead of dividing by zero.
    std::vector<uint8_t> silent;
    // Only the top twelve bits count as degrees here, so this mask is as empty as 0 despite its
    // twenty low bits.
    KepRandomPitches(silent, 60, false, 0x000FFFFF, 5);
    EXPECT_EQ(silent, std::vector<uint8_t>(5, 128));
    KepRandomPitches(silent, 60, true, 0, 3);
    EXPECT_EQ(silent, std::vector<uint8_t>(3, 128));

    // A seed of 0 is replaced by a nonzero one, which the call returns.
    EXPECT_NE(KepSeedRandom(0), 0u);
}

// A length of 1000 with a step of 100 gives ten notes; rests are switched off, so each step must
// produce a note on.
TEST(KepSoundTrackTest, AddRandomFillsTheLength)
{
    KepSeedRandom(7);
    CKepSoundTrack track;
    track.AddRandom(0, 48, 0x80000000, 1000, 100, 0, 90, false, 128);  // only the root and its octave
    EXPECT_EQ(track.CountNoteOns(), 10);
    for (int i = 0; i < track.GetCount(); ++i)
        EXPECT_TRUE(track.GetEvent(i)->GetByte(1) == 48 || track.GetEvent(i)->GetByte(1) == 60);

    // A step of zero could never fill the length, and a range from 62 to 60 runs backwards. Both
    // are reported, and the track stays empty.
    AssertCapture capture;
    CKepSoundTrack none;
    none.AddRandom(0, 48, 0x80000000, 1000, 0, 0, 90, false, 128);
    none.AddRange(0, 62, 60, 10, 10, 0, 100, 128);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(capture.Count(), 2u);
}

} // namespace
