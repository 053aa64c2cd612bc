#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Tempo and volume changes of a span of bars, as the Tempo and Volume Change dialog edits
// them. Values are factors in millionths of the section's base tempo or volume.

inline constexpr uint8_t kRynChangeStep = 0;
inline constexpr uint8_t kRynChangeRamp = 1;
inline constexpr uint8_t kRynChangeStepRamp = 2;
inline constexpr uint8_t kRynChangeMixed = 254;
inline constexpr uint8_t kRynChangeNone = 255;

// One bar's change: the mode and its two values, none (INT32_MIN) where absent.
struct RynBarChange {
    uint8_t mode = kRynChangeNone;
    int32_t step = INT32_MIN;
    int32_t ramp = INT32_MIN;
    bool operator==(const RynBarChange&) const = default;
};

// The one change a whole span shows: its mode, the step value and the end value.
struct RynSpanChange {
    uint8_t mode = kRynChangeNone;
    int32_t step = INT32_MIN;
    int32_t end = INT32_MIN;
    bool operator==(const RynSpanChange&) const = default;
};

// How values show to the user: whole beats per minute for the tempo, 7-bit volumes (0-127)
// or percent (0-100) for the volume.
struct RynChangeUnits {
    bool tempo = true;
    int32_t baseValue = 0; // tenths of a beat per minute, or a 14-bit volume
    bool percent = true;

    int32_t Minimum() const;
    int32_t Maximum() const;
    int32_t ToUser(int32_t factor) const;
    int32_t ToFactor(int32_t user) const;
};

// A typed value read as a factor: a text without a number keeps the value, a factor outside
// the limits becomes the limit; both are corrections.
struct RynFactorEntry {
    int32_t factor = 0;
    bool corrected = false;
};
RynFactorEntry RynReadFactor(const RynChangeUnits& units, std::string_view text, int32_t previous);

// What the span shows of the bars' stored changes: nothing, the one change of its first bar,
// or mixed.
RynSpanChange RynDecideSpanChange(const std::vector<RynBarChange>& bars);

// The span's change written into each of its bars. The bar ends are ticks from the start of
// the span; the last is the span's length. A ramp reaches its end value at the last bar's end.
std::vector<RynBarChange> RynBuildBarChanges(
    const RynSpanChange& change, int32_t current, const std::vector<int32_t>& barEnds);

// The Step To or Gradient To box was clicked; the boxes' new states (for a mixed span only
// the clicked one counts). Values that appear start at the value in force before the span.
RynSpanChange RynClickChangeBox(
    const RynSpanChange& change, bool clickedStep, bool stepTicked, bool gradientTicked, int32_t current);
