/*
 * Grades a tick by its place in its bar, with a tolerance of a sixteenth of a beat either way.
 */
#include "music/exchange/ImportBeatStrength.h"

#include "framework/foundation/KepRange.h"
#include "music/events/RynTimeSigArray.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2255;
}  // namespace

int ImportBeatStrength(const CRynTimeSigArray& bars, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 1);
    const int32_t bar = bars.FindBar(tick);
    if (bar == KEP_NONE)
        return 0;
    const int32_t beatTicks = std::max(1, bars.GetBeatTicks(bar));
    const int32_t slack = beatTicks / 16;
    const KepRange span = bars.GetBarSpan(bar);
    if (tick + slack >= span.last && bar + 1 < bars.GetBarCount())
        return 3;
    const int32_t inBar = tick - span.first;
    const int32_t beat = (inBar + slack) / beatTicks;
    // Adding the slack first lets early notes round up to their beat: with 480-tick beats, 470
    // becomes 500, beat 1 with 20 left over, within the 60 allowed.
    if (inBar + slack - beat * beatTicks > 2 * slack)
        return 0;
    if (beat == 0)
        return 3;
    const int32_t beats = span.Length() / beatTicks;
    return beats % 2 == 0 && beats > 2 && beat == beats / 2 ? 2 : 1;
}
