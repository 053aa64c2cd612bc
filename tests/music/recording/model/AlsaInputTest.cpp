#include "platform/midi/MidiOutput.h"
#include "platform/midi/MidiPorts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

// The sequencer's input port delivers whole messages to the recording side: a note sent into
// our own input port through the sequencer arrives as the same three bytes.
TEST(AlsaInput, NoteSentIntoTheInputPortArrivesWhole)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer on this machine";
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::vector<uint8_t>> received;
    // Listen on a port of our own (subscribed to the system announce port, which sends no notes).
    auto input = MidiPorts::OpenInput({"System: Announce", 0, 1}, [&](const uint8_t* bytes, size_t count) {
        std::lock_guard<std::mutex> guard(lock);
        received.emplace_back(bytes, bytes + count);
        arrived.notify_all();
    });
    if (!input)
        GTEST_SKIP() << "the sequencer refused an input port";
    std::unique_ptr<MidiOutput> output;
    for (const MidiPortInfo& port : MidiPorts::ListOutputs()) {
        if (port.name.find("Kestrova Input") != std::string::npos)
            output = MidiPorts::OpenOutput(port);
    }
    ASSERT_NE(output, nullptr) << "our input port is listed as a place to send to";
    const uint8_t note[3] = {0x91, 60, 100};
    output->Send(note, 3);
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(2), [&] { return !received.empty(); }));
    EXPECT_EQ(received.front(), (std::vector<uint8_t>{0x91, 60, 100}));
}
