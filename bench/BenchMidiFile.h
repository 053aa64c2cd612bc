#pragma once
// The 1 MB MIDI file that the reading benchmarks share: 16 tracks on their own channels,
// chords and a melody over 600 bars of 4/4 at 480 ticks per quarter, with controllers and
// pitch bends.
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/exchange/RynMidiFile.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"

#include <string>
#include <vector>

// The file's bytes; the event kinds must be registered and the kind map handed over.
inline std::string MakeBenchMidiFile()
{
    std::vector<CKepMidiTrack> tracks(16);
    CKepMidiEvent e;
    for (int t = 0; t < 16; ++t) {
        const uint8_t channel = uint8_t(t);
        CKepMidiTrack& track = tracks[size_t(t)];
        track.Insert(0, e.SetTrackName("Track " + std::to_string(t)), false);
        track.Insert(0, e.SetProgram(channel, uint8_t(t * 7)), false);
        for (int32_t tick = 0; tick < 600 * 1920; tick += 240) {
            const uint8_t root = uint8_t(36 + t * 3 + (tick / 1920) % 5);
            track.Insert(tick, e.SetNoteOn(channel, root, 90), false);
            track.Insert(tick + 220, e.SetNoteOff(channel, root, 0), false);
            if (tick % 480 == 0) {
                track.Insert(tick, e.SetController(channel, 11, uint8_t(tick / 480 % 128)), false);
                track.Insert(tick + 10, e.SetPitchBend(channel, (tick / 480 % 64) * 100), false);
            }
        }
    }
    CRynMidiFile midi;
    midi.BuildFromBlock(16, tracks.data(), 1, 480, KEP_NONE);
    CMemoryFile out;
    midi.Write(out);
    return out.Bytes();
}
