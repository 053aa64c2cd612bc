/*
 * Checks the replacement of a chord whose type is switched off by an active type on the same root.
 * Chords are built from a full formula set, simplified against a narrower set made in each test,
 * and compared by their printed symbols. A chord value of 0 stands for no chord throughout.
 */
#include "music/exchange/ImportSimplerChord.h"

#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynStandardFormulas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ImportSimplerChordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before each test, so the standard tables are in place before any formula set
        // is initialised.
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_every.Init(1, 3);
    }

    // The chord of the named type on the root (1-12, C = 1), from the whole set.
    uint32_t Chord(const char* type, uint8_t root) const
    {
        const int32_t index = m_every.FindIndexByName(type);
        EXPECT_GE(index, 0) << type;
        // A failed EXPECT does not leave the function, so a missing type returns 0 here rather
        // than reaching GetAt with a negative index.
        return index < 0 ? 0 : RynMakePattern(root, m_every.GetAt(index)->GetPresentMask());
    }

    // The simplified chord's symbol, "-" for none.
    std::string Simpler(uint32_t chord, const CRynFormulaSettings& formulas) const
    {
        const uint32_t simpler = ImportSimplerChord(chord, formulas);
        return simpler != 0 ? formulas.FormatChordSymbol(simpler, 4256, true) : "-";
    }

    // Holds the types that the set under test may have switched off, so their chords can still be
    // built.
    CRynFormulaSettings m_every;
};

TEST_F(ImportSimplerChordTest, ChordsOfTypesNotOfferedBecomeTheActiveTypeOnTheirRoot)
{
    CRynFormulaSettings beginner;
    beginner.Init(1, 1);
    // The first level with the diminished triad switched on as well.
    CRynFormulaSettings withDim;
    withDim.Init(1, 1);
    withDim.SetActive(withDim.FindIndexByName("dim"), true);
    struct Case {
        const char* type;
        uint8_t root;
        const char* beginner;
        const char* withDim;
    };
    // The third weighs most: m7b5 on B becomes Bm when only major and minor are offered, and Bdim
    // once a type matching its flat fifth is active too. Without a third, as in sus4, sus2 and 5,
    // the result is major. Types already active come back unchanged.
    const Case cases[] = {
        {"7", 8, "Gmaj", "Gmaj"},          {"maj7", 1, "Cmaj", "Cmaj"},      {"6", 1, "Cmaj", "Cmaj"},
        {"m7", 3, "Dm", "Dm"},             {"m7", 10, "Am", "Am"},           {"m(maj7)", 10, "Am", "Am"},
        {"m7b5", 12, "Bm", "Bdim"},        {"dim", 12, "Bm", "Bdim"},        {"dim7", 12, "Bm", "Bdim"},
        {"sus4", 1, "Cmaj", "Cmaj"},       {"7sus4", 8, "Gmaj", "Gmaj"},     {"sus2", 3, "Dmaj", "Dmaj"},
        {"+", 1, "Cmaj", "Cmaj"},          {"5", 5, "Emaj", "Emaj"},         {"13", 8, "Gmaj", "Gmaj"},
        {"m9", 3, "Dm", "Dm"},             {"maj", 6, "Fmaj", "Fmaj"},       {"m", 5, "Em", "Em"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " on " + std::to_string(c.root));
        const uint32_t chord = Chord(c.type, c.root);
        EXPECT_EQ(Simpler(chord, beginner), c.beginner);
        EXPECT_EQ(Simpler(chord, withDim), c.withDim);
    }
}

TEST_F(ImportSimplerChordTest, NoActiveTypeSharingTheThirdOrFifthNamesNothing)
{
    // Only the diminished triad on: an augmented chord shares neither its third nor its
    // fifth, and stays without a chord rather than being called diminished.
    CRynFormulaSettings onlyDim;
    onlyDim.Init(1, 3);
    // Every type is set explicitly, on or off, so nothing that Init switched on stays active
    // beside dim.
    for (int i = 0; i < onlyDim.GetCount(); ++i)
        onlyDim.SetActive(i, onlyDim.GetAt(i)->GetName() == "dim");
    // C augmented is C, E, G sharp and C diminished is C, E flat, G flat: only the root is common,
    // which is not enough for a match.
    EXPECT_EQ(Simpler(Chord("+", 1), onlyDim), "-");
    EXPECT_EQ(Simpler(Chord("m7b5", 12), onlyDim), "Bdim");
    // No chord in gives no chord out, whatever is active.
    EXPECT_EQ(ImportSimplerChord(0, onlyDim), 0u);
}

} // namespace
