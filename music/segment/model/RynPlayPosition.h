#pragma once
#include <cstdint>

class CKepTempoArray;
class CRynTimeSigArray;

// A play position (bar, tick in the bar) of a section as milliseconds from the section's start
// and back: inside the section by its tempo map, before and after it at the master tempo with
// bars of the section's meter. Used to show the position the listener hears, the output's
// latency earlier than the position the stream reports.
class CRynPlayPosition {
public:
    // masterTempo in tenths of a beat per minute; meter numerator << 8 | denominator.
    CRynPlayPosition(const CRynTimeSigArray& timeSigs, const CKepTempoArray& tempoMap, uint16_t masterTempo,
                     uint16_t meter);

    int32_t PositionToMs(int32_t bar, int32_t tick) const;
    void MsToPosition(int32_t ms, int32_t& bar, int32_t& tick) const;
    // The reported position moved back by the latency; a position before the first bar given
    // is shown at its start, with leadIn set.
    void Corrected(int32_t& bar, int32_t& tick, int32_t latencyMs, int32_t firstBar, bool& leadIn) const;

private:
    const CRynTimeSigArray& timeSigs_;
    const CKepTempoArray& tempoMap_;
    int32_t usPerQuarter_;
    int32_t barTicks_;
};
