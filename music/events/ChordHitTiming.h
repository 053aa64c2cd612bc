#pragma once
#include <cstdint>
#include <vector>

// Timing of strummed and humanised chord hits and the sustain-pedal actions of hits and
// notes. A hit plays count = High Tone - Low Tone + 1 tones of the voiced chord.

// True when a strum's spread reaches the hit's duration.
bool IsLongStrum(int32_t timing, int32_t duration, int32_t toneCount);
// Offsets of the tones from the lowest, spread symmetrically around the hit's tick; a
// negative timing reverses the order.
void MakeStrumOffsets(std::vector<int32_t>& offsets, int32_t toneCount, int32_t timing);
// Random offsets within half the duration, re-centred on the hit. One seed (the event's
// tick within its segment) always gives the same offsets, in playback and drawing alike.
void MakeHumanOffsets(std::vector<int32_t>& offsets, int32_t toneCount, int32_t timing, int32_t duration,
    int32_t seed);
// Seed of the Human velocity shapes.
int32_t GetHumanSeed(int32_t tick);

// Sustain values 0-5 name a pedal action at the event's start and at its end:
// 0 press/-, 1 release/-, 2 -/press, 3 -/release, 4 press/release, 5 release/press.
// Sets the action at one end, keeping the other end's unless it is the same action.
// -1 (or anything above 5) counts as no action at either end.
int32_t SetSustainAction(int32_t sustain, bool press, bool atStart);
