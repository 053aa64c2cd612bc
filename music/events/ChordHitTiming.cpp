/*
 * Computes when the tones of a chord hit sound relative to its tick, and combines sustain-pedal
 * actions into a single value. The offset makers empty the caller's vector and write one offset
 * per tone, so it can be reused between hits. Nothing is kept between calls; the human offsets
 * depend on their arguments alone.
 */
#include "music/events/ChordHitTiming.h"

#include <algorithm>
#include <cstdlib>

#include "common/VrxRandom.h"
#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2022;

enum SustainAction { kNoAction, kPress, kRelease };

struct SustainEnds {
    SustainAction start;
    SustainAction end;
};

// The index is the sustain value, so the order is part of the data format and must not change.
constexpr SustainEnds kSustainValues[] = {
    {kPress, kNoAction}, {kRelease, kNoAction}, {kNoAction, kPress},
    {kNoAction, kRelease}, {kPress, kRelease}, {kRelease, kPress},
};
} // namespace

bool IsLongStrum(int32_t timing, int32_t duration, int32_t toneCount)
{
    CVrxTraceScope trace(kFileId, 1);
    // Half of |timing| x count, rounded as MulDiv rounds, in 64 bits: a spread too long for
    // 32 bits is a long strum, not MulDiv's -1.
    const int64_t product = std::abs(int64_t {timing}) * toneCount;
    return (product >= 0 ? product + 1 : product - 1) / 2 >= duration;
}

void MakeStrumOffsets(std::vector<int32_t>& offsets, int32_t toneCount, int32_t timing)
{
    CVrxTraceScope trace(kFileId, 2);
    offsets.clear();
    // The factors step by 2 around zero: 4 tones with timing 20 give -3, -1, 1, 3 and so -30, -10,
    // 10, 30.
    for (int32_t tone = 0; tone < toneCount; ++tone)
        offsets.push_back(MulDiv(timing, 2 * tone - toneCount + 1, 2));
}

void MakeHumanOffsets(std::vector<int32_t>& offsets, int32_t toneCount, int32_t timing, int32_t duration,
    int32_t seed)
{
    CVrxTraceScope trace(kFileId, 3);
    offsets.clear();
    if (toneCount <= 0)
        return;
    // A single tone gets limit 0 and stays on the tick.
    const int32_t limit = std::min(duration / 2, MulDiv(toneCount - 1, timing, 2));
    CVrxRandom random { uint32_t(seed) };
    int64_t sum = 0;
    for (int32_t tone = 0; tone < toneCount; ++tone) {
        const int32_t offset = MulDiv(random.Next() % 13 - 6, limit, 6);
        offsets.push_back(offset);
        sum += offset;
    }
    // Division drops the fraction, so a sum of 3 over 4 tones gives mean 0 and no shift.
    const int32_t mean = int32_t(sum / toneCount);
    if (mean > 0) {
        // Shifting stops at the limit: with limit 30 and mean 5, an offset of -28 becomes -30.
        for (int32_t& offset : offsets) {
            if (offset > -limit)
                offset = std::max(offset - mean, -limit);
        }
    } else if (mean < 0) {
        for (int32_t& offset : offsets) {
            if (offset < limit)
                offset = std::min(offset - mean, limit);
        }
    }
}

int32_t GetHumanSeed(int32_t tick)
{
    CVrxTraceScope trace(kFileId, 4);
    return tick % 255;
}

int32_t SetSustainAction(int32_t sustain, bool press, bool atStart)
{
    CVrxTraceScope trace(kFileId, 5);
    SustainEnds ends {kNoAction, kNoAction};
    if (sustain >= 0 && sustain <= 5)
        ends = kSustainValues[sustain];
    const SustainAction action = press ? kPress : kRelease;
    SustainAction& here = atStart ? ends.start : ends.end;
    SustainAction& other = atStart ? ends.end : ends.start;
    here = action;
    if (other == action)
        other = kNoAction;
    // Value 0 with a release set at the end gives press/release, so 4. Value 1 with a release at
    // the end loses its start action and gives 3.
    for (int32_t value = 0; value <= 5; ++value) {
        if (kSustainValues[value].start == ends.start && kSustainValues[value].end == ends.end)
            return value;
    }
    return -1;
}
