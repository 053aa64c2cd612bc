#pragma once
#include <cstdint>

#include "framework/foundation/KepRange.h"
#include "platform/core/MulDiv.h"

// Small value types that the music layer passes around everywhere: grid positions and
// rectangles of cells, grid references, the parameters of one adjust operation and the
// velocity-percent scale of the editors. Each has a none value built from KEP_NONE.

// A cell of the song grid: track (row) then position (column).
struct RynCellPoint {
    int32_t track = KEP_NONE;
    int32_t position = KEP_NONE;
};

// A block of cells, both bounds inclusive. An end equal to KEP_NONE is unset.
struct RynCellRect {
    int32_t firstPosition = KEP_NONE;
    int32_t firstTrack = KEP_NONE;
    int32_t lastPosition = KEP_NONE;
    int32_t lastTrack = KEP_NONE;
};

// A place in the song grid kept by the song views; only copied and compared here.
struct RynCellRef {
    int32_t section = KEP_NONE;
    int32_t track = KEP_NONE;
    int32_t position = KEP_NONE;
};

inline constexpr RynCellPoint kRynNoneCellPoint {};
inline constexpr RynCellRect kRynNoneCellRect {};
inline constexpr RynCellRef kRynNoneCellRef {};

// The adjust operations, numbered as the adjust sheet stores them.
enum RynAdjustOperation : uint16_t {
    RYN_ADJUST_TRANSPOSE = 1,
    RYN_ADJUST_VELOCITIZE = 2,
    RYN_ADJUST_QUANTIZE = 3,
    RYN_ADJUST_HUMANIZE = 4,
    RYN_ADJUST_SWINGIZE = 5,
    RYN_ADJUST_SHIFT = 6,
    RYN_ADJUST_STRETCH = 7,
    RYN_ADJUST_NORMALIZE = 8,
};

// The parameters of one adjust operation; what each value means belongs to the operation.
struct RynAdjustParams {
    uint16_t operation;
    uint16_t option;
    int32_t rangeStart;
    int32_t rangeEnd;
    int32_t value1;
    uint16_t value2;
    uint8_t value3;
    uint8_t value4;
    uint16_t value5;
    int32_t value6;
    int32_t value7;
    int32_t value8;
    int32_t value9;
    int32_t value10;
    int32_t value11;
    int32_t value12;
    int32_t value13;
    int32_t value14;
};

// Cell points.
bool CellPointEquals(const RynCellPoint& a, const RynCellPoint& b);
bool SpanDiffers(const RynCellPoint& a, const RynCellPoint& b);
void SetCellPoint(RynCellPoint& point, int32_t track, int32_t position);
void CopyCellPoint(RynCellPoint& to, const RynCellPoint& from);

// Cell rectangles.
bool CellRectEquals(const RynCellRect& a, const RynCellRect& b);
bool CellRectDiffers(const RynCellRect& a, const RynCellRect& b);
void CopyCellRect(RynCellRect& to, const RynCellRect& from);
void AssignCellRect(RynCellRect& to, const RynCellRect& from);
KepRange GetCellRectSpan(const RynCellRect& rect);
int32_t GetCellRectLength(const RynCellRect& rect);
void SetCellRectFromSpan(RynCellRect& rect, const KepRange& span, int32_t track);
void IncludeTrackFromStart(RynCellRect& rect, int32_t position, int32_t track);
void IncludeSpanOnTrack(RynCellRect& rect, const KepRange& span, int32_t track);
void UnionCellRect(RynCellRect& rect, const RynCellRect& other);
bool CellRectContains(const RynCellRect& rect, const RynCellPoint& point);
void SetCellRectFromPoints(RynCellRect& rect, const RynCellPoint& p, const RynCellPoint& q);

// Compare with any record of the same layout (left = first position, top = first track,
// right = last position, bottom = last track), such as a plain rectangle.
template <class Rect>
bool CellRectEqualsRect(const RynCellRect& a, const Rect& b)
{
    return a.firstPosition == b.left && a.firstTrack == b.top && a.lastPosition == b.right
        && a.lastTrack == b.bottom;
}
template <class Rect>
bool CellRectDiffersRect(const RynCellRect& a, const Rect& b)
{
    return !CellRectEqualsRect(a, b);
}

// Cell references.
bool CellRefEquals(const RynCellRef& a, const RynCellRef& b);
bool CellRefDiffers(const RynCellRef& a, const RynCellRef& b);
void CopyCellRef(RynCellRef& to, const RynCellRef& from);

void InitAdjustParams(RynAdjustParams& params);

// The editors' velocity scale: 0-127 onto 0-100 and back; exact inverses on 0-100.
int32_t VelocityToPercent(int32_t velocity);
int32_t PercentToVelocity(int32_t percent);

uint32_t PackWords(uint32_t high, uint32_t low);
uint32_t HighWord(uint32_t value);
