/*
 * Checks the running product's identity and the lookups around it: selector values, names, version
 * texts, web pages, system versions and install value names. Most checks start from the product
 * code of the running record, and unknown keys must give an empty text, 0 or null instead of a
 * fault.
 */
#include "common/VrxProduct.h"

#include <gtest/gtest.h>

namespace {

TEST(VrxProductTest, RunningRecord)
{
    const VrxProductRecord& record = VrxGetProductRecord();
    EXPECT_EQ(record.buildWord, 0x3099);
    EXPECT_EQ(record.productNumber, 6);
    EXPECT_EQ(VrxGetBuildWord(), 0x3099);
    EXPECT_EQ(VrxGetProductNumber(), 6u);
    EXPECT_EQ(VrxGetProductCode(), record.productCode);
}

TEST(VrxProductTest, SelectorsOfTheRunningProduct)
{
    const uint32_t code = VrxGetProductCode();
    const struct {
        int selector;
        uint32_t value;
    } cases[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 0 },
        { 9, 0 }, { 10, 1 }, { 11, 1 }, { 12, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(VrxGetProductValue(code, c.selector), c.value) << "selector " << c.selector;
    // Selector 6 is 1 for the running product, so this 0 comes from the unknown code.
    EXPECT_EQ(VrxGetProductValue(0x12345678, 6), 0u);
}

TEST(VrxProductTest, NamesWithAndWithoutTheMaker)
{
    const uint32_t code = VrxGetProductCode();
    EXPECT_EQ(VrxGetProductName(code, false), "Kestrova");
    EXPECT_EQ(VrxGetProductName(code, true), "Vorlane Kestrova");
    EXPECT_EQ(VrxGetProductTitle(code, true), "Vorlane Kestrova");
    EXPECT_EQ(VrxGetAppDisplayName(code), "Kestrova"); // selector 2 is 0
    EXPECT_FALSE(VrxIsKnownProduct(0));
    EXPECT_EQ(VrxGetProductName(0, true), "");
    EXPECT_EQ(VrxGetMakerKeyName(), "Vorlane");
    EXPECT_EQ(VrxGetCommunityName(), "Vorlane Network");
    EXPECT_EQ(VrxGetFamilyTag(1).size(), 4u);
    EXPECT_EQ(VrxGetFamilyTag(99), "");
}

TEST(VrxProductTest, VersionTexts)
{
    // The top two hex digits are the version, 0x30 giving 3.0. A low byte of 0x80 or more selects
    // a letter: 0x80 is a, and from 0x96 the letters start again behind a 1, so 0x99 ends in 1e.
    // The low byte 0x03 reads as beta 3.
    EXPECT_EQ(VrxFormatVersion(0x3099), "v3.01e");
    EXPECT_EQ(VrxFormatVersion(0x2503), "v2.5-beta-3");
    EXPECT_EQ(VrxFormatVersion(0x3080), "v3.0a");
    EXPECT_EQ(VrxFormatVersion(0x3095), "v3.0z"); // index 21, the last single letter
    EXPECT_EQ(VrxFormatVersion(0x3096), "v3.01a");
}

TEST(VrxProductTest, ScramblingIsItsOwnInverseAndKeepsControlBytes)
{
    const std::string plain = "Vorlane \x01\t\xFF~";
    const std::string stored = UnscrambleText(plain);
    EXPECT_NE(stored, plain);
    EXPECT_EQ(stored[8], '\x01');
    EXPECT_EQ(stored[9], '\t');
    // The cast matters where char is signed, as bytes from 0x80 up would otherwise compare as
    // negative.
    for (char c : stored)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\x01' || c == '\t');
    EXPECT_EQ(UnscrambleText(stored), plain);
}

TEST(VrxProductTest, WebPagesAndDefaults)
{
    // Starts as true so that page 1 must write false itself; only page 5 sets it.
    bool community = true;
    for (int page = 1; page <= 12; ++page) {
        EXPECT_FALSE(VrxGetWebPagePath(community, page).empty());
        EXPECT_EQ(community, page == 5);
    }
    community = true;
    EXPECT_EQ(VrxGetWebPagePath(community, 0), "");
    EXPECT_TRUE(community); // untouched
    EXPECT_EQ(VrxGetDefaultWebBase(true).rfind("https://", 0), 0u);
    EXPECT_EQ(VrxGetArchiveSignature(), "Vorlane Archive");
}

TEST(VrxProductTest, OsVersionTableAndInstallValueNames)
{
    // Minor versions cover ranges: on platform 1, 4.10 and 4.89 both give 2. Unlisted systems such
    // as 6.3 give 0.
    const struct {
        uint32_t platform, major, minor;
        uint16_t code;
    } cases[] = { { 1, 3, 0, 0 }, { 1, 4, 0, 1 }, { 1, 4, 10, 2 }, { 1, 4, 89, 2 }, { 1, 4, 90, 3 },
        { 2, 4, 0, 4 }, { 2, 5, 0, 5 }, { 2, 5, 1, 6 }, { 2, 5, 2, 7 }, { 2, 5, 9, 7 }, { 2, 6, 0, 8 },
        { 2, 6, 1, 9 }, { 2, 6, 2, 10 }, { 2, 6, 3, 0 }, { 2, 10, 0, 0 }, { 3, 5, 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(VrxOsVersionCode(c.platform, c.major, c.minor), c.code) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_STREQ(VrxOsVersionName(0), "Unknown");
    EXPECT_STREQ(VrxOsVersionName(10), "Windows 8");
    // Codes run from 0 to 10; past the end the result is null, so check it before use.
    EXPECT_EQ(VrxOsVersionName(11), nullptr);
    EXPECT_STREQ(InstallValueName(0), "Filestamp");
    EXPECT_STREQ(InstallValueName(10), "BassTop");
    EXPECT_EQ(InstallValueName(11), nullptr);
    EXPECT_EQ(InstallValueName(-1), nullptr);
}

} // namespace
