/*
 * Draws the chord name "Bb7" twice on a recording context, first with the last argument false and
 * then true, and compares the sequences of drawing calls. No pixels are compared.
 */
#include <gtest/gtest.h>

#include "music/events/RynCellDrawing.h"
#include "platform/gdi/KepRecordingDC.h"

#include <string>
#include <vector>

namespace {

KepLogFont TextFont() {
    KepLogFont font;
    font.height = -12;
    return font;
}

// Leaves out "Select" and each name that starts with "Set" (rfind from position 0 matches just a
// prefix), so changes of pen, font or colour do not disturb the comparison.
std::vector<std::string> Ops(const KepRecordingDC& dc) {
    std::vector<std::string> ops;
    for (const KepDrawCall& call : dc.Calls())
        if (call.op != "Select" && call.op.rfind("Set", 0) != 0)
            ops.push_back(call.op);
    return ops;
}

// Chord names at ordinary sizes show the small pictures of the signs; large text, or a
// large request, the vector signs.
TEST(AccidentalText, SmallTextTakesThePicturesLargeTextTheOutlines) {
    KepRecordingDC small;
    small.SelectFont(TextFont());
    DrawAccidentalText(small, "Bb7", {0, 0, 80, 16}, 100, false);
    const std::vector<KepDrawCall> runs = small.CallsOf("DrawText");
    ASSERT_EQ(runs.size(), 2u) << "B, then 7 after the flat";
    // The first argument is the left edge of the run's rectangle.
    EXPECT_GT(runs[1].args[0], runs[0].args[0] + 1) << "the flat's picture takes room";
    EXPECT_EQ(Ops(small), (std::vector<std::string>{"DrawText", "AlphaBlend", "DrawText"}))
        << "the picture, blended with its transparency, between the runs";

    KepRecordingDC large;
    large.SelectFont(TextFont());
    DrawAccidentalText(large, "Bb7", {0, 0, 80, 16}, 100, true);
    EXPECT_NE(Ops(large), Ops(small)) << "the outline is drawn instead";
}

}  // namespace
