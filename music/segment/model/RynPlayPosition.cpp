/*
 * Converts between a bar-and-tick position and milliseconds over three stretches of one time line:
 * before the section, inside it and after it. The constructor reduces the master tempo and meter
 * to a quarter length and a bar length, which serve the two outer stretches. The inner one asks
 * the time signature array and the tempo map, both held by reference, so they must outlive the
 * object.
 */
#include "music/segment/model/RynPlayPosition.h"

#include "framework/foundation/KepTempoArray.h"
#include "music/events/RynTimeSigArray.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2298;
}  // namespace

// A master tempo of 1200 gives 500000 microseconds per quarter, and a 6/8 meter at resolution 480
// gives 480 * 4 * 6 / 8 = 1440 ticks per bar.
CRynPlayPosition::CRynPlayPosition(const CRynTimeSigArray& timeSigs, const CKepTempoArray& tempoMap,
                                   uint16_t masterTempo, uint16_t meter)
    : timeSigs_(timeSigs)
    , tempoMap_(tempoMap)
    , usPerQuarter_(600000000 / std::max<int32_t>(1, masterTempo))
{
    CVrxTraceScope trace(kFileId, 1);
    const int32_t numerator = std::max(1, meter >> 8);
    const int32_t denominator = std::max(1, meter & 0xFF);
    barTicks_ = std::max<int32_t>(1, timeSigs.GetResolution() * 4 * numerator / denominator);
}

int32_t CRynPlayPosition::PositionToMs(int32_t bar, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t resolution = std::max<int32_t>(1, timeSigs_.GetResolution());
    const int32_t bars = timeSigs_.GetBarCount();
    if (bar < 0)
        return MulDiv(usPerQuarter_, tick + bar * barTicks_, resolution * 1000);
    if (bar < bars)
        return tempoMap_.TickToMs(timeSigs_.GetBarStart(bar) + tick);
    return MulDiv(usPerQuarter_, tick + barTicks_ * (bar - bars), resolution * 1000) + tempoMap_.GetTotalMs();
}

void CRynPlayPosition::MsToPosition(int32_t ms, int32_t& bar, int32_t& tick) const
{
    CVrxTraceScope trace(kFileId, 3);
    const int32_t resolution = std::max<int32_t>(1, timeSigs_.GetResolution());
    const int32_t bars = timeSigs_.GetBarCount();
    if (ms < 0) {
        const int32_t t = MulDiv(ms, resolution * 1000, usPerQuarter_);
        // Bars before the section count down from -1 while the tick still counts forward: with
        // 1920-tick bars, t = -480 gives bar -1, tick 1440.
        bar = t / barTicks_ - 1;
        tick = t - barTicks_ * bar;
        return;
    }
    if (ms > tempoMap_.GetTotalMs()) {
        const int32_t f = MulDiv(ms - tempoMap_.GetTotalMs(), resolution * 1000, usPerQuarter_);
        bar = bars + f / barTicks_;
        tick = f % barTicks_;
        return;
    }
    const int32_t songTick = tempoMap_.MsToTick(ms);
    bar = timeSigs_.FindBar(songTick);
    tick = songTick - timeSigs_.GetBarStart(bar);
}

void CRynPlayPosition::Corrected(int32_t& bar, int32_t& tick, int32_t latencyMs, int32_t firstBar, bool& leadIn) const
{
    CVrxTraceScope trace(kFileId, 4);
    leadIn = false;
    if (latencyMs < 1)
        return;
    MsToPosition(PositionToMs(bar, tick) - latencyMs, bar, tick);
    if (bar < firstBar) {
        bar = firstBar;
        tick = 0;
        leadIn = true;
    }
}
