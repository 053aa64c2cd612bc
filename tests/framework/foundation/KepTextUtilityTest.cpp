/*
 * Checks free functions that turn numbers, names, bytes and maps into text and back. Where both
 * directions exist, the result of one is fed to the other or both are held against the same text.
 * Bad input gets one of two treatments: malformed text is answered with an empty or false result,
 * while a bad argument such as a negative repeat count is also reported, which AssertCapture
 * counts.
 */
#include "framework/foundation/KepTextUtility.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(KepTextUtilityTest, LevelsAndCounts)
{
    // Levels count from 1 and indexes from 0: the low half of 0x10002 is 2, which is index 1.
    EXPECT_EQ(KepLevelToIndex(0x10002), 1); // the low 16 bits
    EXPECT_EQ(KepIndexToLevel(2), 3);
    EXPECT_EQ(KepLevelName(1), "Beginner");
    EXPECT_EQ(KepLevelName(3), "Advanced");
    EXPECT_EQ(KepLevelName(4), "");
    EXPECT_EQ(KepCountBits64(0xFFFFFFFFu, 0x80000001u), 34);
    EXPECT_EQ(KepDigitCount(0), 1);
    EXPECT_EQ(KepDigitCount(-100), 3);
    // The magnitude 2147483648 does not fit in an int32_t, so plain negation could not be used to
    // drop the sign.
    EXPECT_EQ(KepDigitCount(INT32_MIN), 10);
    EXPECT_EQ(KepPrintableChar('\x7F', true), ' ');
    EXPECT_EQ(KepPrintableChar(' ', true), ' ');
    EXPECT_EQ(KepPrintableChar('\x01', false), '\x01');
    EXPECT_EQ(KepPrintableChar('!', true), '!');
}

TEST(KepTextUtilityTest, CompoundCounts)
{
    // 14 units in groups of 4 are 3 groups and 2 left over. The remainder is written even when it
    // is 0, but a count below one group stays a plain number.
    EXPECT_EQ(KepFormatCompound(14, 4), "3+2");
    EXPECT_EQ(KepFormatCompound(3, 4), "3");
    EXPECT_EQ(KepFormatCompound(14, 1), "14");
    EXPECT_EQ(KepFormatCompound(8, 4), "2+0");
    // With a plus the value is groups * units + rest, so "-1+3" is -4 + 3 = -1. A space before the
    // plus ends the reading, leaving the plain number 2. With one unit the part after the plus is
    // ignored, and sums beyond the int range stop at its limits.
    const struct {
        const char* text;
        int units;
        bool ok;
        int count;
    } cases[] = { { "3+2", 4, true, 14 }, { "7", 4, true, 7 }, { "3+2", 1, true, 3 }, { " 2+ 1", 4, true, 9 },
        { "-1+3", 4, true, -1 }, { "2 +1", 4, true, 2 }, { "+", 4, false, 99 }, { "", 4, false, 99 },
        { "999999999+3", 4, true, INT32_MAX }, { "-999999999+0", 4, true, INT32_MIN } };
    for (const auto& c : cases) {
        // 99 is a marker: a failed parse must leave the count untouched.
        int count = 99;
        EXPECT_EQ(KepParseCompound(count, c.text, c.units), c.ok) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    AssertCapture capture;
    EXPECT_EQ(KepFormatCompound(5, 0), "5");
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(KepTextUtilityTest, RomanNumeralsAndRepeats)
{
    EXPECT_EQ(KepRomanNumeral(99, false), "xcix");
    EXPECT_EQ(KepRomanNumeral(10, true), "X");
    EXPECT_EQ(KepRomanNumeral(42, true), "XLII");
    EXPECT_EQ(KepRomanNumeral(1, false), "i");
    EXPECT_EQ(KepByteToHex(0x0A), "0A");
    EXPECT_EQ(KepRepeatChar('-', 3), "---");
    AssertCapture capture;
    EXPECT_EQ(KepRomanNumeral(100, false), "");
    EXPECT_EQ(KepRepeatChar('-', -1), "");
    EXPECT_EQ(capture.Count(), 2u);
}

TEST(KepTextUtilityTest, ComparingAndPadding)
{
    EXPECT_TRUE(KepTextsEqualN("abc", "abd", 2, false));
    EXPECT_FALSE(KepTextsEqualN("abc", "abd", 3, false));
    EXPECT_TRUE(KepTextsEqualN("ab", "ab", 5, false)); // both end together
    EXPECT_FALSE(KepTextsEqualN("ab", "abc", 5, false));
    // A length of 0 means the whole text; comparing no characters would have made these equal.
    EXPECT_FALSE(KepTextsEqualN("ab", "abc", 0, false));
    EXPECT_TRUE(KepTextsEqualN("AbC", "abc", 0, true));
    EXPECT_EQ(KepEscapeAmpersands("R&B"), "R&&B");
    EXPECT_EQ(KepPadText("x", 2, 1), "  x ");
    EXPECT_EQ(KepRightAlignText("ab", 4), "  ab");
    EXPECT_EQ(KepLeftAlignText("ab", 4), "ab  ");
    EXPECT_EQ(KepLeftAlignText("abcdef", 4), "abcdef");
}

TEST(KepTextUtilityTest, HexForms)
{
    // An odd digit count or a pair that starts with a bad digit empties the whole result.
    EXPECT_EQ(KepHexToText("414"), "");
    EXPECT_EQ(KepHexToText("4142"), "AB");
    EXPECT_EQ(KepHexToText("41G2"), "");
    EXPECT_EQ(KepHexToText("4G"), "\x04"); // "%02hX" stops at the G
    // The byte must be taken as unsigned, or a signed char would widen to FFFFFFE9.
    EXPECT_EQ(KepTextToHex("\xE9"), "E9");
    EXPECT_EQ(KepTextToHex(std::string("\0\x7F", 2)), "007F");
    const std::string text(31, 'a');
    const std::string lines = KepTextToHexLines(text, '|');
    // A line holds 30 bytes, so byte 31 opens a second line. The separator stands between lines,
    // not after the last.
    EXPECT_EQ(lines, std::string(60, '6').replace(1, 59, KepTextToHex(std::string(30, 'a')).substr(1)) + "|61");
    EXPECT_EQ(KepHexLinesToText(lines, '|'), text);
    EXPECT_EQ(KepTextToHexLines("", '|'), "");
}

TEST(KepTextUtilityTest, Base64Quanta)
{
    const struct {
        const char* bytes;
        int count;
        const char* text;
    } cases[] = { { "Man", 3, "TWFu" }, { "Ma", 2, "TWE=" }, { "M", 1, "TQ==" }, { "\xFF\xFE\xFD", 3, "//79" } };
    for (const auto& c : cases) {
        char out[4];
        KepBase64EncodeQuantum(out, reinterpret_cast<const uint8_t*>(c.bytes), c.count);
        // The four characters have no terminating zero, so the length is given.
        EXPECT_EQ(std::string(out, 4), c.text);
        uint8_t back[3];
        EXPECT_EQ(KepBase64DecodeQuantum(back, c.text), c.count);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(c.count)), std::string(c.bytes, static_cast<size_t>(c.count)));
    }
    uint8_t back[3];
    EXPECT_EQ(KepBase64DecodeQuantum(back, "TW.u"), 0);
    EXPECT_LE(KepBase64DecodeQuantum(back, "===="), 0);
}

TEST(KepTextUtilityTest, MapLines)
{
    // The old line must go, and the output follows key order, not the order given. Reading back
    // splits at the first equals sign, so a value may begin with one.
    std::vector<std::string> lines { "stale" };
    KepMapToLines(lines, { { "b", "2" }, { "a", "=1" } });
    EXPECT_EQ(lines, (std::vector<std::string> { "a==1", "b=2" }));
    KepStringMap map;
    EXPECT_TRUE(KepLinesToMap(map, { "a==1", "b=" }));
    EXPECT_EQ(map, (KepStringMap { { "a", "=1" }, { "b", "" } }));
    // A repeated key fails and the first value stays; the map's earlier contents are already gone
    // by then.
    EXPECT_FALSE(KepLinesToMap(map, { "a=1", "a=2" }));
    EXPECT_EQ(map, (KepStringMap { { "a", "1" } }));
    EXPECT_FALSE(KepLinesToMap(map, { "a=1", "" }));
    EXPECT_FALSE(KepLinesToMap(map, { "noequals" }));
}

TEST(KepTextUtilityTest, FileNamesFromTitles)
{
    EXPECT_EQ(KepCleanFileName("Take (2).txt"), "Take (2)txt");
    // The path separators, the dots and the byte above 0x7F are removed, not replaced.
    EXPECT_EQ(KepCleanFileName("Caf\xE9 /../x\\y:*?\"<>|"), "Caf xy");
    EXPECT_EQ(KepCleanFileName("^&'@{}[],$=!-#()%+~_ "), "^&'@{}[],$=!-#()%+~_ ");
}

TEST(KepTextUtilityTest, DateAndTimeTexts)
{
    // tm_year counts from 1900 and tm_mon from 0, so this is 29 February 2024, 13:05.
    std::tm time {};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 1;
    time.tm_mday = 29;
    time.tm_hour = 13;
    time.tm_min = 5;
    EXPECT_FALSE(KepDateTimeText(time, true).empty());
    EXPECT_NE(KepDateTimeText(time, false).find("05"), std::string::npos);
}

} // namespace
