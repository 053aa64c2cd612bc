#include "platform/core/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, RoundTripsEveryByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheWindowsRangeToItsCharacters)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");   // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\x93" "a\x94"), "\xE2\x80\x9C" "a\xE2\x80\x9D");
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
}

TEST(Cp1252, UnmappableAndMalformedUtf8BecomeQuestionMarks)
{
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");     // a CJK character
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");            // cut short
    EXPECT_EQ(Utf8ToCp1252("\xFF" "b"), "?b");
    EXPECT_EQ(Utf8ToCp1252("\xC3" "b"), "?b");          // bad continuation
    const struct {
        const char* utf8;
        const char* cp1252;
    } malformed[] = {
        {"\xC0\xAF", "?"},                 // overlong '/'
        {"a\xC0\x80z", "a?z"},             // overlong NUL
        {"\xC1\xBF", "?"},                 // overlong DEL
        {"\xE0\x80\xAF", "?"},             // three-byte overlong '/'
        {"\xE0\x82\xAC", "?"},             // three-byte overlong of a two-byte character
        {"\xF0\x80\x80\xAF", "?"},         // four-byte overlong '/'
        {"\xED\xA0\x80", "?"},             // a surrogate
        {"\xED\xBF\xBF", "?"},
        {"\xF4\x90\x80\x80", "?"},         // past the last code point
        {"\xF7\xBF\xBF\xBF", "?"},
        {"\xC2\x81", "\x81"},              // the smallest two-byte forms stay valid (U+0081)
        {"\xEF\xBF\xBD", "?"},             // U+FFFD has no Windows-1252 form
        {"\xF4\x8F\xBF\xBF", "?"},         // the last code point: valid, unmappable
    };
    for (const auto& c : malformed)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::string(c.cp1252)) << c.utf8;
}

// A text from outside in either encoding becomes the program's text; plain ASCII stays.
TEST(Cp1252, OutsideTextInEitherEncodingBecomesTheProgramsText)
{
    EXPECT_EQ(OutsideTextToCp1252("Zo\xC3\xAB M\xC3\xBCller"), "Zo\xEB M\xFCller");
    EXPECT_EQ(OutsideTextToCp1252("Zo\xEB M\xFCller"), "Zo\xEB M\xFCller");
    EXPECT_EQ(OutsideTextToCp1252("OK 17 abc Ann\r\n"), "OK 17 abc Ann\r\n");
}

} // namespace
