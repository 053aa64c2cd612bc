#pragma once

// The texts of the device gateway's messages by string id, until the program's string table
// carries them. Null for an id it does not know.
const char* KepDeviceString(int stringId);

inline constexpr int kKepStrNoDevice = 6144;
inline constexpr int kKepStrMidiInFailed = 6240;
inline constexpr int kKepStrMidiOutFailed = 6241;
inline constexpr int kKepStrNoMidiOut = 6263;
inline constexpr int kKepStrMixerLine = 6277;
inline constexpr int kKepStrMidiThruFailed = 6297;
