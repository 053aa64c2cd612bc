/*
 * Fixes the rules for reading and writing numbers as text. Tables of inputs go through the 32-bit
 * and 16-bit scanners, which skip leading blanks, stop at the first character that does not fit
 * and report failure when there is no digit or the number is too large. The value is compared only
 * after a success.
 */
#include "platform/core/HexText.h"

#include <gtest/gtest.h>

namespace {

TEST(HexText, ScanFollowsTheFormattedScan)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // A minus sign negates modulo 2^32, so "-FFFFFFFF" gives 1. Size decides, not length:
    // "123456789" needs more than 32 bits, while "000000001" is just 1.
    const Case cases[] = {
        {"10030090", true, 0x10030090}, {"  3C", true, 0x3C}, {"ff,", true, 0xFF},
        {"FFFFFFFF", true, 0xFFFFFFFF}, {"-1", true, 0xFFFFFFFF}, {"0x1A", true, 0x1A},
        {"0x", true, 0}, {"12G4", true, 0x12}, {"", false, 0}, {"G", false, 0}, {" ", false, 0},
        {"+", false, 0}, {"123456789", false, 0}, {"000000001", true, 1}, {"-FFFFFFFF", true, 1},
    };
    for (const auto& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ScanHex32(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(HexText, ScanDecimal)
{
    int32_t value = 0;
    EXPECT_TRUE(ScanDec32(" -42x", value));
    EXPECT_EQ(value, -42);
    EXPECT_FALSE(ScanDec32("x1", value));
}

TEST(HexText, NumbersLongerThanTheirFieldAreRefused)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Accepted numbers run from the signed minimum to the unsigned maximum, so 4294967295 comes
    // back as -1. Wrapping would turn 4294967316 into a plausible 20, which is why it must fail.
    const Case dec32[] = {{"-2147483648", true, INT32_MIN}, {"4294967295", true, -1}, {"4294967296", false, 0},
        {"4294967316", false, 0}, {"-4294967297", false, 0}, {"99999999999999999999", false, 0}};
    for (const Case& c : dec32) {
        int32_t value = 0;
        EXPECT_EQ(ScanDec32(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Cut to 16 bits, "10001,1" would pass for 1.
    const Case hex16[] = {{"FFFF", true, 0xFFFF}, {"-1", true, 0xFFFF}, {"10001,1", false, 0}, {"10000", false, 0},
        {"0FFFF", true, 0xFFFF}};
    for (const Case& c : hex16) {
        uint16_t value = 0;
        EXPECT_EQ(ScanHex16(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, uint16_t(c.value)) << c.text;
        }
    }
    // The same double range at 16 bits: 65535 shares its bits with -1, and 65536 is one too many.
    const Case dec16[] = {{"-32768", true, -32768}, {"65535", true, -1}, {"65536", false, 0}};
    for (const Case& c : dec16) {
        int16_t value = 0;
        EXPECT_EQ(ScanDec16(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, int16_t(c.value)) << c.text;
        }
    }
}

TEST(HexText, FormatIsUpperCaseWithoutLeadingZeros)
{
    EXPECT_EQ(FormatHex32(0), "0");
    EXPECT_EQ(FormatHex32(0x1E0), "1E0");
    EXPECT_EQ(FormatHex32(0xFFFFFFFF), "FFFFFFFF");
    // Bytes keep their leading zero and are added to the end, so consecutive calls build a string
    // with two digits a byte.
    std::string text;
    AppendHexByte(text, 0x0A);
    AppendHexByte(text, 0xF0);
    EXPECT_EQ(text, "0AF0");
}

} // namespace
