// The service asks its output for a media player's buffer only while a song plays with nothing
// played live, and for the live one back as the song ends, a recording starts or the thru goes on.
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Keeps every change of buffering asked for: (song buffering, at once).
class BufferingOutput : public RecordingMidiOutput {
public:
    void SetSongBuffering(bool on, bool now) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_asked.emplace_back(on, now);
    }
    std::vector<std::pair<bool, bool>> Asked()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_asked;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<bool, bool>> m_asked;
};

struct Ended {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
    VrmDevices::Post Sink()
    {
        return [this](int, uint64_t, uint32_t message, uint64_t, int64_t, std::vector<uint8_t>) {
            if (message != VRM_STREAM_ENDED)
                return;
            std::lock_guard<std::mutex> guard(lock);
            ++count;
            changed.notify_all();
        };
    }
    bool WaitFor(int ends)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return count >= ends; });
    }
};

VrmStreamJob OneNote()
{
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    job.first = {0, 0x00643C90, 48, 0x00003C80};
    return job;
}

using Asked = std::vector<std::pair<bool, bool>>;

TEST(VrmSongBuffering, ASongAloneIsBufferedAndItsEndWaitsForTheSoundToDie)
{
    Ended ended;
    VrmDevices devices(VrmConfig{}, ended.Sink());
    auto* output = new BufferingOutput;
    devices.SetOutputOpener([output](uint32_t) { return std::unique_ptr<MidiOutput>(output); });
    ASSERT_EQ(devices.SetMidiOut(0x80010000, 0, 0), 0);
    ASSERT_EQ(devices.StartStream(1, 0x700, OneNote()), 0);
    ASSERT_TRUE(ended.WaitFor(1));
    EXPECT_EQ(output->Asked(), (Asked{{true, true}, {false, false}}));
}

// Whatever is played along must be heard at once: from the moment a recording starts, or a
// note goes out through the thru, the live buffer is taken at once. A thru that is merely on,
// as it is on every default set-up, leaves a song the player's buffer.
TEST(VrmSongBuffering, ANotePlayedThroughTheThruOrARecordingTakesTheLiveBufferAtOnce)
{
    Ended ended;
    VrmDevices devices(VrmConfig{}, ended.Sink());
    auto* output = new BufferingOutput;
    devices.SetOutputOpener([output](uint32_t) { return std::unique_ptr<MidiOutput>(output); });
    ASSERT_EQ(devices.SetMidiOut(0x80010000, 0, 0), 0);

    ASSERT_EQ(devices.SetThruMode(2, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(devices.StartStream(1, 0x700, OneNote()), 0);
    ASSERT_TRUE(ended.WaitFor(1));
    EXPECT_EQ(output->Asked(), (Asked{{false, true}, {true, true}, {false, false}})) << "the thru merely on";

    devices.Qwerty(0x00643C90);
    devices.Qwerty(0x00003C80);
    ASSERT_EQ(devices.StartStream(1, 0x700, OneNote()), 0);
    ASSERT_TRUE(ended.WaitFor(2));
    Asked asked = output->Asked();
    EXPECT_EQ(Asked(asked.begin() + 3, asked.end()), (Asked{{false, true}, {false, true}, {false, false}}))
        << "a note just played through the thru";

    ASSERT_EQ(devices.SetThruMode(2, 128, 0, 0, nullptr), 0);
    VrmStreamJob held = OneNote();
    held.first = {0, 0x00643C90, 960, 0x00003C80}; // two beats: the recording starts meanwhile
    ASSERT_EQ(devices.StartStream(1, 0x700, held), 0);
    ASSERT_EQ(devices.StartRecord(1, 0x700), 0);
    ASSERT_TRUE(ended.WaitFor(3));
    asked = output->Asked();
    EXPECT_EQ(Asked(asked.begin() + 6, asked.end()), (Asked{{true, true}, {false, true}, {false, false}}))
        << "a recording";
}

} // namespace
