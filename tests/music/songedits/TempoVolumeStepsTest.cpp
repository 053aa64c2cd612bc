// Tempo and volume changes over a span of bars: the units the user sees, how a span's stored
// changes show as one, how the span's change is written into its bars, and the Step To and
// Gradient To boxes.
#include "music/songedits/TempoVolumeSteps.h"

#include <gtest/gtest.h>

namespace {

// Marks a missing factor. Zero cannot do this, since a factor of 0 is a real value, such as
// silence for a volume.
constexpr int32_t kNone = INT32_MIN;

TEST(TempoVolumeStepsTest, FactorsShowInTheUnitsOfTheirKind)
{
    // Factors are millionths of the base value. The base tempo is in tenths, so 1200 with factor
    // 1000000 shows as 120, and 60 typed gives 500000.
    const RynChangeUnits tempo { true, 1200, true };
    EXPECT_EQ(tempo.ToUser(1000000), 120);
    EXPECT_EQ(tempo.ToUser(1500000), 180);
    EXPECT_EQ(tempo.ToFactor(120), 1000000);
    EXPECT_EQ(tempo.ToFactor(60), 500000);
    const RynChangeUnits percent { false, 16383, true };
    EXPECT_EQ(percent.ToUser(1000000), 100);
    EXPECT_EQ(percent.ToFactor(100), 1000000);
    EXPECT_EQ(percent.ToFactor(150), 1000000) << "held to 100 percent";
    const RynChangeUnits raw { false, 16383, false };
    EXPECT_EQ(raw.ToUser(1000000), 127);
    EXPECT_EQ(raw.ToUser(0), 0);
    // The 14-bit base 16383 is shown on a scale of 0 to 127, and 64 / 127 in millionths is 503937.
    EXPECT_EQ(raw.ToFactor(64), 503937);
    EXPECT_EQ(raw.ToFactor(64 * 1000), 1000000) << "held to 127";
}

TEST(TempoVolumeStepsTest, TypedValuesAreHeldToTheLimitsOfTheirKind)
{
    // Tempo factors are held between a quarter and four times the base, which is 30 to 480 here.
    // Text without a number gives back the third argument, 777, and counts as corrected.
    const RynChangeUnits tempo { true, 1200, true };
    const struct {
        const char* text;
        int32_t factor;
        bool corrected;
    } cases[] = {
        { "120", 1000000, false },
        { "480", 4000000, false },
        { "481", 4000000, true },
        { "9999", 4000000, true },
        { "30", 250000, false },
        { "29", 250000, true },
        { "", 777, true },
        { "x", 777, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RynFactorEntry entry = RynReadFactor(tempo, c.text, 777);
        EXPECT_EQ(entry.factor, c.factor);
        EXPECT_EQ(entry.corrected, c.corrected);
    }
}

TEST(TempoVolumeStepsTest, ASpanShowsItsChangeOnlyWhenItCanShowItAsOne)
{
    // The fields are mode, step factor and gradient factor; modes 0, 1 and 2 are a step, a
    // gradient and both. Mode 254 means the bars hold changes that cannot be shown as one.
    const RynBarChange none;
    const RynBarChange step { 0, 1200000, kNone };
    const RynBarChange ramp { 1, kNone, 1500000 };
    const RynBarChange both { 2, 800000, 900000 };
    const struct {
        const char* name;
        std::vector<RynBarChange> bars;
        RynSpanChange shown;
    } cases[] = {
        { "no change", { none, none, none }, {} },
        { "a step on the first bar", { step, none, none }, { 0, 1200000, kNone } },
        { "one bar with a ramp", { ramp }, { 1, kNone, 1500000 } },
        { "one bar with both", { both }, { 2, 800000, 900000 } },
        { "a ramp on the first of several bars", { ramp, none }, { 254, kNone, kNone } },
        { "a step after the first bar", { none, step }, { 254, kNone, kNone } },
        { "two changes", { step, step }, { 254, kNone, kNone } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RynDecideSpanChange(c.bars), c.shown);
    }
}

TEST(TempoVolumeStepsTest, TheSpansChangeIsWrittenIntoEveryBar)
{
    // Four equal bars of 576 ticks.
    const std::vector<int32_t> ends { 576, 1152, 1728, 2304 };
    // The ends are ticks from the start of the span, not bar lengths. Each bar gets the factor
    // reached at its end: the first has 1000000 + 1000000 * 576 / 2304 = 1250000.
    const auto ramp = RynBuildBarChanges({ 1, kNone, 2000000 }, 1000000, ends);
    EXPECT_EQ(ramp,
        (std::vector<RynBarChange> {
            { 1, kNone, 1250000 }, { 1, kNone, 1500000 }, { 1, kNone, 1750000 }, { 1, kNone, 2000000 } }));
    // Only the first bar carries the step, and the ramp starts from the step's factor, not from
    // the one in force: 500000 + 500000 * 288 / 864 = 666667.
    const auto stepRamp = RynBuildBarChanges({ 2, 500000, 1000000 }, 1000000, { 288, 864 });
    EXPECT_EQ(stepRamp, (std::vector<RynBarChange> { { 2, 500000, 666667 }, { 1, kNone, 1000000 } }));
    const auto step = RynBuildBarChanges({ 0, 1200000, kNone }, 1000000, ends);
    EXPECT_EQ(step, (std::vector<RynBarChange> { { 0, 1200000, kNone }, {}, {}, {} }))
        << "a step removes every other change of the span";
    EXPECT_EQ(RynBuildBarChanges({}, 1000000, ends), std::vector<RynBarChange>(4));
}

TEST(TempoVolumeStepsTest, TheBoxesChooseTheModeAndProposeTheValueInForce)
{
    const int32_t current = 1100000;
    // clickedStep tells which box was just clicked; step and gradient are the boxes' states after
    // the click. A gradient ticked beside a step takes the step's 900000 as its end, while a step
    // added to a gradient starts at the current 1100000. From mixed, both boxes come in ticked and
    // only the clicked kind remains.
    const struct {
        const char* name;
        RynSpanChange before;
        bool clickedStep;
        bool step;
        bool gradient;
        RynSpanChange after;
    } cases[] = {
        { "step ticked", {}, true, true, false, { 0, current, kNone } },
        { "gradient ticked", {}, false, false, true, { 1, kNone, current } },
        { "both from nothing: a flat gradient", { 0, 900000, kNone }, false, true, true, { 2, 900000, 900000 } },
        { "both keep the typed end", { 1, kNone, 1300000 }, true, true, true, { 2, current, 1300000 } },
        { "neither", { 2, 900000, 1300000 }, true, false, false, {} },
        { "gradient from mixed", { 254, kNone, kNone }, false, true, true, { 1, kNone, current } },
        { "step from mixed", { 254, kNone, kNone }, true, true, true, { 0, current, kNone } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RynClickChangeBox(c.before, c.clickedStep, c.step, c.gradient, current), c.after);
    }
}

} // namespace
