#pragma once
// A small MIDI file of chords for the tests that take the Import Midi wizard's steps.
#include <array>
#include <cstdint>
#include <string>

namespace commandsweep {

inline constexpr int kCmdImportMidi = 59776;

// A MIDI file for Import Midi: a bar of 4/4 for each of four block chords, struck together
// and held, which the wizard sends to the Rhythm track and so takes through chord extraction.
inline std::string BlockChordMidi()
{
    std::string track("\x00\xFF\x58\x04\x04\x02\x18\x08\x00\xC0\x00", 11);
    for (const auto& chord : {std::array{60, 64, 67}, std::array{55, 59, 62}, std::array{57, 60, 64}, std::array{53, 57, 60}}) {
        for (const int pitch : chord)
            track += std::string{'\0', char(0x90), char(pitch), char(100)};
        // 1920 ticks (a bar at 480 a quarter) as a variable-length number, then the other two at once.
        for (size_t i = 0; i < chord.size(); ++i)
            track += (i == 0 ? std::string("\x8F\x00", 2) : std::string(1, '\0')) + std::string{char(0x80), char(chord[i]), '\0'};
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    const auto size = uint32_t(track.size());
    return std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0MTrk", 18) +
           std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} + track;
}

} // namespace commandsweep
