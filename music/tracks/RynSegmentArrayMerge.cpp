// Overlaying the events of other arrays of the same kind onto a track.
#include "music/tracks/RynSegmentArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynSegment.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3122;

// The tick is already shifted into this track's ticks. The record is only borrowed from a source
// cell, so the sources and the copies made below must live until the last insert.
struct Incoming {
    int32_t tick;
    const CKepEventKernel* record;
};
} // namespace

void CRynSegmentArray::MergeFrom(const CRynSegmentArray& source, int32_t first, int32_t end, int32_t shift)
{
    CVrxTraceScope trace(kFileId, 2);
    MergeFrom(std::vector<const CRynSegmentArray*> {&source}, first, end, shift);
}

void CRynSegmentArray::MergeFrom(const std::vector<const CRynSegmentArray*>& sources, int32_t first, int32_t end,
                                 int32_t shift)
{
    CVrxTraceScope trace(kFileId, 1);
    // All sources are checked before anything is written, so one null or foreign kind leaves the
    // track as it was.
    for (const CRynSegmentArray* source : sources) {
        if (source == nullptr || source->GetKind() != GetKind()) {
            AssertFail(1);
            return;
        }
    }
    if (IsEmpty())
        return;
    // Merging an array into itself would read records while their cells are replaced.
    std::vector<std::unique_ptr<CRynSegmentArray>> copies;
    std::vector<const CRynSegmentArray*> list = sources;
    for (const CRynSegmentArray*& source : list) {
        if (source != this)
            continue;
        copies.push_back(CreateLike());
        copies.back()->CopyFrom(*this);
        source = copies.back().get();
    }

    std::vector<Incoming> incoming;
    for (const CRynSegmentArray* source : list) {
        if (source->IsEmpty())
            continue;
        const KepRange span = source->ResolveRange(first, end);
        if (span.first >= span.last)
            continue;
        // The range end is exclusive, so the last cell is the one holding the tick before it.
        const int last = source->IndexAt(span.last - 1);
        for (int s = source->IndexAt(span.first); s >= 0 && s <= last; ++s) {
            const CRynSegment& cell = *source->GetAt(s);
            const int64_t start = source->GetStart(s);
            for (int k = 0; k < cell.GetCount(); ++k) {
                // Two limits apply: the unshifted tick must lie in the source range, the shifted
                // one inside this track. With shift -480 an event at 300 would land at -180 and is
                // passed over. The sums are 64-bit so that a large shift cannot wrap.
                const int64_t from = start + cell.GetTime(k);
                const int64_t at = from + shift;
                if (from < span.first || from >= span.last || at < 0 || at >= m_total)
                    continue;
                incoming.push_back({int32_t(at), cell.GetEvent(k)});
            }
        }
    }
    // Stable: at one tick the sources keep the order of the list.
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const Incoming& a, const Incoming& b) { return a.tick < b.tick; });

    // The sorted list is used up in one forward pass, one group per target cell. For a cell at
    // 3840 with length 1920, the group ends before the first tick that is 5760 or more.
    size_t next = 0;
    while (next < incoming.size()) {
        const int i = IndexAt(incoming[next].tick);
        const int32_t start = GetStart(i);
        const int32_t cellEnd = start + GetLength(i);
        size_t stop = next;
        while (stop < incoming.size() && incoming[stop].tick < cellEnd)
            ++stop;
        CRynSegment& cell = *GetAt(i);
        if (cell.IsEmpty() || cell.GetLastTime() <= incoming[next].tick - start) {
            // Everything goes after the cell's events: appending keeps each insert cheap.
            for (size_t k = next; k < stop; ++k)
                cell.Insert(incoming[k].tick - start, incoming[k].record, false);
        } else {
            // A new cell with both lists merged, so that no insert moves the events after it.
            std::unique_ptr<CRynSegment> merged = CreateSegment();
            merged->SetLength(cell.GetLength(), cell.GetResolution());
            int own = 0;
            for (size_t k = next; k < stop; ++k) {
                const int32_t tick = incoming[k].tick - start;
                // At equal ticks the cell's own events go in first, as they do when appending. Own
                // events at 0, 240 and 480 with an incoming one at 240 give own 0, own 240,
                // incoming 240, own 480.
                for (; own < cell.GetCount() && cell.GetTime(own) <= tick; ++own)
                    merged->Insert(cell.GetTime(own), cell.GetEvent(own), false);
                merged->Insert(tick, incoming[k].record, false);
            }
            for (; own < cell.GetCount(); ++own)
                merged->Insert(cell.GetTime(own), cell.GetEvent(own), false);
            // Storing replaces the cell that the reference above names, so it must not be read
            // after this.
            StoreAt(i, std::move(merged));
        }
        next = stop;
    }
}
