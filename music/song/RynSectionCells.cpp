// Cells and cell ranges of a section's grid.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2163;

// Ranges exclude their end, so neighbours do not overlap: for 0 to 480 and 480 to 960 the test 480
// < 480 fails.
bool Overlaps(const KepRange& a, const KepRange& b)
{
    CVrxTraceScope trace(kFileId, 12);
    return a.first < b.last && b.first < a.last;
}
} // namespace

KepRange CRynSection::GetSegmentRange(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 13);
    const CRynSegmentArray* array = GetTrackArray(track);
    return array ? array->GetRange(segment) : KepNoneRange;
}

int CRynSection::SegmentIndexAt(int track, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 14);
    const CRynSegmentArray* array = GetTrackArray(track);
    return array ? array->IndexAt(tick) : KEP_NONE;
}

// On a bad track or segment the two outputs keep the values they came with, so callers should set
// them beforehand.
void CRynSection::GetSegmentBars(int track, int segment, int& firstBar, int& lastBar) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (!TrackOk(track, 1642))
        return;
    const CRynSegmentArray& array = *m_tracks[size_t(track)];
    if (segment < 0 || segment >= array.GetCount()) {
        AssertFail(1644);
        return;
    }
    const KepRange range = array.GetRange(segment);
    firstBar = m_bars->IndexAt(range.first);
    // The end tick belongs to the next segment. With bars of 1920 ticks, a segment from 0 to 3840
    // ends in bar 1; without the minus one it would report bar 2.
    lastBar = m_bars->IndexAt(range.last - 1);
}

// A cell is the part of a segment that lies in one bar, so a segment spanning three bars has three
// cells with the same segment index. A track or tick outside the grid quietly gives the none cell,
// whereas CellAtBar asserts on bad arguments.
RynCell CRynSection::CellAt(int track, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (track < 0 || track >= GetTrackCount())
        return kRynNoneCell;
    const int segment = m_tracks[size_t(track)]->IndexAt(tick);
    const int bar = m_bars->IndexAt(tick);
    if (segment == KEP_NONE || bar == KEP_NONE)
        return kRynNoneCell;
    return {track, segment, bar};
}

// Gives the first cell of the track in the bar, or with last set the one holding the bar's final
// tick. Both are the same cell when a single segment covers the bar.
RynCell CRynSection::CellAtBar(int track, int bar, bool last) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (!TrackOk(track, 2048))
        return kRynNoneCell;
    if (bar < 0 || bar >= GetBarCount()) {
        AssertFail(2049);
        return kRynNoneCell;
    }
    const KepRange range = m_bars->GetRange(bar);
    return {track, m_tracks[size_t(track)]->IndexAt(last ? range.last - 1 : range.first), bar};
}

// A segment from 960 to 2880 seen in the bar from 0 to 1920 gives 960 to 1920. A cell that fails
// IsCellValid gives the none range.
KepRange CRynSection::GetCellRange(const RynCell& cell) const
{
    CVrxTraceScope trace(kFileId, 15);
    if (!IsCellValid(cell.track, cell.segment, cell.bar))
        return KepNoneRange;
    KepRange range = m_tracks[size_t(cell.track)]->GetRange(cell.segment);
    range.Intersect(m_bars->GetRange(cell.bar));
    return range;
}

RynCellRange CRynSection::CellToRange(const RynCell& cell) const
{
    CVrxTraceScope trace(kFileId, 16);
    const KepRange range = GetCellRange(cell);
    if (range.IsNone())
        return kRynNoneCellRange;
    return {range.first, cell.track, range.last, cell.track};
}

// Indexes that are each in bounds are not enough: the segment and the bar must also share at least
// one tick.
bool CRynSection::IsCellValid(int track, int segment, int bar) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (track < 0 || track >= GetTrackCount() || bar < 0 || bar >= GetBarCount())
        return false;
    const CRynSegmentArray& array = *m_tracks[size_t(track)];
    if (segment < 0 || segment >= array.GetCount())
        return false;
    return Overlaps(array.GetRange(segment), m_bars->GetRange(bar));
}

// A bar line counts as a boundary even in the middle of a segment, because cells are cut at the
// bars.
bool CRynSection::IsBoundary(int track, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (track < 0 || track >= GetTrackCount())
        return false;
    return m_bars->IsBoundary(tick) || m_tracks[size_t(track)]->IsBoundary(tick);
}

// A tick already on a boundary, or one that lies in no cell, comes back unchanged. In a cell from
// 1920 to 2880, tick 2000 becomes 1920, or 2880 with end set.
int32_t CRynSection::SnapToCell(int track, int32_t tick, bool end) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (IsBoundary(track, tick))
        return tick;
    const KepRange range = GetCellRange(CellAt(track, tick));
    if (range.IsNone())
        return tick;
    return end ? range.last : range.first;
}

// The offset counts from the segment's start, and the result is the number of bar lines crossed up
// to it. With bars of 1920 ticks, a segment starting at 960 and an offset of 1000 reach tick 1960
// and give 1. Failures give 0, which looks the same as the first bar.
int CRynSection::GetBarInSegment(int track, int segment, int32_t offset) const
{
    CVrxTraceScope trace(kFileId, 5);
    const KepRange range = GetSegmentRange(track, segment);
    if (range.IsNone())
        return 0;
    if (offset < 0 || offset >= range.Length()) {
        AssertFail(2223);
        return 0;
    }
    const int firstBar = m_bars->IndexAt(range.first);
    const int lastBar = m_bars->IndexAt(range.first + offset);
    return lastBar - firstBar;
}

// KEP_NONE serves as a wildcard: all tracks, the first bar or the last bar. In a section without
// bars the last bar becomes -1, so the check below asserts and the none range is returned.
RynCellRange CRynSection::MakeCellRange(int track, int firstBar, int lastBar) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (firstBar == KEP_NONE)
        firstBar = 0;
    if (lastBar == KEP_NONE)
        lastBar = GetBarCount() - 1;
    if (firstBar < 0 || firstBar > lastBar || lastBar >= GetBarCount()) {
        AssertFail(2500);
        return kRynNoneCellRange;
    }
    const int first = track == KEP_NONE ? 0 : track;
    const int last = track == KEP_NONE ? GetTrackCount() - 1 : track;
    return {m_bars->GetStart(firstBar), first, m_bars->GetRange(lastBar).last, last};
}

// Both ends must be boundaries on each track of the range, and an end equal to the section's
// length is within bounds.
bool CRynSection::IsAlignedRange(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (range.firstTrack < 0 || range.lastTrack >= GetTrackCount() || range.lastTrack < range.firstTrack ||
        range.firstPosition < 0 || range.lastPosition > GetLength())
        return false;
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (!IsBoundary(track, range.firstPosition) || !IsBoundary(track, range.lastPosition))
            return false;
    }
    return true;
}

// Widens a range outwards to cell edges: the start can only move earlier and the end only later.
// None ranges and ranges already aligned come back as they are.
RynCellRange CRynSection::AlignRange(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (IsNoneRange(range) || IsAlignedRange(range))
        return range;
    const int32_t length = GetLength();
    if (range.firstTrack < 0 || range.firstTrack >= GetTrackCount() || range.lastTrack < range.firstTrack ||
        range.firstPosition < 0 || range.firstPosition >= length || range.firstPosition >= range.lastPosition)
        return kRynNoneCellRange;
    // A last track or end beyond the section is trimmed, whereas a first track or start outside it
    // has already been refused above.
    const int last = std::min(range.lastTrack, GetTrackCount() - 1);
    int32_t start = range.firstPosition;
    int32_t end = std::min(range.lastPosition, length);
    for (int track = range.firstTrack; track <= last; ++track) {
        // A start of 1000 inside a cell from 480 to 1920 becomes 480. The KEP_NONE checks keep a
        // failed lookup from being used as a tick on the next track.
        if (start != KEP_NONE && !IsBoundary(track, start))
            start = GetCellRange(CellAt(track, start)).first;
        if (end != KEP_NONE && !IsBoundary(track, end))
            end = GetCellRange(CellAt(track, end)).last;
    }
    if (start == KEP_NONE || end == KEP_NONE || start >= end)
        return kRynNoneCellRange;
    return {start, range.firstTrack, end, last};
}

// Partial overlap is enough; the cell need not lie wholly inside the range. An invalid cell is
// never in range.
bool CRynSection::IsCellInRange(const RynCell& cell, const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 19);
    if (cell.track < range.firstTrack || cell.track > range.lastTrack)
        return false;
    const KepRange ticks = GetCellRange(cell);
    return !ticks.IsNone() && Overlaps(ticks, {range.firstPosition, range.lastPosition});
}

// Moves by segment within the bar and crosses into the neighbouring bar at its edge. With segments
// 4 to 6 in a bar, forward from 5 gives 6, and forward from 6 gives the next bar's first cell,
// which is segment 6 again if it runs across the bar line. The none cell marks either end of the
// section.
RynCell CRynSection::StepCell(int track, int segment, int bar, bool forward) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (track < 0 || track >= GetTrackCount() || bar < 0 || bar >= GetBarCount())
        return kRynNoneCell;
    const RynCell edge = CellAtBar(track, bar, forward);
    if (segment != edge.segment)
        return {track, forward ? segment + 1 : segment - 1, bar};
    if (forward && bar + 1 < GetBarCount())
        return CellAtBar(track, bar + 1, false);
    if (!forward && bar > 0)
        return CellAtBar(track, bar - 1, true);
    return kRynNoneCell;
}

// Tries three things in turn: the cell as given, the same segment index with track and bar clamped
// into the range, and finally a search from an edge of the clamped bar. A none range stands for
// the whole section, while an unaligned one asserts.
RynCell CRynSection::ConstrainCell(const RynCell& cell, const RynCellRange& given) const
{
    CVrxTraceScope trace(kFileId, 10);
    RynCellRange range = given;
    if (IsNoneRange(range)) {
        range = {0, 0, GetLength(), GetTrackCount() - 1};
    } else if (!IsAlignedRange(range)) {
        AssertFail(2358);
        return kRynNoneCell;
    }
    if (IsCellValid(cell.track, cell.segment, cell.bar) && IsCellInRange(cell, range))
        return cell;
    const int track = std::clamp(cell.track, range.firstTrack, range.lastTrack);
    const int firstBar = m_bars->IndexAt(range.firstPosition);
    const int lastBar = m_bars->IndexAt(range.lastPosition - 1);
    const int bar = std::clamp(cell.bar, firstBar, lastBar);
    RynCell candidate {track, cell.segment, bar};
    if (IsCellValid(candidate.track, candidate.segment, candidate.bar) && IsCellInRange(candidate, range))
        return candidate;
    // An index at or beyond the bar's first segment starts the search at the bar's last cell and
    // walks back; a smaller one starts at the first and walks forward. If the bar holds segments 3
    // to 5 and only 4 is in range, a wanted segment 9 starts at 5 and settles on 4.
    const int first = CellAtBar(track, bar, false).segment;
    const bool backward = cell.segment >= first;
    candidate = CellAtBar(track, bar, backward);
    while (!candidate.IsNone() && !IsCellInRange(candidate, range)) {
        candidate = StepCell(candidate.track, candidate.segment, candidate.bar, !backward);
        // Leaving the range's bars means that the walk has missed it, so the search stops there
        // instead of running through the section.
        if (!candidate.IsNone() && (candidate.bar < firstBar || candidate.bar > lastBar)) {
            AssertFail(2400);
            return kRynNoneCell;
        }
    }
    return candidate;
}

// Once the step leaves the range, the walk goes on in the neighbouring track and wraps around. In
// tracks 2 to 4, forward from the last cell of 4 leads to the first cell of 2. The walk has no end
// of its own, so a loop over it must notice when it is back at its start.
RynCell CRynSection::NextCellInRange(const RynCellRange& range, const RynCell& cell, bool forward) const
{
    CVrxTraceScope trace(kFileId, 11);
    const RynCell next = StepCell(cell.track, cell.segment, cell.bar, forward);
    if (!next.IsNone() && IsCellInRange(next, range))
        return next;
    int track = cell.track + (forward ? 1 : -1);
    if (track > range.lastTrack)
        track = range.firstTrack;
    if (track < range.firstTrack)
        track = range.lastTrack;
    return CellAt(track, forward ? range.firstPosition : range.lastPosition - 1);
}
