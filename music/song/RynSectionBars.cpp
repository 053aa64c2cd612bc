// Edits of a section's bars: control cells, bar insertion, deletion and meter conversion.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynSectionEdit.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynMarkerIndex.h"
#include "framework/foundation/KepTempoArray.h"
#include "framework/foundation/KepValueArray.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2164;
} // namespace

// Rebuilds only what depends on the given kind: a tempo change the tempo curve and map, a volume
// change the volume curve, a section marker the styles, repeats and marker index. An unsupported
// kind or a bar out of range asserts and returns before anything is recorded.
void CRynSection::SetBarControl(int bar, uint32_t kind, const CKepEventKernel* event)
{
    CVrxTraceScope trace(kFileId, 1);
    if (kind != RYN_SEG_TEMPO_CHANGE && kind != RYN_SEG_VOLUME_CHANGE && kind != RYN_SEG_SECTION_MARKER) {
        AssertFail(1188);
        return;
    }
    if (bar < 0 || bar >= GetBarCount()) {
        AssertFail(1207);
        return;
    }
    // Track -1 stands for the row of bars, which is not one of the tracks.
    RecordSegment(-1, bar);
    m_bars->SetCellEvent(bar, kind, event);
    if (kind == RYN_SEG_TEMPO_CHANGE) {
        // The flag picks the factor to collect: true for tempo here, false for volume below.
        m_bars->BuildFactorCurve(*m_tempoCurve, true);
        m_bars->BuildTempoMap(*m_tempoMap, m_resolution, m_tempo, m_timingStep);
    } else if (kind == RYN_SEG_VOLUME_CHANGE) {
        m_bars->BuildFactorCurve(*m_volumeCurve, false);
    } else {
        // Suspension holds back only the autostyles and repeats; the marker index is rebuilt
        // regardless.
        if (!m_suspended) {
            UpdateAutostyles(nullptr, false);
            UpdateRepeats(nullptr, false);
        }
        m_bars->BuildMarkerIndex(*m_markers, m_descriptor.pickupBars);
    }
    m_modified = true;
}

// A whole bar may change several kinds of control at once, so the full derived data is updated
// instead of a single curve. The result covers only cells touched by autostyles and repeats, and
// it is the none range while updates are suspended.
RynCellRange CRynSection::SetBar(int bar, const CRynSegment& segment)
{
    CVrxTraceScope trace(kFileId, 2);
    if (bar < 0 || bar >= GetBarCount()) {
        AssertFail(1207);
        return kRynNoneCellRange;
    }
    // The cast works on a pointer, so a segment of another type gives null and a clean refusal; a
    // cast to a reference would throw.
    if (dynamic_cast<const CRynControlSegment*>(&segment) == nullptr) {
        AssertFail(1208);
        return kRynNoneCellRange;
    }
    RecordSegment(-1, bar);
    m_bars->SetAt(bar, segment);
    RynCellRange result = kRynNoneCellRange;
    if (!m_suspended) {
        UpdateDerivedData(false);
        UnionCellRect(result, UpdateAutostyles(nullptr, false));
        UnionCellRect(result, UpdateRepeats(nullptr, false));
    }
    m_modified = true;
    return result;
}

RynCellRange CRynSection::SetBarArray(const CRynSegmentArray& bars)
{
    CVrxTraceScope trace(kFileId, 3);
    if (dynamic_cast<const CRynControlArray*>(&bars) == nullptr) {
        AssertFail(1241);
        return kRynNoneCellRange;
    }
    RecordBars();
    m_bars->CopyFrom(bars);
    return BarsReplaced();
}

// Same checks as the copying form, but the content is taken over, so the caller must not rely on
// the array afterwards. An array of the wrong type is refused before it is touched.
RynCellRange CRynSection::SetBarArray(CRynSegmentArray&& bars)
{
    CVrxTraceScope trace(kFileId, 9);
    if (dynamic_cast<const CRynControlArray*>(&bars) == nullptr) {
        AssertFail(1241);
        return kRynNoneCellRange;
    }
    RecordBars();
    m_bars->TakeFrom(bars);
    return BarsReplaced();
}

// Common tail of both SetBarArray forms. It expects the bars to be recorded and replaced already,
// and derived data is updated ahead of the autostyles and repeats.
RynCellRange CRynSection::BarsReplaced()
{
    CVrxTraceScope trace(kFileId, 10);
    RynCellRange result = kRynNoneCellRange;
    if (!m_suspended) {
        UpdateDerivedData(false);
        UnionCellRect(result, UpdateAutostyles(nullptr, false));
        UnionCellRect(result, UpdateRepeats(nullptr, false));
    }
    m_modified = true;
    return result;
}

void CRynSection::ClearSubstyles()
{
    CVrxTraceScope trace(kFileId, 4);
    m_bars->ClearSubstyles();
    if (!m_suspended) {
        UpdateAutostyles(nullptr, false);
        UpdateRepeats(nullptr, false);
    }
}

// Inserting at the bar count appends. A count of zero or less, or a bar beyond that, does nothing.
// Inside a batch the follow-up is skipped, but the refresh at the end still runs.
void CRynSection::InsertBars(int bar, int count, uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 5);
    const int bars = GetBarCount();
    if (count <= 0 || bar < 0 || bar > bars)
        return;
    const bool appending = bar == bars;
    // Start and reference are read while the bars are still unchanged, because the same tick is
    // used for each track and then for the bars. When appending there is no bar at the index, so
    // the last one supplies the reference length.
    const int32_t start = appending ? GetLength() : m_bars->GetStart(bar);
    const int32_t reference = bars == 0 ? 0 : m_bars->GetLength(appending ? bars - 1 : bar);
    for (int track = 0; track < GetTrackCount(); ++track) {
        CRynSegmentArray& array = *m_tracks[size_t(track)];
        bool inside = false;
        if (bars > 0 && !array.IsEmpty()) {
            // The flag tells the track whether its cell at the insertion point differs in length
            // from the reference bar. With bars of 1920 ticks, a cell of 3840 sets it and a cell
            // of 1920 does not. Appending looks at the last cell, as no cell starts at the end.
            const int cell = appending ? array.GetCount() - 1 : array.IndexAt(start);
            inside = cell != KEP_NONE && array.GetLength(cell) != reference;
        }
        RecordTrack(track);
        array.InsertSegments(start, inside, count, timeSig, m_resolution, !m_parts->GetAt(track)->styleName.empty(),
                             m_style != 0);
    }
    RecordBars();
    m_bars->InsertSegments(start, false, count, timeSig, m_resolution, false, true);
    if (!m_batch) {
        EditScope scope;
        BeginEdit(scope, 0, GetTrackCount() - 1);
        RynCellRange ignored = kRynNoneCellRange;
        // The follow-up covers just the new ticks: two bars of 1440 ticks inserted at 3840 give
        // 3840 to 6720.
        FinishFollowUp(scope, start, start + ::GetBarTicks(timeSig, m_resolution) * count, ignored);
    }
    m_modified = true;
    RefreshAll();
}

// Removes the ticks from first up to but not including end, from the tracks and the bars. Setting
// m_modified and refreshing are left to the caller, so that a crop can delete twice and refresh
// once.
void CRynSection::DeleteSpan(int32_t first, int32_t end)
{
    CVrxTraceScope trace(kFileId, 11);
    EditScope scope;
    if (!m_batch && GetTrackCount() > 0) {
        // The snapshot has to be taken before the tracks are cut, since it holds the harmony as it
        // was. In a batch it is left out and the scope stays empty.
        SnapshotHarmony(scope.chords, scope.scales, 0, GetTrackCount() - 1);
        // The copies keep the old harmony lined up with the new bars: repeat cells become the
        // content they play before the span goes.
        for (CRynSegmentArray* copy : {scope.chords.get(), scope.scales.get()}) {
            if (copy == nullptr)
                continue;
            if (copy->HasFillMode(CRynSegment::kFillRepeat, KepNoneRange))
                copy->ConvertFillMode(KepNoneRange, CRynSegment::kFillRepeat, CRynSegment::kFillEvents, nullptr,
                                      nullptr);
            copy->DeleteRange(first, end);
        }
    }
    for (int track = 0; track < GetTrackCount(); ++track) {
        RecordTrack(track);
        m_tracks[size_t(track)]->DeleteRange(first, end);
    }
    RecordBars();
    m_bars->DeleteRange(first, end);
    RynCellRange ignored = kRynNoneCellRange;
    // Everything behind the cut has moved, so the follow-up runs from the cut to the end.
    // GetLength is read after the bars were shortened.
    FinishFollowUp(scope, first, GetLength(), ignored);
}

// With crop set, the named bars are the ones that stay and both sides are removed.
void CRynSection::DeleteBars(int firstBar, int lastBar, bool crop)
{
    CVrxTraceScope trace(kFileId, 6);
    if (firstBar < 0 || lastBar < firstBar || lastBar >= GetBarCount())
        return;
    const int32_t start = m_bars->GetStart(firstBar);
    const int32_t end = m_bars->GetRange(lastBar).last;
    if (crop) {
        const int32_t length = GetLength();
        // The tail goes first so that start stays valid. Keeping bars 2 and 3 of eight bars of
        // 1920 ticks deletes 7680 to 15360, then 0 to 3840; the other way round, end would have
        // moved down by 3840.
        if (end < length)
            DeleteSpan(end, length);
        if (start > 0)
            DeleteSpan(0, start);
    } else {
        DeleteSpan(start, end);
    }
    m_modified = true;
    RefreshAll();
}

// Runs only inside a batch and needs two different meters that FindTimeSig both finds. The bar
// count and pickup are evened out first, then the bars are converted, then the tracks.
void CRynSection::ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!m_batch) {
        AssertFail(1445);
        return;
    }
    if (oldTimeSig == newTimeSig) {
        AssertFail(1446);
        return;
    }
    if (FindTimeSig(oldTimeSig) == KEP_NONE) {
        AssertFail(1447);
        return;
    }
    if (FindTimeSig(newTimeSig) == KEP_NONE) {
        AssertFail(1448);
        return;
    }
    const int32_t oldNumerator = TimeSigNumerator(oldTimeSig);
    const int32_t newNumerator = TimeSigNumerator(newTimeSig);
    if (TimeSigDenominator(oldTimeSig) == TimeSigDenominator(newTimeSig)) {
        // Two old bars fill one new one, as from 2/4 to 4/4, so the bars after the pickup must be
        // even in number. Eight bars with a pickup of 1 leave 7, so one is appended; another goes
        // in front to fill the pickup, and ten old bars make five.
        if (newNumerator == 2 * oldNumerator) {
            if ((GetBarCount() - m_descriptor.pickupBars) % 2 != 0)
                InsertBars(GetBarCount(), 1, oldTimeSig);
            if (m_descriptor.pickupBars == 2)
                m_descriptor.pickupBars = 1;
            else if (m_descriptor.pickupBars == 1)
                InsertBars(0, 1, oldTimeSig);
        } else if (oldNumerator == 2 * newNumerator) {
            // Here each old bar becomes two. A pickup of 1 simply counts as 2, while a pickup of 2
            // first loses a bar, so that the remaining one yields two new bars and the count still
            // holds.
            if (m_descriptor.pickupBars == 2)
                DeleteBars(0, 0, false);
            else if (m_descriptor.pickupBars == 1)
                m_descriptor.pickupBars = 2;
        }
    }
    // The bars must be converted before the tracks, because the loop fits each track to the
    // section's new length.
    RecordBars();
    m_bars->ConvertMeter(oldTimeSig, newTimeSig, m_resolution);
    for (int track = 0; track < GetTrackCount(); ++track) {
        RecordTrack(track);
        m_tracks[size_t(track)]->ConvertMeter(oldTimeSig, newTimeSig, m_resolution);
        // A track a few ticks off the bars (a file from elsewhere, an old rounding) is fitted
        // to them rather than failing the edit.
        if (m_tracks[size_t(track)]->GetTotalLength() != GetLength())
            m_tracks[size_t(track)]->FitTotalLength(GetLength());
    }
    m_modified = true;
    RefreshAll();
}

// Tracks that already have a boundary at the tick are left alone, so no empty segment can arise
// there. The bars themselves are not split.
void CRynSection::SplitAllAt(int32_t tick)
{
    CVrxTraceScope trace(kFileId, 8);
    for (auto& track : m_tracks) {
        if (!track->IsBoundary(tick))
            track->SplitAt(tick);
    }
}
