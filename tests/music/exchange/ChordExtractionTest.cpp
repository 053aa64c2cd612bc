#include "music/exchange/RynSectionImporter.h"

#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynMelodyArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kTpq = 144;
constexpr int32_t kBar = 4 * kTpq;

struct Note {
    int32_t tick;
    int32_t duration;
    int pitch;
};

// Chord tones of the progression's chords, lowest first, in the octave from C4 (60).
const std::vector<std::vector<int>> kProgression = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
const std::vector<std::string> kProgressionNames = {"Cmaj", "Am", "Fmaj", "Gmaj"};

std::vector<Note> BlockChords()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        for (int pitch : kProgression[bar])
            notes.push_back({int32_t(bar) * kBar, kBar, pitch});
    }
    return notes;
}

// Eighths up and down through the chord tones and the octave of the root.
std::vector<Note> Arpeggios()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        const std::vector<int>& c = kProgression[bar];
        const int figure[8] = {c[0], c[1], c[2], c[0] + 12, c[2], c[1], c[0], c[2]};
        for (int i = 0; i < 8; ++i)
            notes.push_back({int32_t(bar) * kBar + i * kTpq / 2, kTpq / 2, figure[i]});
    }
    return notes;
}

// A root and fifth bass in quarters, the bass guide under sustained upper voices.
std::vector<Note> BassLine()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        const int root = kProgression[bar][0] % 12 + 36;
        for (int beat = 0; beat < 4; ++beat)
            notes.push_back({int32_t(bar) * kBar + beat * kTpq, kTpq, beat % 2 == 0 ? root : root + 7});
    }
    return notes;
}

// The chords held over each bar, an octave up.
std::vector<Note> SustainedUpperVoices()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        for (int pitch : kProgression[bar])
            notes.push_back({int32_t(bar) * kBar, kBar, pitch + 12});
    }
    return notes;
}

class ChordExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_chords.Init(1, 3);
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

    CRynFormulaSettings m_chords;
    CRynTimeSigArray m_bars;
    int m_rhythmHits = 0;
};

std::string ExpectedBars()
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
        EXPECT_EQ(Extract(c.notes, c.guide, options, &dropped), ExpectedBars());
        EXPECT_EQ(dropped, 0);
        EXPECT_GT(m_rhythmHits, 0);
    }
}

