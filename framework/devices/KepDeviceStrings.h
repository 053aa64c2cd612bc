#pragma once

// String ids of the device gateway's texts (the program's string table holds them).

// A text of the string table that stays valid while the program runs; null for an id it
// does not hold.
const char* KepDeviceString(int stringId);

inline constexpr int kKepStrNoDevice = 6144;
inline constexpr int kKepStrMidiInFailed = 6240;
inline constexpr int kKepStrMidiOutFailed = 6241;
inline constexpr int kKepStrNoMidiOut = 6263;
inline constexpr int kKepStrMixerLine = 6277;
inline constexpr int kKepStrMidiThruFailed = 6297;
