/*
 * Turns points into systems, bars and tracks, and hands back the rectangles of staves, cells and
 * bar lines, reading the geometry that the layout stored and changing none of it. A point is first
 * placed in a system by its y; the bar then comes from the rectangles of that system's bars and
 * the track from the offsets below the system's top. Positions here are layout coordinates, before
 * the drawing offset is taken off, so a scrolled view has to add its offset to a mouse point
 * first.
 */
#include "music/staff/RynStaffDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/notation/RynStaffTrack.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3114;
}  // namespace

namespace {
// Left and top belong to the rectangle, right and bottom do not, so a point on the edge shared by
// two adjoining bars hits just the right-hand one.
bool Contains(const KepRect& rect, int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 13);
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
} // namespace

int CRynStaffDrawer::SystemAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (m_systemTops.GetCount() == 0) return KEP_NONE;
    int index = 0;
    // On a miss the index is taken as the place where y would be inserted, so the system that
    // starts above y is one before it. A y above the first system gives -1, which the next test
    // turns away.
    if (!m_systemTops.Find(y, index)) --index;
    if (index < 0 || index >= m_systemCount) return KEP_NONE;
    // The search looked at the tops alone; the point may still lie in the gap below the system or
    // beside it.
    return Contains(m_systemRects.GetAt(index), x, y) ? index : KEP_NONE;
}

int CRynStaffDrawer::BarAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 15);
    const int system = SystemAtPoint(x, y);
    if (system == KEP_NONE) return KEP_NONE;
    for (int bar = GetSystemBar(system, true); bar <= GetSystemBar(system, false); ++bar)
        if (Contains(GetBarRect(bar), x, y)) return bar;
    // Reached when the system holds the point but none of its bars does; the bars are expected to
    // cover their system.
    AssertFail(1087);
    return KEP_NONE;
}

int CRynStaffDrawer::TrackAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 16);
    const int system = SystemAtPoint(x, y);
    if (system == KEP_NONE) return KEP_NONE;
    const int32_t inside = y - m_systemRects.GetAt(system).top;
    int track = 0;
    // The last offset strictly smaller than the distance wins, so the gap below a track counts as
    // that track. With offsets 0, 90 and 200, a distance of 120 gives track 1, while exactly 90
    // still gives track 0.
    for (size_t i = 0; i < m_trackOffsets.size(); ++i)
        if (m_trackOffsets[i] < inside) track = int(i);
    return track;
}

bool CRynStaffDrawer::HitTest(int& track, int& bar, int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 17);
    track = KEP_NONE;
    bar = KEP_NONE;
    if (!m_tracksBuilt || !m_laidOut || m_systemCount == 0) return false;
    const KepRect first = GetBarRect(m_firstBar);
    const int32_t strip = 4 * GetStaffSpace();
    // A strip four staff spaces wide left of the first bar picks a track without a bar: the answer
    // is true while bar stays KEP_NONE, so callers must be ready for that pair.
    if (x >= first.left - strip && x < first.left && y >= first.top && y < first.bottom) {
        const int32_t inside = y - first.top;
        int row = 0;
        for (size_t i = 0; i < m_trackOffsets.size(); ++i)
            if (m_trackOffsets[i] < inside) row = int(i);
        if (row == 0) return false;
        track = row;
        return true;
    }
    track = TrackAtPoint(x, y);
    if (track == KEP_NONE) return false;
    bar = BarAtPoint(x, y);
    return bar != KEP_NONE;
}

int CRynStaffDrawer::GetNeighbourBar(int bar, bool below) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (m_systemCount == 0) return KEP_NONE;
    const KepRect rect = GetBarRect(bar);
    // The step goes from the middle of one system to the middle of the next, which relies on equal
    // system heights and gaps. With height 200 and gap 30, a centre at y 100 moves to 330, the
    // middle of 230 to 430.
    const int32_t step = (m_systemHeight + GetLineGap()) * (below ? 1 : -1);
    const int32_t x = (rect.left + rect.right) / 2;
    const int32_t y = (rect.top + rect.bottom) / 2 + step;
    const int system = SystemAtPoint(x, y);
    if (system == KEP_NONE) {
        // Past the last bar of a shorter system: its last bar.
        int index = 0;
        if (!m_systemTops.Find(y, index)) --index;
        // Below the last system the search lands on the bar's own system again, which means there
        // is no neighbour.
        if (index < 0 || index >= m_systemCount || index == FindSystem(bar)) return KEP_NONE;
        const KepRect systemRect = m_systemRects.GetAt(index);
        if (y < systemRect.top || y >= systemRect.bottom) return KEP_NONE;
        return x >= systemRect.right ? GetSystemBar(index, false) : GetSystemBar(index, true);
    }
    for (int b = GetSystemBar(system, true); b <= GetSystemBar(system, false); ++b)
        if (Contains(GetBarRect(b), x, y)) return b;
    return KEP_NONE;
}

KepRect CRynStaffDrawer::GetStaffRect(int track, int bar) const
{
    CVrxTraceScope trace(kFileId, 19);
    KepRect rect = GetBarRect(bar);
    // INT32_MIN stands for the staves of all tracks together; without staves the whole bar
    // rectangle is the answer.
    if (track == INT32_MIN) {
        if (m_staffCount > 0) rect = {rect.left, rect.top + m_stavesTop, rect.right, rect.top + m_stavesBottom};
        return rect;
    }
    if (track < 0 || track >= int(m_tracks.size())) {
        AssertFail(938);
        return {};
    }
    const CRynStaffTrack& staff = *m_tracks[size_t(track)];
    const int32_t s = GetStaffSpace();
    const int32_t top = rect.top + m_trackOffsets[size_t(track)];
    if (staff.GetStaffCount() == 0) return {rect.left, top, rect.right, top + staff.GetHeight(s)};
    // From the top line of the first staff to the bottom line of the last, whose five lines span
    // four spaces.
    return {rect.left, top + staff.GetStaffTop(0, s), rect.right,
            top + staff.GetStaffTop(staff.GetStaffCount() - 1, s) + 4 * s};
}

KepRect CRynStaffDrawer::GetCellRect(int track, int bar) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (track < 0 || track >= int(m_tracks.size())) {
        AssertFail(971);
        return {};
    }
    const KepRect rect = GetBarRect(bar);
    const int32_t s = GetStaffSpace();
    const size_t i = size_t(track);
    int32_t top = rect.top + m_trackOffsets[i];
    int32_t bottom = top + m_tracks[i]->GetHeight(s) + 1;
    // Neighbouring tracks share the gap between them: with a gap of 20 each cell grows by 10
    // towards the other. The outer edges of the first and last track stay as they are.
    if (track > 0) top -= GetTrackGap(track) / 2;
    if (track + 1 < int(m_tracks.size())) bottom += GetTrackGap(track + 1) / 2;
    const int32_t d = m_graphics.GetMetrics().barLineWidth;
    // Keeps the cell clear of the bar lines. A line width of 3 takes 2 off the left and 1 off the
    // right, so cells side by side stand 3 apart.
    return {rect.left + (d - d / 2), top, rect.right - d / 2, bottom};
}

// Joins the two corner cells by minimum and maximum, so the corners may come in either order.
// Widening adds a bar line width on both sides, which takes in the lines that the cells leave out.
KepRect CRynStaffDrawer::GetCellSpanRect(int firstBar, int firstTrack, int lastBar, int lastTrack, bool widen) const
{
    CVrxTraceScope trace(kFileId, 21);
    const KepRect a = GetCellRect(firstTrack, firstBar);
    const KepRect b = GetCellRect(lastTrack, lastBar);
    KepRect rect {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
    if (widen) {
        const int32_t d = m_graphics.GetMetrics().barLineWidth;
        rect.left -= d;
        rect.right += d;
    }
    return rect;
}

// A band is a pair of the gap since the end of the previous band and its own length, not a top and
// a bottom. For a track at offset 0 with staves at 20 and 80 and a space of 10, barDiv 0 gives
// {20, 40} and {20, 40}, one per staff; a value other than 0 and 2 gives {20, 100}, one per track.
CRynStaffDrawer::Bands CRynStaffDrawer::GetBarLineBands(uint16_t barDiv) const
{
    CVrxTraceScope trace(kFileId, 22);
    Bands bands;
    const int32_t s = GetStaffSpace();
    int32_t end = 0;
    if (barDiv == 2) {
        if (m_staffCount > 0) bands.push_back({m_stavesTop, m_stavesBottom - m_stavesTop});
        return bands;
    }
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        const CRynStaffTrack& track = *m_tracks[i];
        // A track without notation leaves the end mark alone, so the next band's gap reaches
        // across it.
        if (!track.HasNotation()) continue;
        const int32_t top = m_trackOffsets[i];
        if (barDiv == 0) {
            for (int staff = 0; staff < track.GetStaffCount(); ++staff) {
                const int32_t from = top + track.GetStaffTop(staff, s);
                bands.push_back({from - end, 4 * s});
                end = from + 4 * s;
            }
        } else {
            const int32_t from = top + track.GetStaffTop(0, s);
            const int32_t to = top + track.GetStaffTop(track.GetStaffCount() - 1, s) + 4 * s;
            bands.push_back({from - end, to - from});
            end = to;
        }
    }
    return bands;
}

// Interpolates evenly over the full bar width, clef and key included. In a bar from x 100 to 300
// that lasts 1920 ticks, tick 480 gives 150.
int32_t CRynStaffDrawer::GetTickX(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 23);
    if (m_barStarts.size() < 2) return 0;
    // The final entry is the end of the last bar and is kept out of the search, so a later tick
    // still belongs to the last bar and index + 1 stays valid. A tick before the first bar is
    // counted from bar 0.
    const auto it = std::upper_bound(m_barStarts.begin(), m_barStarts.end() - 1, tick);
    const int index = std::max(0, int(it - m_barStarts.begin()) - 1);
    // Without a shown part no bar is laid out.
    if (index >= m_barRects.GetCount()) return 0;
    const KepRect rect = m_barRects.GetAt(index);
    const int32_t length = m_barStarts[size_t(index + 1)] - m_barStarts[size_t(index)];
    if (length <= 0) return rect.left;
    return rect.left + MulDiv(rect.Width(), tick - m_barStarts[size_t(index)], length);
}
