/*
 * Converts tempo and volume values between factors and what the user sees, and translates between
 * one change for a span and the changes stored per bar. Typed text goes through the count reader
 * and ToFactor, then is held to the limits of the units. RynDecideSpanChange reads stored bars
 * into a span change, RynClickChangeBox edits it, and RynBuildBarChanges writes it back. INT32_MIN
 * marks an absent value throughout.
 */
#include "music/songedits/TempoVolumeSteps.h"

#include "music/basics/MusicValueTypes.h"
#include "music/songedits/BarSpanRules.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2292;
}  // namespace

namespace {
constexpr int32_t kNone = INT32_MIN;
// A factor of one. The tempo may go from a quarter of its base to four times it, while a volume
// factor runs from zero to the base itself.
constexpr int32_t kUnit = 1000000;
constexpr int32_t kTempoMinimum = 250000;
constexpr int32_t kTempoMaximum = 4000000;
} // namespace

int32_t RynChangeUnits::Minimum() const
{
    CVrxTraceScope trace(kFileId, 1);
    return tempo ? kTempoMinimum : 0;
}

int32_t RynChangeUnits::Maximum() const
{
    CVrxTraceScope trace(kFileId, 2);
    return tempo ? kTempoMaximum : kUnit;
}

int32_t RynChangeUnits::ToUser(int32_t factor) const
{
    CVrxTraceScope trace(kFileId, 3);
    // With tempo base 1200, factor 1500000 gives 1800 and shows 180. With volume base 12900,
    // factor 500000 gives 6450, whose upper seven bits are 50.
    const int32_t value = MulDiv(factor, baseValue, kUnit);
    if (tempo)
        return value / 10;
    const int32_t velocity = (value >> 7) & 0x7F;
    return percent ? VelocityToPercent(velocity) : velocity;
}

int32_t RynChangeUnits::ToFactor(int32_t user) const
{
    CVrxTraceScope trace(kFileId, 4);
    int32_t value = 0;
    if (tempo) {
        value = user * 10;
    } else {
        user = std::max(user, 0);
        const int32_t velocity = percent ? PercentToVelocity(std::min(user, 100)) : std::min(user, 127);
        // Multiplying by 129 puts the 7-bit value in both halves of the 14-bit one, so 127 becomes
        // the full 16383 and the shift in ToUser returns the same velocity.
        value = velocity * 129;
    }
    // A section without a base value has nothing to scale: it keeps the value unchanged.
    return baseValue > 0 ? MulDiv(value, kUnit, baseValue) : kUnit;
}

RynFactorEntry RynReadFactor(const RynChangeUnits& units, std::string_view text, int32_t previous)
{
    CVrxTraceScope trace(kFileId, 5);
    // Typed values are whole numbers; anything past the range of a factor is held by the limits.
    const RynCountEntry number = RynReadCount(text, kNone, -100000, 100000);
    if (number.count == kNone)
        return { previous, true };
    const int32_t factor = units.ToFactor(number.count);
    if (factor < units.Minimum())
        return { units.Minimum(), true };
    if (factor > units.Maximum())
        return { units.Maximum(), true };
    return { factor, false };
}

RynSpanChange RynDecideSpanChange(const std::vector<RynBarChange>& bars)
{
    CVrxTraceScope trace(kFileId, 6);
    int changes = 0;
    for (const RynBarChange& bar : bars)
        changes += bar.mode != kRynChangeNone ? 1 : 0;
    if (changes == 0 || bars.empty())
        return {};
    const RynBarChange& first = bars.front();
    // A ramp in the first bar stands for the span only if the span is that one bar; in a longer
    // span it would end too early. A step holds on, so it may stand for several bars.
    if (changes == 1 && first.mode != kRynChangeNone && (bars.size() == 1 || first.mode == kRynChangeStep))
        return { first.mode, first.step, first.ramp };
    return { kRynChangeMixed, kNone, kNone };
}

std::vector<RynBarChange> RynBuildBarChanges(
    const RynSpanChange& change, int32_t current, const std::vector<int32_t>& barEnds)
{
    CVrxTraceScope trace(kFileId, 7);
    std::vector<RynBarChange> bars(barEnds.size());
    // A mixed span gives bars without any change, not the changes that were stored, so the result
    // must not be written over them.
    if (bars.empty() || change.mode == kRynChangeMixed)
        return bars;
    if (change.mode == kRynChangeRamp || change.mode == kRynChangeStepRamp) {
        const int32_t start = change.mode == kRynChangeStepRamp ? change.step : current;
        const int32_t length = barEnds.back();
        for (size_t i = 0; i < bars.size(); ++i) {
            bars[i].mode = kRynChangeRamp;
            // Each bar gets the value reached at its own end. From 1000000 to 2000000 with bar
            // ends 1920 and 3840, the ramps are 1500000 and 2000000. MulDiv keeps the product from
            // overflowing 32 bits, and a span of no length goes straight to the end value.
            bars[i].ramp = length > 0 ? start + MulDiv(change.end - start, barEnds[i], length) : change.end;
        }
        if (change.mode == kRynChangeStepRamp) {
            bars[0].mode = kRynChangeStepRamp;
            bars[0].step = change.step;
        }
        return bars;
    }
    // A plain step is stored in the first bar only; the later bars keep the mode for no change.
    bars[0].mode = change.mode;
    bars[0].step = change.mode == kRynChangeNone ? kNone : change.step;
    return bars;
}

RynSpanChange RynClickChangeBox(
    const RynSpanChange& change, bool clickedStep, bool stepTicked, bool gradientTicked, int32_t current)
{
    CVrxTraceScope trace(kFileId, 8);
    // A mixed span has no single values to carry over, so the clicked box starts a new change at
    // the current value.
    if (change.mode == kRynChangeMixed)
        return clickedStep ? RynSpanChange { kRynChangeStep, current, kNone }
                           : RynSpanChange { kRynChangeRamp, kNone, current };
    RynSpanChange next = change;
    if (!stepTicked && !gradientTicked)
        return {};
    if (!stepTicked) {
        next.mode = kRynChangeRamp;
        // The hidden value is forgotten, so ticking the box again starts from the current value.
        next.step = kNone;
        if (next.end == kNone)
            next.end = current;
    } else if (!gradientTicked) {
        next.mode = kRynChangeStep;
        if (next.step == kNone)
            next.step = current;
        next.end = kNone;
    } else {
        next.mode = kRynChangeStepRamp;
        if (next.step == kNone)
            next.step = current;
        // Starts the gradient level with the step, so it changes nothing until the user enters
        // another end value.
        if (next.end == kNone)
            next.end = next.step;
    }
    return next;
}
