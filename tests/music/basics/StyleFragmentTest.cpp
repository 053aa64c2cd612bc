/*
 * Checks the conversion between fragment names such as "Fill In AB" and their packed codes. A code
 * holds the kind, the substyle and, for fill-ins, a second substyle, with four bits for each
 * letter. Parsing and matching start from text, while making, splitting and naming start from
 * numbers, and the round trip ties the two directions together.
 */
#include "music/basics/StyleFragment.h"

#include <gtest/gtest.h>

namespace {

TEST(StyleFragment, ParseNames)
{
    const struct {
        const char* text;
        uint16_t code;
    } cases[] = {
        {"fill in ab", 0x0212},
        {"Main AB", 0},       // one letter only outside a fill-in
        {"Fill In X", 0},     // a fill-in needs two letters
        {"Ending D", 0x0440},
        {"Main C", 0x0130},
        {"Intro X", 0},       // the first letter must be A-D
        {"Main  A", 0},
        {"MainA", 0},
        {"", 0},
        {"Fill In AX", 0x0210}, // X is allowed second but does not fit the code
    };
    // "Fill In AB" is kind 2, letters 1 and 2, hence 0x0212. X counts as 16, which four bits
    // cannot hold, so "Fill In AX" leaves 0 as its last digit.
    for (const auto& c : cases)
        EXPECT_EQ(ParseFragmentName(c.text), c.code) << c.text;
}

TEST(StyleFragment, MatchKeepsTheLetterXAsSixteen)
{
    int32_t substyle = -1;
    int32_t second = -1;
    EXPECT_EQ(MatchFragmentName("Fill In AX", substyle, second), 2);
    EXPECT_EQ(substyle, 1);
    EXPECT_EQ(second, 16);
    // A failed match clears both outputs, so values of the earlier match do not linger.
    EXPECT_EQ(MatchFragmentName("nothing", substyle, second), 0);
    EXPECT_EQ(substyle, 0);
    EXPECT_EQ(second, 0);
}

TEST(StyleFragment, NamesAndCodesRoundTrip)
{
    EXPECT_EQ(GetFragmentName(2, 1, 2), "Fill In AB");
    EXPECT_EQ(GetFragmentName(1, 3, 0), "Main C");
    EXPECT_EQ(GetFragmentName(4, 16, 0), "Ending X");
    EXPECT_EQ(GetFragmentName(5, 1, 0), "");
    EXPECT_EQ(GetFragmentKindName(0), nullptr);
    EXPECT_STREQ(GetFragmentKindName(3), "Intro");

    for (int32_t kind = 1; kind <= 4; ++kind) {
        for (int32_t sub = 1; sub <= 4; ++sub) {
            // Fill-ins pair 1 with 4, 2 with 3 and so on, so the two letters differ and a swap
            // would show.
            const int32_t second = kind == 2 ? 5 - sub : 0;
            const uint16_t code = MakeFragmentCode(kind, sub, second);
            int32_t s = 0;
            int32_t t = 0;
            EXPECT_EQ(SplitFragmentCode(code, s, t), kind);
            EXPECT_EQ(s, sub);
            EXPECT_EQ(t, second);
            EXPECT_EQ(ParseFragmentName(GetFragmentName(kind, sub, second)), code);
        }
    }
}

TEST(StyleFragment, SubstyleLetters)
{
    EXPECT_EQ(SubstyleLetter(1), 'A');
    EXPECT_EQ(SubstyleLetter(4), 'D');
    EXPECT_EQ(SubstyleLetter(16), 'X');
    // The letters are A to D and then X as 16; numbers between have none.
    EXPECT_EQ(SubstyleLetter(5), 0);
    EXPECT_EQ(ParseSubstyleLetter('c'), 3);
    EXPECT_EQ(ParseSubstyleLetter('x'), 16);
    EXPECT_EQ(ParseSubstyleLetter('E'), 0);
}

} // namespace
