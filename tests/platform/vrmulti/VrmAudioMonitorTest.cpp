#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmAudioLevels.h"
#include "platform/vrmulti/VrmCaptureMonitor.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A card number no machine has: opening it fails the way a machine without sound does.
constexpr const char* kMissingDevice = "hw:97";

TEST(VrmAudioLevels, SixteenBitPeaksBecomeTheByteLevelsTheMonitorWindowReads)
{
    const struct {
        int peak;
        uint32_t level;
    } cases[] = {
        {0, 0},      {255, 0},     {256, 1},     {1280, 5}, // 5: the quietest level a listener counts
        {15360, 60}, {16383, 63},  {32767, 127}, {32768, 128},
        {-1, 0},     {40000, 128}, // out of range: clamped, never spilling into the other byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(VrmAudioLevel(c.peak), c.level) << c.peak;
    // Left in the low byte, right in the next; a full-scale right does not touch the left.
    EXPECT_EQ(VrmPackAudioLevels(15360, 1280), 60u | 5u << 8);
    EXPECT_EQ(VrmPackAudioLevels(0, 32768), 128u << 8);
    EXPECT_EQ(VrmPackAudioLevels(32768, 32768) >> 16, 0u);
}

TEST(VrmAudioLevels, StereoPeaksAreTheLargestMagnitudeOfEachChannel)
{
    const int16_t frames[] = {100, -200, -32768, 5, 300, 32767};
    int left = -1, right = -1;
    VrmStereoPeaks(frames, 3, left, right);
    EXPECT_EQ(left, 32768);
    EXPECT_EQ(right, 32767);
    VrmStereoPeaks(frames, 0, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}

TEST(VrmCaptureMonitor, WithoutTheDeviceItAnswersNoInputAndRunsNothing)
{
    int calls = 0;
    VrmCaptureMonitor monitor([&calls](int, int) { ++calls; });
    EXPECT_FALSE(monitor.Start(kMissingDevice));
    EXPECT_FALSE(monitor.IsRunning());
    EXPECT_NE(monitor.Error().find(kMissingDevice), std::string::npos) << monitor.Error();
    monitor.Stop(); // stopping what never started is harmless
    EXPECT_EQ(calls, 0);
}

// The levels a monitor reports from its reading thread.
struct HeardPeaks {
    std::mutex lock;
    std::condition_variable heard;
    std::vector<std::pair<int, int>> peaks;

    std::function<void(int, int)> Listener()
    {
        return [this](int left, int right) {
            std::lock_guard<std::mutex> guard(lock);
            peaks.emplace_back(left, right);
            heard.notify_all();
        };
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return heard.wait_for(guard, std::chrono::seconds(2), [&] { return peaks.size() >= count; });
    }
};

TEST(VrmCaptureMonitor, TheDefaultRecordingDeviceReportsLevelsEachPeriod)
{
    HeardPeaks log;
    VrmCaptureMonitor monitor(log.Listener());
    if (!monitor.Start(""))
        GTEST_SKIP() << "this machine has no recording device (" << monitor.Error() << ")";
    EXPECT_GT(monitor.PeriodFrames(), 0u);
    EXPECT_TRUE(log.WaitFor(3));
    monitor.Stop();
    EXPECT_FALSE(monitor.IsRunning());
    for (const auto& [left, right] : log.peaks) {
        EXPECT_TRUE(left >= 0 && left <= 32768) << left;
        EXPECT_TRUE(right >= 0 && right <= 32768) << right;
    }
}

// The library's null device records silence on any machine: the reading thread runs as with a
// sound card, each period reported, and stops when asked.
TEST(VrmCaptureMonitor, ASilentDeviceReportsLevelZeroUntilStopped)
{
    HeardPeaks log;
    VrmCaptureMonitor monitor(log.Listener());
    if (!monitor.Start("null"))
        GTEST_SKIP() << "the sound library has no null device here (" << monitor.Error() << ")";
    EXPECT_TRUE(log.WaitFor(3));
    monitor.Stop();
    EXPECT_FALSE(monitor.IsRunning());
    std::lock_guard<std::mutex> guard(log.lock);
    const size_t reported = log.peaks.size();
    for (const auto& peak : log.peaks)
        EXPECT_EQ(peak, std::make_pair(0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.peaks.size(), reported); // nothing after the stop
}

// The service's devices as an instance sees them: what they post, in order.
struct Posted {
    std::mutex lock;
    std::vector<std::pair<uint32_t, uint64_t>> messages;
    VrmDevices::Post Sink()
    {
        return [this](int, uint64_t, uint32_t message, uint64_t first, int64_t, std::vector<uint8_t>) {
            std::lock_guard<std::mutex> guard(lock);
            messages.emplace_back(message, first);
        };
    }
};

TEST(VrmDevicesMonitor, LiveAudioWithoutARecordingDeviceRefusesTheMonitor)
{
    VrmConfig config;
    config.liveAudio = true;
    config.captureDevice = kMissingDevice;
    Posted posted;
    VrmDevices devices(config, posted.Sink());
    EXPECT_EQ(devices.StartAudioMonitor(1, 0x700, 5, 2, 0), 1);
    devices.StopAudioMonitor();
    std::lock_guard<std::mutex> guard(posted.lock);
    EXPECT_TRUE(posted.messages.empty());
}

// Waits until the posted messages satisfy the test, for at most a few seconds.
template <typename Done>
bool WaitForPosted(Posted& posted, Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> guard(posted.lock);
            if (done(posted.messages))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

using Messages = std::vector<std::pair<uint32_t, uint64_t>>;

TEST(VrmDevicesMonitor, LiveAudioListensToTheRecordingDeviceWhileStreamsPlayOnTheOutput)
{
    VrmConfig config;
    config.liveAudio = true;
    config.captureDevice = "null"; // silence, on any machine
    Posted posted;
    VrmDevices devices(config, posted.Sink());
    auto* output = new RecordingMidiOutput;
    devices.SetOutputOpener([output](uint32_t) { return std::unique_ptr<MidiOutput>(output); });
    ASSERT_EQ(devices.SetMidiOut(0x80010000, 0, 0), 0);
    if (devices.StartAudioMonitor(1, 0x700, 5, 2, 0) != 0)
        GTEST_SKIP() << "the sound library has no null device here";
    EXPECT_TRUE(WaitForPosted(posted, [](const Messages& messages) {
        return std::count(messages.begin(), messages.end(), std::make_pair(VRM_AUDIO_LEVELS, uint64_t(0))) >= 2;
    }));
    // The stream sounds on the output device; it is not rendered for the monitor.
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    job.first = {0, 0x007F3C90, 48, 0x00003C80};
    ASSERT_EQ(devices.StartStream(1, 0x700, job), 0);
    EXPECT_TRUE(WaitForPosted(posted, [](const Messages& messages) {
        return std::find_if(messages.begin(), messages.end(),
                            [](const auto& m) { return m.first == VRM_STREAM_ENDED; }) != messages.end();
    }));
    devices.StopAudioMonitor();
    const auto sent = output->Messages();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const RecordingMidiOutput::Message& m) {
        return m.bytes.size() == 3 && m.bytes[0] == 0x90 && m.bytes[1] == 0x3C;
    }));
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(posted.lock);
        EXPECT_TRUE(std::none_of(posted.messages.begin(), posted.messages.end(),
                                 [](const auto& m) { return m.first == VRM_AUDIO_DATA; }));
        count = posted.messages.size();
    }
    // Stopped: no level comes any more.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> guard(posted.lock);
    EXPECT_EQ(posted.messages.size(), count);
}

TEST(VrmDevicesMonitor, WithoutLiveAudioTheRenderedStreamReportsByteLevels)
{
    VrmConfig config;
    config.liveAudio = false;
    Posted posted;
    VrmDevices devices(config, posted.Sink());
    ASSERT_EQ(devices.StartAudioMonitor(1, 0x700, 5, 2, 0), 0);
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    // A loud note for a quarter: the render hears it.
    job.first = {0, 0x007F3C90, 480, 0x00003C80};
    ASSERT_EQ(devices.StartStream(1, 0x700, job), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(posted.lock);
            if (!posted.messages.empty() && posted.messages.back().first == VRM_STREAM_ENDED)
                break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), until);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    devices.StopAudioMonitor();
    uint64_t loudest = 0;
    for (const auto& [message, first] : posted.messages)
        if (message == VRM_AUDIO_LEVELS) {
            EXPECT_LE(first & 0xFF, 128u);
            EXPECT_LE(first >> 8, 128u);
            loudest = std::max(loudest, first & 0xFF);
        }
    EXPECT_GE(loudest, 5u); // the note was heard at a level the calibration counts
}

} // namespace

namespace {

// A synthesizer as the service sees it: what it is sent sounds at once, and while the
// monitor taps it, each note-on reports its velocity as both channels' peak from a thread of
// its own, as a rendering thread would; a note-off reports silence.
class SoundingOutput : public RecordingMidiOutput {
public:
    bool SetLevelTap(Levels levels) override
    {
        std::lock_guard<std::mutex> guard(m_tapLock);
        m_levels = std::move(levels);
        return true;
    }
    void Send(const uint8_t* bytes, size_t count) override
    {
        RecordingMidiOutput::Send(bytes, count);
        if (count != 3 || ((bytes[0] & 0xF0) != 0x90 && (bytes[0] & 0xF0) != 0x80))
            return;
        const int peak = (bytes[0] & 0xF0) == 0x90 ? bytes[2] * 256 : 0;
        std::thread([this, peak] {
            std::lock_guard<std::mutex> guard(m_tapLock);
            if (m_levels)
                m_levels(peak, peak);
        }).join();
    }

private:
    std::mutex m_tapLock;
    Levels m_levels;
};

} // namespace

// With the software synthesizer as the output, the meters read what it renders: the levels
// rise with the notes of a playing stream, which still sounds on the output, and stop with
// the monitor. No recording input is needed.
TEST(VrmDevicesMonitor, TheSynthesizersOwnLevelsFeedTheMonitor)
{
    VrmConfig config;
    config.liveAudio = true;
    config.captureDevice = kMissingDevice;
    Posted posted;
    VrmDevices devices(config, posted.Sink());
    auto* output = new SoundingOutput;
    devices.SetOutputOpener([output](uint32_t) { return std::unique_ptr<MidiOutput>(output); });
    ASSERT_EQ(devices.SetMidiOut(0x80010000, 0, 0), 0);
    ASSERT_EQ(devices.StartAudioMonitor(1, 0x700, 50, 2, 0), 0);
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    job.first = {0, 0x00643C90, 48, 0x00003C80}; // velocity 100: a peak of 25600, level 100
    ASSERT_EQ(devices.StartStream(1, 0x700, job), 0);
    EXPECT_TRUE(WaitForPosted(posted, [](const Messages& messages) {
        return std::find_if(messages.begin(), messages.end(),
                            [](const auto& m) { return m.first == VRM_STREAM_ENDED; }) != messages.end();
    }));
    EXPECT_TRUE(WaitForPosted(posted, [](const Messages& messages) {
        return std::count(messages.begin(), messages.end(), std::make_pair(VRM_AUDIO_LEVELS, uint64_t(100 | 100 << 8))) >= 1 &&
               std::count(messages.begin(), messages.end(), std::make_pair(VRM_AUDIO_LEVELS, uint64_t(0))) >= 1;
    })) << "the note's level, then silence";
    const auto sent = output->Messages();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const RecordingMidiOutput::Message& m) {
        return m.bytes.size() == 3 && m.bytes[0] == 0x90 && m.bytes[1] == 0x3C;
    })) << "the stream plays on the output, not for the monitor";
    devices.StopAudioMonitor();
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(posted.lock);
        count = posted.messages.size();
    }
    output->Send(std::array<uint8_t, 3>{0x90, 0x40, 0x64}.data(), 3);
    std::lock_guard<std::mutex> guard(posted.lock);
    EXPECT_EQ(posted.messages.size(), count) << "stopped, no level comes";
}

// A silent service has nothing to meter: a monitor that only shows levels is refused, and the
// next stream still plays on the output instead of being rendered for it.
TEST(VrmDevicesMonitor, WithoutLiveAudioMetersAreRefusedAndStreamsStillPlay)
{
    VrmConfig config;
    config.liveAudio = false;
    Posted posted;
    VrmDevices devices(config, posted.Sink());
    auto* output = new RecordingMidiOutput;
    devices.SetOutputOpener([output](uint32_t) { return std::unique_ptr<MidiOutput>(output); });
    ASSERT_EQ(devices.SetMidiOut(0x80010000, 0, 0), 0);
    EXPECT_EQ(devices.StartAudioMonitor(1, 0x700, 50, 2, 0), 1);
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    job.first = {0, 0x007F3C90, 48, 0x00003C80};
    ASSERT_EQ(devices.StartStream(1, 0x700, job), 0);
    EXPECT_TRUE(WaitForPosted(posted, [](const Messages& messages) {
        return std::find_if(messages.begin(), messages.end(),
                            [](const auto& m) { return m.first == VRM_STREAM_ENDED; }) != messages.end();
    }));
    const auto sent = output->Messages();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const RecordingMidiOutput::Message& m) {
        return m.bytes.size() == 3 && m.bytes[0] == 0x90 && m.bytes[1] == 0x3C;
    }));
    std::lock_guard<std::mutex> guard(posted.lock);
    EXPECT_TRUE(std::none_of(posted.messages.begin(), posted.messages.end(),
                             [](const auto& m) { return m.first == VRM_AUDIO_DATA || m.first == VRM_AUDIO_LEVELS; }));
}
