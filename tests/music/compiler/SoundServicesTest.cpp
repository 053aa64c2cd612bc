/*
 * Checks how CRynSoundServices picks MIDI channels, fills their starting controller state, and
 * builds preview and section streams. Each test makes its own Services bundle, changes the sound,
 * MIDI or song settings in it, and then calls the service, so a change must come before the call
 * it should affect. Built streams are read back through Decode, NoteOns and Channels, which lets
 * the tests compare ticks, status bytes and channels instead of raw buffer words.
 */
#include "../song/SectionFixture.h"
#include "../song/TestSongSettings.h"
#include "StreamDecode.h"

#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/compiler/RynSoundServices.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicTrack.h"

#include <gtest/gtest.h>

namespace {

using namespace compilertest;

// Members are built in declaration order, so sound and midi must stay above services, whose
// initializer takes them. The Init calls run after services is built, and tests go on to change
// midi later, so services has to see the current settings and not a snapshot.
struct Services {
    CRynSoundSettings sound;
    CRynMidiSettings midi;
    TestSongSettings song;
    CRynSoundServices services {sound, midi};

    Services()
    {
        sound.Init(0, 0);
        midi.Init(0, 0);
    }
};

TEST(SoundServices, MetronomeChannelAndSetUp)
{
    Services s;
    CKepEventState setup(false);
    // No song: the search runs from the top.
    EXPECT_EQ(s.services.PrepareMetronome(&setup, nullptr), 15);
    // 0x3FFF is the largest 14-bit controller value, so volume and expression both start at full.
    EXPECT_EQ(setup.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 0x3FFF);
    EXPECT_EQ(setup.GetWord(RYN_MUSIC_EXPRESSION, 0), 0x3FFF);
    // With 15 taken by the thru channel, the downward search stops at 14. The null state in the
    // next call shows that the channel can be asked for without a set-up list.
    s.midi.thruChannel = 15;
    EXPECT_EQ(s.services.PrepareMetronome(nullptr, nullptr), 14);
}

TEST(SoundServices, PartChannels)
{
    Services s;
    RynPartRecord drums;
    drums.trackId = 0x500;
    drums.name = "Drums";
    drums.channel = 9;
    // Only pan is set on the part, so the checks below can tell an overridden value (pan 100) from
    // one left at its default (volume 0x3FFF).
    CKepEventKernel pan;
    pan.SetType(RYN_MUSIC_PAN);
    pan.SetLong(0, 100);
    drums.controllerState.SetEvent(&pan);
    s.song.GetParts().Add(drums);
    s.services.SetSong(&s.song);
    CKepEventState events(false);
    // A part that has no song part answers no channel.
    EXPECT_EQ(s.services.GetPartChannel(0x0777, &events), 128);
    // The drum part plays on its own channel with its events over the defaults.
    EXPECT_EQ(s.services.GetPartChannel(0x500, &events), 9);
    EXPECT_EQ(events.GetCount(), 18);
    EXPECT_EQ(events.GetWord(RYN_MUSIC_PAN, 0), 100);
    EXPECT_EQ(events.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 0x3FFF);
    // Without a list the channel alone is answered.
    EXPECT_EQ(s.services.GetPartChannel(0x500, nullptr), 9);
}

TEST(SoundServices, PreviewStreamPlaysMillisecondsOnSoundChannels)
{
    Services s;
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    compiler.CompileBlock(nullptr, {60, 64}, 500, 90);
    const CRynMusicTrack* tracks[1] = {&track};
    CKepMidiStream stream;
    // Null channels put the track on the sound channel, and a reverb of 0xFFFF selects the global
    // setting; the second build passes 20 and gets exactly that.
    ASSERT_TRUE(s.services.BuildPreviewStream(stream, 1, tracks, nullptr, false, 0, 0, 0xFFFF));
    EXPECT_EQ(stream.GetTicksPerQuarter(), 1000);
    // Tempo counts tenths of a beat per minute: 600 is 60 beats, so a quarter lasts one second and
    // each of its 1000 ticks is a millisecond.
    EXPECT_EQ(stream.GetTempo(), 600);
    EXPECT_EQ(stream.GetMasterVolume(), 0x3000);
    EXPECT_EQ(stream.GetReverb(), s.sound.globalReverb);
    const uint8_t channel = s.services.GetSoundChannel(false);
    const std::vector<StreamEvent> notes = NoteOns(stream);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], (StreamEvent {0, uint8_t(0x90 | channel), 64, 90, 0}));
    std::vector<StreamEvent> offs;
    for (const StreamEvent& e : Decode(stream)) {
        // MIDI can end a note with a note-off or with a note-on of velocity zero, so both forms
        // are collected.
        if ((e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0))
            offs.push_back(e);
    }
    ASSERT_FALSE(offs.empty());
    EXPECT_EQ(offs.back().tick, 500);

    // 128 stands for no channel, so the second track falls back to the sound channel while the
    // first keeps 3.
    const uint8_t given[2] = {3, 128};
    const CRynMusicTrack* two[2] = {&track, &track};
    ASSERT_TRUE(s.services.BuildPreviewStream(stream, 2, two, given, false, 0, 0, 20));
    EXPECT_EQ(stream.GetReverb(), 20);
    std::vector<int> expected = {3, int(s.services.GetSoundChannel(true))};
    // Channels returns its list sorted, so the expected pair must be sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Channels(NoteOns(stream)), expected);
}

TEST(SoundServices, CompileSectionAsksAboutChannelClashesAndFollowsTheSongsMetronome)
{
    Services s;
    sectiontest::Fixture f(2);
    CKepMidiStream stream;
    int32_t countIn = 0;
    int asked = 0;
    // The callback runs only on a clash; answer is its reply, and asked keeps counting across
    // calls.
    const auto compile = [&](bool answer) {
        return s.services.CompileSection(stream, countIn, s.song, *f.section, 0x500, true, true, KEP_NONE, 0, false, 0,
                                         100, true, nullptr, nullptr, [&] {
                                             ++asked;
                                             return answer;
                                         });
    };
    // The metronome on a channel of its own: no question, and a silent metronome track.
    EXPECT_EQ(compile(false), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Channels(NoteOns(stream)), (std::vector<int> {5, 15}));
    bool silent = false;
    // 0xBF is a control change on channel 15 and controller 7 is volume, so the clicks are still
    // in the stream but play at volume zero.
    for (const StreamEvent& e : Decode(stream))
        silent = silent || (e.status == 0xBF && e.data1 == 7 && e.data2 == 0);
    EXPECT_TRUE(silent);

    // The metronome fixed on the drums' channel: the user decides.
    s.midi.metronomeChannel = 5;
    EXPECT_EQ(compile(false), 0);
    EXPECT_EQ(compile(true), 1);
    EXPECT_EQ(asked, 2);

    // The song's metronome switch makes it audible.
    s.midi.metronomeChannel = 128;
    s.song.metronome = true;
    ASSERT_EQ(compile(false), 1);
    // The flag is still true from the first scan and must be cleared before this stream is
    // searched.
    silent = false;
    for (const StreamEvent& e : Decode(stream))
        silent = silent || (e.status == 0xBF && e.data1 == 7 && e.data2 == 0);
    EXPECT_FALSE(silent);

    ASSERT_TRUE(s.services.CompileTrackRange(stream, s.song, *f.section, 0x500, 0, 0, nullptr,
                                             sectiontest::Beat(38), nullptr));
    EXPECT_EQ(stream.GetUserValue(), CRynSectionCompiler::kPreviewStream);
}

} // namespace
