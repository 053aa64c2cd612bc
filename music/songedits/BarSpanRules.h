#pragma once
#include <cstdint>
#include <string_view>

// The limits of the Insert and Delete Bars dialogs. Bars are zero-based indices within a
// section whose first bars are its pickup bars.

// The most bars that may still be inserted: 999 main bars in all.
int32_t RynMaxInsertCount(int32_t barCount, int32_t pickupBars);

// A typed count read against its limits. A text without a number keeps the previous count;
// a number outside the limits becomes the nearest limit. Both are corrections.
struct RynCountEntry {
    int32_t count = 0;
    bool corrected = false;
};
RynCountEntry RynReadCount(std::string_view text, int32_t previous, int32_t minimum, int32_t maximum);

// The span of a deletion keeps at least pickup bars + 1 bars outside it, so that one main bar
// survives, and its first bar never lies after its last.
int32_t RynDeleteLastBar(int32_t barCount, int32_t pickupBars, int32_t firstBar, int32_t proposedLast);
int32_t RynDeleteFirstBar(int32_t barCount, int32_t pickupBars, int32_t proposedFirst, int32_t lastBar);
// The number of bars that go: the span, or everything outside it.
int32_t RynDeleteCount(int32_t barCount, int32_t firstBar, int32_t lastBar, bool exceptSpan);
