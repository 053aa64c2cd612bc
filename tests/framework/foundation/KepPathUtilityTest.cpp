/*
 * Checks path splitting and joining, the parts of web addresses, percent encoding and a simple
 * test of e-mail addresses. The functions work on plain strings without touching the file system,
 * and each test pins the edge cases of one group.
 */
#include "framework/foundation/KepPathUtility.h"

#include <gtest/gtest.h>

namespace {

// A leading slash yields an empty first part, which lets the join restore it; a trailing slash
// adds no part, so it is lost on the way back.
TEST(KepPathUtilityTest, SplitJoinAndParent)
{
    std::vector<std::string> parts;
    EXPECT_EQ(KepSplitPath(parts, "/home/u/Songs/"), 4);
    EXPECT_EQ(parts, (std::vector<std::string> { "", "home", "u", "Songs" }));
    EXPECT_EQ(KepJoinPathParts(parts), "/home/u/Songs");
    std::string parent = "untouched";
    EXPECT_TRUE(KepParentFolder(parent, "/home/u/Songs/"));
    EXPECT_EQ(parent, "/home/u");
    EXPECT_TRUE(KepParentFolder(parent, "/home"));
    EXPECT_EQ(parent, "/");
    EXPECT_TRUE(KepParentFolder(parent, "a/b"));
    EXPECT_EQ(parent, "a");
    parent = "untouched";
    // Without a slash there is no parent: the call fails and leaves the output string as it was.
    EXPECT_FALSE(KepParentFolder(parent, "song.vrs"));
    EXPECT_EQ(parent, "untouched");
}

// The file name needs a slash before it and ends at the question mark; the extension starts at the
// first dot, hence "tar.vrs".
TEST(KepPathUtilityTest, AddressParts)
{
    EXPECT_EQ(KepUrlLastSegment("http://h/a/b?x=1"), "b?x=1");
    EXPECT_EQ(KepUrlLastSegment("plain"), "plain");
    EXPECT_EQ(KepUrlFileName("http://h/Member/Download/song.tar.vrs?id=3"), "song.tar.vrs");
    EXPECT_EQ(KepUrlFileName("song.vrs"), "");
    EXPECT_EQ(KepUrlFileExtension("http://h/d/song.tar.vrs?id=3"), "tar.vrs");
    EXPECT_EQ(KepUrlFileExtension("http://h/d/song"), "");
}

TEST(KepPathUtilityTest, UrlEncodingAndDecoding)
{
    EXPECT_EQ(KepUrlEncode("a b"), "a%20b");
    // Input bytes are read as Windows-1252: E9 is U+00E9, which is C3 A9 in UTF-8.
    EXPECT_EQ(KepUrlEncode("\xE9"), "%C3%A9");
    EXPECT_EQ(KepUrlEncode("x-y_z.~"), "x%2Dy%5Fz%2E%7E");
    // Windows-1252 typographic characters travel as their own UTF-8 forms.
    EXPECT_EQ(KepUrlEncode("\x80\x92"), "%E2%82%AC%E2%80%99");

    // 41 becomes "A", the control character 0A is dropped, and the incomplete "%4" stays as text.
    // An escape with bad digits disappears whole, and a plus sign is not turned into a space.
    EXPECT_EQ(KepUrlDecode("%41%0A%4"), "A%4");
    EXPECT_EQ(KepUrlDecode("a+b%20c%"), "a+b c%");
    EXPECT_EQ(KepUrlDecode("%zz!"), "!");
    EXPECT_EQ(KepUrlDecode("%C3%A9"), ""); // above 127: dropped
}

// A dot must follow the at sign: "a.nn@example" fails although it has one in front.
TEST(KepPathUtilityTest, EmailAddresses)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = { { "ann@example.org", true }, { "a.b-c_d&e@x.y", true }, { "", false }, { "ann.example.org", false },
        { "a.nn@example", false }, { "ann @example.org", false }, { "ann@exa+mple.org", false } };
    for (const auto& c : cases)
        EXPECT_EQ(KepIsEmailAddress(c.text), c.ok) << c.text;
}

} // namespace
