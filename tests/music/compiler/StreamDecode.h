#pragma once
// Reads a built playback stream back as absolute-time events, for exact comparisons.
#include "framework/foundation/KepMidiStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace compilertest {

struct StreamEvent {
    int32_t tick;
    uint8_t status; // 0 for a tempo record, 0xF0 for a system-exclusive message
    uint8_t data1;
    uint8_t data2;
    uint32_t tempo; // microseconds per quarter for a tempo record
    std::vector<uint8_t> bytes {}; // the whole system-exclusive message, F0 to F7

    bool operator==(const StreamEvent&) const = default;
};

inline std::vector<StreamEvent> Decode(const CKepMidiStream& stream)
{
    std::vector<StreamEvent> events;
    const uint32_t* words = stream.GetBuffer();
    const uint32_t count = words == nullptr ? 0 : stream.GetBufferSize() / 4;
    int32_t tick = 0;
    for (uint32_t i = 0; i + 1 < count;) {
        tick += int32_t(words[i]);
        const uint32_t word = words[i + 1];
        i += 2;
        const uint32_t type = word >> 24;
        if (type == 0x00)
            events.push_back({tick, uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), 0});
        else if (type == 0x01)
            events.push_back({tick, 0, 0, 0, word & 0xFFFFFF});
        else if (type == 0x80) {
            const uint32_t length = word & 0xFFFFFF;
            StreamEvent e {tick, 0xF0, 0, 0, 0};
            for (uint32_t b = 0; b < length && i + b / 4 < count; ++b)
                e.bytes.push_back(uint8_t(words[i + b / 4] >> (8 * (b % 4))));
            events.push_back(e);
            i += (length + 3) / 4;
        }
    }
    return events;
}

// Only the note-ons, the usual thing to compare exactly.
inline std::vector<StreamEvent> NoteOns(const CKepMidiStream& stream)
{
    std::vector<StreamEvent> notes;
    for (const StreamEvent& e : Decode(stream)) {
        if ((e.status & 0xF0) == 0x90 && e.data2 != 0)
            notes.push_back(e);
    }
    return notes;
}

// The channels that play notes, each once, in order.
inline std::vector<int> Channels(const std::vector<StreamEvent>& notes)
{
    std::vector<int> channels;
    for (const StreamEvent& e : notes)
        channels.push_back(e.status & 0x0F);
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

inline std::string Dump(const std::vector<StreamEvent>& events)
{
    std::string text;
    for (const StreamEvent& e : events) {
        char line[64];
        std::snprintf(line, sizeof line, "{%d, 0x%02X, %d, %d, %u", e.tick, e.status, e.data1, e.data2, e.tempo);
        text += line;
        if (!e.bytes.empty()) {
            text += ", {";
            for (uint8_t b : e.bytes) {
                std::snprintf(line, sizeof line, "0x%02X,", b);
                text += line;
            }
            text += "}";
        }
        text += "},\n";
    }
    return text;
}

} // namespace compilertest
