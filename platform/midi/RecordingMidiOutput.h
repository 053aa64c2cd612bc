#pragma once
#include "platform/midi/MidiOutput.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// A MIDI output that keeps what it was sent, each message with the time the clock gave
// at that moment: the test and measurement device.
class RecordingMidiOutput : public MidiOutput {
public:
    static constexpr int64_t kNotDue = -1;
    struct Message {
        int64_t timeNs = 0;
        std::vector<uint8_t> bytes;
        // When the player's record was due, for the messages it sent; kNotDue for the others.
        int64_t dueNs = kNotDue;
    };

    explicit RecordingMidiOutput(std::function<int64_t()> clock = {});

    void Send(const uint8_t* bytes, size_t count) override;
    void SendDue(const uint8_t* bytes, size_t count, int64_t dueNs) override;
    void SetMasterVolume(uint16_t volume) override;
    void SetReverb(uint16_t percent) override;

    std::vector<Message> Messages() const;
    std::vector<uint16_t> MasterVolumes() const;
    uint16_t LastReverb() const;
    void Clear();
    // Room for this many messages, so that keeping them allocates nothing while timing counts.
    void Reserve(size_t messages);

private:
    std::function<int64_t()> m_clock;
    // The due time of the message SendDue is passing on.
    int64_t m_nextDueNs = kNotDue;
    mutable std::mutex m_lock;
    std::vector<Message> m_messages;
    std::vector<uint16_t> m_volumes;
    uint16_t m_reverb = 0xFFFF;
};
