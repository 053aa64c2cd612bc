/*
 * Checks the arithmetic on pitches, notes and degrees. Notes run from 1 to 12 with 0 for none,
 * degrees from 1 to 22, and both also appear as masks whose top bit stands for the value 1.
 * Functions that look for a pitch answer 128 when they leave the range 0 to 127. Bad arguments
 * give 0 and report a fault, which an AssertCapture in the same scope gathers in call order.
 */
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteArithmeticTest, PitchesAndOctaves)
{
    EXPECT_EQ(PitchToNote(60), 1);
    EXPECT_EQ(PitchToOctave(60), 5);
    EXPECT_EQ(PitchToNote(71), 12);
    // A pitch is octave * 12 + note - 1: 10 * 12 + 8 - 1 = 127, and one note further gives 128.
    EXPECT_EQ(MakePitch(8, 10), 127);
    EXPECT_EQ(MakePitch(9, 10), 128);
    EXPECT_EQ(MakePitch(1, 0), 0);
    EXPECT_TRUE(IsPitchByte(127, false));
    EXPECT_FALSE(IsPitchByte(128, false));
    // The flag admits 128 and nothing above it.
    EXPECT_TRUE(IsPitchByte(128, true));
    EXPECT_FALSE(IsPitchByte(200, true));
}

TEST(NoteArithmeticTest, PitchWithBitSevenIsAFault)
{
    AssertCapture capture;
    EXPECT_EQ(PitchToNote(128), 0);
    EXPECT_EQ(PitchToOctave(200), 0);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A724@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A735@");
}

TEST(NoteArithmeticTest, PackedPitchCarriesTheOctave)
{
    // B sharp of octave 4 sounds as middle C; C flat of octave 5 as B of octave 4.
    EXPECT_EQ(PackedPitchToMidi(4u | 0x010Cu << 8), 60);
    // The low byte is the octave, the next the natural note, the one above a signed accidental: 5
    // * 12 + 0 - 1 = 59.
    EXPECT_EQ(PackedPitchToMidi(5u | 0xFF01u << 8), 59);
    EXPECT_EQ(PackedPitchToMidi(5u | 0x0001u << 8), 60);
}

TEST(NoteArithmeticTest, PitchInWindow)
{
    // Root C: window starts at C of the octave.
    EXPECT_EQ(PitchInWindow(1, 5, 0, 1), 60);
    EXPECT_EQ(PitchInWindow(1, 5, 0, 12), 71);
    // Root D: window starts an octave lower, on D.
    EXPECT_EQ(PitchInWindow(3, 5, 0, 3), 50);
    // The window covers twelve semitones from D at 50 to 61, so C is found near its top, at 60.
    EXPECT_EQ(PitchInWindow(3, 5, 0, 1), 60);
    // Root D, start note G: the window begins on G above the lowered base.
    EXPECT_EQ(PitchInWindow(3, 5, 8, 8), 55);
    // Starting on G at 55, the window reaches 66, which puts D at 62 instead of 50.
    EXPECT_EQ(PitchInWindow(3, 5, 8, 3), 62);
    // Start note below the root moves up an octave.
    EXPECT_EQ(PitchInWindow(8, 5, 3, 3), 62);
}

TEST(NoteArithmeticTest, NeighbouringPitches)
{
    EXPECT_EQ(NextPitchOfNote(1, 60, true), 72);
    EXPECT_EQ(NextPitchOfNote(1, 60, false), 48);
    // The next note 9 above 120 would be 128, past the last pitch.
    EXPECT_EQ(NextPitchOfNote(9, 120, true), 128);
    EXPECT_EQ(NextPitchOfNote(1, 0, false), 128);
    // An empty mask means a plain semitone step.
    EXPECT_EQ(StepToMaskPitch(0, 60, true), 61);
    // 0x8900 holds notes 1, 5 and 8, that is C, E and G: up from 60 the next is E at 64, down it
    // is G at 55.
    EXPECT_EQ(StepToMaskPitch(0x8900, 60, true), 64);
    EXPECT_EQ(StepToMaskPitch(0x8900, 60, false), 55);
    EXPECT_EQ(StepToMaskPitch(0x8900, 0, false), 128);
}

TEST(NoteArithmeticTest, NotesAndIntervals)
{
    struct Case {
        int note, semitones, expected;
    };
    const Case transpose[] = { { 1, -13, 12 }, { 12, 1, 1 }, { 5, 24, 5 }, { 3, -2, 1 }, { 1, 0, 1 },
        // Any signed count: 2^31 - 1 is 7 more than a multiple of 12, -2^31 is 4 more.
        { 1, INT32_MAX, 8 }, { 12, INT32_MAX, 7 }, { 1, INT32_MIN, 5 }, { 5, INT32_MIN + 1, 10 } };
    for (const Case& c : transpose)
        EXPECT_EQ(TransposeNote(c.note, c.semitones), c.expected) << c.note << " " << c.semitones;
    // The distance is counted upwards in semitones, wrapping from 12 to 1.
    EXPECT_EQ(NoteInterval(12, 1), 1);
    EXPECT_EQ(NoteInterval(1, 12), 11);
    EXPECT_EQ(AddInterval(0, 5), 0);
    EXPECT_EQ(AddInterval(1, 5), 5);
    // Intervals are counted from 1, so 10 is nine semitones: (7 + 9) mod 12 = 4, which is note 5.
    EXPECT_EQ(AddInterval(8, 10), 5);
    EXPECT_EQ(IntervalBetween(0, 3), 0);
    // Measured upwards from the second note to the first: 8 to 1 is five semitones, hence interval
    // 6. It undoes AddInterval, since note 8 plus interval 6 is note 1.
    EXPECT_EQ(IntervalBetween(1, 8), 6);
    // The result is counted from 0, unlike a note: (10 + 5 - 1) mod 12 = 2. That is why no
    // semitones above note 1 gives 0.
    EXPECT_EQ(AddSemitones(10, 5), 2);
    EXPECT_EQ(AddSemitones(1, 22), 10);
    EXPECT_EQ(AddSemitones(1, 0), 0);
    EXPECT_EQ(AddSemitones(5, 0), 4);
}

TEST(NoteArithmeticTest, BadNotesAreFaults)
{
    AssertCapture capture;
    EXPECT_EQ(NoteInterval(0, 5), 0);
    EXPECT_EQ(AddInterval(13, 1), 0);
    EXPECT_EQ(NoteToMask(13), 0);
    EXPECT_EQ(capture.Count(), 3u);
}

TEST(NoteArithmeticTest, NoteMasks)
{
    EXPECT_EQ(NoteToMask(1), 0x8000);
    EXPECT_EQ(NoteToMask(12), 0x0010);
    EXPECT_EQ(CountNotes(0x8910), 4);
    // Notes occupy the upper twelve bits; the low four are not counted.
    EXPECT_EQ(CountNotes(0x000F), 0);
    EXPECT_EQ(RotateNoteMask(0x8000, 1), 0x4000);
    EXPECT_EQ(RotateNoteMask(0x0010, 1), 0x8000);
    // Notes 1, 5 and 8 move up seven semitones to 8, 12 and 3, giving 0x0100, 0x0010 and 0x2000.
    EXPECT_EQ(RotateNoteMask(0x8900, 7), 0x2110);
    EXPECT_EQ(RotateNoteMask(0x8900, 2), 0x2240);
    EXPECT_EQ(RotateNoteMask(0x8900, -1), 0x1210);
    EXPECT_EQ(RotateNoteMask(0x8900, 65535), RotateNoteMask(0x8900, 65535 % 12));
}

TEST(DegreeArithmeticTest, DegreeMasks)
{
    EXPECT_EQ(DegreeToMask(1), 0x80000000u);
    EXPECT_EQ(DegreeToMask(22), 0x00000400u);
    // The mask holds degrees 1, 5, 8, 11 and 15; the low byte lies below degree 22 and is left out
    // of the count.
    EXPECT_EQ(CountDegrees(0x89220000u | 0xFFu), 5);
    EXPECT_EQ(LowestDegree(0x09220000u), 5);
    EXPECT_EQ(LowestDegree(0), 0);
    EXPECT_EQ(GetNthDegree(0x89220000u, 0), 1);
    EXPECT_EQ(GetNthDegree(0x89220000u, 4), 15);
    EXPECT_EQ(GetNthDegree(0x89220000u, 5), 0);
    // Here the mask comes second and counting starts at 1, while GetNthDegree starts at 0.
    EXPECT_EQ(GetKthDegree(2, 0x89220000u), 5);
    EXPECT_EQ(GetKthDegree(0, 0x89220000u), 0);
    int gap = -1;
    // Degrees 1, 5, 8 and 11 lie within 12, and the gap is the distance from the last of them, 12
    // - 11 = 1.
    EXPECT_EQ(CountDegreesUpTo(&gap, 12, 0x89220000u), 4);
    EXPECT_EQ(gap, 1);
    // The limit is held to 22, so the gap is 0 and not 18.
    EXPECT_EQ(CountDegreesUpTo(&gap, 40, 0x80000400u), 2);
    EXPECT_EQ(gap, 0);
    // With no degree found the gap is measured from 0.
    EXPECT_EQ(CountDegreesUpTo(&gap, 5, 0), 0);
    EXPECT_EQ(gap, 5);
    AssertCapture capture;
    EXPECT_EQ(DegreeToMask(23), 0u);
    EXPECT_EQ(capture.Faults().at(0).substr(0, 5), "A832@");
}

TEST(DegreeArithmeticTest, ChordDegreeOfANote)
{
    // Two semitones above the root can be degree 3 or, an octave higher, 15; the mask decides
    // which.
    EXPECT_EQ(GetChordDegree(1, 3, DegreeToMask(15)), 15);
    EXPECT_EQ(GetChordDegree(1, 3, DegreeToMask(3)), 3);
    EXPECT_EQ(GetChordDegree(1, 3, DegreeToMask(5)), 0);
    EXPECT_EQ(GetChordDegree(10, 1, 0x91000000u), 4);
    // Eleven semitones above has no second-octave degree.
    EXPECT_EQ(GetChordDegree(1, 12, DegreeToMask(1)), 0);
}

TEST(DegreeArithmeticTest, DiatonicDegreesAndNaturals)
{
    EXPECT_TRUE(IsDiatonicDegree(22));
    EXPECT_FALSE(IsDiatonicDegree(2));
    EXPECT_EQ(DegreeNumber(15, false), 9);
    EXPECT_EQ(DegreeNumber(15, true), 2);
    EXPECT_EQ(DegreeNumber(8, true), 5);
    EXPECT_EQ(NumberToDegree(13), 22);
    EXPECT_EQ(NumberToDegree(4), 6);
    EXPECT_EQ(NaturalNoteToDegree(12), 7);
    EXPECT_EQ(DegreeToNaturalNote(4), 6);
    // C and F have a black key only above, E and B only below, D, G and A on both sides.
    struct Case {
        int natural;
        bool below, above;
    };
    const Case keys[] = { { 1, false, true }, { 3, true, true }, { 5, true, false }, { 6, false, true },
        { 8, true, true }, { 10, true, true }, { 12, true, false } };
    for (const Case& c : keys) {
        EXPECT_EQ(NaturalHasBlackKey(c.natural, true), c.below) << c.natural;
        EXPECT_EQ(NaturalHasBlackKey(c.natural, false), c.above) << c.natural;
    }
    EXPECT_EQ(MakeDegreeCode(8, true), 8);
    // Degree 4 lies between two naturals, so the flag picks flat 5 or sharp 3.
    EXPECT_EQ(MakeDegreeCode(4, true), 0xFF05);
    EXPECT_EQ(MakeDegreeCode(4, false), 0x0103);
    AssertCapture capture;
    EXPECT_EQ(NaturalNoteToDegree(2), 0);
    EXPECT_EQ(NumberToDegree(14), 0);
    EXPECT_EQ(capture.Count(), 2u);
}

} // namespace
