#pragma once
#include <cstdint>

class CRynMusicTrack;
class CRynSegment;

// The kind of a recorded music note (duration; key; velocity).
inline constexpr uint32_t kRynRecordedNote = 0x20120900;

// The four kinds a recording turns plain hits or notes into.
struct RynExpressionKinds {
    uint32_t plain;
    uint32_t sustained;
    uint32_t vibrato;
    uint32_t bend;
};

// Reads the recording's sustain pedal, pitch bend and modulation and turns the plain
// events of the segment they touch into sustained, bend and vibrato events.
void RynApplyRecordedControllers(CRynSegment& segment, const CRynMusicTrack& recording,
                                 const RynExpressionKinds& kinds);
