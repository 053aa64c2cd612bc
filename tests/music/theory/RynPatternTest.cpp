#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Spell(uint32_t value, int start, bool octaveRoot)
{
    CRynPitchArray pitches;
    int count = CRynPattern(value).Spell(pitches, start, octaveRoot);
    EXPECT_EQ(count, pitches.GetCount());
    return pitches.GetByteArray();
}

TEST(RynPatternTest, ValueParts)
{
    EXPECT_EQ(RynGetPatternRoot(0x89000001), 1u);
    EXPECT_EQ(RynGetPatternMask(0x890000F1), 0x89000000u);
    EXPECT_EQ(RynMakePattern(3, 0x91200000), 0x91200003u);
    CRynPattern pattern;
    EXPECT_TRUE(pattern.IsNull());
    pattern.Set(1, 0x89000000);
    EXPECT_TRUE(pattern.IsValid());
    pattern.SetRoot(12);
    EXPECT_EQ(pattern.GetValue(), 0x8900000Cu);
    EXPECT_TRUE(pattern.IsEqual(CRynPattern(0x8900000C)));
    EXPECT_FALSE(CRynPattern(0x89000000).IsValid());
    EXPECT_FALSE(CRynPattern(0x00000001).IsValid());
}

TEST(RynPatternTest, PitchClasses)
{
    EXPECT_EQ(RynGetPatternPitchClasses(0x89000001), 0x8900);
    EXPECT_EQ(RynGetPatternPitchClasses(0x8900000C), 0x1210);
    EXPECT_EQ(RynGetPatternPitchClasses(0x89000000), 0);
    EXPECT_EQ(RynGetPatternPitchClasses(0x00000001), 0);
    // Second-octave degrees fold: C9 holds D.
    EXPECT_EQ(RynGetPatternPitchClasses(0x89220001), 0xA920);
    EXPECT_EQ(CRynPattern(0x89220001).GetNoteCount(), 5);
}

// The four root bits can hold 13-15; no such value is a chord or scale.
TEST(RynPatternTest, RootsAboveTwelveAreNoNote)
{
    for (uint32_t root : {13u, 14u, 15u}) {
        const CRynPattern pattern(0x89000000u | root);
        EXPECT_FALSE(pattern.IsValid()) << root;
        EXPECT_EQ(pattern.GetPitchClasses(), 0) << root;
        EXPECT_EQ(pattern.GetNoteCount(), 0) << root;
        EXPECT_EQ(pattern.GetDegreeNote(5), 0) << root;
        EXPECT_EQ(pattern.GetMissingDegrees(0), 0u) << root;
        EXPECT_TRUE(Spell(pattern.GetValue(), 0, true).empty()) << root;
    }
    EXPECT_TRUE(CRynPattern(0x8900000C).IsValid());
}

TEST(RynPatternTest, MissingDegrees)
{
    // C9 against C, E, B flat: G and D are missing, D at its ninth (14 semitones).
    EXPECT_EQ(CRynPattern(0x89220001).GetMissingDegrees(0x8820), 0x01000000u | 0x00020000u);
    // A add2-style mask holding the second reports D at 2 semitones.
    EXPECT_EQ(CRynPattern(0xA1000001).GetMissingDegrees(0x8000), 0x20000000u | 0x01000000u);
    // Rooted on B: the missing root and fifth come back as intervals above B.
    EXPECT_EQ(CRynPattern(0x8900000C).GetMissingDegrees(0x0200), 0x80000000u | 0x08000000u);
    EXPECT_EQ(CRynPattern(0x89000001).GetMissingDegrees(0x8900), 0u);
    EXPECT_EQ(CRynPattern(0).GetMissingDegrees(0), 0u);
}

TEST(RynPatternTest, DegreeNotesAndNeighbours)
{
    CRynPattern c9(0x89220001);
    EXPECT_EQ(c9.GetDegreeNote(15), 3);
    EXPECT_EQ(c9.GetDegreeNote(11), 11);
    EXPECT_EQ(c9.GetDegreeNote(3), 0);
    EXPECT_EQ(c9.GetDegreeNote(0), 0);
    CRynPattern cMajor(0x89000001);
    EXPECT_EQ(cMajor.FindNextPitch(60, true, 0, 127), 64);
    EXPECT_EQ(cMajor.FindNextPitch(60, false, 0, 127), 55);
    EXPECT_EQ(cMajor.FindNextPitch(60, true, 0, 63), 128);
    EXPECT_EQ(cMajor.FindNextPitch(7, false, 0, 127), 4);
    EXPECT_EQ(cMajor.FindNextPitch(4, false, 0, 127), 128); // pitch 0 is never returned
    EXPECT_EQ(cMajor.FindNextPitch(128, true, 0, 127), 128);
    EXPECT_EQ(CRynPattern(0x89000000).FindNextPitch(60, true, 0, 127), 128);
}

TEST(RynPatternTest, SpellIntoPitches)
{
    EXPECT_EQ(Spell(0x89000001, 61, false), (std::vector<uint8_t> { 72, 76, 79 }));
    EXPECT_EQ(Spell(0x89000001, 61, true), (std::vector<uint8_t> { 72, 76, 79, 84 }));
    EXPECT_EQ(Spell(0x89000001, 120, true), (std::vector<uint8_t> { 120, 124, 127 }));
    EXPECT_EQ(Spell(0x89000000, 0, false), (std::vector<uint8_t> {}));
    EXPECT_EQ(Spell(0x89000001, 121, false), (std::vector<uint8_t> {}));
    // The doubled root keeps the result ascending under a ninth.
    EXPECT_EQ(Spell(0x89220001, 60, true), (std::vector<uint8_t> { 60, 64, 67, 70, 72, 74 }));
}

TEST(RynPatternTest, CompleteScale)
{
    EXPECT_EQ(RynCompleteScale(0x95200000), 0xB5600000u); // minor pentatonic -> Dorian
    EXPECT_EQ(RynCompleteScale(0x15200000), 0u);
    EXPECT_EQ(RynCompleteScale(0xFFF00000), 0xAD500000u); // chromatic -> major
    EXPECT_EQ(RynCompleteScale(0xB5A00000), 0xB5A00000u); // seven notes stay
    // A major triad fills second, fourth, sixth and seventh slots: the major scale.
    EXPECT_EQ(RynCompleteScale(0x89000000), 0xAD500000u);
    // C7 with a ninth folded in: second slot taken by the ninth, seventh by b7.
    EXPECT_EQ(RynCompleteScale(0x89220000), 0xAD600000u);
}

TEST(RynPatternTest, FitsFilter)
{
    EXPECT_TRUE(RynPatternFitsFilter(0x89000003, 0x00000003));
    EXPECT_FALSE(RynPatternFitsFilter(0x89000003, 0x00000004));
    EXPECT_TRUE(RynPatternFitsFilter(0x89000003, 0x89000000));
    EXPECT_FALSE(RynPatternFitsFilter(0x91000003, 0x89000000));
    EXPECT_TRUE(RynPatternFitsFilter(0x89000003, 0x89000003));
    EXPECT_FALSE(RynPatternFitsFilter(0, 0x89000000));
    EXPECT_FALSE(RynPatternFitsFilter(0x89000003, 0));
}

} // namespace
