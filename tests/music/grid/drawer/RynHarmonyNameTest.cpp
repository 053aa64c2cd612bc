#include <gtest/gtest.h>

#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/grid/drawer/RynHarmonyName.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynStandardFormulas.h"

#include <string>

namespace {

// Every chord type of the program's table, active or not.
void InitAllChordTypes(CRynFormulaSettings& chords)
{
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                g_rynStandardScales);
    chords.Init(1, 3);
}

// Every chord type over every root, with every one of its tones as the slash bass, spelled
// with flats and with sharps: the name reads back as that chord with that bass, whether the
// tone is the 3rd or the 9th, 11th or 13th of the type.
TEST(HarmonyName, EverySlashBassOnAChordToneKeepsItsType)
{
    CRynFormulaSettings chords;
    InitAllChordTypes(chords);
    for (int i = 0; i < chords.GetCount(); ++i) {
        const CRynFormula* type = chords.GetAt(i);
        for (int root = 1; root <= 12; ++root) {
            const uint32_t pattern = RynMakePattern(uint8_t(root), type->GetPresentMask());
            const uint16_t classes = RynGetPatternPitchClasses(pattern);
            for (int bass = 1; bass <= 12; ++bass) {
                if ((classes & (0x8000 >> (bass - 1))) == 0)
                    continue;
                for (uint16_t preference : {uint16_t(0), uint16_t(0xFFFF)}) {
                    const std::string text = GetNoteName(SpellNote(root, preference)) + type->GetName() + "/" +
                                             GetNoteName(SpellNote(bass, preference));
                    RynHarmonyName name;
                    ASSERT_TRUE(RynParseHarmonyName(text, chords, name)) << text;
                    EXPECT_EQ(name.pattern, pattern) << text;
                    EXPECT_EQ(name.bassPitch, 48 + bass - 1) << text;
                }
            }
        }
    }
}

TEST(HarmonyName, RootsSlashBassesAndRefusals)
{
    CRynFormulaSettings chords;
    InitAllChordTypes(chords);
    struct Case {
        const char* text;
        bool ok;
        uint32_t mask;   // the type's interval mask
        uint8_t root;    // pitch class of the root
        uint16_t code;   // the root as spelled
        uint8_t bass;
    };
    const Case cases[] = {
        {"Cadd9/D", true, 0x89020000, 1, 0x0001, 50},    // the 9th in the bass
        {"G13/E", true, 0, 8, 0x0008, 52},               // the 13th
        {"Fb/Ab", true, 0x89000000, 5, 0xFF06, 56},      // a white key spelled with a flat
        {"E#7/B#", true, 0, 6, 0x0105, 48},
        {"C/B", true, 0x89100000, 1, 0x0001, 59},        // a bass outside the triad names Cmaj7
        {"G/F", true, 0x89200000, 8, 0x0008, 53},        // G7 over its seventh
        {"F/G", true, 0x89020000, 6, 0x0006, 55},        // no type adds a 2nd to F: Fadd9 over G
        {"Am/B", true, 0x91020000, 10, 0x000A, 59},      // Amadd9 over B
        {"Cadd9/F", false, 0, 0, 0, 0},                  // no type adds an 11th to add9
        {"H7", false, 0, 0, 0, 0},
        {"C/X", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RynHarmonyName name;
        ASSERT_EQ(RynParseHarmonyName(c.text, chords, name), c.ok) << c.text;
        if (!c.ok)
            continue;
        if (c.mask != 0)
            EXPECT_EQ(RynGetPatternMask(name.pattern), c.mask) << c.text;
        EXPECT_EQ(RynGetPatternRoot(name.pattern), c.root) << c.text;
        EXPECT_EQ(name.rootCode, c.code) << c.text;
        EXPECT_EQ(name.bassPitch, c.bass) << c.text;
    }
}

}  // namespace
