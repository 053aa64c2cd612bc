/*
 * Computes the limits for inserting and deleting bars and reads typed counts against such limits.
 * The two deletion functions are mirror images: each takes one end of the span as fixed and limits
 * the other, so that enough bars stay outside. All functions work on their arguments alone and
 * keep no state.
 */
#include "music/songedits/BarSpanRules.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {
constexpr uint16_t kFileId = 2290;
}  // namespace

namespace {
constexpr int32_t kMaxMainBars = 999;
} // namespace

int32_t RynMaxInsertCount(int32_t barCount, int32_t pickupBars)
{
    CVrxTraceScope trace(kFileId, 1);
    // Pickup bars do not count: 20 bars with 2 pickups are 18 main bars, which leaves 981.
    return kMaxMainBars - (barCount - pickupBars);
}

RynCountEntry RynReadCount(std::string_view text, int32_t previous, int32_t minimum, int32_t maximum)
{
    CVrxTraceScope trace(kFileId, 2);
    // from_chars does not skip blanks itself. It also takes no plus sign, so "+5" counts as no
    // number, while "12abc" reads as 12.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    (void)end;
    // On overflow from_chars leaves number at 0, which could pass as a valid entry. The extreme
    // value makes the limits below answer instead.
    if (error == std::errc::result_out_of_range)
        number = text.front() == '-' ? INT64_MIN : INT64_MAX;
    else if (error != std::errc())
        return { previous, true };
    if (number < minimum)
        return { minimum, true };
    if (number > maximum)
        return { maximum, true };
    return { int32_t(number), false };
}

int32_t RynDeleteLastBar(int32_t barCount, int32_t pickupBars, int32_t firstBar, int32_t proposedLast)
{
    CVrxTraceScope trace(kFileId, 3);
    const int32_t keep = pickupBars + 1;
    // The bars before firstBar already count as kept; only the shortfall is held back at the end.
    // With 10 bars and 1 pickup, 2 must stay: from first bar 0 the last may be 7, from 1 it may be
    // 8, and from 2 on it may be 9.
    const int32_t highest = barCount - 1 - std::max(0, keep - firstBar);
    return proposedLast > highest ? highest : std::max(proposedLast, firstBar);
}

int32_t RynDeleteFirstBar(int32_t barCount, int32_t pickupBars, int32_t proposedFirst, int32_t lastBar)
{
    CVrxTraceScope trace(kFileId, 4);
    const int32_t keep = pickupBars + 1;
    if (lastBar < proposedFirst)
        return lastBar;
    // The bars behind lastBar count as kept, and the rest must lie before the span. With 10 bars,
    // 1 pickup and last bar 9, the first bar is at least 2; with last bar 8 it is at least 1.
    return std::max(proposedFirst, std::max(0, keep + lastBar - barCount + 1));
}

int32_t RynDeleteCount(int32_t barCount, int32_t firstBar, int32_t lastBar, bool exceptSpan)
{
    CVrxTraceScope trace(kFileId, 5);
    const int32_t span = lastBar - firstBar + 1;
    return exceptSpan ? barCount - span : span;
}
