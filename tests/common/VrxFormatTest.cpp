/*
 * Checks how the formatter fills printf-style fields from a list of typed arguments, and what it
 * leaves in place when they do not fit.
 */
#include "common/VrxFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(VrxFormatTest, FillsFieldsInOrder)
{
    struct Case {
        std::string format;
        std::string text;
    };
    const Case cases[] = {
        {"%02d:  %s", "07:  Organ"},
        {"%02d:  %s  [%d]", "07:  Organ  [3]"},
        {"ch.%02d", "ch.07"},
        {"%s :  %d Event(s)\n", "Organ :  3 Event(s)\n"},
        {"100%% %lX", "100% 7"},
        {"%-5d|", "7    |"},
        {"%5s|", "    7|"},
    };
    EXPECT_EQ(VrxFormatText(cases[0].format, {7, "Organ"}), cases[0].text);
    EXPECT_EQ(VrxFormatText(cases[1].format, {7, "Organ", 3}), cases[1].text);
    EXPECT_EQ(VrxFormatText(cases[2].format, {7}), cases[2].text);
    EXPECT_EQ(VrxFormatText(cases[3].format, {"Organ", 3}), cases[3].text);
    EXPECT_EQ(VrxFormatText(cases[4].format, {7}), cases[4].text);
    EXPECT_EQ(VrxFormatText(cases[5].format, {7}), cases[5].text);
    EXPECT_EQ(VrxFormatText(cases[6].format, {"7"}), cases[6].text);
    // The width of 3 includes the sign, giving -05; %hX keeps the low 16 bits, 2345; -1 prints as
    // 32 bits.
    EXPECT_EQ(VrxFormatText("%03d %hX %X", {-5, 0x12345, -1}), "-05 2345 FFFFFFFF");
}

TEST(VrxFormatTest, MissingOrMismatchedArgumentsStayEmpty)
{
    EXPECT_EQ(VrxFormatText("%s and %s", {"one"}), "one and ");
    // A mismatched argument is still used up: otherwise %s would print "text".
    EXPECT_EQ(VrxFormatText("%d|%s", {"text", 5}), "|");
    // Unsupported fields stay as written and take no argument.
    EXPECT_EQ(VrxFormatText("%n %p %s", {"x"}), "%n %p x");
    EXPECT_EQ(VrxFormatText("50%", {}), "50%");
}

} // namespace
