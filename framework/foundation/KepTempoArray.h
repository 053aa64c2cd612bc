#pragma once
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <vector>

// One tempo change of a tempo map. The start is computed when the map is finished:
// whole milliseconds plus a remainder of 0-999 microseconds. Conversions work from the
// exact start (microseconds times the resolution, a sum of ticks times tempi), so
// rounding never accumulates across tempo changes and a point that repeats the tempo
// in force moves no time.
struct KepTempoPoint {
    int32_t tick = 0;
    int32_t usPerQuarter = 0;
    int32_t startMs = 0;
    int32_t remainderUs = 0;
    int64_t exactStart = 0;
};

// Converts between ticks at a fixed resolution and milliseconds for a piece whose tempo
// changes at given ticks. Empty -> started (Init) -> points added -> finished (Finish);
// conversions need the finished map.
class CKepTempoArray {
public:
    CKepTempoArray() = default;
    CKepTempoArray(const CKepTempoArray&) = default;
    CKepTempoArray& operator=(const CKepTempoArray&) = default;
    virtual ~CKepTempoArray();

    void Init(int32_t ticksPerQuarter, int32_t usPerQuarter);
    void AddPoint(int32_t tick, int32_t usPerQuarter);
    void Finish(int32_t endTick);
    bool IsFinished() const;
    void RemoveAll();

    int32_t GetTicksPerQuarter() const { return m_ticksPerQuarter; }
    int32_t GetEndTick() const { return m_endTick; }
    int32_t GetTotalMs() const;
    int GetCount() const { return int(m_points.size()); }
    KepTempoPoint GetPoint(int index) const;

    // KEP_NONE outside the map (tick outside 0 to the end tick, milliseconds outside 0 to the total).
    // Times past the largest 32-bit millisecond count are held there.
    int32_t TickToMs(int32_t tick) const;
    int32_t MsToTick(int32_t ms) const;

    // True with the point's index, or false with the index where such a point would go.
    // By milliseconds a point counts as found only when it starts exactly at a whole millisecond.
    bool FindTick(int32_t tick, int& index) const;
    bool FindMs(int32_t ms, int& index) const;

    // A copy of source with every quarter lasting 100 / percentage as long.
    void CopyScaled(const CKepTempoArray& source, int32_t percentage);

private:
    bool IsStarted() const;

    int32_t m_ticksPerQuarter = KEP_NONE;
    std::vector<KepTempoPoint> m_points;
    int32_t m_endTick = KEP_NONE;
    int32_t m_totalMs = KEP_NONE;
};
