#include "music/exchange/RynQwertyMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Step {
    uint32_t message;
    char key;
    int consumed;
    uint32_t sent;
};

constexpr uint32_t kDown = KEP_WM_KEYDOWN;
constexpr uint32_t kUp = KEP_WM_KEYUP;
constexpr char kShift = 0x10;
} // namespace

TEST(RynQwertyMap, KeysPlayNotesOncePerPressAndShiftHoldsTheSustain)
{
    const Step steps[] = {
        {kDown, 'Z', 1, 0x90 | 48 << 8 | 0x60 << 16},
        {kDown, 'Z', 1, 0},  // auto-repeat
        {kUp, 'Z', 1, 0x80 | 48 << 8},
        {kUp, 'Z', 1, 0},  // released again: nothing to end
        {kDown, 'P', 1, 0x90 | 76 << 8 | 0x60 << 16},
        {kDown, 'Q', 1, 0x90 | 60 << 8 | 0x60 << 16},
        {kUp, 'Q', 1, 0x80 | 60 << 8},
        {kUp, '2', 1, 0},  // held before the map was made
        {kDown, kShift, 1, 0xB0 | 64 << 8 | 127 << 16},
        {kDown, kShift, 0, 0},
        {kUp, kShift, 1, 0xB0 | 64 << 8},
        {kUp, kShift, 0, 0},
        {0x104, 'Z', 0, 0},  // with Alt held
        {0x105, 'Z', 0, 0},
    };
    CRynQwertyMap map;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.key) + (s.message == kDown ? " down" : " up"));
        uint32_t sent = 0xDEAD;
        EXPECT_EQ(map.TranslateKey(sent, s.message, uint8_t(s.key)), s.consumed);
        EXPECT_EQ(sent, s.sent);
    }
}

TEST(RynQwertyMap, KeysOutsideTheMapKeepTheirDialogMeaning)
{
    CRynQwertyMap map;
    for (uint32_t key : {uint32_t('A'), uint32_t('F'), uint32_t('K'), uint32_t('L'), uint32_t('1'), uint32_t('4'),
                         uint32_t('8'), 0x25u, 0x09u, 0x1Bu, 0u}) {
        uint32_t sent = 1;
        EXPECT_EQ(map.TranslateKey(sent, kDown, key), 0) << key;
        EXPECT_EQ(sent, 0u);
    }
    EXPECT_EQ(QwertyMapNoteBound(1), 48);
    EXPECT_EQ(QwertyMapNoteBound(0), 76);
    EXPECT_EQ(std::string(QwertyMapKeys()).size(), 29u);
}

// Keys as the toolkit reports them: only printable keys and Shift reach the map, and nothing
// pressed with Alt, so F1 still asks for help and Alt+letter still picks a control.
TEST(RynQwertyMap, OnlyCharacterKeysAndShiftAreReadAsMapKeys)
{
    struct Case {
        int key;
        bool alt;
        uint32_t code;
    };
    const Case cases[] = {
        {'Z', false, 'Z'},         {'0', false, '0'},       {0x01000020, false, 0x10}, // Shift
        {0x01000030, false, 0},    {0x01000032, false, 0},  {0x01000039, false, 0},    // F1, F3, F10
        {0x01000012, false, 0},    {0x01000004, false, 0},  {0x01000001, false, 0},    // Left, Return, Tab
        {'Z', true, 0},            {0x01000020, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QwertyMapKeyCode(c.key, c.alt), c.code) << std::hex << c.key << (c.alt ? " with Alt" : "");
}

// With Shift held as the sustain pedal the digit row types signs, yet its keys still play:
// the key's place in the row names the digit, or, without a scan code, the sign Shift types.
TEST(RynQwertyMap, DigitRowKeysKeepTheirDigitWhateverTheyType)
{
    struct Case {
        int key;
        bool shift;
        uint32_t scanCode;
        uint32_t code;
    };
    const Case cases[] = {
        {'@', true, 11, '2'},  {'(', true, 18, '9'},  {')', true, 19, '0'},  {'!', true, 10, '1'},
        {'@', true, 0, '2'},   {'^', true, 0, '6'},   {')', true, 0, '0'},
        {0xC9, false, 11, '2'},  // a row whose plain keys type letters with accents
        {'@', true, 48, '@'},    // a sign elsewhere on the keyboard is no digit
        {'@', false, 0, '@'},    {'/', true, 61, '/'},  {'W', true, 25, 'W'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QwertyMapKeyCode(c.key, false, c.shift, c.scanCode), c.code)
                << std::hex << c.key << " scan " << std::dec << c.scanCode;
}

// The numeric keypad's digits are keys of their own, not the digit row's: they play no note
// and keep their meaning in the dialog (a number typed into a field).
TEST(RynQwertyMap, KeypadDigitsAreNoneOfTheMapKeys)
{
    CRynQwertyMap map;
    for (int digit = '0'; digit <= '9'; ++digit) {
        const uint32_t code = QwertyMapKeyCode(digit, false, false, 0, true);
        uint32_t message = 1;
        EXPECT_EQ(map.TranslateKey(message, KEP_WM_KEYDOWN, code), 0) << char(digit);
        EXPECT_EQ(message, 0u) << char(digit);
    }
    EXPECT_EQ(QwertyMapKeyCode('2', false, false, 0, false), uint32_t('2'));
}

// A dialog that closes with keys still held ends their notes and the sustain, so that nothing
// is left sounding; the keys let go later, elsewhere, then send nothing.
TEST(RynQwertyMap, KeysHeldAtTheCloseAreReleased)
{
    CRynQwertyMap map;
    uint32_t sent = 0;
    for (const char key : {'Q', 'P', 'Z'})
        map.TranslateKey(sent, kDown, uint8_t(key));
    map.TranslateKey(sent, kUp, uint8_t('P'));
    map.TranslateKey(sent, kDown, uint8_t(kShift));
    EXPECT_EQ(map.ReleaseHeld(), (std::vector<uint32_t>{0x80 | 48 << 8, 0x80 | 60 << 8, 0xB0 | 64 << 8}));
    EXPECT_TRUE(map.ReleaseHeld().empty());
    EXPECT_EQ(map.TranslateKey(sent, kUp, uint8_t('Q')), 1);
    EXPECT_EQ(sent, 0u);
}
