#pragma once
#include "framework/foundation/KepTempoArray.h"

#include <cstdint>
#include <vector>

// A bar and a tick inside it; bars before the section are negative (the count-in).
struct RynRecordPosition {
    int32_t bar = KEP_NONE;
    int32_t tick = KEP_NONE;
};

// Ticks and milliseconds of a running play or recording at the adjusted tempo: inside the
// section the tempo map gives them, before and after it the quarter lasts a fixed time.
class CRynRecordTiming {
public:
    // tempoMap: the section's map already scaled by the tempo percent; usPerQuarter: the
    // adjusted master tempo used outside the map; barTicks: one bar of the section meter.
    CRynRecordTiming(const CKepTempoArray& tempoMap, int32_t usPerQuarter, int32_t barTicks);
    // The start tick of every bar of the section, then its end: bars of other meters then
    // count as long as they are. Without them every bar lasts barTicks.
    void SetBarStarts(std::vector<int32_t> starts);

    int32_t TickToMs(int32_t tick) const;
    int32_t MsToTick(int32_t ms) const;
    int32_t PositionToTick(const RynRecordPosition& position) const;
    RynRecordPosition TickToPosition(int32_t tick) const;
    int32_t GetResolution() const { return resolution_; }
    int32_t GetLength() const { return length_; }
    int32_t GetBarTicks() const { return barTicks_; }

private:
    CKepTempoArray map_;
    int32_t usPerQuarter_;
    int32_t barTicks_;
    int32_t resolution_;
    int32_t length_;
    std::vector<int32_t> barStarts_;
};
