#include "platform/midi/SoftSynth.h"
#include "platform/midi/SoftSynthDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// The tests run in a private runtime folder: the desktop's sound server is reached through
// its socket in the user's own.
void ReachDesktopSound()
{
    if (const char* server = std::getenv("KES_DESKTOP_PULSE_SERVER"); server != nullptr && std::getenv("PULSE_SERVER") == nullptr)
        ::setenv("PULSE_SERVER", server, 1);
    const char* desktop = std::getenv("KES_DESKTOP_RUNTIME_DIR");
    if (desktop == nullptr)
        return;
    const std::string pulse = std::string(desktop) + "/pulse/native";
    if (std::getenv("PULSE_SERVER") == nullptr && std::filesystem::exists(pulse))
        ::setenv("PULSE_SERVER", ("unix:" + pulse).c_str(), 1);
    if (std::getenv("PIPEWIRE_RUNTIME_DIR") == nullptr)
        ::setenv("PIPEWIRE_RUNTIME_DIR", desktop, 1);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Stopped, the synthesizer lets the sound device go, so that it costs nothing; the next
// message takes it again, and a sounding note keeps it.
TEST(SoftSynthDriver, LetsTheDeviceGoWhenSilentAndTakesItForTheNextNote)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    ReachDesktopSound();
    auto synth = SoftSynth::OpenLive(SoftSynth::DefaultSoundFont(), true);
    if (!synth->HasAudio())
        GTEST_SKIP() << "no sound server on this machine";
    ASSERT_TRUE(synth->IsAudioOpen());
    // An organ holds its note for as long as the key is down; the lowest note, softly, is below
    // what a loudspeaker plays.
    const uint8_t organ[] = {0xC0, 19};
    synth->Send(organ, sizeof organ);
    const uint8_t soft[] = {0xB0, 7, 20};
    synth->Send(soft, sizeof soft);
    const uint8_t on[] = {0x90, 0, 100};
    synth->Send(on, sizeof on);
    // A held note keeps sounding past the idle time.
    std::this_thread::sleep_for(std::chrono::milliseconds(SoftSynthDriver::kIdleCloseMs + 1000));
    EXPECT_TRUE(synth->IsAudioOpen());
    const uint8_t off[] = {0x80, 0, 0};
    synth->Send(off, sizeof off);
    EXPECT_TRUE(WaitFor([&] { return !synth->IsAudioOpen(); }, SoftSynthDriver::kIdleCloseMs + 6000));
    synth->Send(on, sizeof on);
    EXPECT_TRUE(synth->IsAudioOpen());
    synth->Silence();
}

// A song is buffered as a media player buffers it, so that a busy machine does not break it;
// once it has died away the buffer is the short one again, so that a key is heard at once.
// A note still sounding is never cut by the change.
TEST(SoftSynthDriver, BuffersASongAsAPlayerAndGoesBackToTheLiveBufferOnceItHasDiedAway)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    ReachDesktopSound();
    auto synth = SoftSynth::OpenLive(SoftSynth::DefaultSoundFont(), true);
    if (!synth->HasAudio() || synth->GetAudioBufferMs() == 0)
        GTEST_SKIP() << "no sound server of the kind the synthesizer streams to";
    EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kLive.bufferMs);
    synth->SetSongBuffering(true, true);
    EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
    // The note is rendered once the reopened stream has filled its buffer and asks at the
    // pace of the sound: the change is asked for once it sounds.
    std::atomic<bool> sounding{false};
    synth->SetLevelTap([&](int left, int right) {
        if (left > 0 || right > 0)
            sounding = true;
    });
    const uint8_t organ[] = {0xC0, 19};
    synth->Send(organ, sizeof organ);
    const uint8_t on[] = {0x90, 60, 100};
    synth->Send(on, sizeof on);
    ASSERT_TRUE(WaitFor([&] { return sounding.load(); }, 5000));
    synth->SetLevelTap({});
    synth->SetSongBuffering(false, false);
    // The organ holds its note: the song's buffer stays while it sounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
    const uint8_t off[] = {0x80, 60, 0};
    synth->Send(off, sizeof off);
    EXPECT_TRUE(WaitFor([&] { return synth->GetAudioBufferMs() == SoftSynthPulseOutput::kLive.bufferMs; }, 5000));
    synth->Silence();
}

// A stream that ends and is started again at once (the metronome plays one bar at a time)
// plays on the song's buffer it had: the server's stream is not opened again between them,
// which would put the next bar out of step. Left alone, the live buffer comes back.
TEST(SoftSynthDriver, ASongStartedAgainAtOnceKeepsItsBuffer)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    ReachDesktopSound();
    auto synth = SoftSynth::OpenLive(SoftSynth::DefaultSoundFont(), true);
    if (!synth->HasAudio() || synth->GetAudioBufferMs() == 0)
        GTEST_SKIP() << "no sound server of the kind the synthesizer streams to";
    synth->SetSongBuffering(true, true);
    ASSERT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
    // Nothing sounds when the bar ends.
    synth->SetSongBuffering(false, false);
    EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
    synth->SetSongBuffering(true, true);
    EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
    synth->SetSongBuffering(false, false);
    EXPECT_TRUE(WaitFor([&] { return synth->GetAudioBufferMs() == SoftSynthPulseOutput::kLive.bufferMs; },
                        SoftSynthDriver::kSongFollowMs + 2000));
    synth->Silence();
}

TEST(SoftSynthDriver, AStopDropsTheSongsBufferSoItIsHeardAtOnce)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    ReachDesktopSound();
    auto synth = SoftSynth::OpenLive(SoftSynth::DefaultSoundFont(), true);
    if (!synth->HasAudio() || synth->GetAudioBufferMs() == 0)
        GTEST_SKIP() << "no sound server of the kind the synthesizer streams to";
    synth->SetSongBuffering(true, true);
    const uint8_t on[] = {0x90, 60, 100};
    synth->Send(on, sizeof on);
    ASSERT_TRUE(WaitFor([&] { return synth->IsAudioOpen(); }, 2000));
    EXPECT_EQ(synth->GetAudioDropCount(), 0);
    // Else the 400 ms the server holds would still play the song after Stop or Pause.
    synth->Silence();
    EXPECT_TRUE(WaitFor([&] { return synth->GetAudioDropCount() == 1; }, 2000));
    EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
}

// The change to a song's buffer comes with the request that starts the song, which the
// program waits for: it must not wait for the server to take what the short buffer holds.
TEST(SoftSynthDriver, ChangesToTheSongsBufferAtOnceWhileANoteSounds)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    ReachDesktopSound();
    auto synth = SoftSynth::OpenLive(SoftSynth::DefaultSoundFont(), true);
    if (!synth->HasAudio() || synth->GetAudioBufferMs() == 0)
        GTEST_SKIP() << "no sound server of the kind the synthesizer streams to";
    const uint8_t on[] = {0x90, 60, 100};
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "after a stop" : "while playing live");
        synth->SetSongBuffering(false, true);
        synth->Send(on, sizeof on);
        ASSERT_TRUE(WaitFor([&] { return synth->IsAudioOpen(); }, 2000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (stopped)
            synth->Silence();
        const auto start = std::chrono::steady_clock::now();
        synth->SetSongBuffering(true, true);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(synth->GetAudioBufferMs(), SoftSynthPulseOutput::kSong.bufferMs);
        EXPECT_LT(waited, std::chrono::milliseconds(500));
    }
    synth->Silence();
}

} // namespace

// A level listener (the calibration of the device) waits for levels before it plays its test
// note: the device, let go in silence, is taken again for it and held while it listens.
TEST(SoftSynthDriver, HoldsTheDeviceWhileItsLevelsAreListenedTo)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    ReachDesktopSound();
    auto synth = SoftSynth::OpenLive(SoftSynth::DefaultSoundFont(), true);
    if (!synth->HasAudio())
        GTEST_SKIP() << "no sound server on this machine";
    ASSERT_TRUE(WaitFor([&] { return !synth->IsAudioOpen(); }, SoftSynthDriver::kIdleCloseMs + 6000));
    std::atomic<int> reports{0};
    std::atomic<int> peak{0};
    ASSERT_TRUE(synth->SetLevelTap([&](int left, int right) {
        ++reports;
        peak = std::max({peak.load(), left, right});
    }));
    EXPECT_TRUE(synth->IsAudioOpen());
    std::this_thread::sleep_for(std::chrono::milliseconds(SoftSynthDriver::kIdleCloseMs + 1000));
    EXPECT_TRUE(synth->IsAudioOpen());
    EXPECT_GT(reports.load(), 0);
    const uint8_t snare[] = {0x99, 38, 127};
    synth->Send(snare, sizeof snare);
    EXPECT_TRUE(WaitFor([&] { return peak.load() > 1000; }, 2000));
    synth->SetLevelTap({});
    synth->Silence();
}
