/*
 * Checks how notes, degrees and keys are spelled and turned into text. A spelling is a 16-bit code
 * with the natural note in the low byte and a signed number of accidentals in the high byte, so
 * one sound can have several codes. The tests go from sound to spelling, from spelling back to
 * sound with an octave carry, and between equal spellings. The name functions then write the same
 * codes out as text.
 */
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"

#include "AssertCapture.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

namespace {

// Flats have a negative high byte: 0xFF03 is note 3, D, lowered by one.
constexpr uint16_t C = 0x0001, Cs = 0x0101, Db = 0xFF03, D = 0x0003, Ds = 0x0103, Eb = 0xFF05, E = 0x0005,
                   F = 0x0006, Fs = 0x0106, Gb = 0xFF08, G = 0x0008, Gs = 0x0108, Ab = 0xFF0A, A = 0x000A,
                   As = 0x010A, Bb = 0xFF0C, B = 0x000C, Cb = 0xFF01;

TEST(NoteSpellingTest, SpellNoteByPreference)
{
    const int blackKeys[5] = { 2, 4, 7, 9, 11 };
    const uint16_t sharps[5] = { Cs, Ds, Fs, Gs, As };
    const uint16_t flats[5] = { Db, Eb, Gb, Ab, Bb };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SpellNote(blackKeys[i], 0), sharps[i]);
        EXPECT_EQ(SpellNote(blackKeys[i], 0xFFFF), flats[i]);
    }
    // The preference word has one bit per note with note 1 at the top. 0x4000 is the bit of note
    // 2, so note 2 turns flat while note 4 stays sharp.
    EXPECT_EQ(SpellNote(2, 0x4000), Db);
    EXPECT_EQ(SpellNote(4, 0x4000), Ds);
    EXPECT_EQ(SpellNote(5, 0xFFFF), E);
    EXPECT_EQ(SpellNote(0, 0), 0);
}

TEST(NoteSpellingTest, AccidentalsCarryOctaves)
{
    int carry = 0;
    // 12 + 2 = 14 wraps to 2 and carries one octave up.
    EXPECT_EQ(ApplyAccidentals(0x020C, &carry), 2); // B double sharp
    EXPECT_EQ(carry, 1);
    EXPECT_EQ(ApplyAccidentals(0xFE01, &carry), 11); // C double flat
    EXPECT_EQ(carry, -1);
    EXPECT_EQ(ApplyAccidentals(Cb, &carry), 12);
    EXPECT_EQ(carry, -1);
    EXPECT_EQ(ApplyAccidentals(0x8005, &carry), 5); // 0x80 counts as no accidental
    EXPECT_EQ(carry, 0);
    // Accidentals without a natural note make no note.
    EXPECT_EQ(ApplyAccidentals(0x0100, &carry), 0);
    EXPECT_EQ(PlainNote(Bb), 11);
}

TEST(NoteSpellingTest, SpellDegreeAboveARoot)
{
    struct Case {
        uint16_t root, degree, expected;
    };
    // The degree's number picks the letter and the accidental makes up the semitones. The seventh
    // letter from F is E; F sharp plus eleven semitones sounds as note 6, one above E, hence E
    // sharp.
    const Case cases[] = {
        { Bb, 5, D }, // major third of B flat
        { C, 0xFF05, Eb }, // flat third over C
        { Bb, 8, F },
        { B, 8, Fs },
        { F, 6, Bb },
        { Fs, 12, 0x0105 }, // seventh of F sharp: E sharp
        { C, 0x0108, Gs }, // #5
        { C, 0xFE0C, 0xFE0C }, // bb7: B double flat
        { Db, 22, Bb }, // 13 folds to 6
        { A, 15, B }, // 9 folds to 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpellDegree(c.root, c.degree), c.expected) << std::hex << c.root << " " << c.degree;
    AssertCapture capture;
    // Note 2 is no natural and so no valid root code; in the next call degree 4 lacks a plain
    // spelling.
    EXPECT_EQ(SpellDegree(2, 5), 0);
    EXPECT_EQ(SpellDegree(C, 4), 0);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 6), "A1530@");
}

TEST(NoteSpellingTest, RespellAndSimplify)
{
    // False moves to the letter above, true to the letter below, with as many accidentals as keep
    // the sound.
    EXPECT_EQ(RespellNote(F, false), 0xFE08); // G double flat
    EXPECT_EQ(RespellNote(Db, true), Cs);
    EXPECT_EQ(RespellNote(C, false), 0xFE03);
    EXPECT_EQ(RespellNote(C, true), 0x010C);

    struct Case {
        uint16_t code;
        int mode;
        uint16_t expected;
    };
    // In these cases mode 1 also turns single accidentals on white keys into plain notes, while
    // mode 2 rewrites double ones and leaves E sharp. Mode 0 spells afresh by the preference,
    // which asks for flats here.
    const Case cases[] = {
        { 0x0105, 1, F }, // E sharp
        { 0xFF06, 1, E }, // F flat
        { 0x0203, 1, E }, // D double sharp
        { 0x010C, 1, C }, // B sharp
        { Cb, 1, B },
        { Cs, 1, Cs },
        { 0x0301, 1, Ds }, // C triple sharp
        { 0x0105, 2, 0x0105 },
        { 0xFE03, 2, C }, // D double flat
        { 0x0206, 2, G },
        { Cs, 0, Db },
        { 0x0105, 0, F },
        { 0x0105, 3, 0x0105 },
        { 0x0203, -1, 0x0203 }, // any other mode keeps the spelling
        { 0, 1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimplifySpelling(c.code, c.mode, 0xFFFF), c.expected) << std::hex << c.code << " " << c.mode;
}

TEST(NoteSpellingTest, SmallHelpers)
{
    EXPECT_TRUE(IsNoNote(0));
    EXPECT_FALSE(IsNoNote(0x0100));
    EXPECT_TRUE(IsNoDegree(0));
    EXPECT_EQ(GetAccidentalCount(0), 0);
    // A count byte of 0x80 yields 1 here, although ApplyAccidentals takes it as none.
    EXPECT_EQ(GetAccidentalCount(int8_t(-128)), 1);
    EXPECT_EQ(GetAccidentalCount(-2), 2);
    EXPECT_EQ(GetAccidentalCount(3), 3);
    // Swaps the two low bytes and leaves the upper word as it is.
    EXPECT_EQ(PackRootCode(0x1234FF0Cu), 0x12340CFFu);
    EXPECT_EQ(UnpackRootCode(PackRootCode(0xFF0Cu)), 0xFF0Cu);
}

TEST(NoteSpellingTest, Keys)
{
    // Keys are listed from seven sharps down to seven flats, so the index is 7 minus the
    // signature: G with one sharp is at 6.
    EXPECT_EQ(GetKeyAt(0), Cs);
    EXPECT_EQ(GetKeyAt(14), Cb);
    EXPECT_EQ(GetKeyAt(15), 0);
    EXPECT_EQ(FindKey(G), 6);
    EXPECT_EQ(FindKey(0x8008), 6);
    EXPECT_EQ(FindKey(2), KEP_NONE);
    EXPECT_EQ(GetKeySignature(Cs), 7);
    EXPECT_EQ(GetKeySignature(Cb), -7);
    EXPECT_EQ(GetKeySignature(2), 0);
    EXPECT_EQ(KeyOfSignature(-1), F);
    EXPECT_EQ(KeyOfSignature(8), 0);
    // Gives the last accidental of a signature: one sharp ends on F sharp, seven end on B sharp.
    EXPECT_EQ(GetKeyAccidental(1), Fs);
    EXPECT_EQ(GetKeyAccidental(7), 0x010C);
    EXPECT_EQ(GetKeyAccidental(-1), Bb);
    EXPECT_EQ(GetKeyAccidental(-7), 0xFF06);
    EXPECT_EQ(GetKeyAccidental(0), 0);
    EXPECT_EQ(TransposeKey(C, 6), Fs);
    // The twelve keys have one chosen name each in transposing: D flat here, not C sharp.
    EXPECT_EQ(TransposeKey(C, 1), Db);
    EXPECT_EQ(TransposeKey(Bb, 1), B);
    EXPECT_EQ(TransposeKey(G, -7), C);
    EXPECT_EQ(TransposeKey(2, 1), 0);
}

TEST(NoteNamesTest, NoteAndPitchTexts)
{
    EXPECT_EQ(GetNoteName(0), "");
    EXPECT_EQ(GetNoteName(Bb), "Bb");
    EXPECT_EQ(GetNoteName(0x0206), "F##");
    EXPECT_EQ(GetNoteName(0x8005), "E");
    // Note 2 has no letter of its own, so just the accidental is written.
    EXPECT_EQ(GetNoteName(0x0102), "#");
    EXPECT_EQ(FormatNoteName(Gs), "G#");
    EXPECT_EQ(FormatNoteOctave(C, 5, false), "C5");
    // The flag numbers octaves one lower, making pitch 60 C4.
    EXPECT_EQ(FormatNoteOctave(C, 5, true), "C4");
    EXPECT_EQ(FormatPitchCode(4u | uint32_t(0x010C) << 8, false), "B#4");
    EXPECT_EQ(FormatPitch(61, 0, false), "C#5");
    EXPECT_EQ(FormatPitch(61, 0xFFFF, true), "Db4");
}

TEST(NoteNamesTest, DegreeTexts)
{
    EXPECT_EQ(GetDegreeText(0), "");
    EXPECT_EQ(GetDegreeText(0xFF05), "b3");
    // Degree 18 is number 11, and the sharp is put in front.
    EXPECT_EQ(GetDegreeText(0x0112), "#11");
    EXPECT_EQ(GetDegreeText(22), "13");
    EXPECT_EQ(GetRomanNumeral(22), "VI");
    EXPECT_EQ(GetRomanNumeral(0xFF0A), "bVI");
    EXPECT_EQ(GetRomanNumeral(12), "VII");
    // Seven semitones is degree 8, written as 5; 21 reaches degree 22, the last one.
    EXPECT_EQ(FormatInterval(7), "Interval (+) 5");
    EXPECT_EQ(FormatInterval(-3), "Interval (-) b3");
    EXPECT_EQ(FormatInterval(1), "Interval (+) b2");
    EXPECT_EQ(FormatInterval(0), "(none)");
    EXPECT_EQ(FormatInterval(21), "Interval (+) 13");
    AssertCapture capture;
    EXPECT_EQ(FormatInterval(22), "");
    EXPECT_EQ(capture.Count(), 1u);
}

} // namespace
