/*
 * Checks what each segment class adds to the common base: control events read from text, lyric
 * timing, pitch and tone ranges, and chord and scale cells with their labels. Chord and scale
 * segments hold one harmony made of a pattern, a spelled root and, for chords, a bass and a
 * voicing, and a change to one part must keep the others consistent or clear them. Damaged input
 * is covered through FromText, which reports whether the content it read is valid.
 */
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/theory/RynPitchArray.h"

#include "AssertCapture.h"
#include "SegmentFixtures.h"

#include <gtest/gtest.h>

using namespace segtest;

namespace {

// The low digits number the root from C = 1, so C sharp is 2, D is 3 and A is 10. The other digits
// select the chord form, so changing only the low digits keeps the form and moves the root.
constexpr uint32_t kCMajor = 0x89000001;   // root C, major third, fifth
constexpr uint32_t kAMinor = 0x91000000 | 10;  // root A, minor third, fifth
constexpr uint32_t kDMinor = 0x91000000 | 3;
constexpr uint16_t kDFlat = 0xFF03;         // D spelled with one flat

TEST(ControlSegment, TextNeedsATimeSignatureMatchingTheBar) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Numbers in the text are hexadecimal and the first is the length: 780 is 1920 ticks, one 4/4
    // bar at 480, and 5A0 is 1440. The third row has a tempo but no time signature, which is also
    // refused.
    const Case cases[] = {
        {"780,0|0,30010001,404", true},
        {"5A0,0|0,30010001,404", false},  // three quarters for a 4/4 bar
        {"780,0|0,30030002,0,F4240,F4240", false},
        {"780,0|0,30010001,4", false},    // a bar of no beats
    };
    for (const Case& c : cases) {
        CRynControlSegment segment;
        // The resolution has to be known before the text is read; the length of 0 is replaced by
        // the one in the text.
        segment.SetLength(0, 480);
        int dropped = 0;
        EXPECT_EQ(segment.FromText(dropped, c.text), c.ok) << c.text;
    }
}

TEST(ControlSegment, ReplaceEventKeepsOneEventOfTheKindAtTickZero) {
    CRynControlSegment segment;
    segment.SetLength(1920, 480);
    CRynSegmentEvent e;
    // Each record is copied at once, because the same object e is used to make the next one.
    const CKepEventKernel timeSig = *e.MakeTimeSig(0x404);
    const CKepEventKernel tempo = *e.MakeTempoChange(0, 1000000, 1000000);
    const CKepEventKernel faster = *e.MakeTempoChange(0, 1200000, 1200000);
    Add(segment, 0, timeSig);
    Add(segment, 960, tempo);
    // The old tempo at 960 is gone and the new one sits at tick 0, behind the time signature that
    // was already there, hence index 1. A null record only removes the events of that kind.
    segment.ReplaceEvent(CRynControlSegment::kTempoChange, &faster);
    ASSERT_EQ(segment.GetCount(), 2);
    EXPECT_EQ(segment.GetTime(1), 0);
    EXPECT_TRUE(segment.GetEvent(1)->IsEqual(faster));
    segment.ReplaceEvent(CRynControlSegment::kTempoChange, nullptr);
    EXPECT_EQ(segment.GetCount(), 1);
    EXPECT_EQ(segment.GetTypeAt(0), CRynControlSegment::kTimeSig);
}

TEST(LyricSegment, FitDurationsSeparatesSharedTicksAndCutsOverlaps) {
    struct Case {
        int32_t first;
        int32_t second;
        int32_t next;
        int32_t movedTo;
    };
    // In the first row both texts fit before the next one at 960, so the second starts where the
    // first ends, at 240. In the second row 600 + 600 is more than the 960 ticks available, so the
    // space is shared in proportion to the durations and the second starts at 480.
    const Case cases[] = {
        {240, 240, 960, 240},
        {600, 600, 960, 480},  // MulDiv(960, 600, 1200)
    };
    for (const Case& c : cases) {
        CRynLyricSegment segment;
        segment.SetLength(1920, 480);
        Add(segment, 0, Text(c.first, "a"));
        Add(segment, 0, Text(c.second, "b"));
        Add(segment, c.next, Text(100, "c"));
        EXPECT_TRUE(segment.FitDurations());
        EXPECT_EQ(Ticks(segment), (std::vector<int32_t>{0, c.movedTo, c.next}));
        // The texts must not swap places: the one inserted second is the one that moves.
        EXPECT_EQ(segment.GetEvent(1)->GetDataString(), "b");
        EXPECT_LE(segment.GetEvent(0)->GetInt(0), c.movedTo);
    }

    CRynLyricSegment overlap;
    overlap.SetLength(1920, 480);
    Add(overlap, 0, Text(500, "a"));
    Add(overlap, 480, Text(100, "b"));
    // The first text ends at 500 but the next starts at 480, so it is cut to 480. A second call
    // finds nothing left to change and returns false.
    EXPECT_TRUE(overlap.FitDurations());
    EXPECT_EQ(overlap.GetEvent(0)->GetInt(0), 480);
    EXPECT_FALSE(overlap.FitDurations());

    CRynLyricSegment crowded;
    crowded.SetLength(1920, 480);
    Add(crowded, 0, Text(100, "a"));
    Add(crowded, 0, Text(100, "b"));
    Add(crowded, 1, Text(100, "c"));
    // One tick before the next text leaves no room to separate two texts. They stay together at 0
    // and the first is cut to length 0, which still counts as a change.
    EXPECT_TRUE(crowded.FitDurations());
    EXPECT_EQ(Ticks(crowded), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(crowded.GetEvent(0)->GetInt(0), 0);

    // A first text of no length leaves no room to separate: both texts stay as they are.
    CRynLyricSegment empty;
    empty.SetLength(1920, 480);
    Add(empty, 0, Text(0, "a"));
    Add(empty, 0, Text(240, "b"));
    Add(empty, 960, Text(100, "c"));
    EXPECT_FALSE(empty.FitDurations());
    ASSERT_EQ(Ticks(empty), (std::vector<int32_t>{0, 0, 960}));
    EXPECT_EQ(empty.GetEvent(0)->GetDataString(), "a");
    EXPECT_EQ(empty.GetEvent(1)->GetDataString(), "b");
}

TEST(LyricSegment, GridSteps) {
    EXPECT_EQ(RynGetLyricStepCount(), 9);
    EXPECT_EQ(RynGetLyricStep(0), MakeFraction(1, 24));
    EXPECT_EQ(RynGetLyricStep(6), MakeFraction(1, 3));
    EXPECT_EQ(RynGetLyricStep(8), MakeFraction(1, 1));
    AssertCapture capture;
    // The valid indices run from 0 to 8, so 9 is the first one that asserts.
    RynGetLyricStep(9);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(MelodySegment, TransposeRemovesNotesLeavingTheMidiRange) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(240, 60));
    Add(segment, 240, Note(240, 125));
    Add(segment, 960, Note(240, 70));
    // 60 becomes 65, but 125 + 5 = 130 is above 127 and that note is removed. The untouched note
    // at 960 therefore moves up to index 1.
    EXPECT_TRUE(segment.Transpose(0, 480, 5));
    ASSERT_EQ(segment.GetCount(), 2);
    EXPECT_EQ(segment.GetEvent(0)->GetByte(1), 65);
    EXPECT_EQ(segment.GetEvent(1)->GetByte(1), 70);  // outside the range: untouched
    // No note starts between 1000 and 1900, so nothing changes and the result is false.
    EXPECT_FALSE(segment.Transpose(1000, 1900, 5));
}

TEST(MelodySegment, FitPitchRangeMovesByOctavesOrRemoves) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(240, 80));
    Add(segment, 240, Note(240, 30));
    Add(segment, 480, Note(240, 100));
    Add(segment, 960, Note(240, 60));
    // Notes move by as many octaves as needed: 80 - 12 = 68, 30 + 24 = 54, 100 - 36 = 64. The
    // returned range runs from the first changed note to the end of the last, 480 + 240 = 720. A
    // second call finds all pitches inside and returns the empty range.
    const KepRange changed = segment.FitPitchRange(48, 72, true);
    EXPECT_EQ(changed, (KepRange{0, 720}));
    EXPECT_EQ(segment.GetEvent(0)->GetByte(1), 68);
    EXPECT_EQ(segment.GetEvent(1)->GetByte(1), 54);
    EXPECT_EQ(segment.GetEvent(2)->GetByte(1), 64);
    EXPECT_EQ(segment.FitPitchRange(48, 72, true), KepNoneRange);

    // Without octave moves, notes outside 60..66 are removed: the 68 at tick 0 and the 54 at 240.
    // The returned range still covers the time they took, 0 to 480.
    EXPECT_EQ(segment.FitPitchRange(60, 66, false), (KepRange{0, 480}));
    EXPECT_EQ(Ticks(segment), (std::vector<int32_t>{480, 960}));
}

TEST(MelodySegment, CollectValuesMarksPitchesStartingInTheRange) {
    CRynMelodySegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Note(240, 60));
    Add(segment, 480, Note(240, 64));
    CKepMidiMap map;
    // CollectValues only marks what it finds, so the map has to be cleared first.
    map.Fill(0);
    // The end is exclusive, so the note at 480 is not marked.
    segment.CollectValues(map, 0, 480);
    EXPECT_EQ(map.GetAt(60), 1);
    EXPECT_EQ(map.GetAt(64), 0);
    EXPECT_EQ(segment.GetDefaultStep(), MakeFraction(1, 2));
}

TEST(RhythmSegment, FitToneRange) {
    CRynRhythmSegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Hit(240, 2, 4));
    Add(segment, 240, Hit(240, 0, 5));
    Add(segment, 480, Hit(240, 4, 5));
    Add(segment, 720, Hit(240, 0, 2));
    // This copy is taken before the first fit, so that both modes start from the same hits.
    CRynRhythmSegment clipped;
    clipped.SetLength(1920, 480);
    clipped.FillFrom(&segment, true);

    // Three voices allow the tones 0 to 2. In this mode a hit is moved down until its top fits:
    // 2..4 becomes 0..2 and 4..5 becomes 1..2. 0..5 is too wide to move and is cut to 0..2. The
    // last hit already fits, so the range ends at 480 + 240 = 720.
    EXPECT_EQ(segment.FitToneRange(3, true), (KepRange{0, 720}));
    const int expected[][2] = {{0, 2}, {0, 2}, {1, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(segment.GetEvent(i)->GetLong(1), expected[i][0]) << i;
        EXPECT_EQ(segment.GetEvent(i)->GetLong(2), expected[i][1]) << i;
    }

    // In the other mode tones above 2 are cut off without moving the rest: 2..4 keeps only tone 2,
    // and 4..5 has nothing left and is removed, so three hits remain.
    EXPECT_EQ(clipped.FitToneRange(3, false), (KepRange{0, 720}));
    ASSERT_EQ(clipped.GetCount(), 3);
    EXPECT_EQ(clipped.GetEvent(0)->GetLong(1), 2);
    EXPECT_EQ(clipped.GetEvent(0)->GetLong(2), 2);
    EXPECT_EQ(clipped.GetTime(2), 720);
}

TEST(RhythmSegment, FitToneRangeTakesTonesAndVoiceCountsFromTheWholeRange) {
    // Tones read from a file and voice counts from a part record may be anything.
    const struct {
        int32_t low, high, voices;
        bool fit;
        int32_t newLow, newHigh;
    } cases[] = {
        {INT32_MAX - 2, INT32_MAX, 3, true, 0, 2},
        {INT32_MIN, INT32_MAX, 3, true, 0, 2},
        {INT32_MAX - 1, INT32_MAX, INT32_MAX, true, INT32_MAX - 2, INT32_MAX - 1},
        {0, 5, INT32_MIN, true, 0, INT32_MIN},
        {INT32_MIN, 5, 3, false, INT32_MIN, 2},
        {INT32_MIN, -2, INT32_MIN + 1, false, INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        CRynRhythmSegment segment;
        segment.SetLength(1920, 480);
        Add(segment, 0, Hit(240, c.low, c.high));
        EXPECT_EQ(segment.FitToneRange(c.voices, c.fit), (KepRange{0, 240})) << c.low << " " << c.voices;
        ASSERT_EQ(segment.GetCount(), 1);
        EXPECT_EQ(segment.GetEvent(0)->GetLong(1), c.newLow) << c.low << " " << c.voices;
        EXPECT_EQ(segment.GetEvent(0)->GetLong(2), c.newHigh) << c.low << " " << c.voices;
    }
}

TEST(RhythmSegment, CollectValuesMarksEveryToneOfAHit) {
    CRynRhythmSegment segment;
    segment.SetLength(1920, 480);
    Add(segment, 0, Hit(240, 1, 3));
    CKepMidiMap map;
    map.Fill(0);
    // KEP_NONE for both ends means the whole segment. The hit 1..3 marks its tones by number, not
    // by pitch.
    segment.CollectValues(map, KEP_NONE, KEP_NONE);
    EXPECT_EQ(map.FindFirst(1), 1);
    EXPECT_EQ(map.FindLast(1), 3);
    EXPECT_EQ(segment.GetDefaultStep(), MakeFraction(1, 4));
}

TEST(ChordSegment, SetPatternKeepsWhatStillFits) {
    CRynChordSegment segment;
    segment.SetLength(1920, 480);
    // Setting a pattern on an empty cell creates its single event. A bass of 128 means that none
    // is set.
    segment.SetPattern(kCMajor);
    ASSERT_EQ(segment.GetCount(), 1);
    EXPECT_EQ(segment.GetBass(), 128);
    EXPECT_EQ(segment.GetPattern(), kCMajor);

    // E belongs to A minor too, so the bass survives that change. D minor has D, F and A, so there
    // the bass is reset to 128.
    segment.SetBass(64);  // C/E
    segment.SetPattern(kAMinor);
    EXPECT_EQ(segment.GetBass(), 64);
    segment.SetPattern(kDMinor);
    EXPECT_EQ(segment.GetBass(), 128);

    segment.SetPattern(0x91000000 | 2);  // C sharp minor
    // D flat names the same note as root 2, so it outlasts a change of the chord form. Once the
    // root becomes 3 it would name the wrong note and is cleared to 0.
    segment.SetRoot(kDFlat);
    segment.SetPattern(0x89000000 | 2);  // same root note: the spelling stays
    EXPECT_EQ(segment.GetRoot(), kDFlat);
    segment.SetPattern(0x89000000 | 3);
    EXPECT_EQ(segment.GetRoot(), 0);

    segment.SetPattern(0);
    EXPECT_TRUE(segment.IsEmpty());
}

TEST(ChordSegment, PatternChangeDropsTheVoicing) {
    CRynChordSegment segment;
    segment.SetLength(1920, 480);
    segment.SetPattern(kCMajor);
    CRynPitchArray voicing;
    // C, E and G: the first two also belong to A minor, but G does not.
    voicing.SetBytes({48, 52, 55});
    segment.SetVoicing(&voicing);
    ASSERT_NE(segment.GetVoicing(), nullptr);
    segment.SetPattern(kAMinor);
    EXPECT_EQ(segment.GetVoicing(), nullptr);
}

TEST(ChordSegment, BassOrVoicingOutsideTheChordIsANumberedCheck) {
    CRynPitchArray foreign;
    // The cases below keep a pointer to this array, so it has to live until the loop is done.
    foreign.SetBytes({48, 50, 55});  // 50 is no tone of C major
    struct Case {
        bool chord;
        uint8_t bass;
        const CRynPitchArray* voicing;
        const char* check;
    };
    const Case cases[] = {
        {false, 60, nullptr, "A237@"},  // a bass for an empty cell
        {true, 62, nullptr, "A245@"},   // D under C major
        {true, 128, &foreign, "A307@"},
    };
    for (const Case& c : cases) {
        CRynChordSegment segment;
        segment.SetLength(1920, 480);
        if (c.chord)
            segment.SetPattern(kCMajor);
        // The capture starts after the pattern is set, so it counts only the call under test.
        AssertCapture capture;
        if (c.voicing != nullptr)
            segment.SetVoicing(c.voicing);
        else
            segment.SetBass(c.bass);
        ASSERT_EQ(capture.Count(), 1u) << c.check;
        // rfind with position 0 tests only the start of the message, so the text after the check
        // number is free to change.
        EXPECT_EQ(capture.Faults()[0].rfind(c.check, 0), 0u) << capture.Faults()[0];
        // A refused value must leave the cell as it was, without bass and voicing.
        EXPECT_EQ(segment.GetBass(), 128) << c.check;
        EXPECT_EQ(segment.GetVoicing(), nullptr) << c.check;
    }
}

TEST(ChordSegment, ValidateChecksRootBassAndVoicing) {
    struct Case {
        const char* text;
        bool ok;
    };
    // After the pattern come the spelled root, the bass and the voicing, with two hexadecimal
    // digits for each pitch: 303437 is 48, 52, 55, a bass of 80 is 128 or none, and C8 is 200,
    // above the MIDI range. Length 0 is accepted for a chord, while a melody of length 0 does not
    // validate.
    const Case cases[] = {
        {"780,0|0,31830001,89000001,0,30,303437", true},
        {"780,0|0,31830001,89000001,0,34,303437", false},  // the voicing must start on the bass
        {"780,0|0,31830001,89000001,0,80,303237", false},  // 50 is no chord tone
        {"780,0|0,31830001,89000001,0,30,373430", false},  // with a bass the voicing rises
        {"780,0|0,31830001,89000001,500,80,", true},       // E spelled: a chord tone
        {"780,0|0,31830001,89000001,300,80,", false},      // D is not
        {"780,0|0,31830001,0,0,80,", true},
        {"780,0|0,31830001,0,0,30,", false},               // a bass needs a pattern
        {"780,0|0,31830001,89000001,0,C8,", false},        // no such pitch
        {"780,0|0,31830001,89000001,0,80,30C837", false},
        {"780,0|0,31830001,8900000C,0,80,", true},         // B major
        {"780,0|0,31830001,8900000D,0,80,", false},        // root bits 13-15 name no note
        {"780,0|0,31830001,8900000F,0,80,", false},
        {"780,1", true},
        {"0,0", true},                                      // an empty chord cell
    };
    for (const Case& c : cases) {
        CRynChordSegment segment;
        segment.SetLength(0, 480);
        int dropped = 0;
        EXPECT_EQ(segment.FromText(dropped, c.text), c.ok) << c.text;
    }
}

TEST(ChordSegment, TransposeMovesRootBassAndVoicing) {
    struct Case {
        uint8_t bass;
        int32_t semitones;
        uint8_t newBass;
        bool voicingKept;
    };
    const Case cases[] = {
        {85, 3, 128, false},  // 88 is above the bass range
        {85, -2, 83, true},
        {48, 12, 60, true},
    };
    for (const Case& c : cases) {
        CRynChordSegment segment;
        segment.SetLength(1920, 480);
        // The root is taken from the bass so that the cell is valid from the start: 85 % 12 = 1
        // gives root 2, C sharp, and the bass with the third and fifth above it forms the major
        // chord.
        segment.SetPattern(0x89000000 | uint32_t(c.bass % 12 + 1));
        CRynPitchArray voicing;
        voicing.SetBytes({c.bass, uint8_t(c.bass + 4), uint8_t(c.bass + 7)});
        // The bass goes in after the pattern it must belong to and before the voicing, which has
        // to start on it.
        segment.SetBass(c.bass);
        segment.SetVoicing(&voicing);
        ASSERT_TRUE(segment.Validate());
        // The range 0, 0 is empty, yet the chord moves: the cell is transposed as a whole. When
        // the bass leaves its range, bass and voicing are dropped but the pattern still moves, so
        // the result is true.
        EXPECT_TRUE(segment.Transpose(0, 0, c.semitones));
        EXPECT_EQ(segment.GetBass(), c.newBass);
        EXPECT_EQ(segment.GetVoicing() != nullptr, c.voicingKept);
        EXPECT_TRUE(segment.Validate());
    }
    CRynChordSegment repeat;
    repeat.SetLength(1920, 480);
    // A cell that repeats has no event of its own, so there is nothing to move and the result is
    // false.
    repeat.SetFillMode(CRynSegment::kFillRepeat);
    EXPECT_FALSE(repeat.Transpose(0, 0, 2));
}

TEST(ChordSegment, TransposeMovesAChordGivenOnlyByItsVoicing) {
    CRynChordSegment segment;
    segment.SetLength(1920, 480);
    CRynPitchArray voicing;
    // The 128 among the pitches is no pitch: transposing moves the numbers around it and leaves it
    // at 128.
    voicing.SetBytes({50, 128, 61, 67});
    segment.SetVoicing(&voicing);
    ASSERT_EQ(segment.GetPattern(), 0u);
    EXPECT_TRUE(segment.Transpose(0, 0, -2));
    ASSERT_NE(segment.GetVoicing(), nullptr);
    EXPECT_EQ(*segment.GetVoicing(), (std::vector<uint8_t>{48, 128, 59, 65}));
    EXPECT_EQ(segment.GetBass(), 128);
    EXPECT_TRUE(segment.Validate());
    // A pitch that would leave the MIDI range keeps the whole chord where it is.
    EXPECT_FALSE(segment.Transpose(0, 0, 70));
    EXPECT_EQ(*segment.GetVoicing(), (std::vector<uint8_t>{48, 128, 59, 65}));
}

TEST(ChordSegment, TransposeLeavesAChordWhosePatternNamesNoChord) {
    // A damaged text can leave a chord whose pattern has a root but no chord bits, and a bass.
    const char* texts[] = {"780,0|0,31830001,89,100,30,"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CRynChordSegment segment;
        segment.SetLength(0, 480);
        int dropped = 0;
        (void)segment.FromText(dropped, text);
        // The chord has to be present after reading, or the comparison below would only compare
        // two empty cells.
        ASSERT_FALSE(segment.IsEmpty());
        std::string before;
        segment.ToText(before);
        segment.Transpose(0, 0, 5);
        std::string after;
        segment.ToText(after);
        // Comparing the text form shows a change in pattern, root, bass or voicing alike.
        EXPECT_EQ(after, before);
    }
}

TEST(ChordSegment, HarmonyQuestionsToOtherKindsAreInternalFaults) {
    AssertCapture capture;
    CRynMelodySegment melody;
    melody.SetLength(1920, 480);
    // A melody has no harmony: the question asserts and answers 0, and setting a root asserts as
    // well, which makes two.
    EXPECT_EQ(melody.GetPattern(), 0u);
    melody.SetRoot(1);
    EXPECT_EQ(capture.Count(), 2u);
}

TEST(ScaleSegment, SpelledRootMustNameThePatternRoot) {
    CRynScaleSegment scale;
    scale.SetLength(0, 480);
    int dropped = 0;
    // A scale may only be spelled by its own root, so 500 is refused and 100 is accepted over C. A
    // chord is less strict: the same 500 is valid at the end of this test, because E is a tone of
    // C major.
    EXPECT_FALSE(scale.FromText(dropped, "780,0|0,33020001,AD500001,500"));  // E over C
    EXPECT_TRUE(scale.FromText(dropped, "780,0|0,33020001,AD500001,100"));
    EXPECT_FALSE(scale.FromText(dropped, "780,0|0,33020001,AD50000E,0"));  // root bits 14: no note
    CRynChordSegment chord;
    chord.SetLength(0, 480);
    EXPECT_TRUE(chord.FromText(dropped, "780,0|0,31830001,89000001,500,80,"));
}

TEST(ScaleSegment, TransposeKeepsTheSpellingOnlyByOctaves) {
    CRynScaleSegment scale;
    scale.SetLength(1920, 480);
    scale.SetPattern(0xAD500000 | 2);  // D flat major
    scale.SetRoot(kDFlat);
    // Twelve semitones lead back to the same root note, so D flat still names it. One semitone
    // more makes the root 3, and the spelling is cleared rather than moved along.
    EXPECT_TRUE(scale.Transpose(0, 0, 12));
    EXPECT_EQ(scale.GetRoot(), kDFlat);
    EXPECT_TRUE(scale.Transpose(0, 0, 1));
    EXPECT_EQ(scale.GetPattern(), 0xAD500000u | 3);
    EXPECT_EQ(scale.GetRoot(), 0);
    scale.SetPattern(0);
    EXPECT_TRUE(scale.IsEmpty());
}

}  // namespace

namespace {

TEST(HarmonyLabels, ChordAndScaleNames) {
    // The tables are installed first, before the settings are initialised and any label is asked
    // for. The call is tied to no object, so they are not limited to the settings made here.
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                g_rynStandardScales);
    CRynFormulaSettings chords;
    chords.Init(1, 2);
    CRynFormulaSettings scales;
    scales.Init(0, 2);

    CRynChordSegment slash;
    slash.SetLength(1920, 480);
    slash.SetPattern(kCMajor);
    slash.SetBass(52);  // C/E
    EXPECT_EQ(slash.GetLabelPrefix(), "");
    EXPECT_EQ(slash.GetLabelName(chords, 0), "Cmaj");
    const std::string suffix = slash.GetLabelSuffix(chords, 0, 0, 0);
    ASSERT_FALSE(suffix.empty());
    // Only the start of the suffix is fixed here; what follows the bass name is left open.
    EXPECT_EQ(suffix.substr(0, 2), "/E");

    CRynChordSegment voiced;
    voiced.SetLength(1920, 480);
    voiced.SetPattern(kAMinor);
    CRynPitchArray voicing;
    voicing.SetBytes({57, 60, 64});
    voiced.SetVoicing(&voicing);
    // A chord with a voicing is marked by the prefix "=", while one with only a bass has an empty
    // prefix.
    EXPECT_EQ(voiced.GetLabelPrefix(), "=");
    EXPECT_EQ(voiced.GetLabelSuffix(chords, 0, 0, 0).substr(0, 1), "/");

    CRynChordSegment empty;
    empty.SetLength(1920, 480);
    // A cell without a chord must give empty text for all three parts.
    EXPECT_EQ(empty.GetLabelPrefix() + empty.GetLabelName(chords, 0) + empty.GetLabelSuffix(chords, 0, 0, 0), "");

    CRynScaleSegment scale;
    scale.SetLength(1920, 480);
    scale.SetPattern(0xAD500000 | 2);
    // The same root 2 is named C# while no spelling is set and Db once the root is spelled as D
    // flat.
    const std::string sharp = scale.GetLabelName(scales, 0);
    scale.SetRoot(kDFlat);
    const std::string flat = scale.GetLabelName(scales, 0);
    EXPECT_EQ(sharp.substr(0, 2), "C#");
    EXPECT_EQ(flat.substr(0, 2), "Db");
}

}  // namespace
