/*
 * Collects a cell's place in its section into one record by asking the section for each value. The
 * time signatures and the tempo map go in as addresses, not copies, so the section has to outlive
 * the use of the record.
 */
#include "music/views/RynCellPlacement.h"

#include "music/events/RynSegment.h"
#include "music/song/RynCell.h"
#include "music/song/RynSection.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2008;
}  // namespace

SegmentPlacement RynCellPlacement(const CRynSection& section, const RynCell& cell)
{
    CVrxTraceScope trace(kFileId, 1);
    // Chord and scale cells are edited in the pattern sheet, which needs no placement.
    const int kind = cell.track >= 0 && cell.track < section.GetTrackCount() ? section.GetTrackId(cell.track) >> 8 : 0;
    // The kind is the high byte of the track id, so 0x0305 has kind 3. A track number outside the
    // section counts as kind 0.
    if (kind == 1 || kind == 3)
        AssertFail(771);
    SegmentPlacement placement;
    placement.resolution = section.GetTicksPerQuarter();
    placement.meter = section.GetMeter();
    // For a cell without a segment the record keeps its default kind.
    if (const CRynSegment* segment = section.GetSegment(cell.track, cell.segment))
        placement.segmentKind = uint8_t(segment->GetKind());
    placement.repeatSource = section.GetRepeatSegment(cell.track, cell.segment);
    placement.autostyleSource = section.GetAutostyleSegment(cell.track, cell.segment);
    placement.cellIndex = cell.segment;
    section.GetSegmentBars(cell.track, cell.segment, placement.firstBar, placement.lastBar);
    placement.sectionId = section.GetDescriptor().id;
    placement.pickupBars = section.GetDescriptor().pickupBars;
    placement.timeSigs = &section.GetTimeline();
    placement.tempoMap = &section.GetTempoMap();
    return placement;
}
