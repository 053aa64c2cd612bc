/*
 * Checks the text helpers: number readers and writers, splitting and searching, path pieces,
 * placeholders, web page addresses and element faces. The number readers return whether they
 * succeeded and write their output parameter only then, so several tests reuse one variable to see
 * that a refusal kept the old value. Most helpers depend on their arguments alone, but the element
 * faces are remembered between calls and have to be put back.
 */
#include "common/VrxProduct.h"
#include "common/VrxUtility.h"

#include <gtest/gtest.h>

namespace {

TEST(VrxNumberTextTest, ReadersCheckTheirRangeAndKeepTheOutputOnFailure)
{
    uint8_t byte = 9;
    EXPECT_FALSE(VrxTextToByte(byte, "1FF", 0, 255)); // 511 as a 16-bit value
    // Byte, word and dword texts are hexadecimal, while short, long and int texts are decimal.
    // "7F" is 127 and just fits; "80" is 128 and is refused.
    EXPECT_TRUE(VrxTextToByte(byte, "7F", 0, 127));
    EXPECT_EQ(byte, 127);
    EXPECT_FALSE(VrxTextToByte(byte, "80", 0, 127));
    EXPECT_EQ(byte, 127);
    EXPECT_FALSE(VrxTextToByte(byte, "zz"));
    EXPECT_FALSE(VrxTextToByte(byte, ""));

    int16_t shortValue = 0;
    EXPECT_TRUE(VrxTextToShort(shortValue, "-5", -10, 10));
    EXPECT_EQ(shortValue, -5);
    EXPECT_FALSE(VrxTextToShort(shortValue, "11", -10, 10));
    EXPECT_EQ(shortValue, -5);

    uint16_t word = 0;
    EXPECT_TRUE(VrxTextToWord(word, "FFFF", 0, 65535));
    EXPECT_EQ(word, 65535);
    EXPECT_TRUE(VrxTextToWord(word, " 1a,2", 0, 65535)); // white space skipped, rest ignored
    EXPECT_EQ(word, 0x1A);
    EXPECT_FALSE(VrxTextToWord(word, "10001", 0, 65535)); // not cut to 1
    EXPECT_EQ(word, 0x1A);

    int32_t longValue = 0;
    // The lowest 32-bit value must be read without overflowing on the way, for its positive
    // counterpart does not fit.
    EXPECT_TRUE(VrxTextToLong(longValue, "-2147483648"));
    EXPECT_EQ(longValue, INT32_MIN);

    uint32_t dword = 0;
    EXPECT_TRUE(VrxTextToDword(dword, "80000000"));
    EXPECT_EQ(dword, 0x80000000u);
    // The limits are compared as unsigned numbers: the upper one would be negative as a signed
    // value, yet 80000000 is accepted and 80000001 is one too many.
    EXPECT_FALSE(VrxTextToDword(dword, "80000001", 0, 0x80000000u));

    int hexInt = 0;
    // The text is FFFFFFFF, which has to come back as -1 to lie within -1 to 5. As an unsigned
    // number it would be far above the limit.
    EXPECT_TRUE(VrxHexTextToInt(hexInt, VrxIntToHexText(-1), -1, 5)); // signed comparison
    EXPECT_EQ(hexInt, -1);
    EXPECT_FALSE(VrxHexTextToInt(hexInt, "6", -1, 5));

    int decInt = 0;
    // Reading stops at the first character that is no digit, so a trailing unit or letter does no
    // harm.
    EXPECT_TRUE(VrxTextToInt(decInt, "42x", 0, 100));
    EXPECT_EQ(decInt, 42);
    // The text is 2 to the power of 32 plus 20, so a reader that kept the low 32 bits would see 20
    // and accept it.
    EXPECT_FALSE(VrxTextToInt(decInt, "4294967316", 1, 100)); // not wrapped to 20
    EXPECT_EQ(decInt, 42);
}

TEST(VrxNumberTextTest, WritersUseTheirPartnersFormat)
{
    EXPECT_EQ(VrxBoolToText(true), "1");
    EXPECT_EQ(VrxBoolToText(false), "0");
    EXPECT_EQ(VrxByteToText(0xAB), "AB");
    EXPECT_EQ(VrxShortToText(-300), "-300");
    EXPECT_EQ(VrxWordToText(0x0F00), "F00");
    EXPECT_EQ(VrxDwordToText(0), "0");
    EXPECT_EQ(VrxIntToText(-7), "-7");
    EXPECT_EQ(VrxIntToHexText(-1), "FFFFFFFF");

    bool flag = true;
    EXPECT_TRUE(VrxTextToBool(flag, "0"));
    EXPECT_FALSE(flag);
    // The flag is read as a hexadecimal number and any value but 0 is true; "A" is 10. A text
    // without digits is refused.
    EXPECT_TRUE(VrxTextToBool(flag, "A"));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(VrxTextToBool(flag, "-"));
}

TEST(VrxTextTest, SplitKeepsInnerEmptyPiecesButNoEmptyLastPiece)
{
    std::vector<std::string> pieces { "stale" };
    // The old contents are thrown away first, and the return value is the number of pieces.
    EXPECT_EQ(VrxSplitText(pieces, "a|b||c|", "|"), 4);
    EXPECT_EQ(pieces, (std::vector<std::string> { "a", "b", "", "c" }));
    EXPECT_EQ(VrxSplitText(pieces, "", "|"), 0);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(VrxSplitText(pieces, "abc", "|"), 1);
    // The empty text before the separator is a piece, while the empty rest after it is not, which
    // gives one empty piece.
    EXPECT_EQ(VrxSplitText(pieces, "|", "|"), 1);
    EXPECT_EQ(pieces, (std::vector<std::string> { "" }));
    EXPECT_EQ(VrxSplitText(pieces, "a<>b", "<>"), 2);
}

TEST(VrxTextTest, AListFieldIsTheTextBetweenItsSeparatorsOrEmptyPastTheEnd)
{
    EXPECT_EQ(VrxListField("Chords|Song", 0), "Chords");
    EXPECT_EQ(VrxListField("Chords|Song", 1), "Song");
    EXPECT_EQ(VrxListField("Chords|Song", 2), "");
    // An empty field and a field past the end both give an empty text, so a caller cannot tell
    // them apart by the result.
    EXPECT_EQ(VrxListField("a||c", 1), "");
    EXPECT_EQ(VrxListField("a||c", 2), "c");
    EXPECT_EQ(VrxListField("a;b", 1, ';'), "b");
}

TEST(VrxTextTest, FindRespectsStartAndCase)
{
    EXPECT_EQ(VrxFindText("Hello hello", "hello", 0, false), 6);
    EXPECT_EQ(VrxFindText("Hello hello", "HELLO", 0, true), 0);
    EXPECT_EQ(VrxFindText("Hello", "l", 3, false), 3);
    // An empty search text is found at the start position as long as that lies within the text or
    // right at its end: 5 works for five letters, 6 does not.
    EXPECT_EQ(VrxFindText("Hello", "", 5, false), 5);
    EXPECT_EQ(VrxFindText("Hello", "", 6, false), -1);
    EXPECT_EQ(VrxFindText("Hello", "H", -1, false), -1);
    EXPECT_EQ(VrxFindText("caf\xE9", "CAF\xC9", 0, true), 0); // Windows-1252 letters fold too
    EXPECT_TRUE(VrxStartsWithNoCase("Software", "soft"));
    EXPECT_FALSE(VrxStartsWithNoCase("Soft", "software"));
    EXPECT_EQ(VrxReverseFindChar("a.b.c", '.'), 3);
    EXPECT_EQ(VrxReverseFindChar("", '.'), -1);
    EXPECT_EQ(VrxDoubleChar("a&b&", '&'), "a&&b&&");
}

TEST(VrxTextTest, PathPieces)
{
    EXPECT_EQ(VrxJoinPath("", "song.vrs"), "song.vrs");
    EXPECT_EQ(VrxJoinPath("/home/u", "song.vrs"), "/home/u/song.vrs");
    EXPECT_EQ(VrxJoinPath("/home/u/", "song.vrs"), "/home/u/song.vrs");
    EXPECT_EQ(VrxJoinPath("/home/u", ""), "/home/u");
    EXPECT_EQ(VrxJoinExtension("song", "vrs"), "song.vrs");
    // An empty extension still adds the dot; only a missing one leaves the name alone.
    EXPECT_EQ(VrxJoinExtension("song", ""), "song.");
    EXPECT_EQ(VrxJoinExtension("song", std::nullopt), "song");
    EXPECT_EQ(VrxPathFolder("/a/b.c/song"), "/a/b.c");
    EXPECT_EQ(VrxPathFolder("song"), "");
    EXPECT_EQ(VrxPathFileName("/a/b.c/song"), "song");
    EXPECT_EQ(VrxPathFileName("song"), "song");
    EXPECT_EQ(VrxPathWithoutExtension("/a/b.c/song"), "/a/b"); // the folder's dot is the last dot
    EXPECT_EQ(VrxPathExtension("/a/song.vrs"), "vrs");
    EXPECT_EQ(VrxPathExtension("/a/song"), "");
}

TEST(VrxPlaceholderTest, ExpandsEveryPlaceholderWithoutTouchingLongerOnes)
{
    // Numbers outside the table, here 0 and 10, give null, so a loop over the placeholders can end
    // there.
    EXPECT_EQ(VrxGetPlaceholder(0), nullptr);
    EXPECT_STREQ(VrxGetPlaceholder(2), "#vrnet#");
    EXPECT_EQ(VrxGetPlaceholder(10), nullptr);

    const uint32_t code = VrxGetProductCode();
    EXPECT_EQ(VrxExpandPlaceholders("#vr# and #vr#, #vrnet#", code, 0x3099), "Vorlane and Vorlane, Vorlane Network");
    // Each placeholder is matched with its closing #, so replacing #vr# leaves #vrem# and #vrer#
    // whole for their own names.
    EXPECT_EQ(VrxExpandPlaceholders("#vrem#|#vrelm#|#vrec#|#vrelc#|#vrer#", code, 0x3099),
        "Kestrova|Vorlane Kestrova|Kestrova|Vorlane Kestrova|Kestrova Music Arranger");
    // Placeholders are matched by letter case, so #VR# stays as it is.
    EXPECT_EQ(VrxExpandPlaceholders("#ver# #VR#", code, 0x3099), "v3.01e #VR#");
    EXPECT_EQ(VrxExpandPlaceholders("#web#", code, 0x3099), VrxGetDefaultWebBase(false));
    // A code that the table does not know gives empty names.
    EXPECT_EQ(VrxExpandPlaceholders("[#vrem#][#vrer#]", 0x12345678, 0x3099), "[][]");
}

TEST(VrxPlaceholderTest, WebPageAddressForms)
{
    const std::string number = std::to_string(VrxGetProductNumber());
    // The flag is an output: the page number decides which base applies. It starts as true so that
    // the change to false for page 6 shows.
    bool community = true;
    const std::string updates = VrxGetWebPagePath(community, 6);
    EXPECT_FALSE(community);
    EXPECT_EQ(VrxBuildWebPageAddress(6, 0, ""), VrxGetDefaultWebBase(false) + "/" + updates);
    // The second argument sets how much is appended: 0 nothing, 1 the product number as eid, 2
    // also the third argument as iid.
    EXPECT_EQ(VrxBuildWebPageAddress(6, 1, ""), VrxGetDefaultWebBase(false) + "/" + updates + "?eid=" + number);
    const std::string support = VrxGetWebPagePath(community, 5);
    EXPECT_TRUE(community);
    EXPECT_EQ(VrxBuildWebPageAddress(5, 2, "ABC"),
        VrxGetDefaultWebBase(true) + "/" + support + "?eid=" + number + "&iid=ABC");
    // A page number without a page gives an empty address, not the bare web base.
    EXPECT_EQ(VrxBuildWebPageAddress(13, 1, ""), "");
}

TEST(VrxPlaceholderTest, ElementFacesKeepTheirSlot)
{
    EXPECT_EQ(VrxGetElementFace(0), "Tahoma");
    EXPECT_EQ(VrxGetElementFace(1), "Verdana");
    // Number 7 shares its slot with number 1, so a face given for one is what the other returns
    // afterwards. Slot 0 is not touched.
    EXPECT_EQ(VrxGetElementFace(7, "DejaVu Sans"), "DejaVu Sans");
    EXPECT_EQ(VrxGetElementFace(1), "DejaVu Sans");
    EXPECT_EQ(VrxGetElementFace(0), "Tahoma");
    // The slots last as long as the process, so the first face goes back for whatever test runs
    // next.
    VrxGetElementFace(1, "Verdana");
}

} // namespace
