// Chord extraction from whole band arrangements, as users import them: many tracks, drums,
// a walking bass with passing notes, legato strings overlapping the next chord, a comping
// piano in sevenths and ninths, and a lead with pitch bends. Every note must go through
// the extraction without an internal check failing.
#include "ChordChart.h"

#include "framework/foundation/KepMidiEvent.h"
#include "music/exchange/ImportAutoselect.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/shell/DiskFile.h"
#include "platform/shell/MemoryFile.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A chord of the arrangement: its root (pitch class) and its tones above the root.
struct BandChord {
    int root;
    std::vector<int> tones;
};

struct BandFile {
    const char* name;
    int32_t division;
    uint32_t tempo;  // tenths of beats per minute
    std::vector<BandChord> chords;  // two beats each
};

// A small repeatable generator, so that every run writes the same files.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_state(seed) {}
    int Roll(int sides)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % uint32_t(sides));
    }

private:
    uint32_t m_state;
};

std::string MakeBandFile(const BandFile& band)
{
    const int32_t beat = band.division;
    const int32_t half = 2 * beat;
    CKepMidiEvent e;
    std::vector<CKepMidiTrack> tracks(7);
    tracks[0].Insert(0, e.SetTrackName("Band"), false);
    tracks[0].Insert(0, e.SetTimeSignature(4, 4, 24, 8), false);
    tracks[0].Insert(0, e.SetTempo(band.tempo), false);
    const char* names[] = {"Piano", "Bass", "Strings", "Lead", "Guitar", "Drums"};
    const uint8_t channels[] = {0, 1, 2, 3, 4, 9};
    for (int t = 0; t < 6; ++t) {
        tracks[size_t(t) + 1].Insert(0, e.SetTrackName(names[t]), false);
        tracks[size_t(t) + 1].Insert(0, e.SetProgram(channels[t], uint8_t(t * 11)), false);
    }
    const auto note = [&](int track, int32_t tick, int32_t length, int pitch, int velocity) {
        const uint8_t channel = channels[track];
        tracks[size_t(track) + 1].Insert(tick, e.SetNoteOn(channel, uint8_t(pitch), uint8_t(velocity)), false);
        tracks[size_t(track) + 1].Insert(tick + length, e.SetNoteOff(channel, uint8_t(pitch), 0), false);
    };
    Dice dice(uint32_t(band.tempo + band.division));
    for (size_t c = 0; c < band.chords.size(); ++c) {
        const BandChord& chord = band.chords[c];
        const BandChord& next = band.chords[(c + 1) % band.chords.size()];
        const int32_t at = int32_t(c) * half;
        // Piano: the upper tones, struck on the beat and again pushed an eighth early.
        for (size_t k = 1; k < chord.tones.size(); ++k)
            note(0, at, beat + beat / 2, 60 + (chord.root + chord.tones[k]) % 12, 70 + dice.Roll(20));
        for (size_t k = 1; k < chord.tones.size(); k += 2)
            note(0, at + beat + beat / 2, beat / 2, 60 + (chord.root + chord.tones[k]) % 12, 60);
        // Bass: root, then a chromatic approach to the next root.
        const int root = 36 + chord.root;
        note(1, at, beat, root, 100);
        note(1, at + beat, beat - beat / 8, 36 + (next.root + 11 + 2 * dice.Roll(2)) % 12, 90);
        // Strings: the third and the seventh held legato into the next chord.
        for (size_t k = 1; k < chord.tones.size() && k < 4; k += 2)
            note(2, at, half + beat / 4, 72 + (chord.root + chord.tones[k]) % 12, 50);
        // Lead: chord tones and neighbours, bent up into the first note.
        const int lead = 72 + (chord.root + chord.tones[size_t(dice.Roll(int(chord.tones.size())))]) % 12;
        tracks[4].Insert(at, e.SetPitchBend(3, -2048), false);
        tracks[4].Insert(at + beat / 4, e.SetPitchBend(3, 0), false);
        note(3, at, beat, lead, 90);
        note(3, at + beat, beat / 2, lead + 1 + dice.Roll(2), 80);
        note(3, at + beat + beat / 2, beat / 2, lead + 2, 80);
        // Guitar: a broken chord in eighths, each note ringing over the next.
        for (int i = 0; i < 4; ++i) {
            const int tone = chord.tones[size_t(i) % chord.tones.size()];
            note(4, at + i * beat / 2, beat, 52 + (chord.root + tone) % 12, 64);
        }
        // Drums: kick, snare and hats.
        note(5, at, beat / 4, 36, 110);
        note(5, at + beat, beat / 4, 38, 100);
        for (int i = 0; i < 4; ++i)
            note(5, at + i * beat / 2, beat / 8, 42, 70);
    }
    // The strings and the guitar ring on past the last chord: the file ends with its last event.
    CRynMidiFile midi;
    midi.BuildFromBlock(int(tracks.size()), tracks.data(), 1, band.division, KEP_NONE);
    CMemoryFile out;
    midi.Write(out);
    return out.Bytes();
}

const std::vector<int> kMaj7 = {0, 4, 7, 11};
const std::vector<int> kMin7 = {0, 3, 7, 10};
const std::vector<int> kDom7 = {0, 4, 7, 10};
const std::vector<int> kDom9 = {0, 4, 10, 14};
const std::vector<int> kMin9 = {0, 3, 10, 14};
const std::vector<int> kHalfDim = {0, 3, 6, 10};
const std::vector<int> kTriad = {0, 4, 7};

class BandFileExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_formulas.Init(1, 3);
        m_folder = fs::temp_directory_path() / ("kes-bandfiles-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    CRynFormulaSettings m_formulas;
    // Imports a file and answers where the wizard's Autoselect sends each of its tracks.
    static std::vector<uint32_t> Autoselect(const fs::path& path, int& trackCount)
    {
        chord_chart::Import import;
        std::string error;
        EXPECT_TRUE(chord_chart::ImportFile(path.string(), import, error)) << error;
        if (import.section == nullptr)
            return {};
        const std::vector<RynImportDestination> destinations = {
            {0x0200, 128}, {0x0400, 40}, {0x0401, 60}, {0x0402, 66}, {0x0403, 72}, {0x0404, 78}, {0x0500, 128}};
        trackCount = import.section->GetTrackCount();
        return RynAutoselectDestinations(*import.section, destinations);
    }

    fs::path m_folder;
};

} // namespace

TEST_F(BandFileExtraction, EveryNoteOfABandArrangementGoesThroughWithoutAFailedCheck)
{
    const BandFile files[] = {
        {"twofive", 480, 1400,
         {{2, kMin9}, {7, kDom9}, {0, kMaj7}, {9, kDom7}, {2, kMin7}, {7, kDom7}, {4, kHalfDim}, {9, kDom7},
          {2, kMin9}, {7, kDom9}, {0, kMaj7}, {0, kMaj7}, {5, kMaj7}, {10, kDom9}, {3, kMaj7}, {8, kDom7}}},
        {"blues", 96, 1000,
         {{0, kDom7}, {0, kDom7}, {5, kDom9}, {5, kDom7}, {0, kDom7}, {0, kDom7}, {0, kDom7}, {9, kDom7},
          {2, kMin7}, {7, kDom7}, {0, kTriad}, {7, kDom9}}},
        {"ballad", 192, 720,
         {{0, kTriad}, {9, kMin7}, {5, kMaj7}, {7, kDom7}, {4, kMin7}, {9, kDom7}, {2, kMin9}, {7, kDom9},
          {11, kHalfDim}, {4, kDom7}, {9, kMin7}, {7, kTriad}}},
    };
    for (const BandFile& band : files) {
        for (const bool bassGuide : {false, true}) {
            SCOPED_TRACE(std::string(band.name) + (bassGuide ? ", bass as guide" : ", all tracks"));
            const fs::path path = m_folder / (std::string(band.name) + ".mid");
            std::ofstream(path, std::ios::binary) << MakeBandFile(band);
            AssertCapture capture;
            chord_chart::Import import;
            std::string error;
            ASSERT_TRUE(chord_chart::ImportFile(path.string(), import, error)) << error;
            chord_chart::Extract(import, bassGuide ? chord_chart::Input::BassGuide : chord_chart::Input::AllTracks,
                                 m_formulas);
            EXPECT_TRUE(capture.Empty()) << capture.Count() << " failed checks, first " << capture.Faults().front();
            // The chords track holds chords, none but the last shorter than the shortest
            // chord (half a quarter by default).
            const CRynSection& extracted = *import.extracted;
            const int track = extracted.FindTrack(0x01FF);
            ASSERT_NE(track, KEP_NONE);
            const CRynSegmentArray& chords = *extracted.GetTrackArray(track);
            EXPECT_GT(chords.GetCount(), 1);
            for (int i = 0; i + 1 < chords.GetCount(); ++i)
                EXPECT_GE(chords.GetLength(i), extracted.GetTicksPerQuarter() / 2) << "chord " << i;
        }
    }
}

TEST_F(BandFileExtraction, AutoselectSendsTheChordAccompanimentToTheRhythmTrack)
{
    // As many Melody tracks as the file has melodies: the comping piano and the guitar's
    // broken chords still go to the Rhythm track, whose chords are extracted, and the lines
    // (bass, strings, lead) to Melody tracks.
    const BandFile band = {"comping", 480, 1200,
                           {{2, kMin7}, {7, kDom7}, {0, kMaj7}, {9, kDom7}, {2, kMin7}, {7, kDom7}, {0, kMaj7}, {0, kMaj7}}};
    const fs::path path = m_folder / "comping.mid";
    std::ofstream(path, std::ios::binary) << MakeBandFile(band);
    int tracks = 0;
    const std::vector<uint32_t> values = Autoselect(path, tracks);
    ASSERT_EQ(values.size(), size_t(tracks));
    // The file's tracks in order: piano, bass, strings, lead, guitar, drums.
    ASSERT_EQ(tracks, 6);
    EXPECT_EQ(values[0], 0x0200u);
    EXPECT_EQ(values[1], 0x0400u);  // the bass to the lowest Melody track
    std::set<uint32_t> melodies;
    for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(values[size_t(t)] >> 8, 4u) << "track " << t;
        melodies.insert(values[size_t(t)]);
    }
    EXPECT_EQ(melodies.size(), 3u);
    EXPECT_EQ(values[4], 0x0200u) << "a broken chord spells out the harmony";
    EXPECT_EQ(values[5], 0x0500u);
}

TEST_F(BandFileExtraction, AutoselectSendsAGuitarsRestruckDyadsToTheRhythmTrack)
{
    // A blues guitar striking two notes (fourths: B and E over E, E and A over A) twice a bar,
    // the same pair again until the chord changes, over a walking bass, with a tune by step
    // above: the dyads are the harmony, not a second tune, and go to the Rhythm track.
    constexpr int32_t beat = 480;
    CKepMidiEvent e;
    std::vector<CKepMidiTrack> tracks(4);
    tracks[0].Insert(0, e.SetTrackName("Band"), false);
    tracks[0].Insert(0, e.SetTimeSignature(4, 4, 24, 8), false);
    tracks[0].Insert(0, e.SetTempo(1000), false);
    const char* names[] = {"Guitar", "Walk", "Lead"};
    for (int t = 0; t < 3; ++t)
        tracks[size_t(t) + 1].Insert(0, e.SetTrackName(names[t]), false);
    const auto note = [&](int track, int32_t tick, int32_t length, int pitch) {
        tracks[size_t(track) + 1].Insert(tick, e.SetNoteOn(uint8_t(track), uint8_t(pitch), 90), false);
        tracks[size_t(track) + 1].Insert(tick + length, e.SetNoteOff(uint8_t(track), uint8_t(pitch), 0), false);
    };
    const int roots[] = {4, 4, 9, 4, 11, 9, 4, 4}; // E, A and B, one a bar
    const int tune[] = {64, 66, 68, 69, 71, 69, 68, 66};
    for (int32_t bar = 0; bar < 8; ++bar) {
        const int root = roots[bar];
        for (int32_t half = 0; half < 2; ++half) {
            const int32_t at = bar * 4 * beat + half * 2 * beat;
            note(0, at, 2 * beat - beat / 8, 55 + (root + 7) % 12);
            note(0, at, 2 * beat - beat / 8, 60 + root % 12);
        }
        for (int32_t b = 0; b < 4; ++b) {
            note(1, bar * 4 * beat + b * beat, beat - beat / 8, 40 + (root - 4 + (b == 0 ? 0 : b == 1 ? 2 : b == 2 ? 4 : 7)) % 12);
            note(2, bar * 4 * beat + b * beat, beat - beat / 8, tune[(bar * 4 + b) % 8]);
        }
    }
    CRynMidiFile midi;
    midi.BuildFromBlock(int(tracks.size()), tracks.data(), 1, beat, KEP_NONE);
    CMemoryFile out;
    midi.Write(out);
    const fs::path path = m_folder / "dyads.mid";
    std::ofstream(path, std::ios::binary) << out.Bytes();
    int trackCount = 0;
    const std::vector<uint32_t> values = Autoselect(path, trackCount);
    ASSERT_EQ(trackCount, 3);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 0x0200u) << "the dyads are the chords";
    EXPECT_EQ(values[1], 0x0400u) << "the walk to the lowest Melody track";
    EXPECT_EQ(values[2] >> 8, 4u) << "the tune to a Melody track";
}
