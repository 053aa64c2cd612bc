#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Turns key messages of a dialog into notes when the computer keyboard is the MIDI
// input: two rows of keys play notes 48 to 76 on channel 1, Shift is the sustain pedal.
class CRynQwertyMap {
public:
    CRynQwertyMap() = default;
    virtual ~CRynQwertyMap() = default;

    // Nonzero when the message belongs to the map and must not reach the dialog; the
    // packed short message to send (status, data 1 << 8, data 2 << 16), or 0.
    int TranslateKey(uint32_t& message, uint32_t windowMessage, uint32_t keyCode);
    // The note off of every key still held, then the sustain off when Shift is held, and the
    // map clear: the dialog closes before those keys are let go, and no note is left sounding.
    std::vector<uint32_t> ReleaseHeld();

private:
    std::array<uint8_t, 29> m_keyDown{};
    bool m_shiftDown = false;
};

inline constexpr uint32_t KEP_WM_KEYDOWN = 0x100;
inline constexpr uint32_t KEP_WM_KEYUP = 0x101;

// The key code the map reads for a key as the toolkit reports it: a letter, digit or sign is
// its own character and Shift (0x01000020) is 0x10. Function, cursor and editing keys, whose
// values lie above the characters, and any key pressed with Alt (a system key) are none of
// the map's (0): they keep their meaning in the dialog, F1 its help among them.
// A key of the digit row is its digit whatever character it types, so that Shift held as the
// sustain pedal leaves the digit keys playing: the row is found by the key's scan code (the
// keyboard's own number, 0 when unknown), else by the signs Shift types over the digits.
// The numeric keypad's digits are keys of their own (0x60 to 0x69), none of the map's.
uint32_t QwertyMapKeyCode(int key, bool altHeld, bool shiftHeld = false, uint32_t scanCode = 0, bool keypad = false);
// 48 for the lowest note of the map, else 76.
int QwertyMapNoteBound(int lowest);
// "ZSXDCVGBHNJMQ2W3ER5T6Y7UI9O0P": the key of each note from 48 upward.
const char* QwertyMapKeys();
