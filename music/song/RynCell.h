#pragma once
#include "music/basics/MusicValueTypes.h"

#include <cstdint>

// One cell of a section's grid: a segment of a track together with one bar it overlaps.
struct RynCell {
    int32_t track = KEP_NONE;
    int32_t segment = KEP_NONE;
    int32_t bar = KEP_NONE;

    bool IsNone() const { return track == KEP_NONE && segment == KEP_NONE && bar == KEP_NONE; }
    bool operator==(const RynCell&) const = default;
};

inline constexpr RynCell kRynNoneCell {};

// A rectangle of whole tracks by a tick span: {start tick, first track, end tick, last
// track}, end exclusive; track -1 is the bar row. The none range means nothing.
using RynCellRange = RynCellRect;
inline constexpr RynCellRange kRynNoneCellRange {};

inline bool IsNoneRange(const RynCellRange& range)
{
    return range.firstPosition == KEP_NONE && range.firstTrack == KEP_NONE && range.lastPosition == KEP_NONE &&
           range.lastTrack == KEP_NONE;
}
