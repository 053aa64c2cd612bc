// Moves between the cells of the song grid and the ranges that cells span.
#include "music/grid/drawer/RynSectionDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSection.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
// Reserved for fault reports; nothing in this file reports one yet.
[[maybe_unused]] constexpr uint16_t kFileId = 3132;
} // namespace

// Finds the cell at a tick and, from there, the cell above, below, on the next line or at a line's
// edge, as well as the range between two cells. Moves take the start tick of the current cell,
// shift and clamp it when the line changes, and pass it to CellAtTick, which looks up the target.
// Header cells carry track -1 and the bar in both other fields. A move with nowhere to go gives
// kRynNoneCell.
RynCell CRynSectionDrawer::CellAtTick(int track, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (section_ == nullptr || tick < 0 || tick >= barStarts_.back())
        return kRynNoneCell;
    if (track == -1) {
        const int bar = section_->GetTimeline().FindBar(tick);
        return bar == KEP_NONE ? kRynNoneCell : RynCell {-1, bar, bar};
    }
    return section_->CellAt(track, tick);
}

// The kind of cell a decides the result: a header takes whole bars over all tracks, a row cell
// takes its tracks over the whole length, and an ordinary cell takes a block that includes both
// cells. The order of the two cells does not matter within a kind.
RynCellRange CRynSectionDrawer::GetCellSpanRange(const RynCell& a, const RynCell& b) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (a.IsNone() || b.IsNone()) {
        AssertFail(1973);
        return kRynNoneCellRange;
    }
    if (section_ == nullptr)
        return kRynNoneCellRange;
    const int32_t length = barStarts_.back();
    // A bar header paired with a track's label strip (a drag from one onto the other) spans
    // nothing: the empty range, not a fault.
    if (a.track == -1) {
        if (b.bar < 0 || b.bar >= barCount_ || a.bar < 0 || a.bar >= barCount_)
            return kRynNoneCellRange;
        const int low = std::min(a.bar, b.bar);
        const int high = std::max(a.bar, b.bar);
        // The end is the start of the bar after the higher one, so that bar is included: bars 3
        // and 1 span from the start of bar 1 to the start of bar 4.
        return {GetBarStart(low), 0, GetBarStart(high + 1), trackCount_ - 1};
    }
    if (a.bar == KEP_NONE) {
        if (a.track < 0 || a.track >= trackCount_ || b.track < 0 || b.track >= trackCount_)
            return kRynNoneCellRange;
        return {0, std::min(a.track, b.track), length, std::max(a.track, b.track)};
    }
    if (b.track < 0 || b.bar == KEP_NONE || !section_->IsCellValid(a.track, a.segment, a.bar)
        || !section_->IsCellValid(b.track, b.segment, b.bar)) {
        AssertFail(2002);
        return kRynNoneCellRange;
    }
    const KepRange first = section_->GetCellRange(a);
    const KepRange second = section_->GetCellRange(b);
    int32_t start = std::min(first.first, second.first);
    int32_t end = std::max(first.last, second.last);
    const int low = std::min(a.track, b.track);
    const int high = std::max(a.track, b.track);
    // Every row widens the span to its own cell boundaries, so the edges fall on cells.
    for (int track = low; track <= high; ++track) {
        const RynCell startCell = section_->CellAt(track, start);
        // The end is exclusive, so the last tick inside it is looked up; end itself could belong
        // to the following cell.
        const RynCell endCell = section_->CellAt(track, end - 1);
        if (!startCell.IsNone())
            start = std::min(start, section_->GetCellRange(startCell).first);
        if (!endCell.IsNone())
            end = std::max(end, section_->GetCellRange(endCell).last);
    }
    return {start, low, end, high};
}

// Steps one track at the cell's start tick. Moving up from track 0 does not stop at the header: in
// wrapped layout it goes to the last track of the line above, and moving down from the last track
// goes to track 0 of the line below.
RynCell CRynSectionDrawer::GetVerticalNeighbour(const RynCell& cell, bool down) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (section_ == nullptr || cell.IsNone())
        return kRynNoneCell;
    int32_t tick = cell.track == -1 ? GetBarStart(cell.bar) : section_->GetCellRange(cell).first;
    if (tick == KEP_NONE)
        return kRynNoneCell;
    int track = cell.track + (down ? 1 : -1);
    if (track >= 0 && track < trackCount_)
        return CellAtTick(track, tick);
    if (!wrapped_)
        return kRynNoneCell;
    const int line = GetLineOfBar(cell.bar);
    const int target = line + (down ? 1 : -1);
    if (target < 0 || target >= lineCount_)
        return kRynNoneCell;
    tick += GetLineShift(target, line);
    // The target line may be shorter. With a line from 7680 to 11520, a shifted tick of 13440
    // becomes 11519, its last tick.
    tick = std::clamp(tick, GetLineTick(target, false), GetLineTick(target, true) - 1);
    return CellAtTick(down ? 0 : trackCount_ - 1, tick);
}

// Keeps the track, including -1, so a header cell leads to a header cell. A cell without a valid
// bar, such as a whole-row cell, has no line to start from and gives none.
RynCell CRynSectionDrawer::GetLineNeighbour(const RynCell& cell, bool next) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (section_ == nullptr || cell.IsNone() || cell.bar < 0 || cell.bar >= barCount_)
        return kRynNoneCell;
    const int line = GetLineOfBar(cell.bar);
    const int target = line + (next ? 1 : -1);
    if (target < 0 || target >= lineCount_)
        return kRynNoneCell;
    int32_t tick = cell.track == -1 ? GetBarStart(cell.bar) : section_->GetCellRange(cell).first;
    tick += GetLineShift(target, line);
    tick = std::clamp(tick, GetLineTick(target, false), GetLineTick(target, true) - 1);
    return CellAtTick(cell.track, tick);
}

RynCell CRynSectionDrawer::GetLineEdgeCell(int track, int line, bool last) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (section_ == nullptr || line < 0 || line >= lineCount_)
        return kRynNoneCell;
    // A line's end tick is exclusive and may belong to the next line, hence the minus one for the
    // last cell.
    return CellAtTick(track, last ? GetLineTick(line, true) - 1 : GetLineTick(line, false));
}
