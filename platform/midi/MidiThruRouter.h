#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class MidiOutput;

// MIDI thru with a key map: each note message of the input goes to the output on the thru
// channel with its key replaced by the map's entry (keys the map leaves unmapped are not
// passed); other channel messages pass on the thru channel unchanged. Input arrives on the
// input's thread while the owner changes the map on its own, so the settings sit under a lock
// that the input side holds only for the copy of one entry.
class MidiThruRouter {
public:
    static constexpr uint8_t kUnmapped = 128;
    // The part's notes restart when the harmony changes under them; kept for the owner.
    static constexpr uint32_t kRetrigger = 0x0800;

    MidiThruRouter();

    // Channel 0-15 turns the thru on; anything else turns it off. A null map passes keys as
    // they are.
    void SetMode(uint8_t channel, uint32_t flags, const uint8_t* map128);
    bool IsOn() const;
    uint8_t GetChannel() const;

    // One message from the input: a short message whose length must match its status.
    // Answers true when something was sent.
    bool Route(const uint8_t* bytes, size_t count, MidiOutput& output);

private:
    mutable std::mutex m_lock;
    uint8_t m_channel = 128;
    uint32_t m_flags = 0;
    std::array<uint8_t, 128> m_map{};
    // The pitch each held key sounds on, so that its release ends that pitch even after the
    // map changed.
    std::array<uint8_t, 128> m_sounding{};
};
