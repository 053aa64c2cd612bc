#pragma once
#include "framework/foundation/KepRange.h"
#include "framework/foundation/KepSortIndex.h"
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A position inside a section: bar from 0, beat from 0 within the bar, tick within the beat.
struct RynBarBeat {
    int32_t bar = 0;
    int32_t beat = 0;
    int32_t tick = 0;
};

// The timeline of a section's bars: the resolution, one time signature per bar, the tick
// where each bar starts and the total length.
class CRynTimeSigArray {
public:
    CRynTimeSigArray() = default;
    virtual ~CRynTimeSigArray();

    // Sets the resolution, length 0, no bars.
    void Reset(int32_t resolution);
    // No bars, resolution kept.
    void Clear();
    // Rescales every bar start and the length from the old resolution to the new.
    void SetResolution(int32_t oldResolution, int32_t newResolution);
    void AppendBars(uint16_t timeSig, int32_t count);

    int32_t GetResolution() const { return m_resolution; }
    int32_t GetLength() const { return m_length; }
    int32_t GetBarCount() const { return int32_t(m_timeSigs.size()); }
    uint16_t GetTimeSig(int32_t bar) const;
    // The bar's start tick; the bar count gives the length.
    int32_t GetBarStart(int32_t bar) const;
    // The beat length of the bar: MulDiv(resolution, 4, denominator).
    int32_t GetBeatTicks(int32_t bar) const;
    // (start, end) of one bar; (start of first, start of last + 1) of a run of bars.
    KepRange GetBarSpan(int32_t bar) const;
    KepRange GetBarsSpan(int32_t first, int32_t last) const;
    int32_t GetBarsLength(int32_t first, int32_t last) const;
    // False outside the section.
    bool TickToBarBeat(RynBarBeat& position, int32_t tick) const;
    // KEP_NONE outside the section; a beat past the bar's last is accepted inside it.
    int32_t BarBeatToTick(const RynBarBeat& position) const;
    // "bar.beat.tick" ("%s.%d.%03d", beats from 1) or the given format; pickup bars by
    // their roman numerals, count-in bars by their negative numbers.
    void FormatPosition(std::string& text, const RynBarBeat& position, int32_t pickupBars,
                        const char* format = nullptr) const;
    // Reads "bar[.beat[.tick]]"; false for a bar outside the section or a part that is
    // not a number.
    bool ParsePosition(RynBarBeat& position, std::string_view text, int32_t pickupBars) const;
    // The bar that holds the tick (the last bar for a tick at or past the length);
    // KEP_NONE for a negative tick.
    int32_t FindBar(int32_t tick) const;

private:
    int32_t m_resolution = KEP_NONE;
    std::vector<uint16_t> m_timeSigs;
    CKepSortIndex m_barStarts;
    int32_t m_length = KEP_NONE;
};

// A length as "beats.ticks" ("%d.%03d", "-" in front when negative) and back.
std::string RynFormatTicks(int32_t ticks, int32_t unit);
int32_t RynParseTicks(std::string_view text, int32_t unit);
