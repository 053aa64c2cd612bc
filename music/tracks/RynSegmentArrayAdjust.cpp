#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynSegment.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3121;

// The events of [from, to) of a cell, in cell ticks.
void SelectOverlap(std::vector<int>& indices, const CRynSegment& cell, int32_t from, int32_t to) {
    CVrxTraceScope trace(kFileId, 6);
    cell.GetIndicesStarting(indices, std::max(0, from), std::min(cell.GetLength(), to));
}

// Replaces the selected events of the cell by the scratch events that lie inside it.
void MergeBack(CRynSegment& cell, const std::vector<int>& selected, const CRynSegment& scratch) {
    CVrxTraceScope trace(kFileId, 7);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        cell.RemoveAt(*it);
    for (int k = 0; k < scratch.GetCount(); ++k) {
        CKepEventKernel event = *scratch.GetEvent(k);
        event.SetFlags(0x4000, false);
        cell.Insert(scratch.GetTime(k), &event, false);
    }
}
}  // namespace

KepRange CRynSegmentArray::VelocitizeRange(int32_t first, int32_t end, uint16_t operation, uint8_t value1,
                                           uint8_t value2, uint8_t oldHighest, uint8_t oldLowest) {
    CVrxTraceScope trace(kFileId, 1);
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return KepNoneRange;
    const int f = IndexAt(span.first);
    const int l = IndexAt(span.last - 1);
    std::vector<int> selected;
    auto scratch = CreateSegment();
    bool any = false;
    for (int i = f; i <= l; ++i) {
        CRynSegment& cell = *GetAt(i);
        const int32_t start = GetStart(i);
        SelectOverlap(selected, cell, span.first - start, span.last - start);
        if (selected.empty())
            continue;
        // The whole span in cell ticks, not clipped to the cell: a gradient runs from the
        // span's first tick to its last across every cell it covers.
        const KepRange local{span.first - start, span.last - start};
        cell.AdjustVelocities(scratch.get(), &selected, local, operation, value1, value2, oldHighest, oldLowest);
        if (scratch->IsEmpty())
            continue;
        MergeBack(cell, selected, *scratch);
        any = true;
    }
    return any ? GetRepeatSpan(span) : KepNoneRange;
}

KepRange CRynSegmentArray::SwingizeRange(int32_t first, int32_t end, bool apply, const CRynTimeSigArray& timeline) {
    CVrxTraceScope trace(kFileId, 2);
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return KepNoneRange;
    const int f = IndexAt(span.first);
    const int l = IndexAt(span.last - 1);
    std::vector<int> selected;
    auto scratch = CreateSegment();
    bool any = false;
    for (int i = f; i <= l; ++i) {
        CRynSegment& cell = *GetAt(i);
        const int32_t start = GetStart(i);
        SelectOverlap(selected, cell, span.first - start, span.last - start);
        if (selected.empty())
            continue;
        // The cell's start places its events in the timeline's bars and beats.
        cell.SwingInto(scratch.get(), &selected, start, apply, timeline);
        if (scratch->IsEmpty())
            continue;
        MergeBack(cell, selected, *scratch);
        any = true;
    }
    return any ? GetRepeatSpan(span) : KepNoneRange;
}

KepRange CRynSegmentArray::QuantizeRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                         const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
    CVrxTraceScope trace(kFileId, 8);
    RynAdjustParams p = params;
    p.operation = RYN_ADJUST_QUANTIZE;
    return AdjustRange(first, end, p, repeats, autostyles, nullptr);
}

KepRange CRynSegmentArray::HumanizeRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                         const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles,
                                         const CKepSortIndex* linkedStarts) {
    CVrxTraceScope trace(kFileId, 9);
    RynAdjustParams p = params;
    p.operation = RYN_ADJUST_HUMANIZE;
    return AdjustRange(first, end, p, repeats, autostyles, linkedStarts);
}

KepRange CRynSegmentArray::NormalizeRange(int32_t first, int32_t end, const RynAdjustParams& params) {
    CVrxTraceScope trace(kFileId, 10);
    RynAdjustParams p = params;
    p.operation = RYN_ADJUST_NORMALIZE;
    return AdjustRange(first, end, p, nullptr, nullptr, nullptr);
}

KepRange CRynSegmentArray::ShiftRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                      const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
    CVrxTraceScope trace(kFileId, 11);
    RynAdjustParams p = params;
    p.operation = RYN_ADJUST_SHIFT;
    return AdjustRange(first, end, p, repeats, autostyles, nullptr);
}

KepRange CRynSegmentArray::AdjustRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                       const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles,
                                       const CKepSortIndex* linkedStarts) {
    CVrxTraceScope trace(kFileId, 3);
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return KepNoneRange;
    KepRange changed = GetRepeatSpan(span);
    const int f = IndexAt(span.first);
    const int l = IndexAt(span.last - 1);
    auto result = CreateSegment();
    // Events pushed out of their cell, in array ticks.
    std::vector<std::pair<int32_t, CKepEventKernel>> overflow;
    std::vector<int> selected;
    CKepSortIndex cellBounds;
    const bool locations = (params.value10 & kAdjustLocations) != 0;
    const bool durations = (params.value10 & kAdjustDurations) != 0;
    const int limitRule = params.value9 == 0 ? CRynSegment::kTransferEvents : params.value9;
    bool any = false;
    for (int i = f; i <= l; ++i) {
        CRynSegment& cell = *GetAt(i);
        const int32_t start = GetStart(i);
        SelectOverlap(selected, cell, span.first - start, span.last - start);
        if (selected.empty())
            continue;
        // Events leaving the track go to the overflow like any other, and are held at
        // the track's ends below instead of being dropped by the cell.
        const bool firstCell = false;
        const bool lastCell = false;
        switch (params.operation) {
        case RYN_ADJUST_QUANTIZE:
            cell.QuantizeInto(result.get(), &selected, params.value7, params.value8, locations, durations, limitRule,
                              firstCell, lastCell);
            break;
        case RYN_ADJUST_HUMANIZE:
            // The linked part's changes are track ticks; the cell keeps its events between
            // them in its own ticks.
            if (linkedStarts != nullptr) {
                cellBounds.RemoveAll();
                for (const int32_t tick : linkedStarts->GetArray())
                    cellBounds.Append(tick - start);
            }
            cell.HumanizeInto(result.get(), &selected, start, linkedStarts != nullptr ? &cellBounds : nullptr,
                              params.value7, locations, durations,
                              (params.value10 & kAdjustPreserveSequence) != 0,
                              (params.value10 & kAdjustPreserveOverlaps) != 0, limitRule, firstCell, lastCell);
            break;
        case RYN_ADJUST_SHIFT:
            cell.ShiftInto(result.get(), &selected, params.value1, limitRule, firstCell, lastCell);
            break;
        case RYN_ADJUST_STRETCH:
            // The span's first tick in this cell's ticks: before the cell for every cell after the first.
            cell.StretchInto(result.get(), &selected, span.first - start, params.value7,
                             locations, durations, limitRule, firstCell, lastCell);
            break;
        case RYN_ADJUST_NORMALIZE:
            cell.NormalizeInto(result.get(), &selected, params.value5, params.value10);
            break;
        default:
            AssertFail(2309);
            return KepNoneRange;
        }
        // An empty result still replaces the selection: "Delete Events" may drop every event.
        auto inside = CreateSegment();
        inside->SetLength(cell.GetLength(), cell.GetResolution());
        for (int k = 0; k < result->GetCount(); ++k) {
            const int32_t t = result->GetTime(k);
            if (t < 0 || t >= result->GetLength())
                overflow.emplace_back(t + start, *result->GetEvent(k));
            else
                inside->Insert(t, result->GetEvent(k), false);
        }
        MergeBack(cell, selected, *inside);
        any = true;
    }
    // An event pushed past either end of the track is held at that end, so no note that
    // a musician entered disappears without a word.
    for (auto& [tick, event] : overflow) {
        const int32_t at = std::clamp(tick, 0, m_total - 1);
        int i = IndexAt(at);
        if (GetAt(i)->GetFillMode() != CRynSegment::kFillEvents) {
            ConvertFillMode(GetRange(i), -1, CRynSegment::kFillEvents, repeats, autostyles);
            i = IndexAt(at);
        }
        event.SetFlags(0x4000, false);
        GetAt(i)->Insert(at - GetStart(i), &event, false);
        changed.Union(GetRepeatRange(i));
        any = true;
    }
    return any ? changed : KepNoneRange;
}

KepRange CRynSegmentArray::StretchRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                        const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
    CVrxTraceScope trace(kFileId, 4);
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return KepNoneRange;
    const int32_t oldLength = span.last - span.first;
    const int32_t newLength = ScaleByFraction(params.value7, oldLength);
    const bool moveFollowing = params.value14 != 0 && span.last < m_total;
    RynAdjustParams shift{};
    InitAdjustParams(shift);
    shift.operation = RYN_ADJUST_SHIFT;
    shift.value1 = newLength - oldLength;
    shift.value9 = params.value9;
    shift.value10 = params.value10;
    RynAdjustParams stretch = params;
    stretch.operation = RYN_ADJUST_STRETCH;
    KepRange changed = KepNoneRange;
    if (moveFollowing && newLength > oldLength)
        changed.Union(ShiftRange(span.last, m_total, shift, repeats, autostyles));
    changed.Union(AdjustRange(span.first, span.last, stretch, repeats, autostyles, nullptr));
    if (moveFollowing && newLength < oldLength)
        changed.Union(ShiftRange(span.last, m_total, shift, repeats, autostyles));
    return changed;
}

KepRange CRynSegmentArray::ApplyBoundaries(const std::vector<int32_t>& boundaries, int32_t resolution) {
    CVrxTraceScope trace(kFileId, 5);
    KepRange changed = KepNoneRange;
    if (boundaries.size() != m_segments.size() + 1 || boundaries.front() != 0)
        return changed;
    // Rounding to the grid may pull a boundary before the one ahead of it: hold it there,
    // so that the lengths still add up to the last boundary.
    std::vector<int32_t> list(boundaries);
    for (size_t i = 1; i < list.size(); ++i)
        list[i] = std::max(list[i], list[i - 1]);
    // Walk from the end so that removals do not disturb the indices still to come.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const int32_t length = list[size_t(i) + 1] - list[size_t(i)];
        if (length <= 0) {
            changed.Union(GetRange(i));
            RemoveAt(i);
            continue;
        }
        const CRynSegment& cell = *GetAt(i);
        if (length == cell.GetLength())
            continue;
        auto copy = CreateSegment();
        copy->Copy(cell, true);
        copy->SetLength(length, resolution > 0 ? resolution : cell.GetResolution());
        StoreAt(i, std::move(copy));
        changed.Union(GetRepeatRange(i));
    }
    if (!changed.IsNone())
        changed.last = std::min(changed.last, m_total);
    return changed;
}
