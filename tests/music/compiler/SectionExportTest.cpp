#include "../song/SectionFixture.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/basics/NoteSpelling.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynSegmentEvent.h"
#include "music/settings/RynExportSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace sectiontest;

struct Ev {
    int32_t tick;
    uint32_t kind;
    int32_t value;
    bool operator==(const Ev&) const = default;
};

std::vector<Ev> Of(const CKepEventArray& track, uint32_t kind)
{
    std::vector<Ev> events;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) == kind)
            events.push_back({track.GetTime(i), kind, track.GetEvent(i)->GetWord(0)});
    }
    return events;
}

std::vector<int32_t> NoteTicks(const CKepMidiTrack& track)
{
    std::vector<int32_t> ticks;
    for (int i = 0; i < track.GetCount(); ++i) {
        CKepMidiEvent e;
        e.AttachKernel(track.GetEvent(i));
        if (e.IsChannelMessage() && (e.GetStatus() & 0xF0) == 0x90 && e.GetData2() != 0)
            ticks.push_back(track.GetTime(i));
    }
    return ticks;
}

TEST(SectionExport, SpansRepeatsAndNames)
{
    Fixture f(8);
    const CRynSectionCompiler compiler(*f.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
    std::vector<std::string> names;
    int32_t end = 0;

    RynExportOptions trimmed;
    trimmed.trimSpan = true;
    std::vector<CKepMidiTrack> tracks = compiler.CompileExport(names, end, trimmed, 4, 7, 0);
    // Chord symbols are not exported; the parts that make events are.
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(names, (std::vector<std::string> {"Control", "Rhythm", "Melody", "Drums"}));
    EXPECT_EQ(end, 4 * kBar);

    // Without trimming the events keep their places and the export runs to the end of
    // the section; a loop count adds nothing then.
    RynExportOptions inPlace;
    inPlace.trimSpan = false;
    inPlace.loopCount = 3;
    tracks = compiler.CompileExport(names, end, inPlace, 4, 7, 0);
    EXPECT_EQ(end, 8 * kBar);
    ASSERT_FALSE(NoteTicks(tracks[3]).empty());
    EXPECT_EQ(NoteTicks(tracks[3]).front(), 4 * kBar);

    RynExportOptions looped = trimmed;
    looped.loopCount = 3;
    tracks = compiler.CompileExport(names, end, looped, 4, 7, 0);
    EXPECT_EQ(end, 3 * 4 * kBar);
    ASSERT_EQ(NoteTicks(tracks[3]).size(), 3u * 16u);
    EXPECT_EQ(NoteTicks(tracks[3]).back(), 3 * 4 * kBar - kTpq);

    // A count-in with the metronome adds the metronome track last and moves the music.
    RynExportOptions counted = trimmed;
    counted.countOff = 1;
    counted.metronome = true;
    tracks = compiler.CompileExport(names, end, counted, 4, 7, 0);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names.back(), "Metronome");
    EXPECT_EQ(end, kBar + 4 * kBar);
    ASSERT_FALSE(NoteTicks(tracks[3]).empty());
    ASSERT_FALSE(NoteTicks(tracks[4]).empty());
    EXPECT_EQ(NoteTicks(tracks[3]).front(), kBar);
    EXPECT_EQ(NoteTicks(tracks[4]).front(), 0);
}

TEST(SectionExport, RepeatsRestoreTempoAndVolumeInTheControlTrack)
{
    Fixture f(4);
    const CRynSectionCompiler compiler(*f.section, 1200, 0x3000, 40, 9, 1, 0, 1, false);
    std::vector<std::string> names;
    int32_t end = 0;
    RynExportOptions looped;
    looped.trimSpan = true;
    looped.loopCount = 3;
    const std::vector<CKepMidiTrack> tracks = compiler.CompileExport(names, end, looped, 0, 3, 0);
    EXPECT_EQ(end, 6912);
    // A tempo at the start of each repeat: 2304 and 4608.
    std::vector<int32_t> tempoTicks;
    for (int i = 0; i < tracks[0].GetCount(); ++i) {
        if (tracks[0].GetTypeAt(i) == KEP_MIDI_META_TEMPO)
            tempoTicks.push_back(tracks[0].GetTime(i));
    }
    EXPECT_EQ(std::count(tempoTicks.begin(), tempoTicks.end(), 2304), 1);
    EXPECT_EQ(std::count(tempoTicks.begin(), tempoTicks.end(), 4608), 1);

    // A tempo change far beyond what the program makes (a song written elsewhere) gives the
    // repeat the fastest tempo a file holds, never a tempo wrapped round to nothing.
    CRynSegmentEvent b;
    f.section->SetBarControl(0, RYN_SEG_TEMPO_CHANGE, b.MakeTempoChange(0, 54613333, KEP_NONE));
    AssertCapture faults;
    looped.loopCount = 2;
    const std::vector<CKepMidiTrack> fast = compiler.CompileExport(names, end, looped, 1, 3, 0);
    uint32_t repeatTempo = 0;
    for (int i = 0; i < fast[0].GetCount(); ++i) {
        if (fast[0].GetTypeAt(i) == KEP_MIDI_META_TEMPO && fast[0].GetTime(i) == 3 * kBar)
            repeatTempo = KepGetTempo(fast[0].GetEvent(i));
    }
    EXPECT_EQ(repeatTempo, 600000000u / 0xFFFF);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
}

// A counted-off export of a song that changes its tempo in the first bar: the count-off
// goes at the tempo the music starts at, and a transposed export keeps the metronome's
// clicks where they were, in the count-off and in the music.
TEST(SectionExport, CountOffFollowsTheStartTempoAndTheMetronomeIsNeverTransposed)
{
    Fixture f(4);
    CRynSegmentEvent b;
    f.section->SetBarControl(0, RYN_SEG_TEMPO_CHANGE, b.MakeTempoChange(0, 750000, KEP_NONE));
    const CRynSectionCompiler compiler(*f.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
    RynExportOptions counted;
    counted.trimSpan = true;
    counted.countOff = 1;
    counted.metronome = true;
    std::vector<std::string> names;
    int32_t end = 0;
    const std::vector<CKepMidiTrack> plain = compiler.CompileExport(names, end, counted, 0, 3, 0);
    ASSERT_EQ(names.back(), "Metronome");
    // 90 beats a minute from the first tick on.
    std::vector<std::pair<int32_t, uint32_t>> tempos;
    for (int i = 0; i < plain[0].GetCount(); ++i) {
        if (plain[0].GetTypeAt(i) == KEP_MIDI_META_TEMPO)
            tempos.emplace_back(plain[0].GetTime(i), KepGetTempo(plain[0].GetEvent(i)));
    }
    ASSERT_FALSE(tempos.empty());
    EXPECT_EQ(tempos.front().first, 0);
    for (const auto& [tick, usPerQuarter] : tempos)
        EXPECT_NEAR(double(usPerQuarter), 666667.0, 1.0) << "at " << tick;

    const auto pitches = [](const CKepMidiTrack& track) {
        std::vector<int> notes;
        for (int i = 0; i < track.GetCount(); ++i) {
            CKepMidiEvent e;
            e.AttachKernel(track.GetEvent(i));
            if (e.IsChannelMessage() && (e.GetStatus() & 0xF0) == 0x90 && e.GetData2() != 0)
                notes.push_back(e.GetData1());
        }
        return notes;
    };
    const std::vector<CKepMidiTrack> moved = compiler.CompileExport(names, end, counted, 0, 3, 5);
    ASSERT_EQ(moved.size(), plain.size());
    EXPECT_EQ(pitches(moved.back()), pitches(plain.back()));
    EXPECT_EQ(pitches(moved.back()).size(), 4u + 16u);
    std::vector<int> melody = pitches(plain[2]);
    ASSERT_FALSE(melody.empty());
    for (int& pitch : melody)
        pitch += 5;
    EXPECT_EQ(pitches(moved[2]), melody);
}

TEST(SectionExport, MasterVolumeFoldsIntoTrackLevels)
{
    std::vector<std::unique_ptr<CRynMusicTrack>> tracks;
    tracks.push_back(std::make_unique<CRynMusicTrack>());
    tracks.push_back(std::make_unique<CRynMusicTrack>());
    CKepEventKernel e;
    const auto master = [&](int32_t tick, uint16_t value) {
        e.SetType(RYN_MUSIC_MASTER_VOLUME);
        e.SetWord(0, value);
        e.SetWord(1, 0x3FFF);
        tracks[0]->Insert(tick, &e, false);
    };
    const auto volume = [&](int32_t tick, int32_t value) {
        e.SetType(RYN_MUSIC_CHAN_VOLUME);
        e.SetLong(0, value);
        tracks[1]->Insert(tick, &e, false);
    };
    master(0, 0x2000);
    master(500, 0x3FFF);
    volume(0, 0x3FFF);
    volume(200, 0x1000);
    CRynSectionCompiler::MergeLevels(tracks, 2);
    EXPECT_EQ(Of(*tracks[1], RYN_MUSIC_CHAN_VOLUME),
              (std::vector<Ev> {{0, RYN_MUSIC_CHAN_VOLUME, 0x2000},
                                {200, RYN_MUSIC_CHAN_VOLUME, 0x0800},
                                {500, RYN_MUSIC_CHAN_VOLUME, 0x1000}}));
    EXPECT_EQ(Of(*tracks[0], RYN_MUSIC_MASTER_VOLUME), (std::vector<Ev> {{0, RYN_MUSIC_MASTER_VOLUME, 0x3FFF}}));

    // A volume change above full (a song written elsewhere) holds the level at full: the 14-bit
    // controller would otherwise wrap it to a quieter one.
    master(600, 0x5000);
    volume(700, 0x3FFF);
    CRynSectionCompiler::MergeLevels(tracks, 2);
    const std::vector<Ev> levels = Of(*tracks[1], RYN_MUSIC_CHAN_VOLUME);
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_EQ(levels[3], (Ev {600, RYN_MUSIC_CHAN_VOLUME, 0x1400}));
    EXPECT_EQ(levels[4], (Ev {700, RYN_MUSIC_CHAN_VOLUME, 0x3FFF}));
}

} // namespace

// A transposed export says the key the music is in: the key at the start and every key
// change of the control track move with the notes, so a file exported a tone down from
// C reads B flat, from B flat A flat, and a change to E flat reads D flat.
TEST(SectionExport, TransposedExportMovesTheKeySignatures)
{
    Fixture f(4);
    CRynSegmentEvent b;
    f.section->SetBarControl(0, RYN_SEG_SECTION_MARKER, b.MakeSectionMarker(0, KeyOfSignature(-2), 0, "A"));
    f.section->SetBarControl(2, RYN_SEG_SECTION_MARKER, b.MakeSectionMarker(0, KeyOfSignature(-3), 0, "B"));
    const CRynSectionCompiler compiler(*f.section, 1200, 0x3FFF, 40, 9, 1, 0, 1, false);
    RynExportOptions options;
    options.trimSpan = true;
    const auto keys = [](const CKepMidiTrack& track) {
        std::vector<std::pair<int32_t, int>> found;
        for (int i = 0; i < track.GetCount(); ++i) {
            if (track.GetTypeAt(i) == (KEP_MIDI_META | 0x59))
                found.emplace_back(track.GetTime(i), int(int8_t(track.GetEvent(i)->GetDataString().at(0))));
        }
        return found;
    };
    std::vector<std::string> names;
    int32_t end = 0;
    const std::vector<CKepMidiTrack> plain = compiler.CompileExport(names, end, options, 0, 3, 0);
    ASSERT_FALSE(plain.empty());
    // The section starts in C; its first bar's marker changes to B flat at once.
    EXPECT_EQ(keys(plain[0]), (std::vector<std::pair<int32_t, int>> {{0, 0}, {0, -2}, {2 * kBar, -3}}));

    const std::vector<CKepMidiTrack> down = compiler.CompileExport(names, end, options, 0, 3, -2);
    EXPECT_EQ(keys(down[0]), (std::vector<std::pair<int32_t, int>> {{0, -2}, {0, -4}, {2 * kBar, -5}}));
    const std::vector<CKepMidiTrack> up = compiler.CompileExport(names, end, options, 0, 3, 1);
    EXPECT_EQ(keys(up[0]), (std::vector<std::pair<int32_t, int>> {{0, -5}, {0, 5}, {2 * kBar, 4}}));
}
