#pragma once
#include "framework/foundation/KepSortIndex.h"
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <vector>

// The timeline of a section's bars: the resolution, one time signature per bar, the tick
// where each bar starts and the total length.
class CRynTimeSigArray {
public:
    CRynTimeSigArray() = default;
    virtual ~CRynTimeSigArray();

    // Sets the resolution, length 0, no bars.
    void Reset(int32_t resolution);
    void AppendBars(uint16_t timeSig, int32_t count);

    int32_t GetResolution() const { return m_resolution; }
    int32_t GetLength() const { return m_length; }
    int32_t GetBarCount() const { return int32_t(m_timeSigs.size()); }
    uint16_t GetTimeSig(int32_t bar) const;
    // The bar's start tick; the bar count gives the length.
    int32_t GetBarStart(int32_t bar) const;
    // The beat length of the bar: MulDiv(resolution, 4, denominator).
    int32_t GetBeatTicks(int32_t bar) const;
    // The bar that holds the tick (the last bar for a tick at or past the length);
    // KEP_NONE for a negative tick.
    int32_t FindBar(int32_t tick) const;

private:
    int32_t m_resolution = KEP_NONE;
    std::vector<uint16_t> m_timeSigs;
    CKepSortIndex m_barStarts;
    int32_t m_length = KEP_NONE;
};
