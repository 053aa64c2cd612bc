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
}

} // namespace
