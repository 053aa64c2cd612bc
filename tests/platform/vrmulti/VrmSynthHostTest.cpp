/*
 * Checks that a synthesizer can load in the background while its users already hold an output.
 * VrmSynthHost hands out several outputs over one device; what is sent before the load ends is
 * kept and replayed in order, except notes, and later sends go straight through. SlowSynth holds
 * its loader back until the test fulfils `release`, so that must come before WaitReady.
 * VrmPlayerThread shows the other side: a stream given to an output that is not ready stays at
 * tick 0 until it is.
 */
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmPlayerThread.h"
#include "platform/vrmulti/VrmSynthHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A synthesizer that takes as long as the test wants to load, counting its loads.
struct SlowSynth {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> loads{0};
    RecordingMidiOutput* device = nullptr;

    VrmSynthHost::Loader Loader()
    {
        return [this]() -> std::unique_ptr<MidiOutput> {
            ++loads;
            released.wait();
            auto recorder = std::make_unique<RecordingMidiOutput>();
            // The host owns the recorder; this plain pointer lets the test look into it once
            // loading has ended.
            device = recorder.get();
            return recorder;
        };
    }
};

std::vector<Bytes> Sent(const RecordingMidiOutput& output)
{
    std::vector<Bytes> sent;
    for (const auto& message : output.Messages())
        sent.push_back(message.bytes);
    return sent;
}

// An output that is being prepared until the test says it is ready.
class PreparingOutput : public RecordingMidiOutput {
public:
    bool IsReady() const override { return ready; }
    std::atomic<bool> ready{false};
};

// The status bytes of the notes an output received.
std::vector<uint8_t> Notes(const RecordingMidiOutput& output)
{
    std::vector<uint8_t> statuses;
    // Masking with 0xE0 lets 0x80 to 0x9F through, note-off and note-on; a controller's 0xB0 gives
    // 0xA0 and is left out.
    for (const auto& message : output.Messages())
        if ((message.bytes.front() & 0xE0) == 0x80)
            statuses.push_back(message.bytes.front());
    return statuses;
}

struct HostListener : VrmPlayerListener {
    std::atomic<int> messages{0};
    void OnStreamMessage(uint32_t, uint32_t, uint32_t) override { ++messages; }
};

} // namespace

TEST(VrmSynthHost, AnswersAtOnceWhileLoadingAndKeepsTheSetUpButNotTheNotes)
{
    SlowSynth slow;
    VrmSynthHost host(slow.Loader());
    // The output and the thru both open it before the SoundFont has been read.
    std::unique_ptr<MidiOutput> output = host.Open();
    std::unique_ptr<MidiOutput> thru = host.Open();
    EXPECT_FALSE(output->IsReady());

    const Bytes program{0xC0, 24}, volume{0xB0, 7, 100}, note{0x90, 60, 100}, off{0x80, 60, 0};
    const Bytes reset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    output->Send(reset.data(), reset.size());
    output->Send(program.data(), program.size());
    thru->Send(note.data(), note.size());
    output->SetMasterVolume(0x2000);
    thru->Send(volume.data(), volume.size());
    thru->Send(off.data(), off.size());

    slow.release.set_value();
    ASSERT_TRUE(host.WaitReady(5000));
    EXPECT_TRUE(output->IsReady());
    EXPECT_EQ(slow.loads, 1);
    ASSERT_NE(slow.device, nullptr);
    // Order holds across both handles: the volume came through the thru yet follows the program.
    // The note and its note-off are both gone.
    EXPECT_EQ(Sent(*slow.device), (std::vector<Bytes>{reset, program, volume}));
    EXPECT_EQ(slow.device->MasterVolumes(), std::vector<uint16_t>{0x2000});

    // Once ready, everything goes straight through, notes too; opening again loads nothing.
    slow.device->Clear();
    host.Open()->Send(note.data(), note.size());
    EXPECT_EQ(Sent(*slow.device), std::vector<Bytes>{note});
    EXPECT_EQ(slow.loads, 1);
}

TEST(VrmSynthHost, ASynthesizerThatCannotLoadIsReadyAndSilent)
{
    // A loader that returns null still ends the wait; the calls below pass by returning without a
    // crash.
    VrmSynthHost host([] { return std::unique_ptr<MidiOutput>(); });
    std::unique_ptr<MidiOutput> output = host.Open();
    ASSERT_TRUE(host.WaitReady(5000));
    const Bytes note{0x90, 60, 100};
    output->Send(note.data(), note.size());
    output->Silence();
}

TEST(VrmPlayerThread, AStreamStartedBeforeTheOutputIsReadyPlaysFromWhenItIs)
{
    HostListener listener;
    PreparingOutput output;
    VrmPlayerThread player(listener);
    player.SetOutput(&output);
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    job.tempo = 1200;
    // One note-on at tick 0 (delta, event record), one note-off 48 ticks later.
    job.first = {0, 0x00403C90, 48, 0x00003C80};
    ASSERT_TRUE(player.Start(job));
    EXPECT_TRUE(player.IsActive());
    // The whole stream lasts 48 ticks, 50 ms, so 100 ms would be enough for both notes had its
    // clock been running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Notes(output).empty()) << "a note played before the output was ready";
    EXPECT_EQ(player.CurrentTick(), 0);

    output.ready = true;
    // The player runs on its own thread in real time; the limit turns a stream that never ends
    // into a failed test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (player.IsActive() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(player.IsActive());
    EXPECT_EQ(Notes(output), (std::vector<uint8_t>{0x90, 0x80}));
}
