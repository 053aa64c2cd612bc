/*
 * Compares, copies and grows cell points, cell rectangles and grid references, converts velocities
 * to percentages and back, and packs 16-bit words. Rectangles are built up in place: a caller
 * starts from the none rectangle and feeds in tracks, spans or other rectangles, and two private
 * helpers move the ends outward, so the order of the inclusions does not matter. KEP_NONE marks an
 * unset end throughout and has to be tested before an end is compared as a number. Nothing is kept
 * between calls.
 */
#include "music/basics/MusicValueTypes.h"

#include <algorithm>
#include <iterator>

#include "common/VrxTraceScope.h"

namespace {
// Paired in each trace scope with a number that differs from function to function here, so a new
// function takes one not yet used.
constexpr uint16_t kFileId = 2010;

// Velocities that have no percentage of their own, ascending.
constexpr int32_t kSkippedVelocities[] = {2, 7, 12, 16, 21, 26, 31, 35, 40, 45, 49, 54, 59, 63,
    68, 73, 78, 82, 87, 92, 96, 101, 106, 111, 115, 120, 125};

// Grows a first end to include value: an unset end is replaced outright.
void GrowFirst(int32_t& end, int32_t value)
{
    CVrxTraceScope trace(kFileId, 25);
    // The unset test comes first because KEP_NONE is a marker, not a bound, and must not win or
    // lose the comparison. Only end is tested: value is taken as a real number, so callers filter
    // out none values beforehand.
    if (end == KEP_NONE || value < end)
        end = value;
}

void GrowLast(int32_t& end, int32_t value)
{
    CVrxTraceScope trace(kFileId, 26);
    if (end == KEP_NONE || value > end)
        end = value;
}

bool IsNonePoint(const RynCellPoint& p)
{
    CVrxTraceScope trace(kFileId, 27);
    // Both fields must be unset; a point with just one of them set still counts as a point.
    return p.track == KEP_NONE && p.position == KEP_NONE;
}

bool IsNoneRect(const RynCellRect& r)
{
    CVrxTraceScope trace(kFileId, 28);
    return CellRectEquals(r, kRynNoneCellRect);
}
} // namespace

bool CellPointEquals(const RynCellPoint& a, const RynCellPoint& b)
{
    CVrxTraceScope trace(kFileId, 1);
    return a.track == b.track && a.position == b.position;
}

bool SpanDiffers(const RynCellPoint& a, const RynCellPoint& b)
{
    CVrxTraceScope trace(kFileId, 2);
    return !CellPointEquals(a, b);
}

void SetCellPoint(RynCellPoint& point, int32_t track, int32_t position)
{
    CVrxTraceScope trace(kFileId, 3);
    point.track = track;
    point.position = position;
}

void CopyCellPoint(RynCellPoint& to, const RynCellPoint& from)
{
    CVrxTraceScope trace(kFileId, 4);
    to = from;
}

bool CellRectEquals(const RynCellRect& a, const RynCellRect& b)
{
    CVrxTraceScope trace(kFileId, 5);
    return a.firstPosition == b.firstPosition && a.firstTrack == b.firstTrack
        && a.lastPosition == b.lastPosition && a.lastTrack == b.lastTrack;
}

bool CellRectDiffers(const RynCellRect& a, const RynCellRect& b)
{
    CVrxTraceScope trace(kFileId, 6);
    return !CellRectEquals(a, b);
}

void CopyCellRect(RynCellRect& to, const RynCellRect& from)
{
    CVrxTraceScope trace(kFileId, 7);
    to = from;
}

void AssignCellRect(RynCellRect& to, const RynCellRect& from)
{
    CVrxTraceScope trace(kFileId, 8);
    to = from;
}

KepRange GetCellRectSpan(const RynCellRect& rect)
{
    CVrxTraceScope trace(kFileId, 9);
    KepRange span;
    span.Set(rect.firstPosition, rect.lastPosition);
    return span;
}

int32_t GetCellRectLength(const RynCellRect& rect)
{
    CVrxTraceScope trace(kFileId, 10);
    // Subtracts the inclusive ends, so positions 4 to 7 give 3, one less than the columns covered.
    // The unsigned detour makes extreme ends wrap instead of overflowing a signed subtraction.
    return int32_t(uint32_t(rect.lastPosition) - uint32_t(rect.firstPosition));
}

void SetCellRectFromSpan(RynCellRect& rect, const KepRange& span, int32_t track)
{
    CVrxTraceScope trace(kFileId, 11);
    // Follows the field order of RynCellRect, position before track, the reverse of the order in
    // RynCellPoint. The same track at both ends makes a block one row high.
    rect = {span.first, track, span.last, track};
}

void IncludeTrackFromStart(RynCellRect& rect, int32_t position, int32_t track)
{
    CVrxTraceScope trace(kFileId, 12);
    GrowFirst(rect.firstTrack, track);
    GrowLast(rect.lastTrack, track);
    // Pulls the block back to column 0 whatever position is given; only a set start below 0 stays
    // as it is.
    if (rect.firstPosition == KEP_NONE || rect.firstPosition > 0)
        rect.firstPosition = 0;
    GrowLast(rect.lastPosition, position);
}

void IncludeSpanOnTrack(RynCellRect& rect, const KepRange& span, int32_t track)
{
    CVrxTraceScope trace(kFileId, 13);
    // Leaves before the track is included, so an empty span does not widen the rows either.
    if (span.IsNone())
        return;
    GrowFirst(rect.firstTrack, track);
    GrowLast(rect.lastTrack, track);
    GrowFirst(rect.firstPosition, span.first);
    GrowLast(rect.lastPosition, span.last);
}

void UnionCellRect(RynCellRect& rect, const RynCellRect& other)
{
    CVrxTraceScope trace(kFileId, 14);
    // A none rectangle adds nothing. Beyond this test all four ends of other are used as numbers,
    // so it should be either wholly none or wholly set.
    if (IsNoneRect(other))
        return;
    GrowFirst(rect.firstPosition, other.firstPosition);
    GrowFirst(rect.firstTrack, other.firstTrack);
    GrowLast(rect.lastPosition, other.lastPosition);
    GrowLast(rect.lastTrack, other.lastTrack);
}

bool CellRectContains(const RynCellRect& rect, const RynCellPoint& point)
{
    CVrxTraceScope trace(kFileId, 15);
    // Without this test the KEP_NONE markers would be compared as ordinary bounds.
    if (IsNoneRect(rect) || IsNonePoint(point))
        return false;
    return rect.firstPosition <= point.position && point.position <= rect.lastPosition
        && rect.firstTrack <= point.track && point.track <= rect.lastTrack;
}

void SetCellRectFromPoints(RynCellRect& rect, const RynCellPoint& p, const RynCellPoint& q)
{
    CVrxTraceScope trace(kFileId, 16);
    if (IsNonePoint(p) || IsNonePoint(q)) {
        rect = kRynNoneCellRect;
        return;
    }
    // The points may be any two opposite corners: track 5, position 2 and track 1, position 8 give
    // positions 2 to 8 on tracks 1 to 5.
    rect = {std::min(p.position, q.position), std::min(p.track, q.track), std::max(p.position, q.position),
        std::max(p.track, q.track)};
}

bool CellRefEquals(const RynCellRef& a, const RynCellRef& b)
{
    CVrxTraceScope trace(kFileId, 17);
    return a.section == b.section && a.track == b.track && a.position == b.position;
}

bool CellRefDiffers(const RynCellRef& a, const RynCellRef& b)
{
    CVrxTraceScope trace(kFileId, 18);
    return !CellRefEquals(a, b);
}

void CopyCellRef(RynCellRef& to, const RynCellRef& from)
{
    CVrxTraceScope trace(kFileId, 19);
    to = from;
}

void InitAdjustParams(RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 20);
    params = RynAdjustParams {};
    // Zeroing alone would leave a range from 0 to 0, so both ends are marked unset afterwards. The
    // operation stays 0, which no RynAdjustOperation uses.
    params.rangeStart = KEP_NONE;
    params.rangeEnd = KEP_NONE;
    params.value3 = 128;
    params.value4 = 128;
}

int32_t VelocityToPercent(int32_t velocity)
{
    CVrxTraceScope trace(kFileId, 21);
    if (velocity < 0 || velocity > 127) {
        AssertFail(1755);
        velocity = std::clamp(velocity, 0, 127);
    }
    // Counts the skipped velocities up to and including this one and subtracts them. For 64 there
    // are 14, giving 50; 127 passes all 27 and gives 100. A skipped velocity shares the percentage
    // of the one below it: 62 and 63 both give 49.
    const auto notAbove = std::upper_bound(std::begin(kSkippedVelocities), std::end(kSkippedVelocities), velocity);
    return velocity - int32_t(notAbove - std::begin(kSkippedVelocities));
}

int32_t PercentToVelocity(int32_t percent)
{
    CVrxTraceScope trace(kFileId, 22);
    if (percent < 0 || percent > 100) {
        AssertFail(1773);
        percent = std::clamp(percent, 0, 100);
    }
    int32_t velocity = percent;
    for (int32_t skipped : kSkippedVelocities) {
        // The table must stay ascending, since each step compares against the velocity as already
        // raised. From 50, the first 14 entries each add one, the last being 63 against 63, and 68
        // is above the resulting 64.
        if (skipped <= velocity)
            ++velocity;
    }
    return velocity;
}

uint32_t PackWords(uint32_t high, uint32_t low)
{
    CVrxTraceScope trace(kFileId, 23);
    // The mask keeps excess bits of low out of the high word, while excess bits of high fall off
    // in the shift: 3 and 0x10004 give 0x00030004.
    return high << 16 | (low & 0xFFFF);
}

uint32_t HighWord(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 24);
    return value >> 16;
}
