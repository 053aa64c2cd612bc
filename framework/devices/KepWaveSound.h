#pragma once
#include <cstdint>

// Plays the program's WAVE resource of that id without waiting; false when there is no such
// sound or nothing to play it on.
bool KepPlayWaveResource(uint32_t resourceId);
