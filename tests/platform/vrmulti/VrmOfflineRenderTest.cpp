/*
 * Renders a short stream through an offline synthesizer and checks its audio by loudness in time
 * windows, not by exact samples. The renderer hands stereo blocks to a callback that joins them in
 * one buffer, and stream messages to the listener. Rms then measures windows of that buffer.
 */
#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmOfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

struct OfflineListener : VrmPlayerListener {
    std::vector<uint32_t> messages;
    void OnStreamMessage(uint32_t message, uint32_t, uint32_t) override { messages.push_back(message); }
};

double Rms(const std::vector<int16_t>& samples, double fromSeconds, double toSeconds)
{
    // Doubling after the cast keeps the index on a left sample of the interleaved pair: 0.5 s at
    // 44100 Hz gives 22050 frames, index 44100.
    const size_t from = size_t(fromSeconds * SoftSynth::kSampleRate) * 2;
    const size_t to = std::min(samples.size(), size_t(toSeconds * SoftSynth::kSampleRate) * 2);
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

} // namespace

// Two half-second chords a second apart, at 120 beats per minute and 480 ticks per quarter:
// the audio sounds where the notes do and is silent between them.
TEST(VrmOfflineRender, RendersTheStreamsNotesWhereTheySound)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    auto synth = SoftSynth::OpenOffline(SoftSynth::DefaultSoundFont(), SoftSynth::kSampleRate);
    ASSERT_TRUE(synth->HasSoundFont());
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    job.masterVolume = 0x3FFF;
    job.reverb = 0;
    // Words pair a delay in ticks with a MIDI message, status in the low byte. With 480 ticks
    // lasting 0.5 s, the first two notes end at 0.5 s; the third starts at tick 1920, 2.0 s, and
    // ends at 2.5 s.
    job.first = {0,   0x00007BB0, 0,   0x00000000 | 0xC0, 0,   0x00703C90, 0,   0x00704090, 480, 0x00003C80,
                  0,   0x00004080, 1440, 0x00704390, 480, 0x00004380};
    OfflineListener listener;
    std::vector<int16_t> audio;
    VrmOfflineRender render(*synth, SoftSynth::kSampleRate, listener);
    ASSERT_TRUE(render.Run(std::move(job), [&](const int16_t* samples, int frames) {
        audio.insert(audio.end(), samples, samples + 2 * frames);
    }));
    // The stream lasts 2.5 s; one second of tail follows its end.
    EXPECT_EQ(audio.size(), size_t(3.5 * SoftSynth::kSampleRate) * 2);
    EXPECT_GT(Rms(audio, 0.05, 0.45), 300);
    // Starts 0.8 s after the first notes' release, so their fading sound does not count.
    EXPECT_LT(Rms(audio, 1.3, 1.49), 30);
    EXPECT_GT(Rms(audio, 2.05, 2.45), 300);
    EXPECT_LT(Rms(audio, 3.3, 3.5), 30);
    EXPECT_EQ(listener.messages, (std::vector<uint32_t>{VRM_STREAM_STARTED, VRM_STREAM_DONE, VRM_STREAM_ENDED}));
}
