/*
 * Checks that a chord or scale type travels with its root through the clipboard as text. The
 * fixture connects a fake clipboard with one slot for chords and one for scales, so a test can
 * read what was copied or plant text as another program would. Pasting must accept well-formed
 * text, prefer the chord slot, and leave a blank type and root 0 when the text does not read. With
 * no clipboard connected, copy and paste go through a store in the process.
 */
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaClipboard.h"

#include <gtest/gtest.h>

namespace {

// A clipboard any program can write to, as the application connects it.
struct FakeClipboard {
    // Index 1 holds the chord format and index 0 the scale format. The data is static because the
    // access table takes plain function pointers, which carry no object.
    static inline std::string texts[2];
    static inline bool present[2] = {false, false};
    static bool Put(const std::string& text, bool chord)
    {
        texts[chord ? 1 : 0] = text;
        present[chord ? 1 : 0] = true;
        return true;
    }
    static bool Get(std::string& text, bool chord)
    {
        text = texts[chord ? 1 : 0];
        return present[chord ? 1 : 0];
    }
    static bool Available(bool chord) { return present[chord ? 1 : 0]; }
};

class RynFormulaClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the flags is enough: text from an earlier test may remain, but Get and
        // Available answer from the flags.
        FakeClipboard::present[0] = FakeClipboard::present[1] = false;
        RynSetFormulaClipboardAccess(&access_);
    }
    // Disconnects the fake before the fixture and its access_ member end, so later tests do not
    // run against it.
    void TearDown() override { RynSetFormulaClipboardAccess(nullptr); }

    const RynFormulaClipboardAccess access_{&FakeClipboard::Put, &FakeClipboard::Get, &FakeClipboard::Available};
};

TEST_F(RynFormulaClipboardTest, ACopiedTypeAndRootPasteBack)
{
    CRynFormula seventh;
    seventh.Set(true, 0x89200000, 0x08200000, 0, "7");
    ASSERT_TRUE(seventh.CopyToClipboard(8));
    // The root stands before the bar. The masks are hexadecimal without leading zeros, so 08200000
    // is written as 8200000, and the name is spelled as the hexadecimal codes of its characters:
    // 37 is "7".
    EXPECT_EQ(FakeClipboard::texts[1], "8|89200000,8200000,0,37,0");
    bool chord = false;
    ASSERT_TRUE(RynGetFormulaClipboardKind(chord));
    EXPECT_TRUE(chord);
    CRynFormula pasted;
    int root = -1;
    ASSERT_TRUE(pasted.PasteFromClipboard(root));
    EXPECT_EQ(root, 8);
    EXPECT_TRUE(pasted.IsChord());
    EXPECT_TRUE(pasted.IsSameDefinition(seventh));
    EXPECT_EQ(pasted.GetName(), "7");
}

TEST_F(RynFormulaClipboardTest, TheChordFormatWinsOverTheScaleFormat)
{
    FakeClipboard::Put("1|AD500000,0,0,4D616A6F72,1", false);
    FakeClipboard::Put("3|91000000,10000000,0,6D,1", true);
    CRynFormula pasted;
    int root = 0;
    ASSERT_TRUE(pasted.PasteFromClipboard(root));
    EXPECT_TRUE(pasted.IsChord());
    EXPECT_EQ(root, 3);
    // The chord text is still stored but no longer offered, so the scale text is read instead.
    FakeClipboard::present[1] = false;
    ASSERT_TRUE(pasted.PasteFromClipboard(root));
    EXPECT_FALSE(pasted.IsChord());
    EXPECT_EQ(pasted.GetName(), "Major");
}

TEST_F(RynFormulaClipboardTest, TextFromAnyProgramThatDoesNotReadPastesNothing)
{
    const std::string longName(600, 'A');
    // Apart from the empty text, each case breaks one thing in the form
    // 1|89000000,8000000,0,6D616A,1. The root is hexadecimal, so D is 13, just above the limit.
    // The long name has an even number of valid digits, which leaves its length as the one thing
    // wrong.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"root above 12", "D|89000000,8000000,0,6D616A,1"},
        {"no root field", "89000000,8000000,0,6D616A,1"},
        {"four fields", "1|89000000,8000000,0,6D616A"},
        {"degree bits outside the chord degrees", "1|89000001,8000000,0,6D616A,1"},
        {"empty name", "1|89000000,8000000,0,,1"},
        {"odd name digits", "1|89000000,8000000,0,6D6,1"},
        {"no root degree", "1|09000000,8000000,0,6D616A,1"},
        {"longer than any type", "1|89000000,8000000,0," + longName + ",1"},
        {"nothing at all", ""},
    };
    for (const auto& c : cases) {
        FakeClipboard::Put(c.text, true);
        CRynFormula pasted;
        // Starting from a filled type and root 5 shows that a failed paste clears both and does
        // not leave the old values standing.
        pasted.Set(false, 0xAD500000, 0, 0, "Major");
        int root = 5;
        EXPECT_FALSE(pasted.PasteFromClipboard(root)) << c.what;
        EXPECT_EQ(root, 0) << c.what;
        EXPECT_TRUE(pasted.IsBlank()) << c.what;
    }
    std::string text;
    FakeClipboard::Put("1|" + longName, true);
    EXPECT_FALSE(RynGetFormulaClipboardText(text));
    EXPECT_TRUE(text.empty());
}

TEST_F(RynFormulaClipboardTest, ARootOfZeroPastesATypeWithoutRoot)
{
    FakeClipboard::Put("0|89000000,8000000,0,6D616A,1", true);
    CRynFormula pasted;
    int root = 7;
    ASSERT_TRUE(pasted.PasteFromClipboard(root));
    // Success with root 0 means a type without a root, so a caller must look at the return value
    // and not at the root to tell whether the paste worked.
    EXPECT_EQ(root, 0);
    EXPECT_EQ(pasted.GetPresentMask(), 0x89000000u);
}

TEST_F(RynFormulaClipboardTest, WithoutTheSystemClipboardAStoreInTheProcessServes)
{
    RynSetFormulaClipboardAccess(nullptr);
    CRynFormula minor;
    minor.Set(true, 0x91000000, 0x10000000, 0, "m");
    ASSERT_TRUE(minor.CopyToClipboard(10));
    bool chord = false;
    EXPECT_TRUE(RynGetFormulaClipboardKind(chord) && chord);
    CRynFormula pasted;
    int root = 0;
    EXPECT_TRUE(pasted.PasteFromClipboard(root));
    EXPECT_EQ(root, 10);
}

} // namespace
