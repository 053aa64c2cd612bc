/*
 * Checks the search that turns a set of sounding notes into ranked chord or scale names. Notes go
 * in as a 16-bit mask with C in the top bit, or as MIDI pitches; each result is a pattern, a
 * degree mask with the root number in its low four bits, plus a word saying how well it fits. The
 * matcher keeps the results of its last search, which the tests read by index, as text, or through
 * PickByNotes, so a search must come before any of these. Which chords can be found depends on the
 * type set passed in.
 */
#include "framework/foundation/KepValueMap.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPitchArray.h"

#include "AssertCapture.h"
#include "StandardTypeSets.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t C = 0x8000, D = 0x2000, E = 0x0800, F = 0x0400, G = 0x0100, A = 0x0040, B = 0x0010;

class RynMatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadStandardSet(m_level2, true, 2);
        LoadStandardSet(m_allChords, true, 3);
        LoadStandardSet(m_scales, false, 2);
    }

    // Writes each result as its symbol, then -n for n missing notes, then ! when bit 0x80 is
    // clear, which means a required note is missing.
    std::string Results(const CRynMatcher& matcher, const CRynFormulaSettings& types)
    {
        std::string text;
        for (int i = 0; i < matcher.GetCount(); ++i) {
            const CRynMatch& match = matcher.GetMatch(i);
            if (i > 0)
                text += " ";
            text += types.FormatChordSymbol(match.GetPattern(), 0, false);
            if (match.GetMissingCount() > 0)
                text += "-" + std::to_string(match.GetMissingCount());
            if ((match.GetWord() & 0x80) == 0)
                text += "!";
        }
        return text;
    }

    static CRynPitchArray Pitches(std::initializer_list<uint8_t> pitches)
    {
        CRynPitchArray array;
        for (uint8_t pitch : pitches)
            array.Add(pitch);
        return array;
    }

    CRynFormulaSettings m_level2;
    CRynFormulaSettings m_allChords;
    CRynFormulaSettings m_scales;
};

TEST_F(RynMatcherTest, MatchWordAndRankKeys)
{
    // The word joins the missing degrees, bit 0x80 when no required note is missing, and the
    // count: 0x01000000 + 0x80 + 1. Lower rank keys are better: the count, plus 0x100 for a
    // missing required note. With true the word itself is a score, so the key is 0xFFFF minus it,
    // held at 0 for large scores.
    CRynMatch complete(0x89200001, 0x01000000, false);
    EXPECT_EQ(complete.GetWord(), 0x01000081u);
    EXPECT_EQ(complete.GetMissingCount(), 1);
    EXPECT_EQ(complete.GetMissingMask(), 0x01000000u);
    EXPECT_EQ(complete.GetRankKey(false), 1);
    CRynMatch incomplete(0x89200001, 0x00200000, true);
    EXPECT_EQ(incomplete.GetRankKey(false), 0x101);
    EXPECT_EQ(CRynMatch(0xAD500001, 3).GetRankKey(true), 0xFFFC);
    EXPECT_EQ(CRynMatch(0xAD500001, 0x12345).GetRankKey(true), 0);
    CRynMatcher matcher;
    EXPECT_EQ(matcher.GetBestRank(), 0xFFFF);
    matcher.AddMatch(0x89200001, 0x00200000, true);
    EXPECT_EQ(matcher.AddMatchWord(0x89000001, 0x80), 1);
    // The answer is the key of the first entry; the second, with nothing missing, would rank
    // better but is not looked for.
    EXPECT_EQ(matcher.GetBestRank(), 0x101);
    std::vector<uint32_t> patterns;
    matcher.GetPatterns(patterns);
    EXPECT_EQ(patterns, (std::vector<uint32_t> { 0x89200001, 0x89000001 }));
    matcher.Truncate(1);
    EXPECT_EQ(matcher.GetCount(), 1);
    AssertCapture capture;
    EXPECT_EQ(matcher.GetMatch(3).GetPattern(), 0u);
    EXPECT_EQ(capture.Faults().at(0).substr(0, 5), "A274@");
}

TEST_F(RynMatcherTest, RealChords)
{
    struct Case {
        std::initializer_list<uint8_t> pitches;
        int matchType, tolerance;
        const CRynFormulaSettings* types;
        const char* expected;
    };
    // The two numbers are the match type and how many chord notes may be missing. C, E and B flat
    // with one allowed give C7 without its G and F#7b5 without its root. With none allowed, C, C
    // sharp and D fit no chord.
    const Case cases[] = {
        { { 60, 64, 67 }, 1, 0, &m_level2, "Cmaj" }, // triad
        { { 52, 55, 60 }, 1, 0, &m_level2, "Cmaj" }, // first inversion
        { { 55, 60, 63 }, 1, 0, &m_level2, "Cm" }, // second inversion
        { { 60, 64, 67, 70 }, 1, 0, &m_level2, "C7" }, // seventh
        { { 59, 62, 65, 67 }, 1, 0, &m_level2, "G7" }, // inverted seventh
        { { 60, 63, 66, 69 }, 1, 0, &m_level2, "Cdim7 D#dim7 F#dim7 Adim7" }, // symmetric: bass first
        { { 60, 64, 67, 70, 74 }, 1, 0, &m_allChords, "C9" }, // extension
        { { 62, 65, 69, 72, 76 }, 1, 0, &m_allChords, "Dm9" }, // minor extension
        { { 57, 60, 64, 67 }, 1, 0, &m_level2, "Am7 C6" }, // ambiguous: A in the bass
        { { 60, 64, 67, 69 }, 1, 0, &m_level2, "C6 Am7" }, // ambiguous: C in the bass
        { { 60, 64, 70 }, 1, 1, &m_level2, "C7-1 F#7b5-1" }, // incomplete: the root-less reading last
        { { 60, 64, 67 }, 1, 1, &m_level2, "Cmaj Am7-1 G#maj7#5-1" },
        { { 60, 61, 62 }, 1, 0, &m_level2, "" },
    };
    for (const Case& c : cases) {
        CRynMatcher matcher;
        CRynPitchArray pitches = Pitches(c.pitches);
        int count = matcher.MatchPitches(pitches, c.matchType, 10, c.tolerance, *c.types);
        EXPECT_EQ(count, matcher.GetCount());
        EXPECT_EQ(Results(matcher, *c.types), c.expected) << int(*c.pitches.begin());
    }
}

TEST_F(RynMatcherTest, MissingNotesAndRequiredDegrees)
{
    CRynMatcher matcher;
    EXPECT_EQ(matcher.FindPatterns(C | E | G, 1, 10, 0, false, m_level2), 1);
    EXPECT_EQ(matcher.GetMatch(0).GetPattern(), 0x89000001u);
    EXPECT_EQ(matcher.FindPatterns(C | E, 1, 10, 1, false, m_level2), 3);
    EXPECT_EQ(Results(matcher, m_level2), "Cmaj-1 Am-1 G#+-1");
    EXPECT_EQ(matcher.GetMatch(0).GetMissingMask(), 0x01000000u);
    EXPECT_EQ(matcher.GetMatch(1).GetMissingMask(), 0x80000000u);
    // Type 2 also keeps the readings whose missing note is required, after every complete one.
    matcher.FindPatterns(C | E, 2, 10, 1, false, m_level2);
    EXPECT_EQ(matcher.GetCount(), 6);
    // Equal keys keep the order the selection sort leaves them in (E+ was swapped ahead of C+).
    EXPECT_EQ(Results(matcher, m_level2), "Cmaj-1 Am-1 G#+-1 E+-1! C+-1! Cmajb5-1!");
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(matcher.GetMatch(i).GetRankKey(false), 0x101);
    EXPECT_EQ(matcher.GetBestRank(), 1);
}

TEST_F(RynMatcherTest, MaximumCountsAndSizeGroups)
{
    CRynMatcher matcher;
    // With a root, the first size group that has results is searched to its end.
    EXPECT_EQ(matcher.FindPatternsWithRoot(C | E, 1, 2, 1, 1, false, true, m_level2), 3);
    EXPECT_EQ(Results(matcher, m_level2), "Cmaj-1 C+-1! Cmajb5-1!");
    EXPECT_EQ(matcher.FindPatterns(C | E, 2, 1, 1, false, m_level2), 1);
    EXPECT_EQ(Results(matcher, m_level2), "Cmaj-1");
    // Other roots are tried only when the given root fell short.
    EXPECT_EQ(matcher.FindPatternsWithRoot(C | E, 10, 1, 5, 1, true, true, m_level2), 3);
    EXPECT_EQ(Results(matcher, m_level2), "Am-1 Cmaj-1 G#+-1");
    EXPECT_EQ(matcher.FindPatternsWithRoot(C | E, 10, 1, 1, 1, true, true, m_level2), 1);
    // Without a root note (0) every root is searched, once, with or without the other-roots flag.
    for (const bool otherRoots : {false, true}) {
        EXPECT_EQ(matcher.FindPatternsWithRoot(C | E, 0, 1, 5, 1, otherRoots, true, m_level2), 3) << otherRoots;
        EXPECT_EQ(Results(matcher, m_level2), "Cmaj-1 Am-1 G#+-1") << otherRoots;
    }
}

TEST_F(RynMatcherTest, SynonymsAndNeighbours)
{
    CRynMatcher matcher;
    // Type 4, tolerance 0: every type with the same notes.
    EXPECT_EQ(matcher.FindPatterns(C | E | G | A, 4, 10, 0, false, m_level2), 2);
    EXPECT_EQ(Results(matcher, m_level2), "Am7 C6"); // in the order of the set
    EXPECT_EQ(matcher.FindPatterns(C | E | G | A, 4, 10, 0, true, m_level2), 1);
    // Type 3: the triads inside C major seventh.
    matcher.FindPatterns(C | E | G | B, 3, 10, 0, false, m_level2);
    EXPECT_EQ(Results(matcher, m_level2), "Cmaj7");
    // For type 3 the tolerance counts given notes the chord may leave out: Cmaj omits B and Em
    // omits C.
    matcher.FindPatterns(C | E | G | B, 3, 10, 1, false, m_level2);
    EXPECT_EQ(Results(matcher, m_level2), "Cmaj Em Cmaj7");
    // Type 5: exactly one note away, whatever the size.
    matcher.FindPatterns(C | E | G, 5, 40, 1, false, m_level2);
    std::string oneAway = Results(matcher, m_level2);
    EXPECT_NE(oneAway.find("C7"), std::string::npos);
    EXPECT_NE(oneAway.find("Cm"), std::string::npos);
    // The trailing space keeps longer names such as Cmaj7 from counting as Cmaj.
    EXPECT_EQ(oneAway.find("Cmaj "), std::string::npos);
}

TEST_F(RynMatcherTest, ScalesForChords)
{
    CRynMatcher matcher;
    const std::vector<uint16_t> chords = { C | E | G, F | A | C, G | B | D | F };
    EXPECT_EQ(matcher.FindScalesForChords(chords, 2, 3, 12, true, m_scales), 3);
    EXPECT_EQ(m_scales.FormatChordSymbol(matcher.GetMatch(0).GetPattern(), 0, false), "C Major");
    // For scales the word is the number of chords that fit. These three chords together use
    // exactly the seven notes of C major, so it scores 3 of 3.
    EXPECT_EQ(matcher.GetMatch(0).GetWord(), 3u);
    EXPECT_EQ(CRynMatcher::GetMatchShareText(matcher.GetMatch(0), ' ', 0, 3, m_scales), "C Major 100%");
    matcher.FindScalesForChords(chords, 2, 200, 12, false, m_scales);
    // Starting at the number of chords also bounds the first result, not just the falling order
    // after it.
    uint32_t previous = 3;
    bool sawTwo = false;
    for (int i = 0; i < matcher.GetCount(); ++i) {
        uint32_t word = matcher.GetMatch(i).GetWord();
        EXPECT_LE(word, previous);
        previous = word;
        if (word == 2 && !sawTwo) {
            sawTwo = true;
            EXPECT_EQ(CRynMatcher::GetMatchShareText(matcher.GetMatch(i), ',', 0, 3, m_scales).substr(
                          CRynMatcher::GetMatchShareText(matcher.GetMatch(i), ',', 0, 3, m_scales).find(',')),
                ",67%");
        }
    }
    EXPECT_TRUE(sawTwo);
    // Synonyms removed: every scale holding the three chords has the notes of C major.
    matcher.FindScalesForChords(chords, 2, 200, 12, true, m_scales);
    int allThree = 0;
    for (int i = 0; i < matcher.GetCount(); ++i)
        allThree += matcher.GetMatch(i).GetWord() == 3 ? 1 : 0;
    EXPECT_EQ(allThree, 1);
}

TEST_F(RynMatcherTest, ResultTexts)
{
    CRynMatch c7(0x89200001, 0x01000000, false);
    EXPECT_EQ(CRynMatcher::GetMatchText(c7, ' ', 0, m_level2), "C7 75%");
    // The mask 0x01020000 takes the 5 and the 9 from five notes, leaving 3 of 5, or 60%.
    CRynMatch c9(0x89220001, 0x01020000, false);
    EXPECT_EQ(CRynMatcher::GetMatchText(c9, ',', 0, m_allChords), "C9,60%");
    EXPECT_EQ(CRynMatcher::GetMatchDetails(c9, " no ", true, ';', 0, 1, m_allChords), "C9 no 5=G;9=D");
    EXPECT_EQ(CRynMatcher::GetMatchDetails(c9, " no ", false, ';', 0, 1, m_allChords), "C9 no G;D");
    // Nine semitones above B flat sounds as G, but the set names that degree bb7, so it is spelled
    // as a seventh: A double flat.
    CRynMatch bbDim7(0x9240000B, 0x00400000, true);
    EXPECT_EQ(CRynMatcher::GetMatchDetails(bbDim7, ":", true, ' ', 0xFFFF, 3, m_level2), "Bbdim7:bb7=Abb");
    EXPECT_EQ(CRynMatcher::GetMatchDetails(CRynMatch(0x89000001, 0, false), ":", true, ' ', 0, 1, m_level2),
        "Cmaj");
    AssertCapture capture;
    CRynMatch inactive(0x89220001, 0x01000000, false);
    CRynMatcher::GetMatchDetails(inactive, ":", true, ' ', 0, 1, m_level2);
    EXPECT_EQ(capture.Faults().at(0).substr(0, 4), "A63@");
}

TEST_F(RynMatcherTest, PitchesWithEmptySlotsAreRefused)
{
    AssertCapture capture;
    CRynMatcher matcher;
    // 128 marks an empty slot. It is reported, yet the other three pitches still give C major.
    CRynPitchArray pitches = Pitches({ 60, 128, 67, 64 });
    EXPECT_EQ(matcher.MatchPitches(pitches, 1, 5, 0, m_level2), 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A862@");
}

} // namespace

namespace {

TEST_F(RynMatcherTest, PickByNoteWeights)
{
    CRynMatcher matcher;
    ASSERT_EQ(matcher.FindPatterns(C | E, 1, 10, 1, false, m_level2), 3); // Cmaj, Am, G#+
    struct Case {
        std::vector<std::pair<uint32_t, int32_t>> weights;
        int root;
        uint16_t preferred;
        int expected;
    };
    // Notes are tried from the heaviest weight down, each keeping the results that contain it; a
    // note that would leave none is passed over. With G sharp at 6 and A at 4, G sharp leaves G#+,
    // and A is then ignored. The root and the preferred note mask narrow the choice in the cases
    // without weights.
    const Case cases[] = {
        { { { 5, 5 }, { 1, 3 } }, 0, 0, 0 }, // every result holds E and C: the first
        { { { 8, 4 }, { 5, 2 } }, 0, 0, 0 }, // G: only C major
        { { { 10, 4 } }, 0, 0, 1 }, // A: only A minor
        { { { 9, 6 }, { 10, 4 } }, 0, 0, 2 }, // G sharp first, then A would leave none
        { { { 12, 9 } }, 0, 0, 0 }, // B: nobody, the first remaining
        { {}, 9, 0, 2 },
        { {}, 4, 0, 0 }, // a root no result has
        { {}, 0, C | E | A, 1 },
    };
    for (const Case& c : cases) {
        CKepValueMap weights;
        for (const auto& [note, weight] : c.weights)
            weights.SetAt(note, weight);
        EXPECT_EQ(matcher.PickByNotes(weights, c.root, c.preferred), c.expected);
    }
    CKepValueMap list;
    matcher.FillPatternList(list, false);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetValue(0x89000001), 1);
    matcher.FillPatternList(list, true);
    EXPECT_EQ(list.GetValue(0x89000001), int32_t(0x01000081));
    AssertCapture capture;
    CRynMatcher empty;
    // The 0 returned here is no usable index, so callers must make sure there are results first.
    EXPECT_EQ(empty.PickByNotes(list, 0, 0), 0);
    EXPECT_EQ(capture.Faults().at(0).substr(0, 5), "A400@");
}

} // namespace
