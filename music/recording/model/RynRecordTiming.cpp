/*
 * Converts between ticks, milliseconds and bar positions for a section that is open at both ends.
 * Ticks below zero form the count-in, ticks inside the section follow the tempo map or the bar
 * list, and ticks from length_ on run at the fixed tempo and bar length. KEP_NONE passes through
 * each conversion as "no value". SetBarStarts has to come before the position conversions whose
 * bars it shapes; the time conversions do not look at it.
 */
#include "music/recording/model/RynRecordTiming.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2247;
}  // namespace

// Tempo, bar length and resolution are raised to at least 1 because the conversions divide by
// them; a negative length becomes 0.
CRynRecordTiming::CRynRecordTiming(const CKepTempoArray& tempoMap, int32_t usPerQuarter, int32_t barTicks)
    : map_(tempoMap), usPerQuarter_(std::max<int32_t>(usPerQuarter, 1)), barTicks_(std::max<int32_t>(barTicks, 1)),
      resolution_(std::max<int32_t>(tempoMap.GetTicksPerQuarter(), 1)), length_(std::max<int32_t>(tempoMap.GetEndTick(), 0))
{
}

void CRynRecordTiming::SetBarStarts(std::vector<int32_t> starts)
{
    CVrxTraceScope trace(kFileId, 1);
    barStarts_ = std::move(starts);
    // Two entries are the least that bound one bar: its start and the section's end. A shorter
    // list is dropped and bars last barTicks_.
    if (barStarts_.size() < 2)
        barStarts_.clear();
}

int32_t CRynRecordTiming::TickToMs(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (tick == KEP_NONE)
        return KEP_NONE;
    // With 500000 us per quarter and 480 ticks, tick -480 gives 500000 * -480 / 480000 = -500 ms.
    if (tick < 0)
        return MulDiv(usPerQuarter_, tick, resolution_ * 1000);
    if (tick < length_)
        return map_.TickToMs(tick);
    return MulDiv(usPerQuarter_, tick - length_, resolution_ * 1000) + map_.GetTotalMs();
}

int32_t CRynRecordTiming::MsToTick(int32_t ms) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (ms == KEP_NONE)
        return KEP_NONE;
    if (ms < 0)
        return MulDiv(ms, resolution_ * 1000, usPerQuarter_);
    const int32_t total = length_ > 0 ? map_.TickToMs(length_ - 1) : 0;
    if (length_ == 0 || ms > total)
        return length_ + MulDiv(ms - map_.GetTotalMs(), resolution_ * 1000, usPerQuarter_);
    return map_.MsToTick(ms);
}

int32_t CRynRecordTiming::PositionToTick(const RynRecordPosition& position) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (position.bar == KEP_NONE || position.tick == KEP_NONE)
        return KEP_NONE;
    if (position.bar < 0)
        return position.tick + position.bar * barTicks_;
    if (!barStarts_.empty()) {
        const auto bars = int32_t(barStarts_.size()) - 1;
        if (position.bar < bars)
            return barStarts_[size_t(position.bar)] + position.tick;
        return barStarts_.back() + barTicks_ * (position.bar - bars) + position.tick;
    }
    const int32_t bars = length_ / barTicks_;
    if (position.bar < bars)
        return position.bar * barTicks_ + position.tick;
    return length_ + barTicks_ * (position.bar - bars) + position.tick;
}

RynRecordPosition CRynRecordTiming::TickToPosition(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (tick == KEP_NONE)
        return {};
    if (tick < 0) {
        // Division truncates toward zero, hence the extra -1: with 1920-tick bars, tick -100 gives
        // bar -1, tick 1820, while -1920 first gives bar -2, tick 1920.
        int32_t bar = tick / barTicks_ - 1;
        int32_t inBar = tick - barTicks_ * bar;
        // A tick on a bar line belongs to the bar it starts, not to the end of the one before.
        if (inBar == barTicks_) {
            ++bar;
            inBar = 0;
        }
        return {bar, inBar};
    }
    if (!barStarts_.empty()) {
        const auto bars = int32_t(barStarts_.size()) - 1;
        if (tick < barStarts_.back()) {
            // upper_bound finds the first start after the tick, so the bar is the one before it:
            // starts 0, 1920, 3360 put tick 2000 in bar 1 at 80.
            const auto bar = int32_t(std::upper_bound(barStarts_.begin(), barStarts_.end(), tick) - barStarts_.begin()) - 1;
            return {bar, tick - barStarts_[size_t(bar)]};
        }
        return {bars + (tick - barStarts_.back()) / barTicks_, (tick - barStarts_.back()) % barTicks_};
    }
    if (tick < length_)
        return {tick / barTicks_, tick % barTicks_};
    const int32_t bars = length_ / barTicks_;
    return {bars + (tick - length_) / barTicks_, (tick - length_) % barTicks_};
}
