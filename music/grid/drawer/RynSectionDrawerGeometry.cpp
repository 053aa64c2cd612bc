// Rectangles and hit tests of the song grid.
#include "music/grid/drawer/RynSectionDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/grid/drawer/GridRects.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
// Reserved for fault reports; nothing in this file reports one yet.
[[maybe_unused]] constexpr uint16_t kFileId = 3131;
} // namespace

// Turns bars, tracks and ticks into rectangles, and points back into cells, ticks and segment
// boundaries. A line of bars has a header row, which counts as row -1, with the track rows below
// it and a marker row above it. Rectangles start from the stored bar columns and line rects, which
// are unscrolled; the methods that take a scroll offset subtract it at the end. Hit tests run the
// other way, from the line to the bar and row, and then to a tick and the segment holding it. Tick
// spans are half-open, so the last tick inside a span is its end minus one.
KepRect CRynSectionDrawer::GetLineRect(int line) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (line < 0 || line >= lineCount_) {
        AssertFail(1260);
        return {};
    }
    return lineRects_.GetAt(line);
}

// The stored column starts at the header row, and part moves only its top: 0 drops the header and
// leaves the track rows, 1 keeps the column as stored, 2 adds the marker row above. A bad bar or
// part asserts and gives an empty rect.
KepRect CRynSectionDrawer::GetBarRect(int bar, int part) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (bar < 0 || bar >= barCount_ || part < 0 || part > 2) {
        AssertFail(1259);
        return {};
    }
    KepRect rect = barRects_.GetAt(bar);
    if (part == 0)
        rect.top += rowHeight_;
    else if (part == 2)
        rect.top -= rowHeight_;
    return rect;
}

// Row -1 gives the header row, because (row + 1) is then 0, and DrawBarHeaders relies on that.
// With a row height of 20 and a column top of 100, track 0 covers 120 to 140.
KepRect CRynSectionDrawer::GetCellRect(int row, int bar) const
{
    CVrxTraceScope trace(kFileId, 3);
    KepRect rect = GetBarRect(bar, 1);
    rect.top += (row + 1) * rowHeight_;
    rect.bottom = rect.top + rowHeight_;
    return rect;
}

KepRect CRynSectionDrawer::GetHeaderBandRect(int bar) const
{
    CVrxTraceScope trace(kFileId, 4);
    KepRect rect = GetBarRect(bar, 1);
    // The bottom has to be set before the top moves up, since both are measured from the header's
    // top. The result is two rows high: marker row and header row.
    rect.bottom = rect.top + rowHeight_;
    rect.top -= rowHeight_;
    return rect;
}

KepRect CRynSectionDrawer::GetBarNumberRect(int bar) const
{
    CVrxTraceScope trace(kFileId, 5);
    const KepRect column = GetBarRect(bar, 1);
    KepRect rect;
    // Centres a square of one row height on the bar's left edge, not on the bar. With a row height
    // of 20 and a left edge of 100 it runs from 91 to 111.
    rect.left = column.left - rowHeight_ / 2 + 1;
    rect.right = rect.left + rowHeight_;
    rect.top = column.top + MulDiv(30, rowHeight_, 100) / 4;
    rect.bottom = rect.top + rowHeight_;
    return rect;
}

KepRect CRynSectionDrawer::GetMarkerRect(int bar) const
{
    CVrxTraceScope trace(kFileId, 6);
    KepRect rect = GetBarRect(bar, 2);
    rect.bottom = rect.top + rowHeight_;
    const int last = GetLineBar(GetLineOfBar(bar), false);
    const CRynControlArray& bars = section_->GetBarArray();
    // The strip grows over the following bars until one has a label, substyle or key of its own,
    // and stops at the end of the line, because the next line's bars lie elsewhere.
    for (int next = bar + 1; next <= last; ++next) {
        if (!bars.GetMarkerLabel(next).empty() || bars.GetMarkerSubstyle(next) != 0 || bars.GetMarkerKey(next) != 0)
            break;
        rect.right = barRects_.GetAt(next).right;
    }
    return rect;
}

// Scales the tick linearly over the column: a bar at x 100, 200 wide, starting at tick 1920 and
// 1920 long puts tick 2400 at 150. A bar without length gives its left edge instead of dividing by
// zero.
int32_t CRynSectionDrawer::XOfTick(int bar, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 7);
    const KepRect& column = barRects_.GetAt(bar);
    const int32_t length = GetBarLength(bar);
    return column.left + (length > 0 ? MulDiv(column.Width(), tick - GetBarStart(bar), length) : 0);
}

// Narrows the full cell to the part of the bar that the segment covers. In a bar of ticks 0 to
// 1920 at x 100 with width 200, a segment from 480 to 960 gets 150 to 200.
KepRect CRynSectionDrawer::GetSegmentCellRect(const RynCell& cell) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (section_ == nullptr || cell.track < 0 || cell.track >= trackCount_ || cell.bar < 0 || cell.bar >= barCount_)
        return {};
    KepRect rect = GetCellRect(cell.track, cell.bar);
    const KepRange span = section_->GetSegmentRange(cell.track, cell.segment);
    const int32_t barStart = GetBarStart(cell.bar);
    const int32_t barEnd = GetBarStart(cell.bar + 1);
    const int32_t left = rect.left;
    if (span.first > barStart)
        rect.left = left + MulDiv(rect.Width(), span.first - barStart, barEnd - barStart);
    // Measured from the saved left edge and the stored column width, because rect.left may have
    // moved already and rect.Width() would then be too small.
    if (span.last < barEnd)
        rect.right = left + MulDiv(barRects_.GetAt(cell.bar).Width(), span.last - barStart, barEnd - barStart);
    return rect;
}

KepRect CRynSectionDrawer::GetRangeRect(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (section_ == nullptr || IsNoneRange(range) || range.lastPosition <= range.firstPosition)
        return {};
    const CRynTimeSigArray& timeline = section_->GetTimeline();
    const int first = timeline.FindBar(range.firstPosition);
    // lastPosition is exclusive. A range that ends exactly on a bar line must find the bar before
    // that line, not the one after it.
    const int last = timeline.FindBar(range.lastPosition - 1);
    // One rectangle cannot cover a line break, so a range whose ends lie on different lines gives
    // an empty rect.
    if (first == KEP_NONE || last == KEP_NONE || first >= barCount_ || last >= barCount_
        || GetLineOfBar(first) != GetLineOfBar(last))
        return {};
    KepRect rect;
    rect.left = XOfTick(first, range.firstPosition);
    rect.right = XOfTick(last, range.lastPosition) + 1;
    const KepRect column = barRects_.GetAt(first);
    // Track -1 stands for the bar rows: its top is the marker row's, one row above the header.
    rect.top = range.firstTrack < 0 ? column.top - rowHeight_ : column.top + (range.firstTrack + 1) * rowHeight_;
    // The 2 counts the header row and the last track itself. With a row height of 20 and a column
    // top of 100, tracks 1 to 2 run from 140 to 180.
    rect.bottom = column.top + (range.lastTrack + 2) * rowHeight_;
    return rect;
}

// Adds one scrolled rect per bar of the segment, so index i belongs to bar firstBar + i. The three
// index outputs refer to that list and stay KEP_NONE when no cell matches. section_ is used
// without a test, so the caller must have checked it.
int CRynSectionDrawer::GetSegmentCells(CKepRectArray& rects, int& firstSelected, int& lastSelected, int& current,
                                       int track, int segment, int32_t scrollX, int32_t scrollY,
                                       const RynCell& currentCell, const RynCellRange& selection) const
{
    CVrxTraceScope trace(kFileId, 10);
    rects.RemoveAll();
    firstSelected = lastSelected = current = KEP_NONE;
    int firstBar = 0;
    int lastBar = 0;
    section_->GetSegmentBars(track, segment, firstBar, lastBar);
    const bool rowSelected = !IsNoneRange(selection) && track >= selection.firstTrack && track <= selection.lastTrack;
    for (int bar = firstBar; bar <= lastBar && bar < barCount_; ++bar) {
        KepRect rect = GetSegmentCellRect({track, segment, bar});
        rect.top += 1;
        rects.Add(gridrect::Offset(rect, -scrollX, -scrollY));
        const int index = rects.GetCount() - 1;
        const RynCell cell {track, segment, bar};
        if (cell == currentCell)
            current = index;
        if (rowSelected && section_->IsCellInRange(cell, selection)) {
            lastSelected = index;
            if (firstSelected == KEP_NONE)
                firstSelected = index;
        }
    }
    return rects.GetCount();
}

// Gives one span from the first to the last bar that meets the area. With four bars to a line, a
// narrow area crossing bars 1 and 5 gives 1 to 5, so bars between them may lie outside the area.
bool CRynSectionDrawer::GetVisibleBars(const KepRect& area, int32_t scrollX, int32_t scrollY, int& first,
                                       int& last) const
{
    CVrxTraceScope trace(kFileId, 11);
    first = last = KEP_NONE;
    for (int line = 0; line < lineCount_; ++line) {
        KepRect band = gridrect::Offset(lineRects_.GetAt(line), -scrollX, -scrollY);
        // The band grows by the marker row above and by one pixel at the right and bottom, where
        // frame lines reach past the rect. Without this, a repaint of just those pixels would find
        // no bars.
        band.top -= rowHeight_;
        band.right += 1;
        band.bottom += 1;
        if (!gridrect::Meets(band, area))
            continue;
        for (int bar = GetLineBar(line, true); bar <= GetLineBar(line, false); ++bar) {
            KepRect rect = gridrect::Offset(GetBarRect(bar, 2), -scrollX, -scrollY);
            rect.right += 1;
            rect.bottom += 1;
            if (!gridrect::Meets(rect, area))
                continue;
            if (first == KEP_NONE)
                first = bar;
            last = bar;
        }
    }
    return first != KEP_NONE;
}

int CRynSectionDrawer::LineAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 12);
    const std::vector<int32_t>& tops = lineTops_.GetArray();
    auto it = std::upper_bound(tops.begin(), tops.end(), y);
    if (it == tops.begin())
        return KEP_NONE;
    const int line = int(it - tops.begin()) - 1;
    return gridrect::Contains(lineRects_.GetAt(line), x, y) ? line : KEP_NONE;
}

int CRynSectionDrawer::BarAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 13);
    const int line = LineAtPoint(x, y);
    if (line == KEP_NONE)
        return KEP_NONE;
    for (int bar = GetLineBar(line, true); bar <= GetLineBar(line, false); ++bar) {
        const KepRect& rect = barRects_.GetAt(bar);
        if (x >= rect.left && x < rect.right)
            return bar;
    }
    // The columns of a line are expected to cover its whole rect, so a point inside the line but
    // in no bar is reported as a fault.
    AssertFail(1258);
    return KEP_NONE;
}

// Gives -1 for the header row and 0 for the first track. The row is not limited to trackCount_
// here; HitTestCell does that.
int CRynSectionDrawer::RowAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 14);
    const int line = LineAtPoint(x, y);
    if (line == KEP_NONE)
        return KEP_NONE;
    return (y - lineRects_.GetAt(line).top) / rowHeight_ - 1;
}

int32_t CRynSectionDrawer::TrackRowsTop(int line) const {
    CVrxTraceScope trace(kFileId, 15);
    return lineRects_.GetAt(line).top + rowHeight_;
}

// Yields three kinds of cell: a row cell with only the track set, a header cell {-1, bar, bar},
// and an ordinary {row, segment, bar}. GetCellSpanRange tells them apart by the same fields. On a
// miss the cell is kRynNoneCell.
bool CRynSectionDrawer::HitTestCell(RynCell& cell, int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 16);
    cell = kRynNoneCell;
    if (section_ == nullptr || barCount_ == 0)
        return false;
    // The row-select strip left of bar 0.
    const KepRect first = GetBarRect(0, 0);
    if (x >= first.left - rowHeight_ && x < first.left && y >= first.top && y < first.bottom) {
        cell.track = (y - first.top) / rowHeight_;
        return true;
    }
    const int bar = BarAtPoint(x, y);
    const int row = RowAtPoint(x, y);
    if (bar == KEP_NONE || row == KEP_NONE || row >= trackCount_)
        return false;
    if (row < 0) {
        cell = {-1, bar, bar};
        return true;
    }
    const KepRect& column = barRects_.GetAt(bar);
    // A quarter is two eighth widths wide: with 480 ticks per quarter and an eighth width of 20, a
    // point 30 pixels into the bar is 360 ticks in.
    const int32_t tick = GetBarStart(bar)
                         + MulDiv(x - column.left, section_->GetTicksPerQuarter(), 2 * eighthWidth_);
    // Held to the bar's last tick, so that a point near the right edge cannot pick a segment that
    // starts in the next bar.
    const int segment = section_->SegmentIndexAt(row, std::min(tick, GetBarStart(bar + 1) - 1));
    if (segment == KEP_NONE)
        return false;
    cell = {row, segment, bar};
    return true;
}

int32_t CRynSectionDrawer::TickAtPoint(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 17);
    int bar = BarAtPoint(x, y);
    // A second try one pixel to the left lets the right edge of a line count. The offset from
    // column.left is then the full width, which gives the tick where the bar ends.
    if (bar == KEP_NONE)
        bar = BarAtPoint(x - 1, y);
    if (bar == KEP_NONE)
        return KEP_NONE;
    const KepRect& column = barRects_.GetAt(bar);
    return GetBarStart(bar) + MulDiv(GetBarLength(bar), x - column.left, column.Width());
}

int32_t CRynSectionDrawer::GetTickX(int32_t tick, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (section_ == nullptr || barCount_ == 0 || tick < 0 || tick > barStarts_.back())
        return -1;
    int bar = section_->GetTimeline().FindBar(tick);
    if (bar == KEP_NONE || bar >= barCount_)
        return -1;
    const KepRect& column = barRects_.GetAt(bar);
    // A bar start that opens a line is also the end of the line before. When y lies above the
    // bar's column, the position is shown at the right edge of the previous bar; another tick has
    // no place up there and gives -1.
    if (y < column.top) {
        if (tick != GetBarStart(bar) || bar == 0)
            return -1;
        --bar;
        return barRects_.GetAt(bar).right;
    }
    return XOfTick(bar, tick);
}

bool CRynSectionDrawer::IsHarmonyTrack(int track) const
{
    CVrxTraceScope trace(kFileId, 19);
    const CRynSegmentArray* array = section_->GetTrackArray(track);
    return array != nullptr && (array->GetKind() == 1 || array->GetKind() == 3);
}

// Looks for a segment boundary of a harmony track within tolerance of x. On success, boundary is
// its tick, and range holds the lowest and highest tick it may move to and the adjacent tracks
// that share it.
bool CRynSectionDrawer::HitTestBoundary(RynCellRange& range, int32_t& boundary, int32_t x, int32_t y,
                                        const RynCellRange& selection, int32_t tolerance) const
{
    CVrxTraceScope trace(kFileId, 20);
    range = kRynNoneCellRange;
    boundary = KEP_NONE;
    if (section_ == nullptr)
        return false;
    int line = KEP_NONE;
    for (int i = 0; i < lineCount_; ++i) {
        KepRect rect = lineRects_.GetAt(i);
        rect.left -= tolerance;
        rect.right += tolerance;
        if (gridrect::Contains(rect, x, y)) {
            line = i;
            break;
        }
    }
    if (line == KEP_NONE)
        return false;
    const KepRect lineRect = lineRects_.GetAt(line);
    const int track = (y - lineRect.top) / rowHeight_ - 1;
    if (track < 0 || track >= trackCount_ || !IsHarmonyTrack(track))
        return false;
    const int32_t lineStart = GetLineTick(line, false);
    const int32_t lineEnd = GetLineTick(line, true);
    auto tickAt = [&](int32_t px) {
        // Pixels beyond the line's ends are pulled onto it, so the tolerance margin outside the
        // line still maps to its first or last bar.
        px = std::clamp(px, lineRect.left, lineRect.right - 1);
        int bar = GetLineBar(line, true);
        while (bar < GetLineBar(line, false) && px >= barRects_.GetAt(bar).right)
            ++bar;
        const KepRect& column = barRects_.GetAt(bar);
        return GetBarStart(bar) + MulDiv(GetBarLength(bar), px - column.left, column.Width());
    };
    const int32_t low = std::clamp(tickAt(x - tolerance), lineStart, lineEnd);
    const int32_t high = std::clamp(tickAt(x + tolerance), lineStart, lineEnd - 1);
    const int before = section_->SegmentIndexAt(track, low);
    const int after = section_->SegmentIndexAt(track, high);
    // The two probes must fall in neighbouring segments. The same index means no boundary between
    // them, and a larger step means several boundaries, with no single one to take.
    if (before == KEP_NONE || after != before + 1)
        return false;
    const int32_t tick = section_->GetSegmentRange(track, after).first;
    int firstTrack = track;
    int lastTrack = track;
    // Neighbouring harmony tracks with a boundary at the same tick join in; the first track
    // without one ends the run, so the tracks stay adjacent.
    while (firstTrack > 0 && IsHarmonyTrack(firstTrack - 1) && section_->IsBoundary(firstTrack - 1, tick))
        --firstTrack;
    while (lastTrack + 1 < trackCount_ && IsHarmonyTrack(lastTrack + 1) && section_->IsBoundary(lastTrack + 1, tick))
        ++lastTrack;
    // Segments on both sides keep at least a sixth of a quarter, 80 ticks at 480 per quarter.
    // Between segments 0 to 480 and 480 to 960 the boundary may then move from 80 to 880.
    const int32_t minimum = MulDiv(section_->GetTicksPerQuarter(), 1, 6);
    int32_t lowest = tick == lineStart ? KEP_NONE : lineStart;
    int32_t highest = tick == lineEnd ? INT32_MAX : lineEnd;
    for (int t = firstTrack; t <= lastTrack; ++t) {
        const int next = section_->SegmentIndexAt(t, tick);
        const KepRange previous = section_->GetSegmentRange(t, next - 1);
        lowest = std::max(lowest, previous.first + minimum);
        KepRange following = section_->GetSegmentRange(t, next);
        // With the boundary strictly inside the selection, the room to the right reaches to the
        // end of the last selected segment instead of the next one only.
        if (!IsNoneRange(selection) && t >= selection.firstTrack && t <= selection.lastTrack
            && tick > selection.firstPosition && tick < selection.lastPosition) {
            const int ending = section_->SegmentIndexAt(t, selection.lastPosition - 1);
            following.last = section_->GetSegmentRange(t, ending).last;
        }
        highest = std::min(highest, following.last - minimum);
    }
    if (lowest > highest)
        return false;
    range = {lowest, firstTrack, highest, lastTrack};
    boundary = tick;
    return true;
}
