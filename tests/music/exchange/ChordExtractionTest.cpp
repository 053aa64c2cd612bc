#include "music/exchange/RynSectionImporter.h"

#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventState.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/exchange/ImportHarmonyTuning.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynMelodyArray.h"

#include "KnownHarmony.h"
#include "HarmonyTuningFromEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace known_harmony;

class ChordExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_chords.Init(1, 3);
        UseHarmonyTuningFromEnvironment();
        m_bars.Reset(kTpq);
        m_bars.AppendBars(0x0404, 4);
    }

    void MakeMelody(CRynMelodyArray& melody, const std::vector<Note>& notes) const
    {
        melody.ResetSingle(m_bars.GetLength(), kTpq, 0);
        CRynSegmentEvent e;
        for (const Note& n : notes)
            melody.GetAt(0)->Insert(n.tick, e.MakeNote(n.duration, n.pitch, 100), false);
    }

    // "start:symbol" for every chord segment, "start:-" for one without a chord.
    std::string Extract(const std::vector<Note>& notes, const std::vector<Note>& guideNotes,
                        ChordExtractOptions& options, int* dropped = nullptr)
    {
        CRynMelodyArray melody;
        MakeMelody(melody, notes);
        CRynMelodyArray guide;
        MakeMelody(guide, guideNotes);
        CRynChordArray chords;
        CKepEventKernel range;
        CRynRhythmSegment rhythm;
        CRynSectionImporter importer;
        const int count = importer.ExtractFromMelody(melody, guideNotes.empty() ? nullptr : &guide, m_bars, kTpq, options, m_chords, chords, range,
                                                     rhythm);
        if (dropped != nullptr)
            *dropped = count;
        m_rhythmHits = rhythm.GetCount();
        std::string text;
        for (int i = 0; i < chords.GetCount(); ++i) {
            const uint32_t pattern = chords.GetAt(i)->GetPattern();
            text += std::to_string(chords.GetStart(i)) + ":"
                    + (pattern != 0 ? m_chords.FormatChordSymbol(pattern, 4256, true) : std::string("-")) + " ";
        }
        return text;
    }

    // The chord cells Extract makes of notes read over a bass line, with the default options;
    // without a line of its own, every note is read as one part.
    void ExtractOverBass(const std::vector<Note>& notes, const std::vector<Note>& guideNotes, CRynChordArray& chords,
                         bool lineOfItsOwn = true)
    {
        CRynMelodyArray melody;
        MakeMelody(melody, notes);
        CRynMelodyArray guide;
        MakeMelody(guide, guideNotes);
        CKepEventKernel range;
        CRynRhythmSegment rhythm;
        CRynSectionImporter importer;
        ChordExtractOptions options;
        importer.ExtractFromMelody(melody, lineOfItsOwn ? &guide : nullptr, m_bars, kTpq, options, m_chords, chords,
                                   range, rhythm);
    }

    // "start:symbol" as Extract gives it, "/bass" after the symbol where the written bass
    // (its pitch class, C = 0) is not the root.
    std::string ExtractWithBass(const std::vector<Note>& notes, const std::vector<Note>& guideNotes,
                                bool lineOfItsOwn = true)
    {
        CRynChordArray chords;
        ExtractOverBass(notes, guideNotes, chords, lineOfItsOwn);
        std::string text;
        for (int i = 0; i < chords.GetCount(); ++i) {
            const auto* chord = dynamic_cast<const CRynChordSegment*>(chords.GetAt(i));
            const uint32_t pattern = chord != nullptr ? chord->GetPattern() : 0;
            text += std::to_string(chords.GetStart(i)) + ":"
                    + (pattern != 0 ? m_chords.FormatChordSymbol(pattern, 4256, true) : std::string("-"));
            const int root = pattern != 0 ? int(RynGetPatternRoot(pattern)) - 1 : -1;
            if (pattern != 0 && chord->GetBass() < 128 && chord->GetBass() % 12 != root)
                text += "/" + std::to_string(chord->GetBass() % 12);
            text += " ";
        }
        return text;
    }

    CRynFormulaSettings m_chords;
    CRynTimeSigArray m_bars;
    int m_rhythmHits = 0;
};

std::string ExpectedChordBars()
{
    std::string text;
    for (size_t bar = 0; bar < kProgressionNames.size(); ++bar)
        text += std::to_string(int(bar) * kBar) + ":" + kProgressionNames[bar] + " ";
    return text;
}

} // namespace

TEST_F(ChordExtraction, KnownHarmonyGivesItsChordsBarByBar)
{
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<Note> guide;
        int chordTones;
    };
    // An arpeggio sounds one note at a time, so the material alone would allow 3 chord
    // tones; its four pitches a bar need 4.
    const Case cases[] = {
        {"block chords", BlockChords(), {}, 0},
        {"arpeggios", Arpeggios(), {}, 4},
        {"bass line under sustained chords", SustainedUpperVoices(), BassLine(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordExtractOptions options;
        options.chordTones = c.chordTones;
        int dropped = -1;
        EXPECT_EQ(Extract(c.notes, c.guide, options, &dropped), ExpectedChordBars());
        EXPECT_EQ(dropped, 0);
        EXPECT_GT(m_rhythmHits, 0);
    }
}


TEST_F(ChordExtraction, NotesHeldIntoTheNextChordDoNotDecideIt)
{
    // Chords tied over into the next one for half a beat: legato playing, and a chord
    // struck half a beat early while the one before still sounds.
    const int32_t half = kTpq / 2;
    const auto chord = [](int32_t tick, int32_t duration, std::vector<int> pitches) {
        std::vector<Note> notes;
        for (int pitch : pitches)
            notes.push_back({tick, duration, pitch});
        return notes;
    };
    const auto join = [](std::vector<std::vector<Note>> parts) {
        std::vector<Note> notes;
        for (const auto& part : parts)
            notes.insert(notes.end(), part.begin(), part.end());
        return notes;
    };
    const std::vector<int> c = {60, 64, 67};
    const std::vector<int> g = {55, 59, 62};
    const std::vector<int> f = {53, 57, 60};
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::string expected;
    };
    const Case cases[] = {
        {"held over the bar line",
         join({chord(0, kBar + half, c), chord(kBar, kBar + half, g), chord(2 * kBar, kBar + half, f),
               chord(3 * kBar, kBar, c)}),
         "0:Cmaj 576:Gmaj 1152:Fmaj 1728:Cmaj "},
        // A chord pushed half a beat ahead of the bar line is written on the bar line.
        {"struck half a beat early",
         join({chord(0, kBar, c), chord(kBar - half, kBar, g), chord(2 * kBar - half, kBar, f),
               chord(3 * kBar - half, kBar + half, c)}),
         "0:Cmaj 576:Gmaj 1152:Fmaj 1728:Cmaj "},
        // Nothing new in the second bar: the chord held from the first goes on.
        {"held through a bar without new notes",
         join({chord(0, 2 * kBar, c), chord(2 * kBar, 2 * kBar, g)}),
         "0:Cmaj 1152:Gmaj "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ChordExtractOptions options;
        EXPECT_EQ(Extract(test.notes, {}, options), test.expected);
    }
}

TEST_F(ChordExtraction, TheBassStruckOnTheDownbeatNamesTheRootOfAWalkingLine)
{
    // A bar of held harmony whose notes name two chords (C E G A: C6 or Am7; D F A C: Dm7
    // or F6) over a bass line: the note on the downbeat is the root, however long the
    // line dwells on other notes, and its passing notes make the chord no bigger.
    const auto held = [](std::vector<int> pitches) {
        std::vector<Note> notes;
        for (int pitch : pitches)
            notes.push_back({0, kBar, pitch});
        return notes;
    };
    struct Case {
        const char* name;
        std::vector<Note> harmony;
        std::vector<Note> bass;
        const char* expected;
    };
    const Case cases[] = {
        {"root short, third long", held({60, 64, 67, 69}),
         {{0, kTpq, 45}, {kTpq, 2 * kTpq, 48}, {3 * kTpq, kTpq, 52}}, "0:Am7 "},
        {"walking up from the root", held({62, 65, 69, 72}),
         {{0, kTpq, 38}, {kTpq, kTpq, 40}, {2 * kTpq, kTpq, 41}, {3 * kTpq, kTpq, 43}}, "0:Dm7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordExtractOptions options;
        options.chordTones = 4;
        EXPECT_EQ(Extract(c.harmony, c.bass, options), c.expected);
    }
}

TEST_F(ChordExtraction, AWalkingBassAmongTheInputsLeavesTheHeldChord)
{
    // The bass is an input, not a guide: under upper voices held for the bar it walks
    // through notes outside their chord, two of its notes overlapping at each step, or one
    // at a time under voices struck again unchanged. Its passing notes name no bigger chord.
    const auto upper = [](std::vector<int> pitches, int strikes) {
        std::vector<Note> notes;
        for (int s = 0; s < strikes; ++s) {
            for (int pitch : pitches)
                notes.push_back({s * kBar / strikes, kBar / strikes, pitch});
        }
        return notes;
    };
    const auto walk = [](std::vector<int> pitches, int32_t overlap) {
        std::vector<Note> notes;
        for (size_t i = 0; i < pitches.size(); ++i)
            notes.push_back({int32_t(i) * kTpq, kTpq + overlap, pitches[i]});
        return notes;
    };
    const auto join = [](std::vector<Note> a, const std::vector<Note>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<Note> notes;
        const char* expected;
    };
    const Case cases[] = {
        {"A minor over A C D E, each note ringing into the next", join(upper({60, 64, 69}, 1), walk({45, 48, 50, 52}, kTpq / 4)),
         "0:Am "},
        {"D minor over F G A B flat, overlapping", join(upper({62, 65, 69}, 1), walk({41, 43, 45, 46}, kTpq / 4)),
         "0:Dm "},
        {"G seventh struck on every beat over E D C B", join(upper({71, 74, 77, 79}, 4), walk({52, 50, 48, 47}, 0)),
         "0:G7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordExtractOptions options;
        EXPECT_EQ(Extract(c.notes, {}, options).substr(0, std::string(c.expected).size()), c.expected);
    }
}

TEST_F(ChordExtraction, AChordShorterThanABeatIsNoChordOfItsOwn)
{
    // A C major bar, D minor for 36 ticks, then G major struck after it within the same
    // beat: the passing D minor is no chord of its own, and G begins on the beat.
    std::vector<Note> notes;
    for (int pitch : {60, 64, 67})
        notes.push_back({0, kBar, pitch});
    for (int pitch : {62, 65, 69})
        notes.push_back({kBar, 36, pitch});
    for (int pitch : {55, 59, 62})
        notes.push_back({kBar + 36, 3 * kBar - 36, pitch});
    CRynMelodyArray melody;
    MakeMelody(melody, notes);
    CRynChordArray chords;
    CKepEventKernel range;
    CRynRhythmSegment rhythm;
    CRynSectionImporter importer;
    ChordExtractOptions options;
    options.chordTones = 3;
    importer.ExtractFromMelody(melody, nullptr, m_bars, kTpq, options, m_chords, chords, range, rhythm);
    ASSERT_EQ(chords.GetCount(), 2);
    EXPECT_EQ(m_chords.FormatChordSymbol(chords.GetAt(0)->GetPattern(), 4256, true), "Cmaj");
    EXPECT_EQ(chords.GetStart(1), kBar);
    EXPECT_EQ(m_chords.FormatChordSymbol(chords.GetAt(1)->GetPattern(), 4256, true), "Gmaj");
}

TEST_F(ChordExtraction, ARootAndFifthInOctavesJoinTheChordBesideThem)
{
    // A power chord in three octaves for half a bar, then the full C major chord: two
    // notes of the scale make no chord of their own, however many octaves they fill.
    const std::vector<Note> notes = {{0, 2 * kTpq, 48}, {0, 2 * kTpq, 60}, {0, 2 * kTpq, 67},
                                     {2 * kTpq, 2 * kTpq, 48}, {2 * kTpq, 2 * kTpq, 72},
                                     {2 * kTpq, 2 * kTpq, 76}, {2 * kTpq, 2 * kTpq, 79}};
    ChordExtractOptions options;
    options.chordTones = 6;
    EXPECT_EQ(Extract(notes, {}, options), "0:Cmaj ");
}

TEST_F(ChordExtraction, SeventhsAreNamedWithTheChordsThePlayingLevelOffers)
{
    // G7, Cmaj7, Dm7 and Bm7b5 in block chords, a bar each. The first playing level offers
    // major and minor chords alone: each seventh is named by the triad on its root, never
    // left a list of notes; the other levels name the sevenths.
    std::vector<Note> notes;
    const int sevenths[4][4] = {{55, 59, 62, 65}, {60, 64, 67, 71}, {62, 65, 69, 72}, {59, 62, 65, 69}};
    for (int bar = 0; bar < 4; ++bar) {
        for (const int pitch : sevenths[bar])
            notes.push_back({bar * kBar, kBar, pitch});
    }
    struct Case {
        uint16_t level;
        const char* chords;
    };
    const Case cases[] = {
        {1, "0:Gmaj 576:Cmaj 1152:Dm 1728:Bm "},
        {2, "0:G7 576:Cmaj7 1152:Dm7 1728:Bm7b5 "},
        {3, "0:G7 576:Cmaj7 1152:Dm7 1728:Bm7b5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        m_chords.Init(1, c.level);
        ChordExtractOptions options;
        int dropped = -1;
        EXPECT_EQ(Extract(notes, {}, options, &dropped), c.chords);
        // The notes a triad leaves out are no voice of it: the four sevenths, and the
        // flat fifth of Bm7b5 under B minor.
        EXPECT_EQ(dropped, c.level == 1 ? 5 : 0);
    }
}

TEST_F(ChordExtraction, ChordTonesComeFromThePolyphonyUnlessChosen)
{
    struct Case {
        int option;
        int simultaneous;
        int resolved;
    };
    const Case cases[] = {{0, 2, 3}, {0, 10, 8}, {4, 2, 4}, {0, 5, 5}};
    for (const Case& c : cases) {
        std::vector<Note> notes;
        for (int i = 0; i < c.simultaneous; ++i)
            notes.push_back({0, kBar, 48 + 4 * i});
        ChordExtractOptions options;
        options.chordTones = c.option;
        Extract(notes, {}, options);
        EXPECT_EQ(options.chordTones, c.resolved) << c.simultaneous;
    }
}

TEST_F(ChordExtraction, NotesOutsideTheChordAreDroppedAndReported)
{
    CRynMelodyArray melody;
    // C major held over two bars, and a short C sharp that fits no voicing of it.
    MakeMelody(melody, {{0, 2 * kBar, 60}, {0, 2 * kBar, 64}, {0, 2 * kBar, 67}, {kBar + kTpq, 20, 61}});
    CRynChordArray chords;
    CKepEventKernel range;
    CRynRhythmSegment rhythm;
    CRynSectionImporter importer;
    importer.SetLogging(true, 4256, false);
    ChordExtractOptions options;
    options.chordTones = 3;
    EXPECT_EQ(importer.ExtractFromMelody(melody, nullptr, m_bars, kTpq, options, m_chords, chords, range, rhythm), 1);
    ASSERT_NE(importer.GetLog(), nullptr);
    const std::string& log = *importer.GetLog();
    EXPECT_EQ(log.rfind(CRynSectionImporter::ReportBanner("COMMENTS"), 0), 0u);
    EXPECT_NE(log.find("DROPPED EVENTS"), std::string::npos);
    EXPECT_NE(log.find("      Tick    Pitch     Duration\r\n"), std::string::npos);
    EXPECT_NE(log.find("   2.2.000    C#5       20\r\n"), std::string::npos) << log;
    // Three voices of the chord were struck once, together: one hit of three voices.
    EXPECT_EQ(rhythm.GetCount(), 1);
    importer.ClearLog();
    EXPECT_EQ(importer.GetLog(), nullptr);
}

TEST_F(ChordExtraction, InversionsKeepOrDropTheBassAndNeighboursJoin)
{
    // C major played as E, G, C over two bars, struck again on the second bar, then G
    // major in root position lower down, so that the voicing's bass lies between them.
    const std::vector<Note> notes = {{0, kBar, 52},    {0, kBar, 55},    {0, kBar, 60},
                                     {kBar, kBar, 52}, {kBar, kBar, 55}, {kBar, kBar, 60},
                                     {2 * kBar, 2 * kBar, 43}, {2 * kBar, 2 * kBar, 47}, {2 * kBar, 2 * kBar, 50}};
    for (uint16_t inversions : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(inversions);
        CRynMelodyArray melody;
        MakeMelody(melody, notes);
        CRynChordArray chords;
        CKepEventKernel range;
        CRynRhythmSegment rhythm;
        CRynSectionImporter importer;
        ChordExtractOptions options;
        options.chordInversions = inversions;
        importer.ExtractFromMelody(melody, nullptr, m_bars, kTpq, options, m_chords, chords, range, rhythm);
        ASSERT_GE(chords.GetCount(), 1);
        const auto* first = dynamic_cast<const CRynChordSegment*>(chords.GetAt(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(m_chords.FormatChordSymbol(first->GetPattern(), 4256, true), "Cmaj");
        // Only "Bass Pitch" keeps E under C: its automatic voicing would not start there.
        EXPECT_EQ(first->GetBass(), inversions == 1 ? 52 : 128);
        // The two C major bars, alike in chord and bass and without voicings, are one segment.
        EXPECT_EQ(chords.GetCount(), 2);
        EXPECT_EQ(chords.GetLength(0), 2 * kBar);
        EXPECT_EQ(first->GetVoicing(), nullptr);
    }
}

TEST_F(ChordExtraction, UnderABassLineTheChordsBassIsTheNoteTheBassPlays)
{
    // C major voiced G3 C4 E4, then E4 G4 C5; the bass line plays E2 under the first and C2
    // under the second: C over E, then C in root position, whatever the voicing's lowest note.
    const std::vector<Note> notes = {{0, kBar, 55}, {0, kBar, 60}, {0, kBar, 64},
                                     {kBar, kBar, 64}, {kBar, kBar, 67}, {kBar, kBar, 72}};
    const std::vector<Note> bass = {{0, kBar, 40}, {kBar, kBar, 36}};
    CRynChordArray chords;
    ExtractOverBass(notes, bass, chords);
    ASSERT_GE(chords.GetCount(), 2);
    const auto* first = dynamic_cast<const CRynChordSegment*>(chords.GetAt(0));
    const auto* second = dynamic_cast<const CRynChordSegment*>(chords.GetAt(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_chords.FormatChordSymbol(first->GetPattern(), 4256, true), "Cmaj");
    EXPECT_EQ(first->GetBass() % 12, 4);
    EXPECT_LT(first->GetBass(), 55) << "below the voicing";
    EXPECT_EQ(chords.GetStart(1), kBar);
    EXPECT_EQ(m_chords.FormatChordSymbol(second->GetPattern(), 4256, true), "Cmaj");
    EXPECT_EQ(second->GetBass(), 128);
}

TEST_F(ChordExtraction, ChordsStruckAfterTheBarLineArePlayedByTheRhythm)
{
    // A bass note on beats one and three, the chord struck on beats two and four: C, A minor,
    // F, G. Every chord note is a voice of the chord it sounds in, read over the bass line as
    // its guide or with the bass among the notes; and the chords are the ones played.
    const int roots[] = {0, 9, 5, 7};
    const std::vector<std::vector<uint8_t>> shapes = {{55, 60, 64}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}};
    std::vector<Note> chordNotes;
    std::vector<Note> bassNotes;
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; beat += 2) {
            const int32_t tick = bar * kBar + beat * kTpq;
            bassNotes.push_back({tick, kTpq - 10, uint8_t(36 + roots[bar])});
            for (const uint8_t pitch : shapes[size_t(bar)])
                chordNotes.push_back({tick + kTpq, kTpq - 10, pitch});
        }
    }
    std::vector<Note> everything = chordNotes;
    everything.insert(everything.end(), bassNotes.begin(), bassNotes.end());
    std::sort(everything.begin(), everything.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
    const std::vector<Note> noGuide;
    const struct {
        const char* name;
        const std::vector<Note>& notes;
        const std::vector<Note>& guide;
    } cases[] = {{"over the bass line", chordNotes, bassNotes}, {"with the bass among them", everything, noGuide}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChordExtractOptions options;
        options.chordTones = 4;
        options.multitoneEvents = 0;
        int dropped = -1;
        const std::string chords = Extract(c.notes, c.guide, options, &dropped);
        EXPECT_EQ(chords, "0:Cmaj 576:Am 1152:Fmaj 1728:Gmaj ");
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(m_rhythmHits, int(c.notes.size()));
    }
}

TEST_F(ChordExtraction, RhythmRendersOnTheVoicedChords)
{
    // C major then G major, a bar each, voiced in three voices around C4.
    std::vector<CRynSectionImporter::ExtractedChord> extracted(2);
    extracted[0].start = 0;
    extracted[0].length = kBar;
    extracted[0].pattern = 0x89000001;  // C major
    extracted[0].empty = false;
    extracted[1].start = kBar;
    extracted[1].length = 3 * kBar;
    extracted[1].pattern = 0x89000008;  // G major
    extracted[1].empty = false;
    CRynChordArray chords;
    CRynSectionImporter::WriteChordArray(chords, extracted, kTpq);
    CRynSegmentEvent builder;
    CKepEventKernel range(*builder.MakeChordRange(3, 48, 5, 0, 0));
    CRynRhythmSegment rhythm;
    rhythm.SetLength(4 * kBar, kTpq);
    rhythm.Insert(kTpq, builder.MakeStrumChord(kTpq, 10, 0, 2, 100, 0, 0), false);
    rhythm.Insert(kBar, builder.MakeChordHit(kTpq, 0, 0, 90, 0, 0), false);
    CRynMelodyArray melody;
    melody.ResetSingle(4 * kBar, kTpq, 0);
    CKepEventState state(false);
    CRynSectionImporter importer;
    importer.RenderRhythm(melody, chords, range, rhythm, state, m_chords);
    ASSERT_EQ(melody.GetCount(), 1);
    const CRynSegment& notes = *melody.GetAt(0);
    ASSERT_EQ(notes.GetCount(), 4);
    // The strum of three voices starts them 10 ticks apart around the hit and ends them together.
    CRynSegmentEvent reader;
    const int32_t expectedTicks[] = {kTpq - 10, kTpq, kTpq + 10, kBar};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(notes.GetTime(i), expectedTicks[i]) << i;
        reader.AttachKernel(notes.GetEvent(i));
        if (i < 3) {
            EXPECT_EQ(notes.GetTime(i) + reader.GetDuration(), 2 * kTpq) << i;
        }
        const int pc = reader.GetPitch() % 12;
        const bool inC = pc == 0 || pc == 4 || pc == 7;
        const bool inG = pc == 7 || pc == 11 || pc == 2;
        EXPECT_TRUE(i < 3 ? inC : inG) << i << " " << reader.GetPitch();
    }
    reader.AttachKernel(nullptr);
}

TEST_F(ChordExtraction, RhythmNotesAtAChordChangeFollowTheChangeMode)
{
    std::vector<CRynSectionImporter::ExtractedChord> extracted(2);
    extracted[0] = {0, kBar, 0x89000001, 128, {}, false};
    extracted[1] = {kBar, 3 * kBar, 0x89000008, 128, {}, false};
    CRynChordArray chords;
    CRynSectionImporter::WriteChordArray(chords, extracted, kTpq);
    CRynSegmentEvent builder;
    const CKepEventKernel range(*builder.MakeChordRange(3, 48, 5, 0, 0));
    CRynRhythmSegment rhythm;
    rhythm.SetLength(4 * kBar, kTpq);
    rhythm.Insert(0, builder.MakeChordHit(2 * kBar, 0, 0, 90, 0, 0), false);
    struct Case {
        uint16_t mode;
        std::vector<std::pair<int32_t, int32_t>> notes;  // start, duration
    };
    const Case cases[] = {
        {0, {{0, 2 * kBar}}},
        {1, {{0, kBar}}},
        {2, {{0, kBar}, {kBar, kBar}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CKepEventState state(false);
        CRynMusicEvent music;
        state.SetEvent(music.SetChangeMode(c.mode));
        CRynMelodyArray melody;
        melody.ResetSingle(4 * kBar, kTpq, 0);
        CRynSectionImporter importer;
        importer.RenderRhythm(melody, chords, range, rhythm, state, m_chords);
        const CRynSegment& notes = *melody.GetAt(0);
        ASSERT_EQ(notes.GetCount(), int(c.notes.size()));
        CRynSegmentEvent reader;
        for (int i = 0; i < notes.GetCount(); ++i) {
            reader.AttachKernel(notes.GetEvent(i));
            EXPECT_EQ(notes.GetTime(i), c.notes[size_t(i)].first);
            EXPECT_EQ(reader.GetDuration(), c.notes[size_t(i)].second);
        }
        reader.AttachKernel(nullptr);
    }
}

TEST_F(ChordExtraction, AnInversionIsWrittenOnlyWhereTheBassStaysOnTheNote)
{
    // C major held over a bar, the bass starting on E: held, or playing its pattern on E (E,
    // then its fifth), it makes C over E; walking on from E, in quarters or halves, it names
    // no inversion.
    struct Case {
        const char* name;
        std::vector<int> bass; // pitches in the bar's equal parts
        int written;           // the chord's bass note, or 128 for root position
    };
    const Case cases[] = {
        {"held", {40}, 4},
        {"pattern on the note", {40, 47, 40, 47}, 4},
        {"walking in quarters", {40, 41, 43, 45}, 128},
        {"walking in halves", {40, 41}, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (int pitch : {60, 64, 67})
            notes.push_back({0, kBar, pitch});
        std::vector<Note> bass;
        const int32_t part = kBar / int32_t(c.bass.size());
        for (size_t i = 0; i < c.bass.size(); ++i)
            bass.push_back({int32_t(i) * part, part, c.bass[i]});
        CRynChordArray chords;
        ExtractOverBass(notes, bass, chords);
        ASSERT_GE(chords.GetCount(), 1);
        const auto* chord = dynamic_cast<const CRynChordSegment*>(chords.GetAt(0));
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(m_chords.FormatChordSymbol(chord->GetPattern(), 4256, true), "Cmaj");
        EXPECT_EQ(chord->GetBass() < 128 ? chord->GetBass() % 12 : 128, c.written);
    }
}

TEST_F(ChordExtraction, ADiminishedSeventhOverNoneOfItsNotesIsNamedForWhereItLeads)
{
    // C, then D F Ab B while the bass rests, then C again: the diminished seventh that leads
    // to C is B's.
    std::vector<Note> notes;
    for (int pitch : {60, 64, 67})
        notes.push_back({0, kBar, pitch});
    for (int pitch : {62, 65, 68, 71})
        notes.push_back({kBar, kBar, pitch});
    for (int pitch : {60, 64, 67})
        notes.push_back({2 * kBar, 2 * kBar, pitch});
    const std::vector<Note> bass = {{0, kBar, 36}, {2 * kBar, 2 * kBar, 36}};
    ChordExtractOptions options;
    EXPECT_EQ(Extract(notes, bass, options), "0:Cmaj " + std::to_string(kBar) + ":Bdim7 " + std::to_string(2 * kBar) + ":Cmaj ");
}

TEST_F(ChordExtraction, ABareFifthTakesTheThirdTheKeyHas)
{
    // D, G, then B and F# alone, then A: in D major the bare fifth on B is B minor.
    const std::vector<std::vector<int>> bars = {{62, 66, 69}, {55, 59, 62}, {59, 66}, {57, 61, 64}};
    std::vector<Note> notes;
    for (size_t bar = 0; bar < bars.size(); ++bar)
        for (int pitch : bars[bar])
            notes.push_back({int32_t(bar) * kBar, kBar, pitch});
    ChordExtractOptions options;
    EXPECT_EQ(Extract(notes, {}, options),
              "0:Dmaj " + std::to_string(kBar) + ":Gmaj " + std::to_string(2 * kBar) + ":Bm " + std::to_string(3 * kBar)
                  + ":Amaj ");
}

TEST_F(ChordExtraction, WithoutABassLineTheLowestNoteOfTheBeatsFirstHalfIsTheBass)
{
    // A lone arpeggio in eighths through A flat major seven, each beat starting above its
    // lowest note (G3, A flat 2, then C3, E flat 3), then a bar of E flat: the lowest note,
    // struck an eighth after the beat, is the bass a musician hears, so the chord is in root
    // position, not over G. A block chord struck over its third keeps that bass.
    struct Case {
        const char* name;
        std::vector<int> figure; // a beat's two eighths, then the next beat's; or a block chord
        bool block;
        int written; // the chord's bass note, or 128 for root position
    };
    const Case cases[] = {
        {"arpeggio from its seventh", {55, 44, 48, 51}, false, 128},
        {"an octave higher", {67, 56, 60, 63}, false, 128},
        {"block chord over its third", {48, 51, 55, 56}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (const int pitch : {39, 46, 55})
            notes.push_back({kBar, kBar, pitch});
        for (int32_t beat = 0; beat < 4; ++beat) {
            if (c.block) {
                for (const int pitch : c.figure)
                    notes.push_back({beat * kTpq, kTpq, pitch});
                continue;
            }
            const size_t first = size_t(beat % 2) * 2;
            notes.push_back({beat * kTpq, kTpq * 2 / 3, c.figure[first]});
            notes.push_back({beat * kTpq + kTpq / 2, kTpq * 2 / 3, c.figure[first + 1]});
        }
        CRynMelodyArray melody;
        MakeMelody(melody, notes);
        CRynChordArray chords;
        CKepEventKernel range;
        CRynRhythmSegment rhythm;
        CRynSectionImporter importer;
        ChordExtractOptions options;
        importer.ExtractFromMelody(melody, nullptr, m_bars, kTpq, options, m_chords, chords, range, rhythm);
        ASSERT_GE(chords.GetCount(), 1);
        const auto* chord = dynamic_cast<const CRynChordSegment*>(chords.GetAt(0));
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(m_chords.FormatChordSymbol(chord->GetPattern(), 4256, true), "Abmaj7");
        const int bass = chord->GetBass() < 128 && chord->GetBass() % 12 != 8 ? chord->GetBass() % 12 : 128;
        EXPECT_EQ(bass, c.written) << int(chord->GetBass());
    }
}

TEST_F(ChordExtraction, ABassLineDescendingUnderAHeldChordIsWrittenUnderIt)
{
    // A minor held over two bars while the bass steps down from A to G (or A flat) on the bar
    // line and stays there: A minor, then A minor over G.
    struct Case {
        const char* name;
        int secondBass;
        const char* second; // the second bar's chord
        int written;        // its bass note
    };
    const Case cases[] = {
        // The bass held on G makes the chord's seventh: A minor seven over G, as before.
        {"its seventh", 43, "Am7", 7},
        {"a semitone below its root", 44, "Am(maj7)", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (const int pitch : {57, 60, 64})
            for (int32_t beat = 0; beat < 8; ++beat)
                notes.push_back({beat * kTpq, kTpq / 2, pitch});
        // A rock bass: the note on one, on the and of two and on three, its fifth on the and of four.
        std::vector<Note> bass;
        for (int32_t bar = 0; bar < 2; ++bar) {
            const int note = bar == 0 ? 45 : c.secondBass;
            const int32_t at = bar * kBar;
            bass.insert(bass.end(), {{at, kTpq * 4 / 5, note}, {at + kTpq * 3 / 2, kTpq * 2 / 5, note},
                                     {at + 2 * kTpq, kTpq * 4 / 5, note}, {at + kTpq * 7 / 2, kTpq * 2 / 5, note + 7}});
        }
        CRynChordArray chords;
        ExtractOverBass(notes, bass, chords);
        ASSERT_GE(chords.GetCount(), 2);
        const auto* first = dynamic_cast<const CRynChordSegment*>(chords.GetAt(0));
        const auto* second = dynamic_cast<const CRynChordSegment*>(chords.GetAt(1));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(m_chords.FormatChordSymbol(first->GetPattern(), 4256, true), "Am");
        EXPECT_EQ(first->GetBass(), 128);
        EXPECT_EQ(chords.GetStart(1), kBar);
        EXPECT_EQ(m_chords.FormatChordSymbol(second->GetPattern(), 4256, true), c.second);
        EXPECT_EQ(second->GetBass() < 128 ? second->GetBass() % 12 : 128, c.written);
        EXPECT_LT(second->GetBass(), 57) << "below the voicing";
    }
}

TEST_F(ChordExtraction, AWaltzChangesChordOnTheThirdBeatAndNeverJustAfterTheBarLine)
{
    // Bars of three: a chord struck on the last beat under the one held from the bar line is
    // a change there; a strum from the bar before still ringing through the first beat, the
    // next chord played from the bar line on, leaves the change on the bar line.
    constexpr int32_t bar = 3 * kTpq;
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<Note> bass;
        const char* expected;
    };
    std::vector<Note> pad; // G held through the first bar, A7 struck on its third beat
    for (const int pitch : {43, 47, 50, 55, 59})
        pad.push_back({0, bar + bar / 9, pitch});
    for (const int pitch : {61, 64, 69})
        pad.push_back({2 * kTpq, kTpq, pitch});
    std::vector<Note> strum; // C strummed on the third beat, ringing on; D minor from the bar line
    for (const int pitch : {52, 60, 64, 67, 72, 76})
        strum.push_back({2 * kTpq, 2 * kTpq, pitch});
    for (const int32_t beat : {1, 2})
        for (const int pitch : {53, 57, 62, 65})
            strum.push_back({bar + beat * kTpq, kTpq, pitch});
    for (int32_t b = 1; b < 4; ++b) {
        for (const int pitch : {50, 57, 62, 66}) {
            pad.push_back({b * bar, bar, pitch});
            if (b > 1)
                strum.push_back({b * bar, bar, pitch});
        }
    }
    const Case cases[] = {
        {"a change on the third beat", pad,
         {{0, kTpq, 31}, {2 * kTpq, kTpq, 33}, {bar, bar, 38}, {2 * bar, bar, 38}, {3 * bar, bar, 38}},
         "0:Gmaj 288:A7 432:Dmaj "},
        {"a strum ringing over the bar line", strum,
         {{0, kTpq, 36}, {kTpq, kTpq, 36}, {2 * kTpq, kTpq, 38}, {bar, kTpq, 38}, {bar + kTpq, kTpq, 41},
          {bar + 2 * kTpq, kTpq, 45}, {2 * bar, bar, 38}, {3 * bar, bar, 38}},
         "0:Cmaj 432:Dm 864:Dmaj "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordExtractOptions options;
        EXPECT_EQ(Extract(c.notes, c.bass, options), c.expected);
    }
}

TEST_F(ChordExtraction, ADiminishedSeventhIsNamedOnTheNoteItsBassPlays)
{
    // G, B flat, D flat and E struck on every beat of two bars of two beats, the bass once a
    // bar on G and then on D flat, then C: the chord heard over G is G's diminished seventh.
    const int32_t bar = 2 * kTpq;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0204, 4);
    std::vector<Note> notes;
    for (int32_t beat = 0; beat < 4; ++beat)
        for (const int pitch : {55, 58, 61, 64})
            notes.push_back({beat * kTpq, kTpq * 2 / 3, pitch});
    for (const int pitch : {60, 64, 67})
        notes.push_back({2 * bar, 2 * bar, pitch});
    const std::vector<Note> bass = {{0, kTpq / 2, 43}, {bar, kTpq / 2, 37}, {2 * bar, 2 * bar, 36}};
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:Gdim7 576:Cmaj ");
}

TEST_F(ChordExtraction, ABassFigureThroughAHeldChordNamesNoInversion)
{
    // A chord held over two bars: in bars of two beats a bass struck once a bar, on the
    // fifth and then on the third, or alternating from the root to the third struck on both
    // beats, is a figure through the chord; in a bar of four, a bass
    // held on the third for two beats, its next note on the fourth beat leading on, is the
    // chord's bass.
    struct Case {
        const char* name;
        uint16_t meter;
        std::vector<Note> bass;
        const char* expected;
    };
    const int32_t two = 2 * kTpq;
    const Case cases[] = {
        {"two beats, fifth then third", 0x0204, {{0, kTpq, 46}, {two, kTpq, 43}, {2 * two, two, 38}},
         "0:Ebmaj7 576:D7 "},
        {"two beats, root and fifth then the third twice", 0x0204,
         {{0, kTpq, 39}, {kTpq, kTpq, 46}, {two, kTpq, 43}, {two + kTpq, kTpq, 43}, {2 * two, two, 38}},
         "0:Ebmaj7 576:D7 "},
        {"four beats, third then a note leading on", 0x0404,
         {{0, 2 * kTpq, 43}, {3 * kTpq, kTpq, 45}, {kBar, 2 * kTpq, 43}, {kBar + 3 * kTpq, kTpq, 45},
          {2 * kBar, 2 * kBar, 38}},
         "0:Ebmaj7/7 1152:D7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bars.Reset(kTpq);
        m_bars.AppendBars(c.meter, 6);
        const int32_t bar = c.meter == 0x0204 ? two : kBar;
        std::vector<Note> notes;
        for (const int pitch : {58, 62, 63, 67})
            notes.push_back({0, 2 * bar, pitch});
        for (const int pitch : {54, 60, 62, 66})
            notes.push_back({2 * bar, 2 * bar, pitch});
        EXPECT_EQ(ExtractWithBass(notes, c.bass), c.expected);
    }
}

TEST_F(ChordExtraction, ADiminishedTriadBesideItsSeventhInABarIsTheSeventh)
{
    // D minor, then a bar of E flat, G flat and A, its last two beats adding C while the bass
    // steps from E flat to G flat, then D minor: one diminished seventh on E flat through the
    // bar.
    std::vector<Note> notes;
    for (const int bar : {0, 2})
        for (const int pitch : {62, 65, 69})
            notes.push_back({bar * kBar, kBar, pitch});
    for (int32_t beat = 0; beat < 4; ++beat) {
        for (const int pitch : {63, 66, 69})
            notes.push_back({kBar + beat * kTpq, kTpq * 2 / 3, pitch});
        if (beat >= 2)
            notes.push_back({kBar + beat * kTpq, kTpq * 2 / 3, 72});
    }
    const std::vector<Note> bass = {{0, kBar, 38}, {kBar, 2 * kTpq, 39}, {kBar + 2 * kTpq, 2 * kTpq, 42},
                                    {2 * kBar, kBar, 38}};
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:Dm 576:Ebdim7 1152:Dm ");
}

TEST_F(ChordExtraction, ABassFigureOnTheChordsBassNamesNoSeventh)
{
    // C over E for a bar, the bass playing E and then the B above it, then F: the B is the
    // bass's figure on E, not a major seventh of C.
    std::vector<Note> notes;
    for (const int pitch : {55, 60, 64})
        notes.push_back({0, kBar, pitch});
    for (const int pitch : {53, 57, 60})
        notes.push_back({kBar, kBar, pitch});
    const std::vector<Note> bass = {{0, 2 * kTpq, 40}, {2 * kTpq, 2 * kTpq, 47}, {kBar, kBar, 41}};
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:Cmaj/4 576:Fmaj ");
}

TEST_F(ChordExtraction, ABassLeapingFromTheThirdToTheSeventhKeepsTheInversion)
{
    // D seven over F sharp, the bass leaping to the C above on the half bar, then G: the
    // bass plays the chord's tritone, not a walk through it.
    std::vector<Note> notes;
    for (const int pitch : {62, 66, 69, 72})
        notes.push_back({0, kBar, pitch});
    for (const int pitch : {55, 59, 62})
        notes.push_back({kBar, kBar, pitch});
    const std::vector<Note> bass = {{0, 2 * kTpq, 42}, {2 * kTpq, 2 * kTpq, 48}, {kBar, kBar, 43}};
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:D7/6 576:Gmaj ");
}

TEST_F(ChordExtraction, AnArpeggioSpellingOneChordAcrossABarIsOneChord)
{
    // A lone arpeggio in eighths through D minor nine, D, E and A in the bar's first half and
    // F, A and C in its second: one chord for the bar, not D suspended second then F. The same
    // halves over a bass that moves from D to F under them are two chords.
    struct Case {
        const char* name;
        std::vector<int> bass; // struck on the bar line and the half bar, or none
        const char* want;
    };
    const Case cases[] = {
        {"arpeggio alone", {}, "0:Dm7 "},
        {"over a bass moving to F", {38, 41}, "0:Dsus2 288:Fmaj "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        const int figure[2][4] = {{62, 64, 69, 64}, {65, 69, 72, 77}};
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < 4; ++i)
                notes.push_back({half * 2 * kTpq + i * kTpq / 2, kTpq / 2, figure[half][i]});
            if (!c.bass.empty())
                notes.push_back({half * 2 * kTpq, 2 * kTpq, c.bass[size_t(half)]});
        }
        ChordExtractOptions options;
        EXPECT_EQ(Extract(notes, {}, options), c.want);
    }
}

TEST_F(ChordExtraction, AChordOfOneBeatOverABassMovingOnNamesNoInversion)
{
    // Bars of three: C from the bar line, then F struck on the third beat over A, the bass
    // walking down to G under the next bar's G: the bass passes through, F is in root
    // position. Where the bass stays on A under the next bar's A minor, F is over A.
    constexpr int32_t bar = 3 * kTpq;
    struct Case {
        const char* name;
        int nextBass;
        std::vector<int> nextChord;
        const char* expected;
    };
    const Case cases[] = {
        {"the bass walking on", 31, {55, 59, 62, 67}, "0:Cmaj 288:Fmaj 432:Gmaj "},
        {"the bass staying", 33, {57, 60, 64, 69}, "0:Cmaj 288:Fmaj/9 432:Am "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (const int pitch : {60, 64, 67})
            notes.push_back({0, 2 * kTpq, pitch});
        for (const int pitch : {65, 69, 72})
            notes.push_back({2 * kTpq, kTpq, pitch});
        for (const int pitch : c.nextChord)
            notes.push_back({bar, bar, pitch});
        const std::vector<Note> bass = {{0, 2 * kTpq, 36}, {2 * kTpq, kTpq, 33}, {bar, bar, c.nextBass}};
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ABareFifthOverAWalkingBassIsThePlainChord)
{
    // Bars of six eighths in D major, bare fifths struck on both beats (B and F sharp, E and B,
    // A and E), a walking bass playing the root and then the note a step above it: the step
    // passes through, nobody voices a suspension, and each chord is the one on its root as the
    // key has it.
    constexpr int32_t bar = 3 * kTpq;
    constexpr int32_t beat = bar / 2;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0608, 8);
    const int roots[] = {47, 52, 45, 47, 52, 45, 52, 47};
    std::vector<Note> notes;
    std::vector<Note> bass;
    std::string expected;
    for (int b = 0; b < 8; ++b) {
        for (int half = 0; half < 2; ++half) {
            notes.push_back({b * bar + half * beat, beat, roots[b] + 12});
            notes.push_back({b * bar + half * beat, beat, roots[b] + 19});
        }
        bass.push_back({b * bar, kTpq * 5 / 8, roots[b] - 12});
        bass.push_back({b * bar + beat, kTpq * 5 / 8, roots[b] - 10});
        expected += std::to_string(b * bar) + (roots[b] == 47 ? ":Bm " : roots[b] == 52 ? ":Em " : ":Amaj ");
    }
    EXPECT_EQ(ExtractWithBass(notes, bass), expected);
}

TEST_F(ChordExtraction, AChordVoicedOverASlashBassUnderTheBassLineIsWrittenOverIt)
{
    // Bars of three: D major struck on each bar line, voiced over F sharp low in the keyboard
    // and held through the bar, while the bass line strikes A above it on the bar line: a
    // listener hears the chord over F sharp. Voiced over D with the line above it, or with F sharp in the middle
    // of the keyboard, it is in root position.
    constexpr int32_t bar = 3 * kTpq;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 4);
    struct Case {
        const char* name;
        int lowest;
        const char* expected;
    };
    const Case cases[] = {
        {"F sharp under the line", 42, "0:Dmaj/6 "},
        {"D under the line", 38, "0:Dmaj "},
        {"F sharp in the middle", 54, "0:Dmaj "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int b = 0; b < 4; ++b) {
            for (const int pitch : {c.lowest, 62, 66, 69})
                notes.push_back({b * bar, bar, pitch});
            bass.push_back({b * bar, kTpq * 5 / 8, 45});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, TheReadingsNumbersCanBeSetAndABadLineChangesNothing)
{
    // C, E, G and B flat held for a bar over C in the bass: C7 with the program's own numbers;
    // C with a foreign note where a seventh chord is made far rarer than a triad and a triad's
    // seventh has to sound far more than its third to make it the seventh chord.
    std::vector<Note> notes;
    for (const int pitch : {48, 60, 64, 67, 70})
        notes.push_back({0, kBar, pitch});
    struct Defaults {
        ~Defaults() { SetImportHarmonyTuning("", nullptr); }
    } defaults;
    EXPECT_EQ(ExtractWithBass(notes, {}), "0:C7 ");
    std::string error;
    ASSERT_TRUE(
        SetImportHarmonyTuning("# sevenths are rare\nchangeBar 2\nrarity.6 100\nseventhAgainstThird 100\n", &error));
    EXPECT_EQ(CurrentImportHarmonyTuning().changeBar, 2);
    EXPECT_EQ(ExtractWithBass(notes, {}), "0:Cmaj ");
    for (const char* bad : {"changeBars 2", "changeBar", "changeBar 2 3", "rarity.16 1", "rarity.x 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SetImportHarmonyTuning(std::string("changeHalf 1\n") + bad + "\n", &error));
        EXPECT_EQ(error, bad);
        EXPECT_EQ(CurrentImportHarmonyTuning().rarity[6], 100);
        EXPECT_EQ(CurrentImportHarmonyTuning().changeHalf, ImportHarmonyTuning().changeHalf);
    }
    ASSERT_TRUE(SetImportHarmonyTuning("", &error));
    EXPECT_EQ(ExtractWithBass(notes, {}), "0:C7 ");
}

TEST_F(ChordExtraction, AChordStruckWithANewNoteOnTheThirdBeatIsAChange)
{
    // Bars of three over a walking bass: the piano strikes D major seven on the first two beats
    // and, on the third, B, D, F sharp and A, the B minor seven the next bar goes on with. The
    // new note it strikes is the change; the same chord voiced again with its ninth is not.
    constexpr int32_t bar = 3 * kTpq;
    struct Case {
        const char* name;
        std::vector<int> third; // what the piano strikes on the first bar's third beat
        const char* expected;
    };
    const Case cases[] = {
        {"another chord", {47, 50, 54, 57}, "0:Dmaj7 288:Bm7 1296:Em7 "},
        {"the same chord with its ninth", {50, 54, 57, 64}, "0:Dmaj7 432:Bm7 1296:Em7 "},
    };
    const std::vector<Note> bass = {{0, kTpq, 38}, {kTpq, kTpq, 42}, {2 * kTpq, kTpq, 40},
        {bar, kTpq, 35}, {bar + kTpq, kTpq, 38}, {bar + 2 * kTpq, kTpq, 42}, {2 * bar, kTpq, 40},
        {2 * bar + kTpq, kTpq, 43}, {2 * bar + 2 * kTpq, kTpq, 47}, {3 * bar, bar, 40}};
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        // Struck on the beats and after the second, the last stroke ringing into the third beat.
        for (const int32_t at : {0, kTpq, kTpq * 3 / 2})
            for (const int pitch : {50, 54, 57, 61})
                notes.push_back({at, kTpq * 4 / 5, pitch});
        for (const int pitch : c.third)
            notes.push_back({2 * kTpq, kTpq * 4 / 5, pitch});
        for (const int32_t beat : {0, 1})
            for (const int pitch : {47, 50, 54, 57})
                notes.push_back({bar + beat * kTpq, kTpq * 4 / 5, pitch});
        for (const int pitch : {52, 55, 59, 62})
            notes.push_back({3 * bar, kTpq * 4 / 5, pitch});
        ChordExtractOptions options;
        EXPECT_EQ(Extract(notes, bass, options), c.expected);
    }
}

TEST_F(ChordExtraction, AChordStruckAgainWithItsSeventhAddedIsAChange)
{
    // Bars of six eighths over a bass playing the root, then the fifth: the comping strikes
    // G major on the bar line and G major with F and B flat added on the second beat, the
    // seventh chord the chart changes to there. A bare fifth on the bar line (A and E) with
    // the full chord on the second beat is one chord: the bare fifth names none of its own.
    constexpr int32_t bar = 3 * kTpq;
    constexpr int32_t beat = bar / 2;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0608, 4);
    struct Case {
        const char* name;
        int root;
        std::vector<int> first;
        std::vector<int> second;
        const char* expected;
    };
    const Case cases[] = {
        {"a triad, then its seventh", 43, {55, 59, 62}, {55, 59, 62, 65, 70}, "0:Gmaj 216:G7 432:Cmaj "},
        {"a bare fifth, then the chord", 45, {57, 64, 57}, {57, 60, 64, 67}, "0:Am7 432:Cmaj "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        // Each struck on its beat's first and last eighths.
        for (const int32_t at : {0, 2 * kTpq / 2}) {
            for (const int pitch : c.first)
                notes.push_back({at, kTpq / 2, pitch});
            for (const int pitch : c.second)
                notes.push_back({beat + at, kTpq / 2, pitch});
        }
        for (int b = 1; b < 4; ++b)
            for (const int at : {0, 1})
                for (const int pitch : {55, 60, 64})
                    notes.push_back({b * bar + at * beat, beat * 2 / 3, pitch});
        std::vector<Note> bass = {{0, beat * 2 / 3, c.root - 12}, {beat, beat * 2 / 3, c.root - 5}};
        for (int b = 1; b < 4; ++b) {
            bass.push_back({b * bar, beat * 2 / 3, 36});
            bass.push_back({b * bar + beat, beat * 2 / 3, 43});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AHalfDiminishedChordOverItsFifthOrSeventhIsTheMinorSixth)
{
    // C sharp, E, G and B are C sharp minor seven flat five and E minor six alike. Over B, a
    // bass on E minor six's fifth, a musician writes E minor six; over G, E minor six over its
    // third; over E, E minor six as well; over C sharp, the half-diminished chord.
    struct Case {
        const char* name;
        int bass;
        const char* expected;
    };
    const Case cases[] = {
        {"over B", 35, "0:Em6 "},
        {"over G", 43, "0:Em6/7 "},
        {"over E", 40, "0:Em6 "},
        {"over C sharp", 37, "0:C#m7b5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int b = 0; b < 4; ++b) {
            for (const int pitch : {61, 64, 67, 71})
                notes.push_back({b * kBar, kBar, pitch});
            bass.push_back({b * kBar, kBar, c.bass});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AChordStruckAHairBeforeItsBeatBelongsToThatBeat)
{
    // Bars of six eighths: B flat major on the bar line, then D seven struck a few ticks before
    // the second beat, as a player's hands land a little early, and G minor on the next bars.
    // The early stroke is D seven's: its A and C are no major seventh of the B flat before it.
    constexpr int32_t bar = 3 * kTpq;
    constexpr int32_t beat = bar / 2;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0608, 4);
    std::vector<Note> notes;
    for (const int pitch : {58, 62, 65})
        notes.push_back({0, beat * 2 / 3, pitch});
    for (const int pitch : {62, 66, 69, 72})
        notes.push_back({beat - 4, beat * 2 / 3, pitch});
    for (int b = 1; b < 4; ++b)
        for (const int at : {0, 1})
            for (const int pitch : {55, 58, 62})
                notes.push_back({b * bar + at * beat, beat * 2 / 3, pitch});
    std::vector<Note> bass = {{0, beat * 2 / 3, 34}, {beat, beat * 2 / 3, 38}};
    for (int b = 1; b < 4; ++b)
        bass.push_back({b * bar, bar * 2 / 3, 31});
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:Bbmaj 216:D7 432:Gm ");
}

TEST_F(ChordExtraction, ATriadStruckWithItsSeventhInPartOfItsStrokesIsTheSeventhChord)
{
    // Bars of six eighths over a bass on F and C: two hands strike F minor on each beat, the
    // lower one adding E flat on some strokes. Where it adds it on each bar's second beat the
    // chord is F minor seven; where only once in eight strokes, on the first bar line, the E
    // flat passes through F minor.
    constexpr int32_t bar = 3 * kTpq;
    constexpr int32_t beat = bar / 2;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0608, 4);
    struct Case {
        const char* name;
        std::vector<int> strokes; // the strokes with E flat
        const char* expected;
    };
    const Case cases[] = {
        {"on each second beat", {1, 3, 5, 7}, "0:Fm7 "},
        {"once in eight strokes", {0}, "0:Fm "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int stroke = 0; stroke < 8; ++stroke) {
            for (const int pitch : {53, 56, 60, 68, 72, 77})
                notes.push_back({stroke * beat, beat * 2 / 3, pitch});
            if (std::find(c.strokes.begin(), c.strokes.end(), stroke) != c.strokes.end())
                notes.push_back({stroke * beat, beat * 2 / 3, 63});
            bass.push_back({stroke * beat, beat * 2 / 3, stroke % 2 == 0 ? 29 : 36});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AFirstChordStruckLateInItsBeatComesInThere)
{
    // Bars of six eighths, nothing before the comping's first F seven. Struck on the first
    // beat's last eighth it comes in there, the silence before it without a chord; struck on
    // its second eighth it is the beat's chord.
    constexpr int32_t bar = 3 * kTpq;
    constexpr int32_t eighth = bar / 6;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0608, 4);
    struct Case {
        const char* name;
        int32_t first; // where the first chord is struck
        const char* expected;
    };
    const Case cases[] = {
        {"on the last eighth of the beat", 2 * eighth, "0:- 144:F7 "},
        {"on its second eighth", eighth, "0:F7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t at = c.first; at < 4 * bar; at += 3 * eighth) {
            for (const int pitch : {57, 60, 63, 65})
                notes.push_back({at, 2 * eighth, pitch});
            bass.push_back({at, 2 * eighth, 29});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AToneTheCompingsFullChordLeavesOutIsNoToneOfIt)
{
    // The bass resting, the comping strikes F seven on the bar line and on the second beat, its
    // F ringing a little into the third; there it strikes A, C, E flat and F sharp, without
    // the F, and strikes A and C again on the fourth beat over the rest held: the chord changes
    // to A diminished seven on the third beat, B flat major on the next bar.
    std::vector<Note> notes;
    for (const int at : {0, 1})
        for (const int pitch : {57, 60, 63, 65})
            notes.push_back({at * kTpq, pitch == 65 && at == 1 ? kTpq + 14 : kTpq * 3 / 4, pitch});
    for (const int pitch : {57, 60, 63, 66})
        notes.push_back({2 * kTpq, pitch == 63 || pitch == 66 ? 2 * kTpq - 8 : kTpq / 2, pitch});
    for (const int pitch : {57, 60})
        notes.push_back({3 * kTpq, kTpq / 2, pitch});
    for (int beat = 4; beat < 16; ++beat)
        for (const int pitch : {58, 62, 65, 70})
            notes.push_back({beat * kTpq, kTpq * 3 / 4, pitch});
    std::vector<Note> bass;
    for (int b = 1; b < 4; ++b)
        bass.push_back({b * kBar, kBar, 34});
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:F7 288:Adim7 576:Bbmaj ");
}

TEST_F(ChordExtraction, AChordStrummedAgainWithItsSeventhAddedIsAChange)
{
    // Bars of three, every beat strummed, its notes rolled a tenth of a beat apart, the bass on
    // the bar line only: G major on the first two beats and G seven on the third, C major from
    // the next bar line. The strum is a chord struck as much as notes struck at once are, and
    // the seventh added on the third beat is a change there.
    constexpr int32_t bar = 3 * kTpq;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 4);
    std::vector<Note> notes;
    const auto strum = [&notes](int32_t at, std::initializer_list<int> pitches) {
        int32_t tick = at;
        for (const int pitch : pitches) {
            notes.push_back({tick, at + kTpq * 9 / 10 - tick, pitch});
            tick += kTpq / 10;
        }
    };
    strum(0, {62, 59, 55});
    strum(kTpq, {55, 59, 62});
    strum(2 * kTpq, {65, 62, 59, 55});
    for (int32_t beat = 3; beat < 12; ++beat)
        strum(beat * kTpq, {64, 60, 55});
    std::vector<Note> bass;
    for (int32_t b = 0; b < 4; ++b)
        bass.push_back({b * bar, kTpq * 9 / 10, b == 0 ? 31 : 36});
    ChordExtractOptions options;
    EXPECT_EQ(Extract(notes, bass, options), "0:Gmaj 288:G7 432:Cmaj ");
}

TEST_F(ChordExtraction, TheChordBeforesStrokeAheadOfAChangeIsNoToneOfTheNext)
{
    // The comping strikes each chord where it begins and again a third of a beat before the
    // next chord's place, that stroke ringing on over it, then strikes the next chord there:
    // the notes of the chord before still sounding are its tail, not the new chord's seventh
    // and ninth. On bar lines (F, B flat, C, F) and on half bars (C then F, G then C, ...).
    struct Stroke {
        int32_t at;
        std::vector<int> chord;
        int bass;
    };
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        const char* expected;
    };
    const std::vector<int> c = {55, 60, 64}, f = {57, 60, 65}, g = {55, 59, 62}, bb = {58, 62, 65};
    const Case cases[] = {
        {"on bar lines", {{0, f, 41}, {kBar, bb, 34}, {2 * kBar, c, 36}, {3 * kBar, f, 41}},
         "0:Fmaj 576:Bbmaj 1152:Cmaj 1728:Fmaj "},
        {"on half bars",
         {{0, c, 36}, {2 * kTpq, f, 41}, {kBar, g, 43}, {kBar + 2 * kTpq, c, 36}, {2 * kBar, f, 41},
          {2 * kBar + 2 * kTpq, g, 43}, {3 * kBar, c, 36}},
         "0:Cmaj 288:Fmaj 576:Gmaj 864:Cmaj 1152:Fmaj 1440:Gmaj 1728:Cmaj "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (size_t k = 0; k < test.strokes.size(); ++k) {
            const Stroke& stroke = test.strokes[k];
            const int32_t end = k + 1 < test.strokes.size() ? test.strokes[k + 1].at : 4 * kBar;
            for (const int pitch : stroke.chord) {
                notes.push_back({stroke.at, (end - stroke.at) / 2, pitch});
                if (end < 4 * kBar)
                    notes.push_back({end - kTpq / 3, kTpq * 7 / 5, pitch});
            }
            bass.push_back({stroke.at, end - stroke.at, stroke.bass});
        }
        ChordExtractOptions options;
        EXPECT_EQ(Extract(notes, bass, options), test.expected);
    }
}

TEST_F(ChordExtraction, AMinorThirdStruckBesideTheMajorThirdIsADominantsSharpNine)
{
    // D minor seven, G seven sharp nine, C major seven twice. On every beat of the G bar the
    // comping strikes B, F and B flat over the walking bass's G, B flat, D and F, and a pad
    // doubles the B flat above: the sharp nine sounds louder than the third, yet a minor chord
    // never strikes its major third. In the C bars the bass plays C and G.
    std::vector<Note> notes;
    std::vector<Note> bass;
    const std::vector<std::vector<int>> voicings = { { 53, 57, 60, 62 }, { 59, 65, 70 }, { 60, 64, 67, 71 },
        { 60, 64, 67, 71 } };
    const std::vector<std::vector<int>> lines = { { 38, 45, 38, 45 }, { 43, 46, 50, 53 }, { 36, 43, 36, 43 },
        { 36, 43, 36, 43 } };
    for (int32_t bar = 0; bar < 4; ++bar) {
        for (int32_t beat = 0; beat < 4; ++beat) {
            const int32_t at = bar * kBar + beat * kTpq;
            for (const int pitch : voicings[size_t(bar)])
                notes.push_back({ at, kTpq * 3 / 4, pitch });
            bass.push_back({ at, kTpq * 9 / 10, lines[size_t(bar)][size_t(beat)] });
        }
    }
    notes.push_back({ kBar, kBar, 82 });
    ChordExtractOptions options;
    EXPECT_EQ(Extract(notes, bass, options), "0:Dm7 576:G7 1152:Cmaj7 ");
}

TEST_F(ChordExtraction, ABarWhoseCompingStrikesBothThirdsOverTheRootIsTheDominant)
{
    // A major seven, then a bar whose pad and fiddle sound a minor seventh over its root until
    // the comping strikes the sharp nine voicing (both thirds, the fifth and the seventh), then
    // E major over two bars. Where the major third sounded before that stroke the bar is the
    // dominant throughout; where the minor chord sounded clean up to the half bar it changes
    // there.
    struct Stroke {
        int32_t beat;
        std::vector<int> pitches;
    };
    struct Case {
        const char* name;
        std::vector<Stroke> strokes; // in the second bar
        const char* expected;
    };
    const std::vector<Case> cases = {
        { "struck on the last beat, the major third heard before",
            { { 0, { 62, 69, 71 } }, { 1, { 62, 63, 69 } }, { 2, { 62, 69, 74 } }, { 3, { 59, 62, 63, 66, 69 } } },
            "0:Amaj7 576:B7 1152:Emaj " },
        { "struck on the half bar, the minor chord clean before",
            { { 0, { 62, 66, 69, 71 } }, { 1, { 62, 66, 69, 71 } }, { 2, { 63, 69, 74 } }, { 3, { 62, 69 } } },
            "0:Amaj7 576:Bm7 864:B7 1152:Emaj " },
    };
    for (const Case& c : cases) {
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t beat = 0; beat < 4; ++beat) {
            for (const int pitch : { 61, 64, 68, 69 })
                notes.push_back({ beat * kTpq, kTpq * 3 / 4, pitch });
            bass.push_back({ beat * kTpq, kTpq * 9 / 10, beat % 2 == 0 ? 45 : 52 });
        }
        for (const Stroke& stroke : c.strokes) {
            for (const int pitch : stroke.pitches)
                notes.push_back({ kBar + stroke.beat * kTpq, kTpq * 3 / 4, pitch });
            bass.push_back({ kBar + stroke.beat * kTpq, kTpq * 9 / 10, stroke.beat % 2 == 0 ? 47 : 54 });
        }
        notes.push_back({ kBar, kBar, 74 }); // the pad's minor third above, through the bar
        for (int32_t beat = 8; beat < 16; ++beat) {
            for (const int pitch : { 56, 59, 64 })
                notes.push_back({ beat * kTpq, kTpq * 3 / 4, pitch });
            bass.push_back({ beat * kTpq, kTpq * 9 / 10, beat % 2 == 0 ? 40 : 47 });
        }
        ChordExtractOptions options;
        EXPECT_EQ(Extract(notes, bass, options), c.expected) << c.name;
    }
}

TEST_F(ChordExtraction, AnOomPahPahsBassOnBeatOneAndTheStrokesAfterNameTheBarsChord)
{
    // The bass alone on each bar line, the comping strumming the bar's chord after it, its last
    // strum ringing on over the next bar line (a waltz, a march in 6/8). What rings over the bar
    // line is the chord before (F major seven's E and A are no tones of B flat, B flat's F no
    // seventh of G minor): each chord comes in on its bar line, as the bass says.
    constexpr int32_t bar = 3 * kTpq;
    const std::vector<std::vector<int>> strums = {
        {45, 53, 57, 60, 64}, {41, 46, 58, 62, 65}, {43, 46, 55, 62, 67}, {43, 48, 55, 64, 67}};
    const int roots[] = {41, 46, 43, 36};
    struct Stroke {
        int32_t at;
        int32_t length;
    };
    struct Case {
        const char* name;
        uint16_t meter;
        std::vector<Stroke> strokes; // in each bar
        bool walking;                // the bass walks up a step a quarter after the bar line
        bool doubled = false;        // the comping strikes the chord's fifth in two octaves on the bar line
    };
    const Case cases[] = {
        {"3/4, a strum on the third beat", 0x0304, {{2 * kTpq, 2 * kTpq}}, false},
        {"3/4, a strum on the third beat over a walk", 0x0304, {{2 * kTpq, 2 * kTpq}}, true},
        {"3/4, strums on the second and third beats", 0x0304, {{kTpq, kTpq}, {2 * kTpq, 2 * kTpq}}, false},
        {"3/4, a lone note doubled an octave apart on the bar line", 0x0304, {{2 * kTpq, 2 * kTpq}}, false, true},
        {"6/8, a strum on the second beat", 0x0608, {{bar / 2, bar * 2 / 3}}, false},
        {"6/8, a strum a hair ahead of the second beat", 0x0608, {{bar / 2 - 3, bar * 2 / 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bars.Reset(kTpq);
        m_bars.AppendBars(c.meter, 4);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 4; ++b) {
            for (const int pitch : strums[size_t(b)])
                for (const Stroke& stroke : c.strokes)
                    notes.push_back({b * bar + stroke.at, stroke.length, pitch});
            for (int32_t beat = 0; beat < (c.walking ? 3 : 1); ++beat)
                bass.push_back({b * bar + beat * kTpq, kTpq * 3 / 4, roots[b] + 2 * beat});
            for (const int octave : {19, 31})
                if (c.doubled)
                    notes.push_back({b * bar, kTpq / 2, roots[b] + octave});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), "0:Fmaj7 432:Bbmaj 864:Gm 1296:Cmaj ");
    }
}

TEST_F(ChordExtraction, AnOomPahPahsNoteOnTheBarLineIsItsBassWithoutABassLine)
{
    // No bass line of its own: on each bar line a lone note in three octaves under a guitar's
    // chord, then the bar's chord struck whole (C, then G over B, then A minor). The note on the
    // bar line is the bass and the strokes after it are chords, no line moving on from it.
    // Lone notes moving on from it (an arpeggio) are a line: no inversion.
    struct Case {
        const char* name;
        uint16_t meter;
        std::vector<int32_t> strokes; // where the chord is struck in each bar, after the bar line
        bool whole;                   // struck whole, else its notes one at a time
        const char* expected;
    };
    const Case cases[] = {
        {"3/4, chords on two and three", 0x0304, {kTpq, 2 * kTpq}, true, "0:Cmaj 432:Gmaj/11 864:Am "},
        {"6/8, a chord on the second beat", 0x0608, {3 * kTpq / 2}, true, "0:Cmaj 432:Gmaj/11 864:Am "},
        {"3/4, an arpeggio on two and three", 0x0304, {kTpq, 2 * kTpq}, false, "0:Cmaj 432:Gmaj 864:Am "},
    };
    const int lows[] = {36, 47, 45}; // the note on each bar line
    const std::vector<std::vector<int>> chords = {{48, 52, 55, 60}, {43, 47, 50, 55}, {45, 48, 52, 57}};
    const std::vector<std::vector<int>> guitar = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bars.Reset(kTpq);
        m_bars.AppendBars(c.meter, 3);
        std::vector<Note> notes;
        for (int32_t b = 0; b < 3; ++b) {
            for (const int octave : {0, 12, 24})
                notes.push_back({b * 3 * kTpq, kTpq / 2, lows[b] + octave});
            for (const int pitch : guitar[size_t(b)])
                notes.push_back({b * 3 * kTpq, kTpq, pitch});
            for (size_t k = 0; k < c.strokes.size(); ++k) {
                const std::vector<int>& chord = chords[size_t(b)];
                for (size_t n = 0; n < chord.size(); ++n)
                    if (c.whole || n == 2 * k)
                        notes.push_back({b * 3 * kTpq + c.strokes[k], kTpq / 2, chord[n]});
            }
        }
        EXPECT_EQ(ExtractWithBass(notes, {}, false), c.expected);
    }
}

TEST_F(ChordExtraction, ABassLineLeapingAwayAndBackToItsBarLineNoteStandsOnIt)
{
    // C, then G struck whole on every beat over a bass line that starts G's bar on B and comes
    // back to it in the bar: a figure on B (B, F sharp, D, B; B, D, B, D) is G over B. A line that
    // steps away and back (B, C, B, A) turns around the note on its way: no inversion.
    struct Case {
        const char* name;
        uint16_t meter;
        std::vector<std::pair<int32_t, int>> line; // the bass in G's bar: where, which note
        const char* expected;
    };
    constexpr int32_t eighth = kTpq / 2;
    const Case cases[] = {
        {"6/8, B, F sharp, D, B", 0x0608, {{0, 47}, {2 * eighth, 54}, {3 * eighth, 50}, {4 * eighth, 47}},
         "0:Cmaj 432:Gmaj/11 "},
        {"4/4, B, D, B, D", 0x0404, {{0, 47}, {kTpq, 50}, {2 * kTpq, 47}, {3 * kTpq, 50}}, "0:Cmaj 576:Gmaj/11 "},
        {"4/4, B, C, B, A", 0x0404, {{0, 47}, {kTpq, 48}, {2 * kTpq, 47}, {3 * kTpq, 45}}, "0:Cmaj 576:Gmaj "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bars.Reset(kTpq);
        m_bars.AppendBars(c.meter, 2);
        const int32_t bar = m_bars.GetBarSpan(1).first;
        const int32_t beat = c.meter == 0x0608 ? 3 * eighth : kTpq;
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t at = 0; at < bar; at += beat) {
            for (const int pitch : {60, 64, 67})
                notes.push_back({at, beat / 2, pitch});
            for (const int pitch : {59, 62, 67})
                notes.push_back({bar + at, beat / 2, pitch});
            bass.push_back({at, beat * 3 / 4, 36});
        }
        for (const auto& [at, pitch] : c.line)
            bass.push_back({bar + at, eighth, pitch});
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ANewChordOnABarLineIsWrittenOverItsBassAsItsMoveIsWritten)
{
    // A minor over A, then a chord struck on every beat over a bass line that starts the next
    // bar on its third or seventh. A line that leaps up from the third (B, D, F sharp, A under G
    // voiced up from B) or climbs a whole step from the seventh (C, D, E, F under D minor seven)
    // plays its figure on that note: the chord over it. One that steps down from the third (B,
    // A, G, F sharp) passes through it: root position.
    struct Case {
        const char* name;
        std::vector<int> voicing; // the second bar's chord
        std::vector<int> line; // the bass in the second bar, a note a beat
        const char* expected;
    };
    const Case cases[] = {
        {"G, B, D, F sharp, A", {59, 62, 67}, {47, 50, 54, 57}, "0:Am 576:Gmaj/11 "},
        {"G, B, A, G, F sharp", {59, 62, 67}, {47, 45, 43, 42}, "0:Am 576:Gmaj "},
        {"D minor seven, C, D, E, F", {62, 65, 69, 72}, {48, 50, 52, 53}, "0:Am 576:Dm7/0 "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 2);
    const int32_t bar = 4 * kTpq;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t beat = 0; beat < 4; ++beat) {
            for (const int pitch : {57, 60, 64})
                notes.push_back({beat * kTpq, kTpq / 2, pitch});
            for (const int pitch : c.voicing)
                notes.push_back({bar + beat * kTpq, kTpq / 2, pitch});
            bass.push_back({beat * kTpq, kTpq * 3 / 4, 45});
            bass.push_back({bar + beat * kTpq, kTpq * 3 / 4, c.line[size_t(beat)]});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ABarLineWhereTheBassTakesANewNoteBeginsTheBarsChord)
{
    // Two bars of A minor seven with its ninth, then two of D, in bars of two beats, the comping
    // doubled an octave up: one note of the chord on the bar line, the whole chord on the second
    // beat, and the bass a note a bar. Where the bass moves to D on the bar line, D begins there
    // though the comping strikes there only A, a note of both chords; where the bass stays on A,
    // D comes in on the beat the comping strikes it.
    struct Case {
        const char* name;
        int newBass; // the bass on the third bar line
        const char* expected;
    };
    const Case cases[] = {
        {"the bass moves to D", 50, "0:Am7 576:Dmaj "},
        {"the bass stays on A", 45, "0:Am7 720:Dmaj "},
    };
    const int32_t bar = 2 * kTpq;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0204, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 4; ++b) {
            const bool minor = b < 2;
            for (const int octave : {0, 12}) {
                notes.push_back({b * bar, kTpq * 9 / 10, (minor ? 59 : 57) + octave});
                for (const int pitch : minor ? std::vector<int> {57, 60, 64, 67, 71} : std::vector<int> {62, 66, 69})
                    notes.push_back({b * bar + kTpq, kTpq * 9 / 10, pitch + octave});
            }
            bass.push_back({b * bar, kTpq * 14 / 10, minor ? 45 : b == 2 ? c.newBass : 50});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ABassLineStrikingTheRootOverALowerNoteIsInRootPosition)
{
    // C minor, then F minor, struck on every beat over a bass line in eighths. A line that
    // strikes each root together with the third under it (E flat under C, A flat under F) plays
    // the chords in root position; one that strikes the third alone stays on it: the chord over it.
    struct Case {
        const char* name;
        bool withRoot;
        const char* expected;
    };
    const Case cases[] = {
        {"root over the third", true, "0:Cm 576:Fm "},
        {"the third alone", false, "0:Cm/3 576:Fm/8 "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 2);
    const int32_t bar = 4 * kTpq;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t eighth = 0; eighth < 8; ++eighth) {
            if (eighth % 2 == 0) {
                for (const int pitch : {55, 60, 63})
                    notes.push_back({eighth * kTpq / 2, kTpq / 2, pitch});
                for (const int pitch : {56, 60, 65})
                    notes.push_back({bar + eighth * kTpq / 2, kTpq / 2, pitch});
            }
            bass.push_back({eighth * kTpq / 2, kTpq / 3, 39});
            bass.push_back({bar + eighth * kTpq / 2, kTpq / 3, 44});
            if (c.withRoot) {
                bass.push_back({eighth * kTpq / 2, kTpq / 3, 48});
                bass.push_back({bar + eighth * kTpq / 2, kTpq / 3, 53});
            }
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ABassFigureOnAChordsThirdNamesTheInversionAsChartsWriteIt)
{
    // C, then G struck on every beat over a line that starts G's bar on B. Leaving B upward and
    // not coming back, under G voiced up from B (or from D, the line leaping), is a pattern on
    // the slash note: G over B. Voiced up from G over the same line, or a line turning back to
    // B, is a walk: G.
    // Inside a bar, F over A the bass moving on to G under the next bar's G is F, and the bass
    // staying on A under A minor keeps F over A.
    struct Case {
        const char* name;
        std::vector<int> voicing; // G's chord
        std::vector<int> line; // the bass in G's bar, a note a beat
        const char* expected;
    };
    const Case cases[] = {
        {"voiced up from B, B, C, D, E", {59, 62, 67}, {47, 48, 50, 52}, "0:Cmaj 576:Gmaj/11 "},
        {"voiced up from D, B, D, F sharp, A", {62, 67, 71}, {47, 50, 54, 57}, "0:Cmaj 576:Gmaj/11 "},
        {"voiced up from G, B, C, D, E", {55, 59, 62}, {47, 48, 50, 52}, "0:Cmaj 576:Gmaj "},
        {"voiced up from B, B, C, B, A", {59, 62, 67}, {47, 48, 47, 45}, "0:Cmaj 576:Gmaj "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 2);
    const int32_t bar = 4 * kTpq;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t beat = 0; beat < 4; ++beat) {
            for (const int pitch : {60, 64, 67})
                notes.push_back({beat * kTpq, kTpq / 2, pitch});
            for (const int pitch : c.voicing)
                notes.push_back({bar + beat * kTpq, kTpq / 2, pitch});
            bass.push_back({beat * kTpq, kTpq * 3 / 4, 36});
            bass.push_back({bar + beat * kTpq, kTpq * 3 / 4, c.line[size_t(beat)]});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
    // F on the half bar over A, the bass on A for both its beats.
    struct Inside {
        const char* name;
        int nextBass;
        std::vector<int> nextChord;
        const char* expected;
    };
    const Inside inside[] = {
        {"the bass moving on", 31, {55, 59, 62, 67}, "0:Cmaj 288:Fmaj 576:Gmaj "},
        {"the bass staying", 33, {57, 60, 64, 69}, "0:Cmaj 288:Fmaj/9 576:Am "},
    };
    for (const Inside& c : inside) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (const int pitch : {60, 64, 67})
            notes.push_back({0, 2 * kTpq, pitch});
        for (const int pitch : {65, 69, 72})
            notes.push_back({2 * kTpq, 2 * kTpq, pitch});
        for (const int pitch : c.nextChord)
            notes.push_back({bar, bar, pitch});
        const std::vector<Note> bass
            = {{0, 2 * kTpq, 36}, {2 * kTpq, kTpq, 33}, {3 * kTpq, kTpq, 33}, {bar, bar, c.nextBass}};
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AnArpeggioStartingOnItsFifthWithoutABassLineIsInRootPosition)
{
    // No bass line: a quarter-note arpeggio that starts each bar on the chord's fifth and reaches
    // its root on the next beat (G, E, C, E; then C, A, F, A). The chords are in root position:
    // the fifth on the bar line is no bass they are written over.
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 2);
    const std::vector<std::vector<int>> bars = {{55, 64, 72, 64}, {60, 69, 77, 69}};
    std::vector<Note> notes;
    for (size_t b = 0; b < bars.size(); ++b)
        for (size_t beat = 0; beat < 4; ++beat)
            notes.push_back({int32_t(b * 4 + beat) * kTpq, kTpq, bars[b][beat]});
    EXPECT_EQ(ExtractWithBass(notes, {}, false), "0:Cmaj 576:Fmaj ");
}

TEST_F(ChordExtraction, AnArpeggioOfOneNoteABeatSpellingOneChordIsThatChordThroughItsBar)
{
    // No bass line: a quarter-note arpeggio through E, then a bar of four notes, then E again.
    // A, C sharp, B and D sharp are B nine without its fifth, one chord however its halves pair
    // up; A, C sharp, then C and E flat are no one chord: the bar changes chord.
    struct Case {
        const char* name;
        std::vector<int> middle;
        const char* expected;
    };
    const Case cases[] = {
        {"B nine", {57, 61, 47, 51}, "0:Emaj 576:B7 1152:Emaj "},
        {"A, then C and E flat", {57, 61, 60, 63}, "0:Emaj 576:Amaj 864:Cdim 1152:Emaj "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<int>> bars = {{52, 56, 59, 64}, c.middle, {52, 56, 59, 64}};
        std::vector<Note> notes;
        for (size_t b = 0; b < bars.size(); ++b)
            for (size_t beat = 0; beat < 4; ++beat)
                notes.push_back({int32_t(b * 4 + beat) * kTpq, kTpq, bars[b][beat]});
        EXPECT_EQ(ExtractWithBass(notes, {}, false), c.expected);
    }
}

TEST_F(ChordExtraction, ASeventhAnArpeggioSoundsAsMuchAsTheThirdIsWritten)
{
    // G and D held for two bars over a bass on G, then D: an arpeggio in eighths passes B flat
    // and F, each as often as the other (B flat, D, G, D, F, D, D, D, then F, D, D, D, B flat, D,
    // G, D). The chord is G minor seven: the groove leaves its third and its seventh to the
    // arpeggio alike. Where the arpeggio plays D for F it is G minor.
    struct Case {
        const char* name;
        int seventh; // the arpeggio's note for F
        const char* expected;
    };
    const Case cases[] = {
        {"F in the arpeggio", 65, "0:Gm7 "},
        {"D in the arpeggio", 62, "0:Gm "},
    };
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        for (const int pitch : {43, 62, 67})
            notes.push_back({0, 2 * kBar, pitch});
        const int f = c.seventh;
        const std::vector<int> arpeggio = {70, 74, 67, 74, f, 62, 62, 62, f, 62, 62, 62, 70, 74, 67, 74};
        for (size_t n = 0; n < arpeggio.size(); ++n)
            notes.push_back({int32_t(n) * kTpq / 2, kTpq / 2, arpeggio[n]});
        const std::vector<Note> bass = {{0, kTpq, 31}, {2 * kTpq, kTpq, 38}, {kBar, kTpq, 31}, {kBar + 2 * kTpq, kTpq, 38}};
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ASuspendedChordIsNotWrittenOverItsSuspendedNote)
{
    // C, then D seven sus four (D, G, A and C) struck on every beat over a bass that starts its
    // bar on G, then plays D, A and D: the suspended fourth in the bass names no inversion.
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0404, 2);
    const int line[] = {43, 50, 45, 50};
    std::vector<Note> notes;
    std::vector<Note> bass;
    for (int32_t beat = 0; beat < 4; ++beat) {
        for (const int pitch : {60, 64, 67})
            notes.push_back({beat * kTpq, kTpq / 2, pitch});
        for (const int pitch : {62, 67, 69, 72})
            notes.push_back({(4 + beat) * kTpq, kTpq / 2, pitch});
        bass.push_back({beat * kTpq, kTpq * 3 / 4, 36});
        bass.push_back({(4 + beat) * kTpq, kTpq * 3 / 4, line[beat]});
    }
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:Cmaj 576:D7sus4 ");
}

TEST_F(ChordExtraction, AMinorNinthVoicedWholeOverItsRootIsNoMajorSeventh)
{
    // E, G, B, D and F sharp struck on every beat over a bass walking up from E on each bar line
    // (E, F sharp, G, F sharp): E minor nine, though its upper four notes are G major seven.
    // Without E above the bass the same walk plays under G major seven (a line from its sixth).
    struct Case {
        const char* name;
        std::vector<int> voicing;
        const char* expected;
    };
    const Case cases[] = {
        {"the root voiced above too", {64, 67, 71, 74, 78}, "0:Em7 "},
        {"the root in the bass alone", {67, 71, 74, 78}, "0:Gmaj7 "},
    };
    const int walk[] = {40, 42, 43, 42};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 4; ++b) {
            for (int32_t beat = 0; beat < 4; ++beat) {
                for (const int pitch : c.voicing)
                    notes.push_back({b * kBar + beat * kTpq, kTpq / 2, pitch});
                bass.push_back({b * kBar + beat * kTpq, kTpq * 3 / 4, walk[beat]});
            }
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AMinorSeventhVoicedUpFromItsThirdOverThatBassIsTheSixthChord)
{
    // B, D, F sharp and A struck on each bar line of a waltz, a bass walking up from D: voiced
    // up from D low in the keyboard (D, F sharp, A, B) both the bass and the chord stand on D,
    // and a musician writes D six; voiced up from B, or from D in the middle of the keyboard
    // over the walk, it is B minor seven, the walk passing through its third.
    struct Case {
        const char* name;
        std::vector<int> voicing;
        const char* expected;
    };
    const Case cases[] = {
        {"voiced up from a low D", {38, 54, 57, 59}, "0:D6 "},
        {"voiced up from D in the middle", {50, 54, 57, 59}, "0:Bm7 "},
        {"voiced up from B", {47, 50, 54, 57}, "0:Bm7 "},
    };
    constexpr int32_t bar = 3 * kTpq;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 4);
    const int walk[] = {38, 40, 42};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 4; ++b) {
            for (const int pitch : c.voicing)
                notes.push_back({b * bar, 2 * kTpq, pitch});
            for (int32_t beat = 0; beat < 3; ++beat)
                bass.push_back({b * bar + beat * kTpq, kTpq * 3 / 4, walk[beat]});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AMajorSeventhStruckWithItsSixthIsTheMinorNinthOnIt)
{
    // A flat, C, E flat and G struck with F on the bar line and the half bar, the bass playing
    // C and then A flat: F minor nine over the bass's figure; struck without the F, A flat
    // major seven. Where the stroke holds the F only in the last two bars the first two stay
    // A flat major seven.
    struct Case {
        const char* name;
        std::vector<int> first;
        std::vector<int> second;
        const char* expected;
    };
    const Case cases[] = {
        {"with the sixth", {56, 60, 63, 65, 67}, {56, 60, 63, 65, 67}, "0:Fm7 "},
        {"without it", {56, 60, 63, 67}, {56, 60, 63, 67}, "0:Abmaj7 "},
        {"with it in the last bars", {56, 60, 63, 67}, {56, 60, 63, 65, 67}, "0:Abmaj7 1152:Fm7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 4; ++b) {
            for (int32_t half = 0; half < 2; ++half)
                for (const int pitch : b < 2 ? c.first : c.second)
                    notes.push_back({b * kBar + half * 2 * kTpq, kTpq, pitch});
            bass.push_back({b * kBar, 2 * kTpq, 48});
            bass.push_back({b * kBar + 2 * kTpq, 2 * kTpq, 44});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AMajorSeventhIsNotWrittenOverItsOwnSeventh)
{
    // C, E, G and B held over a bass held on B: C major seven, the B a line under it, not its
    // bass. A seventh chord's minor seventh in the bass (C seven over B flat) and a major
    // seventh's third stay the written bass.
    struct Case {
        const char* name;
        std::vector<int> chord;
        int bass;
        const char* expected;
    };
    const Case cases[] = {
        {"major seventh over its seventh", {60, 64, 67, 71}, 47, "0:Cmaj7 "},
        {"seventh over its seventh", {60, 64, 67, 70}, 46, "0:C7/10 "},
        {"major seventh over its third", {60, 64, 67, 71}, 40, "0:Cmaj7/4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 4; ++b) {
            for (const int pitch : c.chord)
                notes.push_back({b * kBar, kBar, pitch});
            bass.push_back({b * kBar, kBar, c.bass});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AMinorSeventhOverItsThirdHeldAsLongAsItLastsIsTheSixthChord)
{
    // A waltz walking through E minor, then a bar of D, F sharp, A and B struck over D: a bass
    // that stays on D for the bar names D six; one that walks on from D (D, E, F sharp) passes
    // through B minor seven's third.
    struct Case {
        const char* name;
        std::vector<int> bass; // the bass in the bar of D, F sharp, A and B, one note a beat
        const char* expected;
    };
    const Case cases[] = {
        {"held on D", {38}, "0:Em 864:D6 1296:Em "},
        {"walking on from D", {38, 40, 42}, "0:Em 864:Bm7 1296:Em "},
    };
    constexpr int32_t bar = 3 * kTpq;
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0304, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t b = 0; b < 6; ++b) {
            for (const int pitch : b == 2 ? std::vector<int>{50, 54, 57, 59} : std::vector<int>{52, 55, 59})
                notes.push_back({b * bar, 2 * kTpq, pitch});
            const std::vector<int> line = b == 2 ? c.bass : std::vector<int>{40, 42, 43};
            for (size_t beat = 0; beat < line.size(); ++beat)
                bass.push_back({b * bar + int32_t(beat) * kTpq, kTpq * 3 / 4, line[beat]});
        }
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, ADiminishedSeventhPassingInsideABarIsNamedForWhereItLeads)
{
    // C sharp, E, G and B flat, then D minor: struck on the half bar after C major, over E in
    // the bass, it passes into D minor and is C sharp diminished seven, written without the E (a
    // diminished seventh has no inversions); struck on a bar line for a bar of its own over G it
    // is named on its bass.
    struct Case {
        const char* name;
        int32_t at;  // where the diminished chord comes in
        int32_t end; // where D minor comes in
        int bass;
        const char* expected;
    };
    const Case cases[] = {
        {"on the half bar", 2 * kTpq, kBar, 40, "0:Cmaj 288:C#dim7 576:Dm 1152:Cmaj "},
        {"on a bar line", kBar, 2 * kBar, 43, "0:Cmaj 576:Gdim7 1152:Dm 1728:Cmaj "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        const auto chord = [&](int32_t from, int32_t to, std::vector<int> pitches, int low) {
            for (const int pitch : pitches)
                notes.push_back({from, to - from, pitch});
            bass.push_back({from, to - from, low});
        };
        chord(0, c.at, {60, 64, 67}, 36);
        chord(c.at, c.end, {61, 64, 67, 70}, c.bass);
        chord(c.end, c.end + kBar, {62, 65, 69}, 38);
        chord(c.end + kBar, 4 * kBar, {60, 64, 67}, 36);
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, APieceOfSeventhsNamesATriadWhoseSeventhSoundsOnceAsTheSeventh)
{
    // Quarter-note strokes over a bass on each root: D minor seven, G seven and C major seven,
    // then F with one sixteenth of E late in its bar. In a piece of sevenths that E is F major
    // seven's; after D minor, G and C it is a passing note over F.
    struct Case {
        const char* name;
        std::vector<std::vector<int>> bars; // the first three bars' strokes
        const char* expected;
    };
    const Case cases[] = {
        {"sevenths", {{50, 53, 57, 60}, {55, 59, 62, 65}, {48, 52, 55, 59}}, "0:Dm7 576:G7 1152:Cmaj7 1728:Fmaj7 "},
        {"triads", {{50, 53, 57}, {55, 59, 62}, {48, 52, 55}}, "0:Dm 576:Gmaj 1152:Cmaj 1728:Fmaj "},
    };
    const int roots[] = {38, 43, 36, 41};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Note> notes;
        std::vector<Note> bass;
        for (int32_t bar = 0; bar < 4; ++bar) {
            const std::vector<int> stroke = bar < 3 ? c.bars[size_t(bar)] : std::vector<int>{53, 57, 60};
            for (int32_t beat = 0; beat < 4; ++beat)
                for (const int pitch : stroke)
                    notes.push_back({bar * kBar + beat * kTpq, kTpq * 3 / 4, pitch});
            bass.push_back({bar * kBar, kBar, roots[bar]});
        }
        notes.push_back({3 * kBar + 3 * kTpq + kTpq / 2, kTpq / 4, 64});
        EXPECT_EQ(ExtractWithBass(notes, bass), c.expected);
    }
}

TEST_F(ChordExtraction, AChordTheNotesLeaveOpenIsTheOneTheProgressionLeadsTo)
{
    // B seven, then only G and B struck over B in the bass, then A minor: the notes fit E minor
    // over its fifth as well as B augmented without its third; after the dominant of E, leading
    // on to A minor, it is E minor.
    std::vector<Note> notes;
    std::vector<Note> bass;
    const std::vector<std::vector<int>> strokes = {{59, 63, 66, 69}, {55, 59}, {57, 60, 64}, {57, 60, 64}};
    const int roots[] = {35, 35, 33, 33};
    for (int32_t bar = 0; bar < 4; ++bar) {
        for (int32_t beat = 0; beat < 4; ++beat)
            for (const int pitch : strokes[size_t(bar)])
                notes.push_back({bar * kBar + beat * kTpq, kTpq * 3 / 4, pitch});
        bass.push_back({bar * kBar, kBar, roots[bar]});
    }
    EXPECT_EQ(ExtractWithBass(notes, bass), "0:B7 576:Em 1152:Am ");
}

TEST_F(ChordExtraction, ChordTonesBoundTheTonesOfEveryChord)
{
    // C seven with its ninth and F major seven with its ninth, struck a bar each; then the same
    // sevenths one note at a time.
    std::vector<Note> struck;
    const std::vector<std::vector<int>> voicings = {{48, 64, 67, 70, 74}, {41, 57, 60, 64, 67}};
    for (int32_t bar = 0; bar < 4; ++bar)
        for (const int pitch : voicings[size_t(bar % 2)])
            struck.push_back({bar * kBar, kBar, pitch});
    std::vector<Note> arpeggio;
    const std::vector<std::vector<int>> spelled = {{48, 52, 55, 58}, {41, 45, 48, 52}};
    for (int32_t bar = 0; bar < 4; ++bar)
        for (int32_t i = 0; i < 8; ++i)
            arpeggio.push_back({bar * kBar + i * kTpq / 2, kTpq / 2, spelled[size_t(bar % 2)][size_t(i % 4)]});
    struct Case {
        const char* name;
        const std::vector<Note>& notes;
        int option;
        const char* chords;
        int resolved;
    };
    const Case cases[] = {
        {"as many as sound at once", struck, 0, "0:C7 576:Fmaj7 1152:C7 1728:Fmaj7 ", 5},
        {"three", struck, 3, "0:Cmaj 576:Fmaj 1152:Cmaj 1728:Fmaj ", 3},
        {"four", struck, 4, "0:C7 576:Fmaj7 1152:C7 1728:Fmaj7 ", 4},
        // One note at a time: the chords read need four.
        {"an arpeggio's, chosen", arpeggio, 0, "0:C7 576:Fmaj7 1152:C7 1728:Fmaj7 ", 4},
        {"an arpeggio's, three", arpeggio, 3, "0:Cmaj 576:Fmaj 1152:Cmaj 1728:Fmaj ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordExtractOptions options;
        options.chordTones = c.option;
        EXPECT_EQ(Extract(c.notes, {}, options), c.chords);
        EXPECT_EQ(options.chordTones, c.resolved);
    }
}

TEST_F(ChordExtraction, MergeSubtriadsAndMinimumDurationDecideANoteAloneBetweenStrokes)
{
    // C major struck for an eighth on every beat of two bars, then G major. After the first
    // stroke one note sounds alone for an eighth: D, which C major does not hold, or E, which
    // it does.
    const auto notes = [](int alone) {
        std::vector<Note> result;
        for (int32_t beat = 0; beat < 8; ++beat)
            for (const int pitch : {60, 64, 67})
                result.push_back({beat * kTpq, kTpq / 2, pitch});
        result.push_back({kTpq / 2, kTpq / 2, alone});
        for (const int pitch : {55, 59, 62})
            result.push_back({2 * kBar, 2 * kBar, pitch});
        return result;
    };
    struct Case {
        int alone;
        int merge;
        uint32_t minimum;
        const char* chords;
        bool tooShort;
    };
    constexpr uint32_t sixth = 1u << 16 | 6u;
    constexpr uint32_t half = 1u << 16 | 2u;
    constexpr uint32_t quarter = 1u << 16 | 1u;
    const Case cases[] = {
        {62, 1, half, "0:Cmaj 1152:Gmaj ", false},
        {62, 0, half, "0:Cmaj 72:- 144:Cmaj 1152:Gmaj ", false},
        {62, 0, sixth, "0:Cmaj 72:- 144:Cmaj 1152:Gmaj ", false},
        // Shorter than the shortest chord: deleted, its time the chord's before it.
        {62, 0, quarter, "0:Cmaj 1152:Gmaj ", true},
        // A note of the chord is part of it, merged or not.
        {64, 0, half, "0:Cmaj 1152:Gmaj ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alone << " merge " << c.merge << " minimum " << std::hex << c.minimum);
        CRynMelodyArray melody;
        MakeMelody(melody, notes(c.alone));
        CRynChordArray chords;
        CKepEventKernel range;
        CRynRhythmSegment rhythm;
        CRynSectionImporter importer;
        importer.SetLogging(true, 4256, false);
        ChordExtractOptions options;
        options.mergeSubtriads = c.merge;
        options.minimumDuration = c.minimum;
        importer.ExtractFromMelody(melody, nullptr, m_bars, kTpq, options, m_chords, chords, range, rhythm);
        std::string text;
        for (int i = 0; i < chords.GetCount(); ++i) {
            const uint32_t pattern = chords.GetAt(i)->GetPattern();
            text += std::to_string(chords.GetStart(i)) + ":"
                    + (pattern != 0 ? m_chords.FormatChordSymbol(pattern, 4256, true) : std::string("-")) + " ";
        }
        EXPECT_EQ(text, c.chords);
        ASSERT_NE(importer.GetLog(), nullptr);
        const std::string& log = *importer.GetLog();
        const size_t line = log.find("* Following item deleted, too short.  Dropped notes expected.\r\n");
        EXPECT_EQ(line != std::string::npos, c.tooShort) << log;
        // Then the deleted chord's line: where it began and what it sounded.
        if (c.tooShort)
            EXPECT_EQ(log.compare(line + 63, 29, "   1.1.072              D5   "), 0) << log;
    }
}

TEST_F(ChordExtraction, SnapToBeatStartsChordsOnTheBeat)
{
    // C major held for half a bar, D alone from a little after the third beat, C major
    // struck on the fourth, then G major: kept apart, the D starts on the grid or on its beat.
    std::vector<Note> notes;
    for (const int pitch : {60, 64, 67})
        notes.push_back({0, 2 * kTpq, pitch});
    notes.push_back({2 * kTpq + 36, kTpq, 62});
    for (const int pitch : {60, 64, 67})
        notes.push_back({3 * kTpq, kTpq, pitch});
    for (const int pitch : {55, 59, 62})
        notes.push_back({kBar, 3 * kBar, pitch});
    for (const int snap : {0, 1}) {
        SCOPED_TRACE(snap);
        ChordExtractOptions options;
        options.mergeSubtriads = 0;
        options.snapToBeat = snap;
        EXPECT_EQ(Extract(notes, {}, options),
                  snap != 0 ? "0:Cmaj 288:- 432:Cmaj 576:Gmaj " : "0:Cmaj 312:- 432:Cmaj 576:Gmaj ");
    }
    // In six-eight the beat is the dotted quarter: a first chord struck on its last eighth
    // snaps back to it.
    m_bars.Reset(kTpq);
    m_bars.AppendBars(0x0608, 4);
    constexpr int32_t bar = 3 * kTpq;
    std::vector<Note> comping;
    std::vector<Note> bass;
    for (int32_t at = bar + kTpq; at < 4 * bar; at += bar / 2) {
        for (const int pitch : {57, 60, 63, 65})
            comping.push_back({at, kTpq, pitch});
        bass.push_back({at, kTpq, 29});
    }
    for (const int snap : {0, 1}) {
        SCOPED_TRACE(snap);
        ChordExtractOptions options;
        options.snapToBeat = snap;
        EXPECT_EQ(Extract(comping, bass, options), snap != 0 ? "0:- 432:F7 " : "0:- 576:F7 ");
    }
}
