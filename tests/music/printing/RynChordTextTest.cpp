#include "music/printing/RynChordText.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// A compact form of the runs: text as it stands, a flat as "<b>", a sharp as "<#>".
std::string Runs(const std::string& name)
{
    std::string all;
    for (const RynChordRun& run : CRynChordText::Split(name))
        all += run.kind == RynChordRun::kFlat ? "<b>" : run.kind == RynChordRun::kSharp ? "<#>" : run.text;
    return all;
}

} // namespace

TEST(RynChordTextTest, FlatsAndSharpsBecomeSignsWhereTheyAreAccidentals)
{
    const std::pair<const char*, const char*> cases[] = {
        {" Cmaj", " Cmaj"},
        {" Bb", " B<b>"},
        {" Bbm7b5", " B<b>m7<b>5"},
        {" F#m/C#", " F<#>m/C<#>"},
        {" C7(b9,#11)", " C7(<b>9,<#>11)"},
        {" Ebsus4/Bb", " E<b>sus4/B<b>"},
        {" Cdim", " Cdim"},
        {"(nc)", "(nc)"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Runs(name), expected) << name;
}

TEST(RynChordTextTest, SignsAreDrawnAsShapesBetweenTheTextRuns)
{
    KepRecordingDC dc(400, 100, 96);
    KepLogFont font;
    font.height = 20;
    dc.SelectFont(font);
    dc.SetTextColor(0x0000FF);
    CRynChordText::Draw(dc, "Bbm7", {10, 0, 200, 40}, true);
    std::vector<std::string> texts;
    for (const KepDrawCall& call : dc.CallsOf("TextOut"))
        texts.push_back(call.text + "@" + std::to_string(call.args[0]) + "," + std::to_string(call.args[1]));
    // The box is 40 high and the font 20: text 10 from the top; the flat follows "B" (10 wide).
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "B@10,10");
    const std::vector<KepDrawCall> signs = dc.CallsOf("StrokeAndFillPath");
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(signs[0].brush.color, 0x0000FFu); // in the text's colour
    // "m7" starts after the sign, and the measured width ends where the drawing ends.
    const int32_t after = std::stoi(texts[1].substr(texts[1].find('@') + 1));
    EXPECT_GT(after, 20);
    EXPECT_EQ(10 + CRynChordText::Measure(dc, "Bbm7"), after + 20);
}

TEST(RynChordTextTest, ASignKeepsItsDistanceFromTheLetterBeforeIt)
{
    // A sixth of the sign's width lies between the letter and the sign, at full and narrow width.
    for (const int percent : {100, 60}) {
        KepRecordingDC dc(400, 100, 96);
        KepLogFont font;
        font.height = 40;
        dc.SelectFont(font);
        CRynChordText::Draw(dc, "Bbm7", {10, 0, 300, 60}, true, percent);
        const std::vector<KepDrawCall> signs = dc.CallsOf("StrokeAndFillPath");
        ASSERT_EQ(signs.size(), 1u) << percent;
        int32_t left = INT32_MAX;
        int32_t right = INT32_MIN;
        for (size_t i = 0; i + 1 < signs[0].args.size(); i += 2) {
            left = std::min(left, signs[0].args[i]);
            right = std::max(right, signs[0].args[i]);
        }
        const int32_t letterEnd = 10 + dc.GetTextExtent("B").cx;
        EXPECT_GE(left - letterEnd, std::max(1, (right - left) / 6)) << percent;
        // The width measured for the name still ends where the drawing ends.
        const std::vector<KepDrawCall> texts = dc.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), 2u) << percent;
        if (percent == 100)
            EXPECT_EQ(10 + CRynChordText::Measure(dc, "Bbm7"), texts[1].args[0] + dc.GetTextExtent("m7").cx);
    }
}

TEST(RynChordTextTest, SignsNarrowWithTheFontTheNameIsDrawnIn)
{
    // How far past the end of "B" the next run starts: the sign and its gaps.
    const auto signSpan = [](int percent) {
        KepRecordingDC dc(400, 100, 96);
        KepLogFont font;
        font.height = 60;
        dc.SelectFont(font);
        CRynChordText::Draw(dc, "Bbm7", {10, 0, 300, 100}, true, percent);
        const std::vector<KepDrawCall> texts = dc.CallsOf("TextOut");
        return texts.size() == 2 ? texts[1].args[0] - (10 + dc.GetTextExtent("B").cx) : -1;
    };
    const int natural = signSpan(100);
    const int narrow = signSpan(50);
    ASSERT_GT(narrow, 0);
    EXPECT_LT(narrow, natural);
    EXPECT_NEAR(narrow, natural / 2, 1);
}
