// Edits that put segments into tracks: one cell, a whole track, a harmony boundary, a paste.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynPasteData.h"
#include "music/song/RynSectionEdit.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <functional>
#include <typeinfo>

namespace {
// Replaces cells in a section's tracks and brings the dependent data back in line. The edits share
// one path: BeginEdit opens a scope, the old content is recorded for undo, the array is changed,
// FinishFollowUp may widen the result, and RebuildAfter works from what the scope marks as
// changed. SetEditedSegment narrows an editor's change to the bars that differ and otherwise falls
// back on SetSegment, while both SetTrackArray forms go through ReplaceTrackArray. Paste may also
// add or merge bars, and then rebuilds all renderings instead.
constexpr uint16_t kFileId = 2166;
} // namespace

// A bad track, a bad index or a segment of the wrong class is refused before the scope opens, so a
// refused call changes nothing and returns the none range.
RynCellRange CRynSection::SetSegment(int track, int segment, const CRynSegment& replacement)
{
    CVrxTraceScope trace(kFileId, 1);
    if (!TrackOk(track, 1814))
        return kRynNoneCellRange;
    CRynSegmentArray& array = *m_tracks[size_t(track)];
    if (segment < 0 || segment >= array.GetCount()) {
        AssertFail(1817);
        return kRynNoneCellRange;
    }
    if (!array.IsOfSegmentClass(&replacement)) {
        AssertFail(1818);
        return kRynNoneCellRange;
    }
    EditScope scope;
    BeginEdit(scope, track, track);
    // Has to come before SetAt, while the array still holds the old cell that undo needs.
    RecordSegment(track, segment);
    array.SetAt(segment, replacement);
    RynCellRange result = kRynNoneCellRange;
    // Asked for after the store, so that it answers for the cell as it now stands. Repeats of this
    // cell play its content, so the range to report can reach past the cell.
    const KepRange changed = array.GetRepeatRange(segment);
    IncludeSpanOnTrack(result, changed, track);
    FinishFollowUp(scope, changed.first, changed.last, result);
    scope.harmonyChanged = IsHarmonyTrack(track);
    scope.repeatTracks.push_back(track);
    RebuildAfter(scope, result);
    m_modified = true;
    return result;
}

namespace {
// Whether the two segments hold the same events from offset from to offset to, flags aside.
bool SameEvents(const CRynSegment& a, const CRynSegment& b, int32_t from, int32_t to)
{
    CVrxTraceScope trace(kFileId, 8);
    int i = a.FindTime(from);
    int j = b.FindTime(from);
    // Walks both segments in step. The end offset is exclusive, so an event exactly at to belongs
    // to the next bar. Two empty stretches are equal, and simultaneous events in a different order
    // count as a difference.
    for (;; ++i, ++j) {
        const bool aDone = i >= a.GetCount() || a.GetTime(i) >= to;
        const bool bDone = j >= b.GetCount() || b.GetTime(j) >= to;
        if (aDone || bDone)
            return aDone && bDone;
        if (a.GetTime(i) != b.GetTime(j))
            return false;
        // Copies, so that clearing the flags for the comparison leaves both segments untouched.
        CKepEventKernel left = *a.GetEvent(i);
        CKepEventKernel right = *b.GetEvent(j);
        left.ClearFlags();
        right.ClearFlags();
        if (!left.IsEqual(right))
            return false;
    }
}
} // namespace

// Keeps the style on the untouched bars of an autostyle cell by cutting out the edited bars as an
// events cell. With a cell of four 576-tick bars at index 0 and a change in the second bar, the
// track gets cells 0 to 576, 576 to 1152 and 1152 to 2304, and edited becomes 1. On return edited
// is the index of the cell that holds the edit.
RynCellRange CRynSection::SetEditedSegment(int track, int segment, const CRynSegment& replacement, int& edited)
{
    CVrxTraceScope trace(kFileId, 5);
    edited = segment;
    if (!TrackOk(track, 1814) || segment < 0 || segment >= m_tracks[size_t(track)]->GetCount())
        return SetSegment(track, segment, replacement);
    CRynSegmentArray& array = *m_tracks[size_t(track)];
    const CRynSegment& cell = *array.GetAt(segment);
    // Only an events segment of the same length and class can be compared bar by bar with what the
    // style played; anything else replaces the cell whole.
    if (cell.GetFillMode() != CRynSegment::kFillAutostyle || replacement.GetFillMode() != CRynSegment::kFillEvents ||
        replacement.GetLength() != cell.GetLength() || !array.IsOfSegmentClass(&replacement))
        return SetSegment(track, segment, replacement);
    // What the cell played, as the editor took it over: the bars still equal to it keep the style.
    std::unique_ptr<CRynSegment> played = array.CreateSegment();
    played->SetLength(cell.GetLength(), cell.GetResolution());
    const CRynSegment* rendering = GetAutostyleSegment(track, segment);
    const CRynSegment& blank = *played;
    // Without a usable rendering played stays blank, so each bar in which the replacement has
    // events counts as edited.
    if (rendering != nullptr && typeid(*rendering) == typeid(blank) && !rendering->IsEmpty())
        played->FillFrom(rendering, false);
    const KepRange span = array.GetRange(segment);
    int32_t first = KEP_NONE;
    int32_t end = KEP_NONE;
    for (int bar = m_bars->IndexAt(span.first); bar != KEP_NONE && bar < m_bars->GetCount(); ++bar) {
        KepRange piece = m_bars->GetRange(bar);
        if (piece.first >= span.last)
            break;
        // A cell may begin or end inside a bar, in which case only the covered part is compared.
        // Bar ranges are section positions, hence the subtraction of span.first to get offsets in
        // the cell.
        piece.Intersect(span);
        if (SameEvents(*played, replacement, piece.first - span.first, piece.last - span.first))
            continue;
        if (first == KEP_NONE)
            first = piece.first;
        // Only the outer limits are kept: with changes in bars 2 and 4, bar 3 goes into the events
        // cell too, though it is unchanged.
        end = piece.last;
    }
    // With no differing bar, or with changes reaching both ends, there is nothing to split off and
    // the replacement takes the whole cell.
    if (first == KEP_NONE || (first == span.first && end == span.last))
        return SetSegment(track, segment, replacement);

    EditScope scope;
    BeginEdit(scope, track, track);
    // The whole track is recorded, not one segment, because the splits change the number of cells.
    RecordTrack(track);
    // Read before the splits, since cell refers into the array they alter.
    const int32_t resolution = cell.GetResolution();
    if (first > span.first)
        array.SplitAt(first);
    if (end < span.last)
        array.SplitAt(end);
    // Looked up again because a split at first moves the edited bars to a later index.
    edited = array.IndexAt(first);
    // The edited bars as a cell of their own, durations cut to its length as Split cuts them.
    std::unique_ptr<CRynSegment> piece = array.CreateSegment();
    piece->SetLength(end - first, resolution);
    for (int k = replacement.FindTime(first - span.first);
         k < replacement.GetCount() && replacement.GetTime(k) < end - span.first; ++k) {
        CKepEventKernel event = *replacement.GetEvent(k);
        if (RynHasDuration(event.GetType()) && RynGetDuration(event) > piece->GetLength())
            RynSetValue(event, RYN_ATTR_DURATION, piece->GetLength());
        // Offsets are rebased to the new cell: with first at 576 in a cell starting at 0, an event
        // at 600 lands at 24.
        piece->Insert(replacement.GetTime(k) - (first - span.first), &event, false);
    }
    piece->SetFillMode(CRynSegment::kFillEvents);
    array.SetAt(edited, *piece);
    RynCellRange result = kRynNoneCellRange;
    IncludeSpanOnTrack(result, span, track);
    FinishFollowUp(scope, span.first, span.last, result);
    scope.harmonyChanged = IsHarmonyTrack(track);
    // Renderings are matched to cells by index, and the splits shift the indexes, so autostyles
    // need rebuilding as well as repeats.
    RynSectionEdit::AddOnce(scope.autostyleTracks, track);
    RynSectionEdit::AddOnce(scope.repeatTracks, track);
    RebuildAfter(scope, result);
    m_modified = true;
    return result;
}

RynCellRange CRynSection::SetTrackArray(int track, const CRynSegmentArray& replacement)
{
    CVrxTraceScope trace(kFileId, 2);
    return ReplaceTrackArray(track, replacement, [&](CRynSegmentArray& array) { array.CopyFrom(replacement); });
}

// The replacement is emptied into the track only if ReplaceTrackArray accepts it; after a refusal
// it still holds its cells.
RynCellRange CRynSection::SetTrackArray(int track, CRynSegmentArray&& replacement)
{
    CVrxTraceScope trace(kFileId, 6);
    return ReplaceTrackArray(track, replacement, [&](CRynSegmentArray& array) { array.TakeFrom(replacement); });
}

// Shared by the copying and the taking form, which differ only in store. The store runs after the
// checks and after the old track is recorded, so a refusal leaves both arrays as they were.
RynCellRange CRynSection::ReplaceTrackArray(int track, const CRynSegmentArray& replacement,
                                            const std::function<void(CRynSegmentArray&)>& store)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!TrackOk(track, 1871))
        return kRynNoneCellRange;
    CRynSegmentArray& array = *m_tracks[size_t(track)];
    if (typeid(array) != typeid(replacement)) {
        AssertFail(1873);
        return kRynNoneCellRange;
    }
    EditScope scope;
    BeginEdit(scope, track, track);
    RecordTrack(track);
    store(array);
    // Measured after the store, so the range has the length of the new content.
    RynCellRange result {0, track, array.GetTotalLength(), track};
    FinishFollowUp(scope, 0, array.GetTotalLength(), result);
    scope.harmonyChanged = IsHarmonyTrack(track);
    scope.repeatTracks.push_back(track);
    RebuildAfter(scope, result);
    m_modified = true;
    return result;
}

// Moves the boundary at move.tick by move.delta on harmony tracks: the cell before it grows and a
// giver cell shrinks by the same amount, which keeps the track length. With 576-tick cells and a
// delta of 144 they become 720 and 432; a negative delta works the other way round. The delta must
// leave both cells a positive length.
RynCellRange CRynSection::MoveBoundary(const RynBoundaryMove& move, const RynCellRange& selection)
{
    CVrxTraceScope trace(kFileId, 3);
    RynCellRange result {move.tick, move.firstTrack, move.tick, move.lastTrack};
    EditScope scope;
    BeginEdit(scope, move.firstTrack, move.lastTrack);
    KepRange span = KepNoneRange;
    for (int track = move.firstTrack; track <= move.lastTrack; ++track) {
        if (!TrackOk(track, 1946) || !IsHarmonyTrack(track)) {
            AssertFail(1946);
            continue;
        }
        CRynSegmentArray& array = *m_tracks[size_t(track)];
        const int after = array.IndexAt(move.tick, true);
        // At the start of the track there is no cell before the boundary to take the time.
        if (after == KEP_NONE || after == 0)
            continue;
        const int before = after - 1;
        int giver = after;
        // Inside a selection its last cell gives the time, so the cells between keep their lengths
        // and shift by delta. The selection's end is exclusive, hence the minus 1; as it lies
        // beyond the tick, the giver can't come before the boundary.
        if (track >= selection.firstTrack && track <= selection.lastTrack && move.tick >= selection.firstPosition &&
            move.tick < selection.lastPosition)
            giver = array.IndexAt(selection.lastPosition - 1);
        if (giver == KEP_NONE)
            continue;
        IncludeSpanOnTrack(result, array.GetRepeatRange(before), track);
        IncludeSpanOnTrack(result, array.GetRepeatRange(giver), track);
        // Taken before the lengths change, but still right afterwards: the start of the first cell
        // and the end of the giver stay where they are.
        span = array.GetRange(before);
        span.Union(array.GetRange(giver));
        RecordTrack(track);
        std::unique_ptr<CRynSegment> longer = array.CreateSegment();
        longer->Copy(*array.GetAt(before), true);
        longer->SetLength(longer->GetLength() + move.delta, longer->GetResolution());
        std::unique_ptr<CRynSegment> shorter = array.CreateSegment();
        shorter->Copy(*array.GetAt(giver), true);
        shorter->SetLength(shorter->GetLength() - move.delta, shorter->GetResolution());
        array.SetAt(before, *longer);
        array.SetAt(giver, *shorter);
    }
    // The span is still none if no track had a boundary to move, and then there is nothing to
    // follow up.
    if (!span.IsNone())
        FinishFollowUp(scope, span.first, span.last, result);
    m_modified = true;
    scope.harmonyChanged = true;
    RebuildAfter(scope, result);
    return result;
}

RynCellRange CRynSection::Paste(const CRynPasteData& data, RynCellRange& target)
{
    CVrxTraceScope trace(kFileId, 4);
    target = kRynNoneCellRange;
    RynCellRange result = kRynNoneCellRange;
    const CRynControlArray* dataBars = data.bars.get();
    const int dataBarCount = dataBars ? dataBars->GetCount() : 0;
    int32_t pasteStart = 0;
    bool barsAdded = false;
    // Adds the data's bars from index first on, one insertion per run of equal meters.
    const auto addBars = [&](int atBar, int first) {
        int bar = atBar;
        // Meters 4/4, 4/4, 3/4 make two insertions: two bars at atBar, then one bar at atBar + 2.
        for (int k = first; k < dataBarCount;) {
            const uint16_t meter = dataBars->GetTimeSig(k);
            int run = 1;
            while (k + run < dataBarCount && dataBars->GetTimeSig(k + run) == meter)
                ++run;
            InsertBars(bar, run, meter);
            bar += run;
            k += run;
            barsAdded = true;
        }
    };
    if (data.pasteMode == CRynPasteData::kInsert) {
        addBars(data.firstTargetBar, 0);
        pasteStart = data.pastePosition + data.offset;
        target.firstPosition = data.pastePosition;
    } else if (data.pasteMode == CRynPasteData::kAppend) {
        // Read before addBars, which makes the section longer; the pasted content starts at the
        // old end.
        const int32_t oldLength = GetLength();
        addBars(GetBarCount(), 0);
        pasteStart = oldLength + data.offset;
        target.firstPosition = oldLength;
    } else {
        // Skips the data bars that fall on existing bars. With 8 bars, a first target bar of 6 and
        // 4 data bars, the first two cover bars 6 and 7, and data bars 2 and 3 are added.
        if (data.extendsPastEnd != 0)
            addBars(GetBarCount(), GetBarCount() - data.firstTargetBar);
        pasteStart = data.pastePosition + data.offset;
        target.firstPosition = pasteStart;
    }
    const bool withBars = data.pasteMode == CRynPasteData::kInsert || data.pasteMode == CRynPasteData::kAppend;
    const int32_t areaLength = withBars ? (dataBars ? dataBars->GetTotalLength() : 0)
                                        : (data.tracks.empty() ? 0 : data.tracks[0].cells->GetTotalLength());
    target.lastPosition = target.firstPosition + areaLength;
    int firstRow = INT32_MAX;
    int lastRow = INT32_MIN;
    // An id of 0 or one not in the section has no row. If none has a row, target keeps its none
    // tracks and no edit scope is begun.
    for (uint16_t id : data.targetIds) {
        const int row = id != 0 ? FindTrack(id) : KEP_NONE;
        if (row == KEP_NONE)
            continue;
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
    }
    if (firstRow != INT32_MAX) {
        target.firstTrack = firstRow;
        target.lastTrack = lastRow;
    }

    EditScope scope;
    if (firstRow != INT32_MAX)
        BeginEdit(scope, firstRow, lastRow);
    if (data.singleCell != 0 && !data.tracks.empty() && firstRow != INT32_MAX) {
        const int row = FindTrack(data.targetIds[0]);
        CRynSegmentArray& array = *m_tracks[size_t(row)];
        const int cell = array.IndexAt(pasteStart);
        if (cell != KEP_NONE && data.tracks[0].cells->GetCount() > 0) {
            std::unique_ptr<CRynSegment> copy = array.CreateSegment();
            copy->Copy(*data.tracks[0].cells->GetAt(0), true);
            // The pasted cell takes the length of the cell it replaces, so the cells after it
            // don't move.
            copy->SetLength(array.GetLength(cell), m_resolution);
            RecordSegment(row, cell);
            array.SetAt(cell, *copy);
            IncludeSpanOnTrack(result, array.GetRepeatRange(cell), row);
            const KepRange span = array.GetRange(cell);
            target.firstPosition = span.first;
            target.lastPosition = span.last;
            if (IsHarmonyTrack(row))
                scope.harmonyChanged = true;
            else
                RynSectionEdit::AddOnce(scope.autostyleTracks, row), RynSectionEdit::AddOnce(scope.repeatTracks, row);
        }
    } else {
        for (size_t k = 0; k < data.tracks.size() && k < data.targetIds.size(); ++k) {
            const int row = data.targetIds[k] != 0 ? FindTrack(data.targetIds[k]) : KEP_NONE;
            if (row == KEP_NONE || !data.tracks[k].cells)
                continue;
            RecordTrack(row);
            const KepRange changed = m_tracks[size_t(row)]->PasteArray(
                pasteStart, data.pasteMode == CRynPasteData::kMerge, m_resolution, *data.tracks[k].cells);
            IncludeSpanOnTrack(result, changed, row);
            const int32_t kind = RynTrackKind(data.targetIds[k]);
            if (kind == 4)
                scope.excluded.push_back(data.targetIds[k]);
            // Kinds 1 and 3 are the harmony, on which other tracks depend, so a flag replaces the
            // per-track lists. AddOnce keeps a row from being listed twice.
            if (kind == 1 || kind == 3) {
                scope.harmonyChanged = true;
            } else {
                RynSectionEdit::AddOnce(scope.autostyleTracks, row);
                RynSectionEdit::AddOnce(scope.repeatTracks, row);
            }
        }
    }
    // Bars are merged after the cells and stop at the section's end or the data's end, whichever
    // comes first.
    if (data.pasteBars != 0 && dataBars != nullptr) {
        RecordBars();
        const int firstBar = m_bars->IndexAt(pasteStart);
        for (int k = 0; k < dataBarCount && firstBar != KEP_NONE && firstBar + k < GetBarCount(); ++k)
            m_bars->MergeCellEvents(firstBar + k, *dataBars->GetAt(k), true);
    }
    if (!IsNoneRange(result))
        FinishFollowUp(scope, result.firstPosition, result.lastPosition, result);
    // While the section is suspended nothing is rebuilt here. Changed bars affect every track, so
    // then all is redone, with autostyles before the repeats that read them.
    if (!m_suspended) {
        if (barsAdded || data.pasteBars != 0) {
            UpdateDerivedData(false);
            UpdateDerivedScale(false);
            UnionCellRect(result, UpdateAutostyles(nullptr, false));
            UnionCellRect(result, UpdateRepeats(nullptr, false));
        } else {
            RebuildAfter(scope, result);
        }
    }
    m_modified = true;
    return result;
}
