/*
 * Turns the accompaniment a style gives for a cell range into paste data and pastes it as one
 * undoable edit. Build copies the bars under the range, then lets the style fill one new segment
 * per suitable track and splits it at bar starts. PasteStyle relies on Build leaving the track
 * list empty when there is nothing to paste.
 */
#include "music/compiler/RynPasteStyleData.h"

#include "music/basics/PartKindTraits.h"
#include "music/compiler/RynStyle.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynStyleContext.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynControlArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2319;
}  // namespace

void CRynPasteStyleData::Build(const CRynSection& section, const RynCellRange& range, const CRynStyle& style,
                               const RynPasteStyleValues& values, bool merge)
{
    CVrxTraceScope trace(kFileId, 1);
    Clear();
    const int32_t start = range.firstPosition;
    const int32_t end = range.lastPosition;
    const CRynControlArray& sectionBars = section.GetBarArray();
    const int firstBar = sectionBars.IndexAt(start);
    // The end is exclusive, so the last bar is looked up one position before it; a range that ends
    // on a bar line does not take in the next bar.
    const int lastBar = sectionBars.IndexAt(end - 1);
    if (end <= start || firstBar < 0 || lastBar < firstBar)
        return;
    bars = std::make_unique<CRynControlArray>();
    for (int b = firstBar; b <= lastBar; ++b)
        bars->Add(*sectionBars.GetAt(b));
    firstTargetBar = firstBar;
    pastePosition = start;
    offset = 0;
    extendsPastEnd = 0;
    singleCell = 0;
    pasteBars = 0;
    length = end - start;
    pasteMode = merge ? kMerge : kReplace;

    for (int track = range.firstTrack; track <= range.lastTrack && track < section.GetTrackCount(); ++track) {
        const RynPartRecord* part = section.GetParts().Lookup(section.GetTrackId(track));
        if (part == nullptr || !KindHasAutostyle(GetKindTraits(RynTrackKind(part->trackId)))
            || style.FindStylePartFor(part) == nullptr)
            continue;
        RynStyleContext context;
        section.FillStyleContext(context, track);
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        std::unique_ptr<CRynSegment> cell = array.CreateSegment();
        cell->SetLength(length, context.resolution);
        style.PasteToSegment(*cell, context, start, end, values.code, values.fitRange, values.loop, values.melody);
        RynPasteTrack record;
        record.partId = part->trackId;
        record.partName = part->name;
        // Marks an edge of the range that falls within one of the track's cells rather than
        // between two.
        record.startInside = array.IsBoundary(start) ? 0 : 1;
        record.endInside = array.IsBoundary(end) ? 0 : 1;
        record.cells = array.CreateLike();
        record.cells->Add(*cell);
        // The first bar is left out because it starts at or before the range. Split points are
        // relative to the range: with start 480, a bar at 1920 splits at 1440.
        for (int b = firstBar + 1; b <= lastBar; ++b) {
            const int32_t barStart = sectionBars.GetStart(b);
            if (array.IsBoundary(barStart))
                record.cells->SplitAt(barStart - start);
        }
        // targetIds and tracks grow together, so entry i of one belongs to entry i of the other.
        targetIds.push_back(part->trackId);
        tracks.push_back(std::move(record));
    }
    trackCount = int32_t(tracks.size());
}

RynCellRange CRynPasteStyleData::PasteStyle(CRynSection& section, CRynUndoManager& undo, uint16_t zoneId,
                                            const RynCellRange& area, const CRynStyle& style,
                                            const RynPasteStyleValues& values, bool merge)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynPasteStyleData data;
    data.Build(section, area, style, values, merge);
    // Returning before the transaction opens keeps an empty step out of the undo history.
    if (data.tracks.empty())
        return kRynNoneCellRange;
    undo.BeginTransaction(kUndoCode, zoneId, kRynNoneCell, area, nullptr);
    // The paste answers what changed; the selection afterwards is the pasted area.
    RynCellRange pasted;
    section.Paste(data, pasted);
    undo.EndTransaction(zoneId, kRynNoneCell, pasted, nullptr);
    return pasted;
}
