#include "music/exchange/RynImportMap.h"

#include "music/events/RynSegmentEvent.h"
#include "music/exchange/ImportMapFill.h"
#include "music/tracks/RynMelodyArray.h"

#include "framework/foundation/KepValueMap.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/theory/RynStandardFormulas.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

CRynPitchArray Pitches(const std::vector<int>& values)
{
    CRynPitchArray array;
    for (int v : values)
        array.Add(uint8_t(v));
    return array;
}

// "start:pitches" of every slice, attacked pitches marked with "*".
std::string Describe(const CRynImportMap& map)
{
    std::string text;
    for (int i = 0; i < map.GetCount(); ++i) {
        const ImportSlice& slice = map.GetSlice(i);
        text += std::to_string(slice.start) + ":";
        for (int n = 0; n < slice.noteCount; ++n)
            text += (n > 0 ? "," : "") + std::to_string(slice.pitches[n]) + (slice.attacks[n] ? "*" : "");
        text += " ";
    }
    return text;
}

class ImportMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_chords.Init(1, 3);
        m_bars.Reset(144);
        m_bars.AppendBars(0x0404, 8);
    }
    std::string Symbol(uint32_t pattern) const { return m_chords.FormatChordSymbol(pattern, 4256, true); }

    CRynFormulaSettings m_chords;
    CRynTimeSigArray m_bars;
};

} // namespace

TEST_F(ImportMap, SlicesMergeAttacksAndJoinNeighboursThatAddNothing)
{
    CRynImportMap map;
    map.Clear(4608);
    map.AddSlice(0, Pitches({}), Pitches({}));
    map.AddSlice(480, Pitches({}), Pitches({60, 64, 67}));
    map.AddSlice(960, Pitches({64, 67}), Pitches({}));
    map.AddSlice(1200, Pitches({64}), Pitches({64, 72}));
    EXPECT_EQ(Describe(map), "0: 480:60*,64*,67* 960:64,67 1200:64*,72* ");
    map.RemoveEmpty();
    // The first chord reaches back to the start.
    EXPECT_EQ(Describe(map), "0:60*,64*,67* 960:64,67 1200:64*,72* ");
    EXPECT_EQ(map.GetSlice(0).lastOnset, 480);
    map.MergeSubsets(false);
    EXPECT_EQ(Describe(map), "0:60*,64*,67* 1200:64*,72* ");
    EXPECT_EQ(map.GetRange(1).first, 1200);
    EXPECT_EQ(map.GetRange(1).last, 4608);

    CRynImportMap equal;
    equal.Clear(960);
    equal.AddSlice(0, Pitches({}), Pitches({60, 64}));
    equal.AddSlice(480, Pitches({}), Pitches({60, 64}));
    equal.MergeSubsets(false);
    EXPECT_EQ(equal.GetCount(), 2);
    equal.MergeSubsets(true);
    EXPECT_EQ(Describe(equal), "0:60*,64* ");
    EXPECT_EQ(equal.GetSlice(0).lastOnset, 480);
}

TEST_F(ImportMap, LimitsDropsHeldNotesAndCountsStatistics)
{
    CRynImportMap map;
    map.Clear(1000);
    map.AddSlice(0, Pitches({}), Pitches({48, 52, 55, 60, 64}));
    map.AddSlice(500, Pitches({48, 52}), Pitches({67}));
    map.AddSlice(520, Pitches({48}), Pitches({}));
    ImportMapStatistics statistics;
    map.GetStatistics(statistics);
    EXPECT_EQ(statistics.attackedNotes, 6);
    EXPECT_EQ(statistics.maximumPolyphony, 5);
    EXPECT_EQ(statistics.coveredPercent, 100);
    EXPECT_EQ(statistics.polyphonyPercent, (4 * 500 + 2 * 20) * 100 / 1000);
    EXPECT_EQ(statistics.averagePitch, ((48 + 52 + 55 + 60 + 64) * 500 + (48 + 52 + 67) * 20 + 48 * 480) / (5 * 500 + 3 * 20 + 480));
    EXPECT_TRUE(map.LimitNotes(4));
    EXPECT_FALSE(map.LimitNotes(4));
    map.DropHeldNotes(20);
    EXPECT_EQ(Describe(map), "0:48*,52*,55*,60* 500:67* 520:48 ");

    CRynImportMap empty;
    empty.GetStatistics(statistics);
    EXPECT_EQ(statistics.averagePitch, 128);
}

TEST_F(ImportMap, GuideNotesGoBelowAndWinOnEqualScores)
{
    CRynImportMap map;
    map.Clear(576);
    map.AddSlice(0, Pitches({}), Pitches({60, 64}));
    CKepValueMap weights;
    weights.SetAt(8, 100);  // G, the heaviest
    weights.SetAt(1, 50);   // C
    map.ChooseChord(0, m_chords, weights);
    const ImportSlice& slice = map.GetSlice(0);
    ASSERT_FALSE(slice.candidates.empty());
    EXPECT_EQ(Symbol(slice.candidates.front()), "Cmaj");
    EXPECT_GE(slice.guideCount, 1);
    EXPECT_EQ(slice.guideNotes[0], 8);
    EXPECT_EQ(slice.noteCount, 2);  // the slice's own pitches stay

    // A single note without guides gets no chord.
    CRynImportMap single;
    single.Clear(576);
    single.AddSlice(0, Pitches({}), Pitches({60}));
    single.ChooseChord(0, m_chords, CKepValueMap());
    EXPECT_TRUE(single.GetSlice(0).candidates.empty());
}

TEST_F(ImportMap, GuideNotesTheHarmonyLacksJoinOnlyWhereTheyCompleteIt)
{
    // Guide weights by note (C = 1): the heaviest names the root or joins on equal scores
    // (a root under a voicing without it); lighter notes the harmony lacks are a bass
    // line's passing notes unless they make the chord more complete.
    struct Case {
        const char* name;
        std::vector<int> pitches;
        std::vector<std::pair<uint32_t, int32_t>> weights;
        const char* chord;
        int guides;
    };
    const Case cases[] = {
        {"walking line over Dm7", {60, 62, 65, 69}, {{3, 300}, {5, 200}, {8, 150}, {6, 100}}, "Dm7", 1},
        {"root under a voicing without it", {65, 69, 72, 76}, {{3, 300}}, "Dm9", 1},
        {"lighter note that completes the chord", {64, 67}, {{5, 300}, {1, 100}}, "Cmaj", 2},
        // Eb G Bb D in full over a bass walking C, Bb, G: no C minor ninth; a bass that
        // stays on C (two thirds of its weight or more) still puts the root below.
        {"walking bass under a seventh chord in full", {58, 62, 63, 67}, {{1, 160}, {11, 150}, {8, 150}}, "Ebmaj7", 0},
        {"bass dwelling under a seventh chord in full", {58, 62, 63, 67}, {{1, 400}, {11, 150}}, "Cm9", 1},
        // C E G over a walk A, G, F, F (A leading, on the first beat): A only passes.
        {"walk passing a note under a whole triad", {60, 64, 67}, {{10, 201}, {8, 100}, {6, 200}}, "Cmaj", 0},
        {"bass staying under a whole triad", {60, 64, 67}, {{10, 400}, {8, 100}}, "Am7", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRynImportMap map;
        map.Clear(576);
        CRynPitchArray pitches;
        for (int p : c.pitches)
            pitches.Add(uint8_t(p));
        map.AddSlice(0, Pitches({}), pitches);
        CKepValueMap weights;
        for (const auto& [note, weight] : c.weights)
            weights.SetAt(note, weight);
        map.ChooseChord(0, m_chords, weights);
        ASSERT_FALSE(map.GetSlice(0).candidates.empty());
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), c.chord);
        EXPECT_EQ(map.GetSlice(0).guideCount, c.guides);
    }
}

TEST_F(ImportMap, AChordStruckAcrossAGridLineStaysOffItUntilMovedToTheNextLine)
{
    // C major struck at 0 and again at 290, then G major at 294: the grid line at 288 is
    // before the last C, so quantizing leaves G where it is. Moving off-grid starts then
    // takes it on to 312 rather than leave it to be deleted, but not where that would leave
    // G shorter than the minimum before the next slice (at 380 or 300).
    for (const int32_t next : {600, 384, 380, 300}) {
        SCOPED_TRACE(next);
        CRynImportMap map;
        map.Clear(2304);
        map.AddSlice(0, Pitches({}), Pitches({60, 64, 67}));
        map.AddSlice(290, Pitches({}), Pitches({60, 64, 67}));
        map.AddSlice(294, Pitches({}), Pitches({55, 59, 62}));
        map.AddSlice(next, Pitches({}), Pitches({53, 57, 60}));
        map.MergeWithNext(0);
        ASSERT_EQ(map.GetSlice(0).lastOnset, 290);
        map.Quantize(24, 72, false, m_bars);
        EXPECT_EQ(map.GetSlice(1).start, 294);
        map.MoveOffGridStarts(24, 72);
        EXPECT_EQ(map.GetSlice(1).start, next >= 384 ? 312 : 294);
    }
}

TEST_F(ImportMap, AFragmentOfTheChordAroundItTakesThatChord)
{
    // A minor seventh, then A G E alone (read as C sixth), then A minor seventh again: the
    // fragment between holds only tones of the chord around it. A fragment with a note
    // outside that chord, and one at either end of the map, keep their own chords.
    struct Case {
        std::vector<int> middle;
        bool last;
        const char* expected;
    };
    const Case cases[] = {
        {{45, 79, 88}, false, "Am7"},
        {{45, 78, 88}, false, "F#m7"},
        {{45, 79, 88}, true, "C6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CRynImportMap map;
        map.Clear(2304);
        map.AddSlice(0, Pitches({}), Pitches({45, 72, 76, 79}));
        map.AddSlice(576, Pitches({}), Pitches(c.middle));
        if (!c.last)
            map.AddSlice(1152, Pitches({}), Pitches({45, 72, 76, 79}));
        for (int i = 0; i < map.GetCount(); ++i)
            map.ChooseChord(i, m_chords, CKepValueMap());
        map.KeepSurroundingHarmony();
        EXPECT_EQ(Symbol(map.GetFirstCandidate(1)), c.expected);
    }
}

TEST_F(ImportMap, SameChordsJoinAndStartsQuantize)
{
    CRynImportMap map;
    map.Clear(2304);
    map.AddSlice(0, Pitches({}), Pitches({60, 64, 67}));
    map.AddSlice(288, Pitches({}), Pitches({64, 67, 72}));
    map.AddSlice(600, Pitches({}), Pitches({62, 67, 71}));
    map.AddSlice(1200, Pitches({}), Pitches({50}));
    map.AddSlice(1300, Pitches({}), Pitches({52}));
    for (int i = 0; i < map.GetCount(); ++i)
        map.ChooseChord(i, m_chords, CKepValueMap());
    map.MergeSameChords(4);
    // C and C/E join; the two single notes have no chord and join too.
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), "Cmaj");
    EXPECT_EQ(map.GetSlice(2).candidates, std::vector<uint32_t>{0});

    map.Quantize(24, 72, true, m_bars);
    // 600 snaps to the beat at 576; 1200 is past the beat at 1152 but on the grid.
    EXPECT_EQ(map.GetSlice(1).start, 576);
    EXPECT_EQ(map.GetSlice(2).start, 1152);

    CRynImportMap late;
    late.Clear(2304);
    late.AddSlice(0, Pitches({}), Pitches({60}));
    late.AddSlice(500, Pitches({}), Pitches({62}));
    late.AddSlice(590, Pitches({}), Pitches({65}));
    late.AddSlice(600, Pitches({}), Pitches({64}));
    late.MergeWithNext(1);
    late.Quantize(24, 72, true, m_bars);
    EXPECT_EQ(late.GetSlice(1).start, 432);
    // The beat at 576 comes before the onset at 590 it follows: 600 stays, on the grid.
    EXPECT_EQ(late.GetSlice(2).start, 600);
}

TEST_F(ImportMap, AMelodyFillsItWithTheChangesOfItsOwnNoteSweep)
{
    // 60 and 64 struck together, 64 released first, a rest, 67, then 72 struck again while
    // it sounds: played, the second note's release silences the pitch.
    CRynMelodyArray melody;
    melody.ResetSingle(1920, 480, 0);
    CRynSegmentEvent e;
    CRynSegment& cell = *melody.GetAt(0);
    cell.Insert(0, e.MakeNote(960, 60, 100), false);
    cell.Insert(0, e.MakeNote(480, 64, 100), false);
    cell.Insert(1200, e.MakeNote(100, 67, 100), false);
    cell.Insert(1400, e.MakeNote(400, 72, 100), false);
    cell.Insert(1500, e.MakeNote(100, 72, 100), false);
    CRynImportMap map;
    FillImportMap(melody, map);
    EXPECT_EQ(Describe(map), "0:60*,64* 480:60 960: 1200:67* 1300: 1400:72* 1500:72* 1600: ");

    // A last note cut at the end of the track leaves no slice after it.
    CRynMelodyArray held;
    held.ResetSingle(1920, 480, 0);
    held.GetAt(0)->Insert(960, e.MakeNote(1920, 62, 100), false);
    FillImportMap(held, map);
    EXPECT_EQ(Describe(map), "0: 960:62* ");
}

TEST_F(ImportMap, MisuseIsAnInternalCheck)
{
    AssertCapture faults;
    CRynImportMap map;
    map.Clear(100);
    map.AddSlice(10, Pitches({}), Pitches({60}));
    map.AddSlice(0, Pitches({}), Pitches({64, 60}));
    map.AddSlice(0, Pitches({}), Pitches({60}));
    map.AddSlice(0, Pitches({}), Pitches({62}));
    map.AddSlice(100, Pitches({}), Pitches({62}));
    map.MergeWithNext(0);
    map.RemoveSlice(3);
    EXPECT_EQ(map.GetCount(), 1);
    ASSERT_EQ(faults.Count(), 6u);
    const char* checks[] = {"A805@", "A819@", "A803@", "A801@", "A886@", "A861@"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(faults.Faults()[i].rfind(checks[i], 0), 0u) << faults.Faults()[i];
}

TEST_F(ImportMap, LogLineShowsPositionGuidesPitchesAndChords)
{
    CRynImportMap map;
    map.Clear(2304);
    map.AddSlice(0, Pitches({}), Pitches({60, 64, 67}));
    map.AddSlice(600, Pitches({}), Pitches({62}));
    map.ChooseChord(0, m_chords, CKepValueMap());
    const std::string line = map.FormatSlice(0, &m_bars, &m_chords);
    EXPECT_EQ(line.substr(0, 34), "   1.1.000              C5,E5,G5 .");
    EXPECT_NE(line.find(". Cmaj"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(map.FormatSlice(1, nullptr, nullptr), "       600" + std::string(14, ' ') + "D5" + std::string(34, ' ') + "\r\n");
}

TEST_F(ImportMap, AVoiceMovingWithinTheChordLeavesTheHarmonyAsItWas)
{
    // Each case: the chord before, then what sounds next (held, struck); whether the second
    // slice keeps the chord before (with its own notes).
    struct Case {
        const char* what;
        std::initializer_list<int> chord;
        std::initializer_list<int> held;
        std::initializer_list<int> struck;
        bool kept;
    };
    const Case cases[] = {
        {"the bass walks to the held chord's third", {48, 60, 64, 67}, {60, 64, 67}, {52}, true},
        {"a melody note of the chord over it", {48, 60, 64, 67}, {48, 60, 64}, {79}, true},
        {"the bass goes to a note outside it", {48, 60, 64, 67}, {60, 64, 67}, {45}, false},
        {"a new note over the held chord", {48, 60, 64, 67}, {48, 60, 64, 67}, {70}, false},
        {"struck again with the bass on its third", {41, 60, 63, 65, 68}, {}, {44, 60, 63, 65, 68}, true},
        {"another chord on the same bass", {48, 60, 64, 67}, {}, {48, 60, 65, 69}, false},
        {"two notes struck again", {60, 64}, {}, {64, 72}, false},
        {"the bass walks on a weaker beat under the voicing", {52, 60, 62, 65, 69}, {}, {53, 60, 62, 65, 69}, true},
        {"the bass walks to a note outside it", {52, 60, 62, 65, 69}, {}, {55, 60, 62, 65, 69}, false},
    };
    const CKepValueMap noGuide;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(1152);
        map.AddSlice(0, Pitches({}), Pitches(c.chord));
        map.AddSlice(288, Pitches(c.held), Pitches(c.struck));
        map.AddSlice(576, Pitches({}), Pitches({50, 62, 65, 69}));
        for (int i = 0; i < map.GetCount(); ++i)
            map.ChooseChord(i, m_chords, noGuide);
        const std::vector<uint32_t> own = map.GetSlice(1).candidates;
        const int notes = map.GetSlice(1).noteCount;
        map.KeepHeldHarmony(m_bars);
        ASSERT_EQ(map.GetCount(), 3);
        EXPECT_EQ(map.GetSlice(1).noteCount, notes) << "every note stays, to be played by the chord";
        if (c.kept) {
            EXPECT_EQ(map.GetSlice(1).candidates, std::vector<uint32_t>{map.GetFirstCandidate(0)})
                << Symbol(map.GetFirstCandidate(1));
        } else {
            EXPECT_EQ(map.GetSlice(1).candidates, own);
        }
        EXPECT_NE(map.GetFirstCandidate(2), map.GetFirstCandidate(0)) << "the next chord is its own";
    }
    // Between two weak places the walk decides nothing: the later bass may be the chord's own.
    CRynImportMap offBeat;
    offBeat.Clear(1152);
    offBeat.AddSlice(0, Pitches({}), Pitches({50, 62, 65, 69}));
    offBeat.AddSlice(100, Pitches({}), Pitches({46, 60, 65, 69}));
    offBeat.AddSlice(230, Pitches({}), Pitches({41, 60, 65, 69}));
    for (int i = 0; i < offBeat.GetCount(); ++i)
        offBeat.ChooseChord(i, m_chords, noGuide);
    const std::vector<uint32_t> own = offBeat.GetSlice(2).candidates;
    offBeat.KeepHeldHarmony(m_bars);
    EXPECT_EQ(offBeat.GetSlice(2).candidates, own) << Symbol(offBeat.GetFirstCandidate(2));
}

TEST_F(ImportMap, InMusicOfSeventhsTriadsMovingDownAFifthAndHalfDiminishedChordsRisingASemitoneAreDominants)
{
    // Each case: the chords of slices a bar each (beat 144 ticks in 4/4); the chord the
    // second slice gets.
    struct Case {
        const char* what;
        std::vector<std::vector<int>> slices;
        const char* second;
    };
    const Case cases[] = {
        {"A to Dm7 among sevenths", {{52, 55, 59, 62}, {57, 61, 64}, {50, 53, 57, 60}, {55, 59, 62, 65}}, "A7"},
        {"A to F#m7: no fifth below", {{52, 55, 59, 62}, {57, 61, 64}, {54, 57, 61, 64}, {55, 59, 62, 65}}, "Amaj"},
        {"G to E G B, C major seventh without its root", {{50, 53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {53, 57, 60, 64}, {57, 60, 64, 67}},
         "G7"},
        {"G to C among triads", {{57, 60, 64}, {55, 59, 62}, {48, 52, 55}, {53, 57, 60}}, "Gmaj"},
        {"C# E G B rising to D minor: A ninth", {{52, 55, 59, 62}, {49, 52, 55, 59}, {50, 53, 57, 60}, {55, 59, 62, 65}},
         "A9"},
        {"B D F A going to E seventh", {{52, 55, 59, 62}, {47, 50, 53, 57}, {52, 56, 59, 62}, {57, 60, 64, 67}},
         "Bm7b5"},
    };
    const CKepValueMap noGuide;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(int32_t(c.slices.size()) * 576);
        for (size_t i = 0; i < c.slices.size(); ++i)
            map.AddSlice(int32_t(i) * 576, Pitches({}), Pitches(c.slices[i]));
        for (int i = 0; i < map.GetCount(); ++i)
            map.ChooseChord(i, m_chords, noGuide);
        const int notes = map.GetSlice(1).noteCount;
        map.ReadDominants(m_chords, m_bars);
        EXPECT_EQ(Symbol(map.GetFirstCandidate(1)), c.second);
        EXPECT_EQ(map.GetSlice(1).noteCount, notes) << "the notes played stay as they are";
    }
    // A passing chord shorter than a beat between the triad and its resolution.
    CRynImportMap passing;
    passing.Clear(1728);
    passing.AddSlice(0, Pitches({}), Pitches({52, 55, 59, 62}));
    passing.AddSlice(576, Pitches({}), Pitches({55, 59, 62}));
    passing.AddSlice(1000, Pitches({}), Pitches({52, 55, 59}));
    passing.AddSlice(1100, Pitches({}), Pitches({48, 52, 55, 59}));
    for (int i = 0; i < passing.GetCount(); ++i)
        passing.ChooseChord(i, m_chords, noGuide);
    passing.ReadDominants(m_chords, m_bars);
    EXPECT_EQ(Symbol(passing.GetFirstCandidate(1)), "G7");

    // Its own flat seventh in a passing chord: B flat, D F A flat, then G minor seventh.
    CRynImportMap seventh;
    seventh.Clear(1728);
    seventh.AddSlice(0, Pitches({}), Pitches({52, 55, 59, 62}));
    seventh.AddSlice(576, Pitches({}), Pitches({58, 62, 65}));
    seventh.AddSlice(900, Pitches({}), Pitches({62, 65, 68}));
    seventh.AddSlice(1000, Pitches({}), Pitches({55, 58, 62, 65}));
    for (int i = 0; i < seventh.GetCount(); ++i)
        seventh.ChooseChord(i, m_chords, noGuide);
    seventh.ReadDominants(m_chords, m_bars);
    EXPECT_EQ(Symbol(seventh.GetFirstCandidate(1)), "Bb7");
}

TEST_F(ImportMap, AmongChordsOfTheSameNotesTheBassTheSliceBeganWithNamesTheRoot)
{
    // A chord held over a bar while a note below it comes in on beat 3; the slices join
    // (the first is a subset of the second). A walking bass a step or a small leap below
    // where it began leaves the root to the opening bass; a bass entering an octave or
    // more under upper voices is the bass.
    struct Case {
        const char* what;
        std::initializer_list<int> opening;
        int below;
        const char* chord;
    };
    const Case cases[] = {
        {"bass walks from C down to A flat under F A flat C E flat", {60, 63, 65, 68}, 56, "Fm7"},
        {"bass C enters under A C E G", {69, 72, 76, 79}, 48, "C6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(576);
        map.AddSlice(0, Pitches({}), Pitches(c.opening));
        map.AddSlice(288, Pitches(c.opening), Pitches({c.below}));
        map.MergeSubsets(false);
        ASSERT_EQ(map.GetCount(), 1);
        map.ChooseChord(0, m_chords, CKepValueMap());
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), c.chord);
        EXPECT_EQ(map.GetSlice(0).pitches[0], c.below) << "the slice's own notes stay";
    }
}

TEST_F(ImportMap, PassingNotesOfABassLineFarBelowAWholeChordDoNotNameIt)
{
    struct Case {
        const char* what;
        std::initializer_list<int> pitches;
        const char* chord;
    };
    const Case cases[] = {
        {"walking E flat, F under B flat major", {39, 41, 58, 62, 65}, "Bbmaj"},
        {"approach note E flat under B flat major", {39, 58, 62, 65}, "Bbmaj"},
        {"walking E, F under G seventh", {40, 41, 59, 62, 65, 67}, "G7"},
        {"root under a rootless voicing", {38, 65, 69, 72, 76}, "Dm9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(576);
        map.AddSlice(0, Pitches({}), Pitches(c.pitches));
        map.ChooseChord(0, m_chords, CKepValueMap());
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), c.chord);
        EXPECT_EQ(map.GetSlice(0).noteCount, int(c.pitches.size())) << "the slice's own notes stay";
    }
}

TEST_F(ImportMap, APassingLineOrAWalkUnderTheSameVoicesKeepsTheChord)
{
    const CKepValueMap noGuide;
    // D7 struck, a scale run C D E alone until it is struck again: the run names no chord.
    CRynImportMap run;
    run.Clear(576);
    run.AddSlice(0, Pitches({}), Pitches({50, 54, 57, 60}));
    run.AddSlice(144, Pitches({}), Pitches({72, 74, 76}));
    run.AddSlice(288, Pitches({}), Pitches({50, 54, 57, 60}));
    for (int i = 0; i < run.GetCount(); ++i)
        run.ChooseChord(i, m_chords, noGuide);
    run.KeepHarmonyUnderRuns();
    EXPECT_EQ(Symbol(run.GetFirstCandidate(1)), "D7");
    // Over a chord a leap apart the notes are an arpeggio: they keep their own reading.
    CRynImportMap arpeggio;
    arpeggio.Clear(576);
    arpeggio.AddSlice(0, Pitches({}), Pitches({50, 54, 57, 60}));
    arpeggio.AddSlice(144, Pitches({}), Pitches({67, 71, 74}));
    for (int i = 0; i < arpeggio.GetCount(); ++i)
        arpeggio.ChooseChord(i, m_chords, noGuide);
    arpeggio.KeepHarmonyUnderRuns();
    EXPECT_EQ(Symbol(arpeggio.GetFirstCandidate(1)), "Gmaj");

    // C E G A over a bass walking A, G, A, C a beat each: the first beat's A names the bar.
    CRynImportMap walk;
    walk.Clear(576);
    const int bassNotes[] = {45, 43, 45, 48};
    for (int beat = 0; beat < 4; ++beat)
        walk.AddSlice(beat * 144, Pitches({}), Pitches({bassNotes[beat], 60, 64, 67, 69}));
    walk.MarkWalkingBass();
    for (int i = 0; i < walk.GetCount(); ++i)
        walk.ChooseChord(i, m_chords, noGuide);
    walk.KeepWalkingRoot(m_bars);
    for (int i = 0; i < walk.GetCount(); ++i)
        EXPECT_EQ(Symbol(walk.GetFirstCandidate(i)), "Am7") << i;
}

TEST_F(ImportMap, ABassPassingByStepBetweenTwoChordTonesIsNoChordTone)
{
    // F A C struck over C; the bass goes on to B flat on the second beat, a slice joined to
    // the first, and to the next slice's bass, after which the chord is struck again. Passing
    // on to A, B flat is a passing note: F major. Turning back to C, staying on B flat or
    // leaping to F, nothing says so, and B flat stays in the reading.
    struct Case {
        const char* what;
        int nextBass;
        bool fMajor;
    };
    const Case cases[] = {{"passing on to A", 45, true},
                          {"staying on B flat", 46, false},
                          {"back to C", 48, false},
                          {"leaping to F", 41, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(576);
        map.AddSlice(0, Pitches({}), Pitches({48, 53, 57}));
        map.AddSlice(144, Pitches({48, 53, 57}), Pitches({46}));
        map.AddSlice(288, Pitches({}), Pitches({c.nextBass, 53, 57, 60}));
        map.MergeWithNext(0);
        map.MarkPassingBass();
        map.ChooseChord(0, m_chords, CKepValueMap());
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)) == "Fmaj", c.fMajor) << Symbol(map.GetFirstCandidate(0));
        EXPECT_EQ(map.GetSlice(0).noteCount, 4) << "the slice's own notes stay";
    }
}

TEST_F(ImportMap, TheNoteARunByStepsBeginsWithIsNoChordTone)
{
    // D F sharp A C over D with B on top, then C D E alone: B begins a scale run, D seventh.
    // Where the next notes leap (E G B), B is a note of the chord: B minor seventh flat nine.
    struct Case {
        const char* what;
        std::vector<int> next;
        const char* chord;
    };
    const Case cases[] = {{"run up", {60, 62, 64}, "D7"},
                          {"run down", {55, 57}, "D7"},
                          {"leaps", {64, 67, 71}, "Bm7b9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(576);
        map.AddSlice(0, Pitches({}), Pitches({38, 48, 50, 54, 57, 59}));
        map.AddSlice(96, Pitches({}), Pitches(c.next));
        map.MarkRunStarts();
        map.ChooseChord(0, m_chords, CKepValueMap());
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), c.chord);
        EXPECT_EQ(map.GetSlice(0).noteCount, 6) << "the slice's own notes stay";
    }
}

TEST_F(ImportMap, AWalkUnderAnArpeggioAmongTheSameNotesKeepsTheRootOfItsStrongestBeat)
{
    const CKepValueMap noGuide;
    // C E G A held in four voices over a bass walking A, C, D, an arpeggio's fifth voice moving
    // among those notes (G, E alone, C, A): the first beat's A names the bar, A minor seventh.
    CRynImportMap walk;
    walk.Clear(576);
    walk.AddSlice(0, Pitches({}), Pitches({33, 48, 52, 55, 57, 67}));
    walk.AddSlice(72, Pitches({}), Pitches({64}));
    walk.AddSlice(144, Pitches({}), Pitches({36, 48, 52, 55, 57, 60}));
    walk.AddSlice(288, Pitches({}), Pitches({38, 48, 52, 55, 57, 69}));
    walk.MarkWalkingBass();
    for (int i = 0; i < walk.GetCount(); ++i)
        walk.ChooseChord(i, m_chords, noGuide);
    walk.KeepWalkingRoot(m_bars);
    for (int i = 0; i < walk.GetCount(); ++i)
        EXPECT_EQ(Symbol(walk.GetFirstCandidate(i)), "Am7") << i;

    // A melody doubling a note over the first bass only is no voice moving among the notes:
    // D F A C over F with an A above, then over G alone: the slice over G keeps its reading.
    CRynImportMap melody;
    melody.Clear(576);
    melody.AddSlice(0, Pitches({}), Pitches({41, 60, 62, 65, 69, 81}));
    melody.AddSlice(144, Pitches({}), Pitches({43, 60, 62, 65, 69}));
    melody.MarkWalkingBass();
    for (int i = 0; i < melody.GetCount(); ++i)
        melody.ChooseChord(i, m_chords, noGuide);
    const uint32_t own = melody.GetFirstCandidate(1);
    ASSERT_NE(own, melody.GetFirstCandidate(0));
    melody.KeepWalkingRoot(m_bars);
    EXPECT_EQ(melody.GetFirstCandidate(1), own);
}

TEST_F(ImportMap, ATriadOverItsThirdOrOverItsMajorSeventhIsNoDominant)
{
    const CKepValueMap noGuide;
    // G7, C over E for a bar and a half (the bass leaves E for C on the third beat), F major
    // seventh: the C chord began over E, and all of it stays C major.
    CRynImportMap inversion;
    inversion.Clear(2304);
    inversion.AddSlice(0, Pitches({}), Pitches({43, 53, 59, 62}));
    inversion.AddSlice(576, Pitches({}), Pitches({52, 60, 64, 67}));
    inversion.AddSlice(864, Pitches({}), Pitches({48, 60, 64, 67}));
    inversion.AddSlice(1152, Pitches({}), Pitches({53, 57, 60, 64}));
    inversion.AddSlice(1728, Pitches({}), Pitches({50, 53, 57, 60}));
    for (int i = 0; i < inversion.GetCount(); ++i)
        inversion.ChooseChord(i, m_chords, noGuide);
    inversion.ReadDominants(m_chords, m_bars);
    EXPECT_EQ(Symbol(inversion.GetFirstCandidate(1)), "Cmaj");
    EXPECT_EQ(Symbol(inversion.GetFirstCandidate(2)), "Cmaj");

    // The same in root position is C seventh, unless the bass stays on B under it, or its
    // sixth is heard without a flat seventh (a bass walking A G F under it): C six moves to
    // F as well.
    struct Case {
        const char* name;
        uint16_t guideHeld;
        uint16_t guidePlayed;
        const char* chord;
    };
    const Case cases[] = {
        {"no bass", 0, 0, "C7"},
        {"bass on B", uint16_t(1u << 11), 0, "Cmaj"},
        {"bass walking A G F", 0, uint16_t(1u << 9 | 1u << 7 | 1u << 5), "Cmaj"},
        {"bass walking A B flat", 0, uint16_t(1u << 9 | 1u << 10), "C7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRynImportMap map;
        map.Clear(2304);
        map.AddSlice(0, Pitches({}), Pitches({43, 53, 59, 62}));
        map.AddSlice(576, Pitches({}), Pitches({60, 64, 67}));
        map.AddSlice(1152, Pitches({}), Pitches({53, 57, 60, 64}));
        map.AddSlice(1728, Pitches({}), Pitches({50, 53, 57, 60}));
        for (int i = 0; i < map.GetCount(); ++i)
            map.ChooseChord(i, m_chords, noGuide);
        map.SetGuideHeld(1, c.guideHeld);
        map.SetGuidePlayed(1, c.guidePlayed);
        map.ReadDominants(m_chords, m_bars);
        EXPECT_EQ(Symbol(map.GetFirstCandidate(1)), c.chord);
    }
}

TEST_F(ImportMap, SlicesOfTheSameNotesInABarTakeTheReadingTheBassGivesOnItsStrongestBeat)
{
    // C E G A struck on the first and second beats, an arpeggio's E between them, the bass
    // guide on A and then C: A minor seventh for the bar. Without a guide nothing says which
    // note is the root, and each slice keeps its own reading.
    for (const bool guided : {true, false}) {
        SCOPED_TRACE(guided ? "guided" : "no guide");
        CRynImportMap map;
        map.Clear(576);
        map.AddSlice(0, Pitches({}), Pitches({57, 60, 64, 67}));
        map.AddSlice(72, Pitches({}), Pitches({76}));
        map.AddSlice(144, Pitches({}), Pitches({60, 64, 67, 69}));
        CKepValueMap weights;
        for (int i = 0; i < map.GetCount(); ++i) {
            weights.RemoveAll();
            if (guided)
                weights.SetAt(i == 2 ? 1 : 10, 100);
            map.ChooseChord(i, m_chords, weights);
        }
        const std::string second = Symbol(map.GetFirstCandidate(2));
        map.KeepBarReading(m_bars);
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), "Am7");
        EXPECT_EQ(Symbol(map.GetFirstCandidate(2)), guided ? "Am7" : second);
        if (guided) {
            EXPECT_EQ(second, "C6") << "read on its own, the second beat is C sixth";
            EXPECT_EQ(Symbol(map.GetFirstCandidate(1)), "Am7");
        }
    }
}

TEST_F(ImportMap, AStrokeRingingIntoTheNextChordNamesNoChordOfItsOwn)
{
    // F for two beats, then half a beat where its A and C still sound under the G chord's
    // first G and D, then G: no D seventh suspended between them. G with its ninth there is G.
    struct Case {
        const char* what;
        std::vector<int> fragment;
        const char* chord;
    };
    const Case cases[] = {
        {"F's last stroke under G's first", {55, 62, 69, 72}, "Fmaj"},
        {"G with its ninth", {55, 59, 62, 69}, "Gadd9"},
    };
    const CKepValueMap noGuide;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRynImportMap map;
        map.Clear(1152);
        map.AddSlice(0, Pitches({}), Pitches({53, 57, 60, 65}));
        map.AddSlice(288, Pitches({}), Pitches(c.fragment));
        map.AddSlice(360, Pitches({}), Pitches({55, 59, 62, 67}));
        for (int i = 0; i < map.GetCount(); ++i)
            map.ChooseChord(i, m_chords, noGuide);
        map.KeepHarmonyAtChanges(m_bars);
        EXPECT_EQ(Symbol(map.GetFirstCandidate(1)), c.chord);
    }
}

TEST_F(ImportMap, AtAPlainerLevelASixthChordOnItsBassKeepsTheBassAsRoot)
{
    // Semitones above the root as a chord type's mask.
    const auto chord = [](int root, std::initializer_list<int> semitones) {
        uint32_t mask = 0;
        for (const int n : semitones)
            mask |= 0x80000000u >> n;
        return RynMakePattern(uint8_t(root + 1), mask);
    };
    CRynFormulaSettings beginner;
    beginner.Init(1, 1);
    struct Case {
        const char* name;
        uint32_t read;
        int bass; // the guide's note; -1 for the lowest played
        std::vector<int> pitches;
        uint32_t named;
    };
    const Case cases[] = {
        // A minor seventh over C is C6: C, not A minor.
        { "Am7 over C", chord(9, { 0, 3, 7, 10 }), 0, { 57, 60, 64, 67 }, chord(0, { 0, 4, 7 }) },
        { "Am7 over its lowest C", chord(9, { 0, 3, 7, 10 }), -1, { 48, 57, 64, 67 }, chord(0, { 0, 4, 7 }) },
        // B half-diminished over D is D minor six: D minor.
        { "Bm7b5 over D", chord(11, { 0, 3, 6, 10 }), 2, { 59, 62, 65, 69 }, chord(2, { 0, 3, 7 }) },
        // Other inversions keep their root.
        { "Cmaj7 over E", chord(0, { 0, 4, 7, 11 }), 4, { 60, 64, 67, 71 }, chord(0, { 0, 4, 7 }) },
        { "Am7 over A", chord(9, { 0, 3, 7, 10 }), 9, { 57, 60, 64, 67 }, chord(9, { 0, 3, 7 }) },
        { "G7 over B", chord(7, { 0, 4, 7, 10 }), 11, { 59, 62, 65, 67 }, chord(7, { 0, 4, 7 }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRynImportMap map;
        map.Clear(576);
        map.AddSlice(0, Pitches({}), Pitches(c.pitches));
        map.SetReading(0, c.read, c.bass);
        map.NameWithActiveTypes(beginner);
        ASSERT_EQ(map.GetSlice(0).candidates.size(), 1u);
        EXPECT_EQ(Symbol(map.GetFirstCandidate(0)), Symbol(c.named));
    }
}
