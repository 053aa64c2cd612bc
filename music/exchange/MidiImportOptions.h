#pragma once
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <string>

// One source of a MIDI import: a track of one MIDI channel, or of the file's events
// without a channel (channel 128: meta and system-exclusive events).
struct MidiImportSource {
    // The row text of the wizard's list.
    std::string name;
    // The track name the file gives the source's chunk; empty when it gives none.
    std::string trackName;
    CKepMidiTrack events;
    uint8_t channel = 128;
};

// The options of a MIDI import; the import writes back what it chose.
struct MidiImportOptions {
    // Source tick that becomes tick 0 of the section; KEP_NONE lets the import choose.
    int32_t originTick = KEP_NONE;
    // Resolution of the section; KEP_NONE lets the import choose.
    int32_t ticksPerQtn = KEP_NONE;
    // The level control that becomes the master volume: 0 Sys Ex, 1 Expression,
    // 2 Chan Volume; -1 lets the import choose.
    int16_t masterVolume = -1;
    int combineDrums = 1;
    int pickupLength = 0;
    // 0 Ignore: voice banks (and the voices of drum parts) leave the part set-up.
    int voiceBank = 0;
    int eventControls = 1;
    // Written by the import: minus the length of the first bar.
    int32_t lowestOrigin = KEP_NONE;
    int32_t firstNoteTick = KEP_NONE;
};

void InitMidiImportOptions(MidiImportOptions& options);
