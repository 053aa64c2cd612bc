/*
 * Checks the built-in chord and scale types: that each is valid and can be found again, how many
 * are active at a level, and how their degrees are named and spelled. LoadStandardSet records the
 * standard tables and fills a set from them; the tests then query the set or the tables directly.
 * A type's id holds its notes in the top twelve bits, root first, one bit per semitone. The
 * recorded tables are shared by all tests in the process, and the first recording stays in force.
 */
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"

#include "StandardTypeSets.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(RynStandardFormulasTest, EveryStandardTypeIsValidAndUnique)
{
    for (bool chord : { true, false }) {
        CRynFormulaSettings set;
        LoadStandardSet(set, chord, 3);
        ASSERT_EQ(set.GetCount(), chord ? 57 : 36);
        for (int i = 0; i < set.GetCount(); ++i) {
            const CRynFormula* formula = set.GetAt(i);
            std::string message;
            bool nameProblem = false;
            EXPECT_TRUE(formula->Validate(message, nameProblem)) << formula->GetName() << ": " << message;
            // Looking each type up by its own mask and name must lead back to its index; two types
            // sharing either would make one of these lookups return the wrong index.
            EXPECT_EQ(set.FindIndexById(formula->GetPresentMask()), i) << formula->GetName();
            EXPECT_EQ(set.FindIndexByName(formula->GetName()), i);
            EXPECT_TRUE(formula->IsActive());
        }
    }
}

TEST(RynStandardFormulasTest, ActiveTypesByLevel)
{
    struct Case {
        bool chord;
        uint16_t level;
        int active;
    };
    // Levels add types up to 3, where all 57 chords or 36 scales are active. Level 0 gives the
    // same two chords as level 1, and a level above 3 adds nothing.
    const Case cases[] = { { true, 0, 2 }, { true, 1, 2 }, { true, 2, 23 }, { true, 7, 57 }, { false, 1, 2 },
        { false, 2, 12 }, { false, 3, 36 } };
    for (const Case& c : cases) {
        CRynFormulaSettings set;
        LoadStandardSet(set, c.chord, c.level);
        EXPECT_EQ(set.GetActiveCount(), c.active) << c.chord << " " << c.level;
    }
    CRynFormulaSettings chords;
    LoadStandardSet(chords, true, 1);
    std::vector<int> active;
    chords.GetActiveIndices(active);
    EXPECT_EQ(active, (std::vector<int> { 0, 1 }));
    CRynFormulaSettings scales;
    LoadStandardSet(scales, false, 1);
    scales.GetActiveIndices(active);
    EXPECT_EQ(scales.GetAt(active[0])->GetName(), "Major");
    EXPECT_EQ(scales.GetAt(active[1])->GetName(), "Aeolian");
}

TEST(RynStandardFormulasTest, LookupIsByKind)
{
    // Recorded here too, so that the swapped tables further down are not the first ones when this
    // test runs alone.
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
        g_rynStandardScales);
    // 0xAD5 has the bits for semitones 0, 2, 4, 5, 7, 9 and 11, the major scale, which no chord
    // type matches.
    EXPECT_EQ(RynFindStandardFormula(true, 0xAD500000), nullptr);
    ASSERT_NE(RynFindStandardFormula(false, 0xAD500000), nullptr);
    EXPECT_STREQ(RynFindStandardFormula(false, 0xAD500000)->name, "Major");
    EXPECT_STREQ(RynFindStandardFormula(true, 0x92400000)->name, "dim7");
    // Only the first recording counts.
    RynSetStandardFormulaTables(1, g_rynStandardScales, 1, g_rynStandardChords);
    EXPECT_EQ(RynGetStandardFormulaCount(true), 57);
    EXPECT_STREQ(RynGetStandardFormula(true, 0)->name, "maj");
}

TEST(RynStandardFormulasTest, AlternateDegreeNames)
{
    CRynFormulaSettings scales;
    LoadStandardSet(scales, false, 3);
    const CRynFormula* wholeTone = scales.FindById(0xAAA00000);
    ASSERT_NE(wholeTone, nullptr);
    // Intervals are counted from 1 for the root, so 7 means six semitones up, 9 eight and 11 ten.
    EXPECT_EQ(GetDegreeText(wholeTone->GetIntervalName(7)), "#4");
    EXPECT_EQ(GetDegreeText(wholeTone->GetIntervalName(9)), "#5");
    EXPECT_EQ(GetDegreeText(wholeTone->GetIntervalName(11)), "#6");
    EXPECT_EQ(GetDegreeText(scales.FindById(0xB6D00000)->GetIntervalName(10)), "bb7");
    CRynFormulaSettings chords;
    LoadStandardSet(chords, true, 3);
    EXPECT_EQ(GetDegreeText(chords.FindById(0x92400000)->GetIntervalName(10)), "bb7");
}

// Every standard type's degrees spelled over C, B flat and F sharp, with its symbol, against
// a reference table made by counting letters independently of the program.
TEST(RynStandardFormulasTest, SpelledNamesOfEveryTypeInSeveralRoots)
{
    std::ifstream file(std::string(KES_TEST_DATA) + "/theory/standard_type_spellings.txt");
    ASSERT_TRUE(file.is_open());
    struct Root {
        uint16_t code;
        uint16_t preference;
    };
    // The low byte is the letter's note with C as 1, the high byte a signed accidental: 0xFF0C is
    // B (12) lowered by one, 0x0106 is F (6) raised by one.
    const Root roots[] = { { 0x0001, 0 }, { 0xFF0C, 0xFFFF }, { 0x0106, 0 } };
    std::string expected;
    for (bool chord : { true, false }) {
        CRynFormulaSettings set;
        LoadStandardSet(set, chord, 3);
        for (int i = 0; i < set.GetCount(); ++i) {
            const CRynFormula* formula = set.GetAt(i);
            for (const Root& root : roots) {
                int rootNote = PlainNote(root.code);
                // The mask leaves the low byte free for the root note, which turns the type's id
                // into a full pattern.
                std::string line = set.FormatChordSymbol(formula->GetPresentMask() | uint32_t(rootNote),
                                       root.preference, false)
                    + "|";
                for (int d = 0; d < RynGetDegreeCount(chord); ++d) {
                    if (formula->GetDegreeState(d) == 0)
                        continue;
                    int note = AddSemitones(rootNote, RynGetDegreeChromatic(d, chord));
                    if (line.back() != '|')
                        line += ',';
                    line += GetNoteName(formula->SpellDegreeNote(root.code, note, root.preference, 3));
                }
                // The reference is read in step with the loops: chords before scales, types by
                // index, three roots each. A change in the order of the standard tables therefore
                // needs the same change in the text file.
                ASSERT_TRUE(std::getline(file, expected));
                EXPECT_EQ(line, expected);
            }
        }
    }
    // No line may be left over, or the reference would describe types the program no longer has.
    EXPECT_FALSE(std::getline(file, expected));
}

} // namespace
