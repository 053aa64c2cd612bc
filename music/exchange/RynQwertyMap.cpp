/*
 * Turns computer key events into packed MIDI short messages. QwertyMapKeyCode reduces a toolkit
 * key to a key code, and TranslateKey looks that code up in the key table, whose index is the
 * semitone above note 48. The map's held-key flags and its pedal flag are shared with ReleaseHeld,
 * which turns what is still set into release messages and clears it.
 */
#include "music/exchange/RynQwertyMap.h"

#include "common/VrxTraceScope.h"

#include <string_view>

namespace {
constexpr uint16_t kFileId = 2098;
// Z at index 0 is note 48, Q at 12 is 60 and P at 28 is 76. The 29 characters match the 29 flags
// of m_keyDown, which TranslateKey indexes by position without a check.
constexpr char kKeys[] = "ZSXDCVGBHNJMQ2W3ER5T6Y7UI9O0P";
constexpr int kLowestNote = 48;
constexpr uint32_t kShiftKey = 0x10;
} // namespace

int CRynQwertyMap::TranslateKey(uint32_t& message, uint32_t windowMessage, uint32_t keyCode)
{
    CVrxTraceScope trace(kFileId, 1);
    message = 0;
    if (windowMessage != KEP_WM_KEYDOWN && windowMessage != KEP_WM_KEYUP)
        return 0;
    const bool down = windowMessage == KEP_WM_KEYDOWN;
    const char key = char(keyCode & 0xFF);
    const size_t position = key != 0 ? std::string_view(kKeys).find(key) : std::string_view::npos;
    if (position != std::string_view::npos) {
        uint8_t& flag = m_keyDown[position];
        const uint32_t note = uint32_t(kLowestNote) + uint32_t(position);
        // A repeated key down finds the flag set and yields message 0, yet still returns 1 below,
        // so a held key sounds once. Z gives 0x603090.
        if (down && flag == 0) {
            flag = 1;
            message = 0x90 | note << 8 | 0x60u << 16;
        } else if (!down && flag != 0) {
            flag = 0;
            message = 0x80 | note << 8;
        }
        return 1;
    }
    if ((keyCode & 0xFF) == kShiftKey) {
        if (down && !m_shiftDown) {
            m_shiftDown = true;
            message = 0xB0 | 64u << 8 | 127u << 16;
            return 1;
        }
        if (!down && m_shiftDown) {
            m_shiftDown = false;
            message = 0xB0 | 64u << 8;
            return 1;
        }
    }
    return 0;
}

std::vector<uint32_t> CRynQwertyMap::ReleaseHeld()
{
    CVrxTraceScope trace(kFileId, 5);
    std::vector<uint32_t> messages;
    for (size_t position = 0; position < m_keyDown.size(); ++position) {
        if (m_keyDown[position] != 0)
            messages.push_back(0x80 | (uint32_t(kLowestNote) + uint32_t(position)) << 8);
        // With the flag cleared, a key up arriving later sends no second note off.
        m_keyDown[position] = 0;
    }
    if (m_shiftDown)
        messages.push_back(0xB0 | 64u << 8);
    m_shiftDown = false;
    return messages;
}

uint32_t QwertyMapKeyCode(int key, bool altHeld, bool shiftHeld, uint32_t scanCode, bool keypad)
{
    CVrxTraceScope trace(kFileId, 2);
    constexpr int kToolkitShift = 0x01000020;
    constexpr uint32_t kFirstKeypadDigit = 0x60;
    if (altHeld)
        return 0;
    if (key == kToolkitShift)
        return kShiftKey;
    if (key <= 0 || key >= 0x100)
        return 0;
    // Keypad 5 becomes 0x65, which kKeys does not contain.
    if (keypad && key >= '0' && key <= '9')
        return kFirstKeypadDigit + uint32_t(key - '0');
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return uint32_t(key);
    // The digit row's keys 1 to 9 and 0 carry the scan codes 10 to 19.
    if (scanCode >= 10 && scanCode <= 19)
        return scanCode == 19 ? uint32_t('0') : uint32_t('1' + (scanCode - 10));
    // The sign's index is its digit, so '@' at index 2 gives '2'.
    if (scanCode == 0 && shiftHeld) {
        constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
        const size_t digit = kShiftedDigits.find(char(key));
        if (digit != std::string_view::npos)
            return uint32_t('0' + digit);
    }
    return uint32_t(key);
}

int QwertyMapNoteBound(int lowest)
{
    CVrxTraceScope trace(kFileId, 3);
    return lowest != 0 ? 48 : 76;
}

const char* QwertyMapKeys()
{
    CVrxTraceScope trace(kFileId, 4);
    return kKeys;
}
