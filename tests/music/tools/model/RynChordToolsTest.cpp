// Synonyms, relations between chords and scales, scales for chords, next chords and
// transposition, each as a table of cases over the shipped types.
#include "framework/foundation/KepValueMap.h"
#include "music/tools/model/RynNextChordFinder.h"
#include "music/tools/model/RynPatternTransposer.h"
#include "music/tools/model/RynRelationFinder.h"
#include "music/tools/model/RynSynonymFinder.h"

#include "tests/music/tools/ToolTypeSets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace chords;

// The default flat mask: E-flat, A-flat and B-flat by their flats, the others by sharps.
constexpr uint16_t kThreeFlats = notes::Eb | notes::Ab | notes::Bb;

std::vector<uint32_t> Keys(const CKepValueMap& list)
{
    std::vector<uint32_t> keys;
    for (int i = 0; i < list.GetCount(); ++i)
        keys.push_back(list.GetKeyAt(i));
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> Texts(const std::vector<RynToolEntry>& entries)
{
    std::vector<std::string> texts;
    for (const RynToolEntry& entry : entries)
        texts.push_back(entry.text);
    return texts;
}

class RynChordToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadToolSet(chords_, true);
        LoadToolSet(scales_, false);
        LoadToolSet(level1Scales_, false, 1);
    }

    std::string Symbol(uint32_t pattern, bool scale = false) const
    {
        return (scale ? scales_ : chords_).FormatChordSymbol(pattern, 0, false);
    }

    CRynFormulaSettings chords_;
    CRynFormulaSettings scales_;
    CRynFormulaSettings level1Scales_;
};

TEST_F(RynChordToolsTest, SynonymsAreTheTypesAndRootsWithTheSameNotes)
{
    CRynSynonymFinder finder(chords_);
    std::vector<uint32_t> bases;
    finder.ListBaseTypes(bases);
    // Types whose notes no other type holds at any root are not offered.
    EXPECT_NE(std::find(bases.begin(), bases.end(), kSix | 1), bases.end());
    EXPECT_NE(std::find(bases.begin(), bases.end(), kDim7 | 1), bases.end());
    EXPECT_EQ(std::find(bases.begin(), bases.end(), kMaj | 1), bases.end());
    for (uint32_t base : bases)
        EXPECT_EQ(RynGetPatternRoot(base), 1u);

    struct Case {
        uint32_t base;
        std::vector<std::string> synonyms;
    } cases[] = {
        {kSix | 1, {"Am7"}},
        {kDim7 | 1, {"D#dim7", "F#dim7", "Adim7"}},
        {kMin7 | 1, {"D#6"}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> synonyms;
        finder.ListSynonyms(c.base, synonyms);
        std::vector<std::string> names;
        for (uint32_t synonym : synonyms)
            names.push_back(Symbol(synonym));
        EXPECT_EQ(names, c.synonyms) << Symbol(c.base);
    }
    std::vector<uint32_t> none;
    EXPECT_EQ(finder.ListSynonyms(0, none), 0);
}

TEST_F(RynChordToolsTest, ASynonymsRootReadsAsADegreeOfTheBaseInTheKey)
{
    CRynSynonymFinder finder(chords_);
    const uint32_t c6 = kSix | 1;
    const uint32_t am7 = kMin7 | 10;
    EXPECT_EQ(finder.GetSynonymRootText(c6, am7, 0, 0, 1), "(VI)");
    EXPECT_EQ(finder.GetSynonymRootText(c6, am7, 1, 0, 1), "A");
    EXPECT_EQ(finder.GetSynonymRootText(c6, am7, 3, 0, 1), "B"); // in D the sixth is B
    EXPECT_EQ(finder.GetSynonymRootText(c6, 0, 3, 0, 1), "");
    EXPECT_EQ(CRynSynonymFinder::InKey(am7, 3), kMin7 | 12); // moved up a tone with the key
    EXPECT_EQ(CRynSynonymFinder::InKey(c6, 0), 0u);
}

// Played, a base and its synonym sound in one register: the synonym starts above the key
// root's start, whatever the order of their notes in the octave.
TEST_F(RynChordToolsTest, ASynonymPlaysInTheRegisterOfItsBase)
{
    const uint32_t am7 = kMin7 | 10; // A minor seventh: the synonym of C sixth
    const struct {
        bool synonym;
        int keyRoot;
        int partPitch;
        int keyRootPitch;
        int start;
    } cases[] = {
        {false, 10, 128, 69, 69}, // the base at the key root A
        {true, 10, 128, 69, 78},  // its synonym on F#, above A 69: F# 78, not F# 66
        {true, 1, 128, 60, 69},   // in C the synonym on A lies above C 60 anyway
        {true, 3, 128, 62, 71},   // in D on B
        {false, 10, 64, 0, 58},   // a chord part's sound: half an octave under its pitch
        {true, 10, 64, 0, 67},    // the synonym raised by its root's distance from C (9)
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRynSynonymFinder::PlayStartPitch(c.synonym, am7, c.keyRoot, c.partPitch, c.keyRootPitch), c.start)
            << c.synonym << " " << c.keyRoot << " " << c.partPitch;
}

TEST_F(RynChordToolsTest, ScalesForChordsComeByTheShareOfChordsTheyHold)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> chords;
        bool hideSynonyms;
        std::vector<std::string> firstLines;
    } cases[] = {
        {"one chord: every scale that holds it, in the set's order", {kMaj | 1}, false,
            {" C Major\t100%", " F Major\t100%", " G Major\t100%"}},
        {"C and D: both in G major and its modes first", {kMaj | 1, kMaj | 3}, true,
            {" G Major\t100%", " F Major\t50%"}},
        {"a chord counted twice", {kMaj | 1, kMaj | 1, kDom7 | 8}, true, {" C Major\t100%", " G Major\t67%"}},
    };
    for (const Case& c : cases) {
        std::vector<RynToolEntry> found;
        CRynRelationFinder::FindScalesForChords(c.chords, c.hideSynonyms, level1Scales_, 0, found);
        std::vector<std::string> texts = Texts(found);
        texts.resize(std::min(texts.size(), c.firstLines.size()));
        EXPECT_EQ(texts, c.firstLines) << c.what;
    }
    std::vector<RynToolEntry> found;
    EXPECT_EQ(CRynRelationFinder::FindScalesForChords({}, true, level1Scales_, 0, found), 0);
}

TEST_F(RynChordToolsTest, HidingSynonymScalesKeepsOneScaleForEachSetOfNotes)
{
    std::vector<RynToolEntry> all;
    std::vector<RynToolEntry> kept;
    CRynRelationFinder::FindScalesForChords({kMin | 10}, false, scales_, 0, all);
    CRynRelationFinder::FindScalesForChords({kMin | 10}, true, scales_, 0, kept);
    EXPECT_LT(kept.size(), all.size());
    std::vector<uint16_t> notes;
    for (const RynToolEntry& entry : kept)
        notes.push_back(RynGetPatternPitchClasses(entry.pattern));
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(std::adjacent_find(notes.begin(), notes.end()), notes.end());
    // C major and A aeolian hold the same notes: C major comes first in the set and stays.
    const auto has = [&kept, this](const std::string& symbol) {
        return std::any_of(kept.begin(), kept.end(),
            [&](const RynToolEntry& entry) { return Symbol(entry.pattern, true) == symbol; });
    };
    EXPECT_TRUE(has("C Major"));
    EXPECT_FALSE(has("A Aeolian"));
}

TEST_F(RynChordToolsTest, RelationsMarkChordsInsideScalesAndScalesAroundChords)
{
    CKepValueMap marks;
    CRynFormulaSettings triads;
    LoadToolSet(triads, true, 1);
    CRynRelationFinder::MarkChordsOfScales({0xAD500000 | 1}, triads, marks); // C major
    EXPECT_EQ(Keys(marks), (std::vector<uint32_t>{kMaj | 1, kMaj | 6, kMaj | 8, kMin | 3, kMin | 5, kMin | 10}));
    // Two chords: each scale is weighted by how many of them it holds.
    CRynRelationFinder::MarkScalesOfChords({kMaj | 1, kMaj | 3}, level1Scales_, marks);
    EXPECT_EQ(marks.GetValue(0xAD500000 | 8), 2);  // G major holds C and D
    EXPECT_EQ(marks.GetValue(0xAD500000 | 1), 1);  // C major only C
    EXPECT_FALSE(marks.Has(0xAD500000 | 2));       // C# major neither
    CRynRelationFinder::MarkScalesOfChords({}, level1Scales_, marks);
    EXPECT_EQ(marks.GetCount(), 0);
}

TEST_F(RynChordToolsTest, NextChordSiblingsDifferByTheChosenNumberOfNotes)
{
    CRynFormulaSettings level2;
    LoadToolSet(level2, true, 2);
    CKepValueMap siblings;
    const auto symbols = [&](const CKepValueMap& list) {
        std::vector<std::string> names;
        for (uint32_t key : Keys(list))
            names.push_back(level2.FormatChordSymbol(key, 0, false));
        std::sort(names.begin(), names.end());
        return names;
    };
    CRynNextChordFinder::FindSiblings(kMaj | 1, 0, true, level2, siblings);
    EXPECT_EQ(symbols(siblings), std::vector<std::string>{"Cmaj"});
    CRynNextChordFinder::FindSiblings(kMaj | 1, 1, true, level2, siblings);
    std::vector<std::string> names = symbols(siblings);
    for (const char* expected : {"Cmaj", "Am", "Em", "Cm", "Csus4", "Csus2"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(std::find(names.begin(), names.end(), "C7"), names.end()); // four notes: not the same size
    CRynNextChordFinder::FindSiblings(kMaj | 1, 1, false, level2, siblings);
    names = symbols(siblings);
    for (const char* expected : {"C6", "Cmaj7", "C7", "Am", "Cadd9"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(CRynNextChordFinder::FindSiblings(kMaj, 1, true, level2, siblings), 0); // no root
}

TEST_F(RynChordToolsTest, TransposingMovesEveryRootByTheIntervalBetweenTheKeys)
{
    struct Case {
        int from;
        int to;
        std::vector<uint32_t> source;
        std::vector<std::string> result;
    } cases[] = {
        {1, 3, {kMaj | 1, kMin | 12}, {" Dmaj", " C#m"}},
        {3, 1, {kMaj | 1, kMin | 3}, {" Bbmaj", " Cm"}},
        {5, 5, {kDom7 | 8, kMaj7 | 2}, {" G7", " C#maj7"}},
        {12, 1, {kMaj | 12}, {" Cmaj"}},
        {1, 12, {kMaj | 1}, {" Bmaj"}},
    };
    for (const Case& c : cases) {
        std::vector<RynToolEntry> result;
        CRynPatternTransposer::TransposeList(c.source, c.from, c.to, chords_, kThreeFlats, result);
        EXPECT_EQ(Texts(result), c.result) << c.from << " to " << c.to;
    }
}

} // namespace
