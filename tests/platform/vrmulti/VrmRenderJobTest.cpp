#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmRenderJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A chord held for the given quarters at 120 beats per minute and 480 ticks per quarter.
VrmStreamJob Chord(uint32_t quarters)
{
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    job.first = {0, 0x00703C90, 0, 0x00704090, 480 * quarters, 0x00003C80, 0, 0x00004080};
    return job;
}

VrmRenderJob::Progress WaitDone(VrmRenderJob& job)
{
    VrmRenderJob::Progress progress;
    int peak = 0;
    for (int i = 0; i < 2000 && !progress.done; ++i) {
        progress = job.Poll();
        peak = std::max(peak, progress.peakLeft);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    progress.peakLeft = std::max(peak, progress.peakLeft);
    return progress;
}

} // namespace

TEST(VrmRenderJob, RendersOnItsOwnThreadAndHandsOverTheSamples)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    VrmRenderJob job({}, 22050);
    ASSERT_TRUE(job.Start(Chord(4), 0));
    EXPECT_FALSE(job.Start(Chord(4), 0)) << "one render at a time";
    const VrmRenderJob::Progress progress = WaitDone(job);
    ASSERT_TRUE(progress.done);
    EXPECT_TRUE(progress.ok);
    EXPECT_GT(progress.peakLeft, 1000) << "the levels show the chord";
    const std::vector<int16_t> samples = job.TakeSamples();
    // Two seconds at the job's rate, stereo, without a tail.
    EXPECT_EQ(samples.size(), size_t(2 * 22050 * 2));
    EXPECT_EQ(progress.frames, 2 * 22050);
}

TEST(VrmRenderJob, ACancelledRenderIsNotOk)
{
    VrmRenderJob job({}, 44100);
    // Ten minutes of a held chord: far longer than the test waits.
    ASSERT_TRUE(job.Start(Chord(1200), 0));
    job.Cancel();
    const VrmRenderJob::Progress progress = job.Poll();
    EXPECT_TRUE(progress.done);
    EXPECT_FALSE(progress.ok);
    EXPECT_LT(progress.frames, 600 * 44100);
}
