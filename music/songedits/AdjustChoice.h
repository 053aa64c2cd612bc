#pragma once
#include "music/basics/MusicValueTypes.h"

#include <cstdint>

// The adjust operation of a song command (59939-59945 and 59947), 0 for any other command.
uint16_t AdjustOperationFromCommand(int command);
// The undo step's kind of an operation, 0 for none.
uint16_t AdjustUndoKind(uint16_t operation);

// What the adjust sheet chose, field by field, before it is packed into the record the
// section applies.
struct RynAdjustChoice {
    uint16_t operation = 0;
    uint16_t trackId = 0; // 0 for every track the operation touches
    int32_t firstBar = INT32_MIN;
    int32_t lastBar = INT32_MIN;
    int32_t amount = 0; // semitones (Transpose) or ticks (Shift, negative earlier)
    uint16_t velocityMode = 0;
    uint8_t velocity1 = 128;
    uint8_t velocity2 = 128;
    uint16_t normalizeOptions = 0;
    int32_t swing = 0;
    bool locations = false;
    bool durations = false;
    uint16_t limitMode = 0;
    int32_t fraction = 0; // grid, variance, concurrency window or stretch ratio
    int32_t strength = 0;
    bool preserveOverlaps = false;
    bool preserveSequence = false;
    bool shiftTail = false;
};

// Packs the choice into the section's adjust record.
void RynFillAdjustParams(const RynAdjustChoice& choice, RynAdjustParams& params);
