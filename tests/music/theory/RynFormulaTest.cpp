/*
 * Checks chord and scale formulas held as bit masks, with the root in the top bit and one bit per
 * semitone below it. Helpers build active formulas, and the tests take them through degree names,
 * validation, state changes, spelling, text and clipboard forms. Degree indexes count through the
 * chord or scale vocabulary, while chromatic numbers count semitones with the root as 1, so the 13
 * has index 17 but number 22. Around misuse, an AssertCapture must exist before the faulty call;
 * the test then checks the count or codes of the faults.
 */
#include "music/basics/NoteNames.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaDegrees.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

CRynFormula MakeFormula(uint32_t present, uint32_t required, const std::string& name)
{
    CRynFormula formula;
    formula.Set(true, present, required, 0, name);
    // A freshly set formula is inactive, as the last field 0 of the comma case in TextForms shows,
    // so without this call the helper's formulas would write 0 there too.
    formula.SetActive(true);
    return formula;
}

CRynFormula Scale(uint32_t present, const std::string& name)
{
    CRynFormula formula;
    formula.Set(false, present, 0, 0, name);
    formula.SetActive(true);
    return formula;
}

std::string Message(const CRynFormula& formula, bool* nameProblem = nullptr)
{
    // Both outputs start with values that are wrong for a valid formula, so a Validate that left
    // them untouched would fail the cases expecting an empty message and false.
    std::string message = "stale";
    bool name = true;
    formula.Validate(message, name);
    if (nameProblem)
        *nameProblem = name;
    return message;
}

TEST(RynFormulaTest, DegreeVocabulary)
{
    EXPECT_EQ(RynGetDegreeCount(true), 18);
    EXPECT_EQ(RynGetDegreeCount(false), 12);
    uint32_t chordBits = 0, scaleBits = 0, chordAlternates = 0, scaleAlternates = 0;
    for (int i = 0; i < 18; ++i) {
        chordBits |= RynGetDegreeMask(i, true);
        if (RynHasAlternateName(i, true))
            chordAlternates |= RynGetDegreeMask(i, true);
        EXPECT_EQ(RynGetDegreeIndex(RynGetDegreeMask(i, true), true), i);
    }
    for (int i = 0; i < 12; ++i) {
        scaleBits |= RynGetDegreeMask(i, false);
        if (RynHasAlternateName(i, false))
            scaleAlternates |= RynGetDegreeMask(i, false);
    }
    EXPECT_EQ(chordBits, RYN_CHORD_DEGREE_BITS);
    EXPECT_EQ(scaleBits, RYN_SCALE_DEGREE_BITS);
    EXPECT_EQ(chordAlternates, RYN_CHORD_ALTERNATE_BITS);
    EXPECT_EQ(scaleAlternates, RYN_SCALE_ALTERNATE_BITS);
    EXPECT_EQ(RynGetDegreeChromatic(17, true), 22);
    EXPECT_EQ(RynGetMaxNameLength(true), 12);
    EXPECT_EQ(RynGetMaxNameLength(false), 20);
    EXPECT_EQ(RynGetFormulaTypeWord(true, false), "chord type");
    EXPECT_EQ(RynGetFormulaTypeWord(false, true), "Scale Type");
    EXPECT_EQ(RynGetFormulaKindWord(true, true), "Chord");
    EXPECT_EQ(RynGetFormulaKindWord(false, false), "scale");

    CRynFormula dim7 = MakeFormula(0x92400000, 0x00400000, "dim7");
    std::string names;
    for (int i = 0; i < 18; ++i)
        names += GetDegreeText(dim7.GetDegreeName(i)) + " ";
    EXPECT_EQ(names, "1 2 b3 3 4 b5 5 #5 6 b7 7 b9 9 #9 11 #11 b13 13 ");
    // Index 8 is the 6, also called bb7, and index 5 is the b5, also called #4. GetIntervalName
    // takes a chromatic number instead, so 7, six semitones up, reaches that same b5.
    dim7.ToggleAlternateName(8);
    dim7.ToggleAlternateName(5);
    EXPECT_EQ(GetDegreeText(dim7.GetDegreeName(8)), "bb7");
    EXPECT_EQ(GetDegreeText(dim7.GetIntervalName(7)), "#4");
    CRynFormula scale = Scale(0xFFF00000, "Chromatic");
    for (int i : { 1, 3, 4, 6, 8, 9, 10 })
        scale.ToggleAlternateName(i);
    names.clear();
    for (int i = 0; i < 12; ++i)
        names += GetDegreeText(scale.GetDegreeName(i)) + " ";
    EXPECT_EQ(names, "1 #1 2 #2 b4 4 #4 5 #5 bb7 #6 7 ");

    AssertCapture capture;
    // Index 18 is one past the last chord degree, 0x00080000 is the octave bit, which chords leave
    // out, and chromatic number 2, the semitone above the root, has no chord degree either.
    EXPECT_EQ(RynGetDegreeMask(18, true), 0u);
    EXPECT_EQ(RynGetDegreeIndex(0x00080000, true), -1);
    EXPECT_EQ(dim7.GetIntervalName(2), 0);
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A192@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A206@");
    EXPECT_EQ(capture.Faults()[2].substr(0, 5), "A206@");
}

TEST(RynFormulaTest, ValidationMessages)
{
    const std::string invalid = "This chord type is invalid.";
    struct Case {
        CRynFormula formula;
        std::string message;
        bool nameProblem;
    };
    // Counting bits shows the note limits: 0xBFC00000 has 3 + 4 + 2 = 9 notes, too many;
    // 0x80000000 has one, too few; 0x81000000, root and fifth, passes with two. 0x09200000 has
    // three notes but lacks the top bit, the root. The name flag is true just for the two name
    // faults, which lets a caller tell a bad name from bad notes.
    const Case cases[] = {
        { MakeFormula(0x89000000, 0x08000000, "maj"), "", false },
        { MakeFormula(0xA9020000, 0, "both"), invalid, false }, // the 2 and the 9
        { MakeFormula(0x91010000, 0, "both"), invalid, false }, // b3 and #9
        { MakeFormula(0x89080000, 0, "x"), invalid, false }, // the octave is no chord degree
        { MakeFormula(0xBFC00000, 0, "x"), "This chord type is invalid. It contains too many notes.", false },
        { MakeFormula(0x80000000, 0, "x"), "This chord type is invalid. It does not contain enough notes.", false },
        { MakeFormula(0x81000000, 0x81000000, "5"), "", false },
        { MakeFormula(0x89000000, 0x00200000, "x"), invalid, false }, // required not present
        { MakeFormula(0x09200000, 0, "x"), "This chord type is invalid. All chord types must contain the root note.", false },
        { MakeFormula(0x89000000, 0, " "), "", false },
        { MakeFormula(0x89000000, 0, ""),
            "This chord type name is invalid. You cannot enter a blank name.  Use one or more spaces to create a "
            "non-blank but invisible name.",
            true },
        { MakeFormula(0x89000000, 0, "bad"),
            "This chord type name cannot be used. Names of chord types cannot start with '#' or 'b' to avoid "
            "ambiguity with note names (eg. G# major vs G #major).",
            true },
        { Scale(0xFFF00000, "Chromatic"), "", false },
        { Scale(0x80000000, "One"), "This scale type is invalid. It does not contain enough notes.", false },
        { Scale(0xAD500000 | 0x00080000, "x"), "This scale type is invalid.", false },
    };
    for (const Case& c : cases) {
        // Starts at the opposite of the expected flag, so the check below passes only if Message
        // wrote it.
        bool nameProblem = !c.nameProblem;
        EXPECT_EQ(Message(c.formula, &nameProblem), c.message) << c.formula.GetName();
        EXPECT_EQ(nameProblem, c.nameProblem) << c.formula.GetName();
    }
}

TEST(RynFormulaTest, DegreeStates)
{
    // States are 0 for absent, 1 for present and 2 for required; add2 holds 1, 2, 3 and 5.
    CRynFormula add2 = MakeFormula(0xA9000000, 0x08000000, "add2");
    EXPECT_EQ(add2.GetDegreeState(1), 1);
    EXPECT_EQ(add2.GetDegreeState(3), 2);
    EXPECT_EQ(add2.GetDegreeState(2), 0);
    // Making the 9 present drops the 2 and answers its index.
    EXPECT_EQ(add2.SetDegreeState(12, 1), 1);
    EXPECT_EQ(add2.GetPresentMask(), 0x89020000u);
    EXPECT_EQ(add2.SetDegreeState(12, 2), -1);
    EXPECT_EQ(add2.GetRequiredMask(), 0x08020000u);
    // With true the cycle steps back from 2 to 1; with false it goes from 1 to 2 and then wraps to
    // 0.
    EXPECT_EQ(add2.CycleDegreeState(12, true), -1);
    EXPECT_EQ(add2.GetDegreeState(12), 1);
    add2.CycleDegreeState(12, false);
    add2.CycleDegreeState(12, false);
    EXPECT_EQ(add2.GetDegreeState(12), 0);
    // The 4 is absent here: with true it cannot be required, with false it can.
    EXPECT_TRUE(add2.CanRequireDegree(3, true));
    EXPECT_FALSE(add2.CanRequireDegree(4, true));
    EXPECT_TRUE(add2.CanRequireDegree(4, false));

    CRynFormula major = Scale(0xAD500000, "Major");
    EXPECT_EQ(major.SetDegreeState(1, 1), -1);
    EXPECT_EQ(major.GetPresentMask(), 0xED500000u);
    EXPECT_EQ(major.CycleDegreeState(1, true), -1);
    EXPECT_EQ(major.GetPresentMask(), 0xAD500000u);
    EXPECT_FALSE(major.CanRequireDegree(0, true));

    AssertCapture capture;
    // Index 12 is past the twelve scale degrees, and 3 is no state. A refusal answers -1, just
    // like a change that displaces nothing, so the return value alone does not tell them apart.
    EXPECT_EQ(major.SetDegreeState(12, 1), -1);
    EXPECT_EQ(major.SetDegreeState(0, 3), -1);
    EXPECT_EQ(major.GetDegreeState(12), 0);
    EXPECT_EQ(capture.Count(), 3u);
}

TEST(RynFormulaTest, CountsAndComparisons)
{
    CRynFormula c9 = MakeFormula(0x89220000, 0x08220000, "9");
    EXPECT_EQ(c9.GetNoteCount(), 5);
    // The fifth note of 1, 3, 5, b7, 9 is the 9, fourteen semitones up and so number 15.
    EXPECT_EQ(c9.GetNthDegree(5), 15);
    EXPECT_EQ(c9.GetNthDegree(6), 0);
    EXPECT_TRUE(c9.ContainsNote(1, 3));
    EXPECT_FALSE(c9.ContainsNote(1, 6));
    CRynFormula copy;
    copy.Copy(c9);
    EXPECT_TRUE(copy.IsEqual(c9));
    copy.SetActive(false);
    EXPECT_FALSE(copy.IsEqual(c9));
    EXPECT_TRUE(copy.IsSameDefinition(c9));
    EXPECT_TRUE(CRynFormula().IsBlank());
    CRynFormula longName;
    // Set cuts a chord name to 12 characters, while ReadText keeps all 14 in TextForms.
    longName.Set(true, 0x89000000, 0, 0, "abcdefghijklmnop");
    EXPECT_EQ(longName.GetName(), "abcdefghijkl");
}

TEST(RynFormulaTest, SpellingAsDegrees)
{
    CRynFormula augmented = MakeFormula(0x88800000, 0x08800000, "+");
    CRynFormula minor = Scale(0xB5A00000, "Aeolian");
    // Note 9 is eight semitones above C: the #5 of the augmented chord but the flat sixth of
    // Aeolian, hence two spellings in modes 1 to 3. In mode 0 the third argument decides instead,
    // 0xFFFF giving the flat and 0 the sharp.
    for (int mode : { 1, 2, 3 }) {
        EXPECT_EQ(GetNoteName(augmented.SpellDegreeNote(0x0001, 9, 0xFFFF, mode)), "G#");
        EXPECT_EQ(GetNoteName(minor.SpellDegreeNote(0x0001, 9, 0, mode)), "Ab");
    }
    EXPECT_EQ(GetNoteName(augmented.SpellDegreeNote(0x0001, 9, 0xFFFF, 0)), "Ab");
    EXPECT_EQ(GetNoteName(minor.SpellDegreeNote(0x0001, 9, 0, 0)), "G#");

    // The major seventh of C sharp is B sharp, written in the octave below the C it sounds.
    CRynFormula maj7 = MakeFormula(0x89100000, 0x08100000, "maj7");
    int octave = 0;
    // A note code has the accidental in its high byte and the natural note's number in its low
    // byte: 0x0101 is C sharp, 0x010C B sharp. Mode 1 answers plain C and so leaves the octave at
    // 6.
    EXPECT_EQ(maj7.SpellDegreeWithOctave(0x0101, 1, 6, 0, 3, &octave), 0x010C);
    EXPECT_EQ(octave, 5);
    EXPECT_EQ(maj7.SpellDegreeWithOctave(0x0101, 1, 6, 0, 1, &octave), 0x0001);
    EXPECT_EQ(octave, 6);
    EXPECT_EQ(FormatPitchCode(maj7.GetPitchSpelling(0x0101, 72, 0, 3), false), "B#5");
    EXPECT_EQ(GetDegreeText(maj7.GetPitchDegreeName(0x0101, 72)), "7");
    AssertCapture capture;
    // D is no degree of maj7: its degree name comes back as 0, while its spelling falls back to
    // plain D, 0x0003.
    EXPECT_EQ(maj7.GetPitchDegreeName(0x0001, 62), 0);
    EXPECT_EQ(maj7.SpellDegreeNote(0x0001, 3, 0, 1), 0x0003);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A788@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A725@");
}

TEST(RynFormulaTest, TextForms)
{
    CRynFormula major = MakeFormula(0x89000000, 0x08000000, "maj");
    std::string text;
    major.WriteText(text, CRynFormula::kStandardForm);
    EXPECT_EQ(text, "89000000,8000000,0,6D616A,1");
    major.WriteText(text, CRynFormula::kPlainForm);
    EXPECT_EQ(text, "89000000\t8000000\t0\tmaj\t1");

    CRynFormula commas;
    // A comma in the name would split a comma-separated line; written as the hex byte 2C it
    // cannot.
    commas.Set(false, 0xAD500000, 0, 0x02000000, "a,b");
    commas.WriteText(text, CRynFormula::kStandardForm);
    EXPECT_EQ(text, "AD500000,0,2000000,612C62,0");
    CRynFormula read;
    ASSERT_TRUE(read.ReadText(text, false, CRynFormula::kStandardForm));
    EXPECT_TRUE(read.IsEqual(commas));

    CRynFormula longName;
    ASSERT_TRUE(longName.ReadText("89000000,8000000,0,6162636465666768696A6B6C6D6E,1", true, 0));
    EXPECT_EQ(longName.GetName(), "abcdefghijklmn");
    EXPECT_TRUE(longName.IsActive());
    ASSERT_TRUE(read.ReadText("89000000\t0\t0\tplain name\t0", true, CRynFormula::kPlainForm));
    EXPECT_EQ(read.GetName(), "plain name");
    EXPECT_FALSE(read.IsActive());

    const char* refused[] = {
        "89000000,8000000,0,,1", // empty name
        "89000000,8000000,0,6D616A", // four fields
        "89000001,8000000,0,6D616A,1", // bit outside the degrees
        "89000000,8000000,1000000,6D616A,1", // alternate bit outside the allowed ones
        "89000000,8000000,0,6D616,1", // odd hex name
        "89000000,8000000,0,6D61ZZ,1", // bad hex digit
        "zz,8000000,0,6D616A,1",
        "89000000,8000000,0,6D616A,x", // active is not a number
        "80000000,0,0,6D616A,1", // reads, but does not validate
        "",
    };
    for (const char* bad : refused) {
        CRynFormula formula;
        EXPECT_FALSE(formula.ReadText(bad, true, CRynFormula::kStandardForm)) << bad;
    }
    // A scale type never carries required degrees.
    CRynFormula scale;
    EXPECT_FALSE(scale.ReadText("AD500000,8000000,0,4D616A6F72,1", false, CRynFormula::kStandardForm));
    // Fields read before a failure stay in place.
    CRynFormula partial;
    EXPECT_FALSE(partial.ReadText("91000000,10000000,0,,1", true, CRynFormula::kStandardForm));
    EXPECT_EQ(partial.GetPresentMask(), 0x91000000u);
    EXPECT_EQ(partial.GetRequiredMask(), 0x10000000u);
}

TEST(RynFormulaTest, ClipboardText)
{
    CRynFormula m7 = MakeFormula(0x91200000, 0x10200000, "m7");
    EXPECT_EQ(m7.WriteClipboardText(10), "A|91200000,10200000,0,6D37,1");
    CRynFormula pasted;
    int root = -1;
    ASSERT_TRUE(pasted.ReadClipboardText("A|91200000,10200000,0,6D37,1", true, root));
    EXPECT_EQ(root, 10);
    EXPECT_TRUE(pasted.IsEqual(m7));
    ASSERT_TRUE(pasted.ReadClipboardText("0|91200000,10200000,0,6D37,1", true, root));
    EXPECT_EQ(root, 0);
    // D is 13, beyond the twelve notes, and the next text has no root prefix. The earlier paste
    // does not survive these refusals, whereas a failed ReadText leaves the fields it had already
    // read.
    EXPECT_FALSE(pasted.ReadClipboardText("D|91200000,10200000,0,6D37,1", true, root));
    EXPECT_FALSE(pasted.ReadClipboardText("91200000,10200000,0,6D37,1", true, root));
    EXPECT_EQ(pasted.GetPresentMask(), 0u);
}

} // namespace
