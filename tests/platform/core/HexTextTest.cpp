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
    const Case cases[] = {
        {"10030090", true, 0x10030090}, {"  3C", true, 0x3C}, {"ff,", true, 0xFF},
        {"FFFFFFFF", true, 0xFFFFFFFF}, {"-1", true, 0xFFFFFFFF}, {"0x1A", true, 0x1A},
        {"0x", true, 0}, {"12G4", true, 0x12}, {"", false, 0}, {"G", false, 0}, {" ", false, 0},
        {"+", false, 0}, {"123456789", true, 0x23456789},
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

TEST(HexText, FormatIsUpperCaseWithoutLeadingZeros)
{
    EXPECT_EQ(FormatHex32(0), "0");
    EXPECT_EQ(FormatHex32(0x1E0), "1E0");
    EXPECT_EQ(FormatHex32(0xFFFFFFFF), "FFFFFFFF");
    std::string text;
    AppendHexByte(text, 0x0A);
    AppendHexByte(text, 0xF0);
    EXPECT_EQ(text, "0AF0");
}

} // namespace
