#pragma once
#include <cstdint>

// Sounds the pitch at velocity 100 on the MIDI output's channel, from startMs for lengthMs, as an
// audition of a list's or a panel's choice. Each note goes through the application as it is
// then, and is dropped when there is none any more.
void RynSoundPitch(uint8_t channel, uint8_t pitch, int startMs, int lengthMs);
