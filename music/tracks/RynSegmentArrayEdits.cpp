/*
 * Changes the cells of a track: cuts, joins, inserts, removes, pastes and rescales them, and
 * erases or transposes what lies in a tick range. An edit that reshapes a cell builds a new
 * segment from the old one and hands it over through StoreAt or InsertOwned, which keep the start
 * index and the total; code that changes lengths in place calls RebuildStarts afterwards. SplitAt
 * and MergeSegments are the building blocks: DeleteRange, JoinSpan and PasteArray first cut cells
 * where their span needs a boundary, then remove or merge whole cells. Splits and removals shift
 * the indices behind them, so indices are adjusted or looked up again, and removals run from the
 * back.
 */
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3120;

// Events of the source in [from, to), moved back by from, durations cut to the length.
void CopyPiece(CRynSegment& target, const CRynSegment& source, int32_t from, int32_t to) {
    CVrxTraceScope trace(kFileId, 15);
    const int32_t length = target.GetLength();
    for (int k = source.FindTime(from); k < source.GetCount() && source.GetTime(k) < to; ++k) {
        CKepEventKernel event = *source.GetEvent(k);
        // The limit is the target's whole length, not the room left after the event. Splitting a
        // 1920-tick cell at 480 leaves a note at 240 lasting 960 with a duration of 480, so it
        // ends at 720.
        if (RynHasDuration(event.GetType()) && RynGetDuration(event) > length)
            RynSetValue(event, RYN_ATTR_DURATION, length);
        target.Insert(source.GetTime(k) - from, &event, false);
    }
}

void ClampAllDurations(CRynSegment& segment) {
    CVrxTraceScope trace(kFileId, 16);
    if (segment.GetLength() >= 1)
        segment.LimitDurations(segment.GetLength());
}
}  // namespace

// Cuts the cell holding the tick in two, leaving the total as it was. The tick must lie strictly
// inside a cell: a cell start or a tick outside the array asserts and changes nothing, so callers
// here test IsBoundary first.
KepRange CRynSegmentArray::SplitAt(int32_t tick) {
    CVrxTraceScope trace(kFileId, 1);
    const int index = IndexAt(tick);
    if (index == KEP_NONE || IsBoundary(tick)) {
        AssertFail(1142);
        return KepNoneRange;
    }
    // Taken before the cut, while the index still stands for the whole cell; afterwards it would
    // cover the left half's range only.
    const KepRange changed = GetRepeatRange(index);
    const CRynSegment& cell = *GetAt(index);
    const int32_t offset = tick - GetStart(index);
    auto left = CreateSegment();
    auto right = CreateSegment();
    left->SetLength(offset, cell.GetResolution());
    right->SetLength(cell.GetLength() - offset, cell.GetResolution());
    // Repeat and autostyle cells hold no events, so each half needs nothing but the mode.
    if (cell.GetFillMode() != CRynSegment::kFillEvents) {
        left->SetFillMode(cell.GetFillMode());
        right->SetFillMode(cell.GetFillMode());
    } else if (KindIsHarmony(GetTraits())) {
        // A harmony counts for its whole cell, so both halves receive it at its old tick instead
        // of the right half going without. MergeSegments keeps just one of them when the halves
        // are joined again.
        left->InsertRange(cell, KEP_NONE, KEP_NONE, 0);
        right->InsertRange(cell, KEP_NONE, KEP_NONE, 0);
    } else {
        CopyPiece(*left, cell, 0, offset);
        CopyPiece(*right, cell, offset, cell.GetLength());
    }
    // The reference to the old cell ends here, since StoreAt replaces that segment; both halves
    // must be filled before this line.
    StoreAt(index, std::move(left));
    InsertOwned(index + 1, std::move(right));
    return changed;
}

void CRynSegmentArray::ChangeResolution(int32_t oldResolution, int32_t newResolution) {
    CVrxTraceScope trace(kFileId, 2);
    if (oldResolution <= 0 || newResolution <= 0) {
        AssertFail(911);
        return;
    }
    // Read before the segments are rescaled, because RebuildStarts overwrites m_total with the sum
    // of the rounded lengths.
    const int32_t total = MulDiv(m_total, newResolution, oldResolution);
    for (auto& segment : m_segments)
        segment->ChangeResolution(oldResolution, newResolution);
    // The starts are the running sums of the rescaled lengths, so the invariants hold.
    RebuildStarts();
    // Cells rounded one by one can miss the rescaled total by a few ticks; the bars and every
    // track rescale the same total, so keeping it keeps the tracks exactly as long as the bars.
    FitTotalLength(total);
}

// Takes the difference from the last cell and moves towards the front only while some of it is
// left. An empty array, or a total that is not positive, leaves everything as it is.
void CRynSegmentArray::FitTotalLength(int32_t total) {
    CVrxTraceScope trace(kFileId, 14);
    if (IsEmpty() || total <= 0 || total == m_total)
        return;
    // Positive when the array is too long, negative when it is too short; a negative excess goes
    // into the last cell in one step. Cells of 100 and 3 ticks fitted to 98 start with an excess
    // of 5: the last cell drops to 1 and gives up 2, and the cell before gives up the other 3 and
    // ends at 97.
    int32_t excess = m_total - total;
    for (int index = GetCount() - 1; index >= 0 && excess != 0; --index) {
        CRynSegment& cell = *m_segments[size_t(index)];
        // A cell keeps at least one tick; what it cannot give up comes from the cell before.
        const int32_t length = std::max<int32_t>(1, cell.GetLength() - excess);
        excess -= cell.GetLength() - length;
        cell.SetLength(length, KEP_NONE);
        // Events the shorter cell no longer holds move onto its last tick rather than vanish.
        for (int k = cell.GetCount() - 1; k >= 0 && cell.GetTime(k) >= length; --k) {
            const CKepEventKernel event = *cell.GetEvent(k);
            cell.RemoveAt(k);
            cell.Insert(length - 1, &event, false);
        }
    }
    RebuildStarts();
}

// Makes room for count bars at the tick, either by lengthening one cell or by inserting new ones.
// A tick inside a cell lengthens that cell even when lengthen is false, so this method does not
// split. A count outside 1 to kMaxCells, a tick outside the array or a total beyond 32 bits
// changes nothing; the product is formed in 64 bits so that the test sees the true value.
void CRynSegmentArray::InsertSegments(int32_t tick, bool lengthen, int32_t count, uint16_t timeSig,
                                      int32_t resolution, bool autostyle, bool style) {
    CVrxTraceScope trace(kFileId, 3);
    if (count <= 0 || count > kMaxCells || tick < 0 || tick > m_total)
        return;
    const int32_t barLength = GetBarTicks(timeSig, resolution);
    const int64_t added64 = int64_t(barLength) * count;
    if (barLength <= 0 || added64 > INT32_MAX - int64_t(m_total))
        return;
    const int32_t added = int32_t(added64);
    const uint16_t mode = GetDefaultFillMode(autostyle, style);
    // IndexAt finds no cell at the total, so appending uses the index one past the last cell.
    const int index = tick == m_total ? GetCount() : IndexAt(tick);
    // An empty array has no cell to lengthen: its new bars are new cells like any others.
    if (!IsEmpty() && (lengthen || !IsBoundary(tick))) {
        // Appending has no cell after the tick, so the last one grows. Its offset then equals its
        // length, and events inside it keep their ticks.
        const int h = index == GetCount() ? index - 1 : index;
        const CRynSegment& cell = *GetAt(h);
        auto copy = CreateSegment();
        copy->Copy(cell, false);
        copy->SetLength(cell.GetLength() + added, cell.GetResolution());
        const int32_t offset = tick - GetStart(h);
        copy->RemoveAll();
        for (int k = 0; k < cell.GetCount(); ++k) {
            const int32_t t = cell.GetTime(k);
            CKepEventKernel event = *cell.GetEvent(k);
            event.ClearFlags();
            // Events from the insertion point on move behind the new bars. With 1920 ticks added
            // at offset 480, an event at 240 stays and one at 600 goes to 2520; durations are not
            // changed.
            copy->Insert(t >= offset ? t + added : t, &event, false);
        }
        // Emptying the copy made it a plain cell: an autostyle or repeat cell stays one, and
        // its new bars play what the cell plays.
        if (cell.GetFillMode() != CRynSegment::kFillEvents)
            copy->SetFillMode(cell.GetFillMode());
        StoreAt(h, std::move(copy));
        return;
    }
    // Four bars of 1920 ticks become one cell of 7680 here, but four cells of 1920 in the loop
    // below.
    if (KindStartsAsOneCell(GetTraits()) || mode == CRynSegment::kFillAutostyle) {
        auto cell = CreateSegment();
        cell->SetLength(added, resolution);
        cell->SetFillMode(mode);
        InsertOwned(index, std::move(cell));
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto cell = CreateSegment();
        cell->SetLength(barLength, resolution);
        cell->SetFillMode(mode);
        InsertOwned(index + i, std::move(cell));
    }
}

// Replaces the cells first to last by one cell of their summed length, so ticks behind them stay
// put. Indices outside the array or in the wrong order assert and change nothing. Only held events
// are carried over: what a repeat or autostyle cell sounds is lost next to events, which is why
// Flatten converts such cells beforehand.
KepRange CRynSegmentArray::MergeSegments(int first, int last) {
    CVrxTraceScope trace(kFileId, 4);
    if (first < 0 || last >= GetCount() || last < first) {
        AssertFail(430);
        return KepNoneRange;
    }
    if (first == last)
        return GetRepeatRange(first);
    const bool harmony = KindIsHarmony(GetTraits());
    auto merged = CreateSegment();
    int64_t total = 0;
    for (int i = first; i <= last; ++i)
        total += GetAt(i)->GetLength();
    merged->SetLength(int32_t(std::min<int64_t>(total, INT32_MAX)), GetAt(first)->GetResolution());
    int64_t length = 0;
    bool anyAutostyle = false;
    bool anyRepeat = false;
    bool tookHarmony = false;
    for (int i = first; i <= last; ++i) {
        const CRynSegment& cell = *GetAt(i);
        anyAutostyle |= cell.GetFillMode() == CRynSegment::kFillAutostyle;
        anyRepeat |= cell.GetFillMode() == CRynSegment::kFillRepeat;
        if (harmony) {
            // A merged harmony cell has room for one harmony: the first one found wins and moves
            // to tick 0, and later ones are dropped.
            if (!tookHarmony && !cell.IsEmpty()) {
                merged->Insert(0, cell.GetEvent(0), false);
                tookHarmony = true;
            }
        } else {
            // The running length is the cell's start within the merged cell: after cells of 1920
            // and 960, the third cell's events move by 2880.
            merged->InsertRange(cell, KEP_NONE, KEP_NONE, int32_t(length));
        }
        length += cell.GetLength();
    }
    uint16_t mode = CRynSegment::kFillEvents;
    // Without events the merged cell keeps a mode, autostyle before repeat before plain. With
    // events it has to be plain, since the other modes hold none.
    if (merged->IsEmpty())
        mode = anyAutostyle ? CRynSegment::kFillAutostyle
                            : (anyRepeat ? CRynSegment::kFillRepeat : CRynSegment::kFillEvents);
    if (mode != CRynSegment::kFillEvents)
        merged->SetFillMode(mode);
    // From the back, so that the indices still to be removed stay valid and first still names the
    // cell to replace.
    for (int i = last; i > first; --i)
        RemoveAt(i);
    StoreAt(first, std::move(merged));
    return GetRepeatRange(first);
}

// Removes the ticks themselves, not just their events: what follows moves forward and the total
// shrinks. EraseRange is the variant that keeps the ticks.
void CRynSegmentArray::DeleteRange(int32_t first, int32_t end) {
    CVrxTraceScope trace(kFileId, 5);
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return;
    int f = IndexAt(span.first);
    int l = IndexAt(span.last - 1);
    // Must be settled before the splits, which turn both ends into boundaries.
    const bool inside = f == l && !IsBoundary(span.first) && !IsBoundary(span.last);
    if (!IsBoundary(span.first)) {
        SplitAt(span.first);
        // The split put its left half, which stays, at the old f. The span now begins one cell
        // later, and l moves along with it.
        ++f;
        ++l;
    }
    if (!IsBoundary(span.last))
        SplitAt(span.last);
    for (int i = l; i >= f; --i)
        RemoveAt(i);
    // The range lay within one cell, so its two remains are rejoined. Deleting 480 to 960 from a
    // 1920-tick cell leaves pieces of 480 and 960, merged into one cell of 1440.
    if (inside && f >= 1 && f < GetCount())
        MergeSegments(f - 1, f);
}

// Empties the range while cell lengths and the total stay. The answer includes the repeat cells
// that follow a changed cell, because they sound its content.
KepRange CRynSegmentArray::EraseRange(int32_t first, int32_t end, bool wholeCells) {
    CVrxTraceScope trace(kFileId, 6);
    const KepRange span = ResolveRange(first, end);
    KepRange changed = KepNoneRange;
    if (span.first >= span.last)
        return changed;
    const bool harmony = KindIsHarmony(GetTraits());
    const int f = IndexAt(span.first);
    const int l = IndexAt(span.last - 1);
    for (int i = f; i <= l; ++i) {
        const CRynSegment& cell = *GetAt(i);
        const int32_t d = GetStart(i);
        const int32_t n = cell.GetLength();
        if (cell.GetFillMode() == CRynSegment::kFillRepeat || cell.GetFillMode() == CRynSegment::kFillAutostyle) {
            // These cells hold no events to take out, so erasing one means turning it into an
            // empty plain cell. One covered only in part keeps its mode unless wholeCells is set.
            if (wholeCells || (span.first <= d && d + n <= span.last)) {
                auto plain = CreateSegment();
                plain->SetLength(n, cell.GetResolution());
                StoreAt(i, std::move(plain));
                changed.Union(GetRepeatRange(i));
            }
            continue;
        }
        if (cell.GetFillMode() != CRynSegment::kFillEvents)
            continue;
        int32_t from = std::max(0, span.first - d);
        int32_t to = std::min(n, span.last - d);
        // With wholeCells a harmony goes even if the range touches only a later part of its cell.
        if (harmony && wholeCells) {
            from = 0;
            to = n;
        }
        // Nothing to remove: the cell is not replaced and does not count as changed.
        if (cell.CountRange(from, to) == 0)
            continue;
        auto copy = CreateSegment();
        copy->Copy(cell, true);
        copy->RemoveRange(from, to);
        StoreAt(i, std::move(copy));
        changed.Union(GetRepeatRange(i));
    }
    return changed;
}

// Replaces oldLength ticks from the tick on by newLength ticks inside one cell. Events before that
// stretch stay, events behind it move by the difference, and those within it are cut or rescaled.
// The cell keeps its fill mode, and nothing changes if its new length would not be positive or
// would exceed 32 bits.
void CRynSegmentArray::StretchSegment(int32_t tick, int32_t newLength, int32_t oldLength, bool cut) {
    CVrxTraceScope trace(kFileId, 7);
    const int index = IndexAt(tick);
    if (index == KEP_NONE || oldLength == KEP_NONE || oldLength <= 0 || newLength < 0) {
        AssertFail(1700);
        return;
    }
    const CRynSegment& cell = *GetAt(index);
    const int32_t x = tick - GetStart(index);
    const int64_t length64 = int64_t(cell.GetLength()) + newLength - oldLength;
    if (length64 <= 0 || length64 > INT32_MAX)
        return;
    auto stretched = CreateSegment();
    stretched->SetLength(int32_t(length64), cell.GetResolution());
    stretched->SetFillMode(cell.GetFillMode());
    // Cutting keeps the part common to both lengths. Going from 480 to 240 ticks drops events
    // starting 240 or more ticks into the stretch and ends longer notes there.
    const int32_t kept = std::min(newLength, oldLength);
    for (int k = 0; k < cell.GetCount(); ++k) {
        const int32_t t = cell.GetTime(k);
        CKepEventKernel event = *cell.GetEvent(k);
        const bool timed = RynHasDuration(event.GetType());
        if (t < x) {
            stretched->Insert(t, &event, false);
        } else if (t >= x + oldLength) {
            stretched->Insert(t + newLength - oldLength, &event, false);
        } else if (cut) {
            if (t >= x + kept)
                continue;
            if (timed && int64_t(t) + RynGetDuration(event) > int64_t(x) + kept)
                RynSetValue(event, RYN_ATTR_DURATION, x + kept - t);
            stretched->Insert(t, &event, false);
        } else {
            if (timed)
                RynSetValue(event, RYN_ATTR_DURATION, MulDiv(RynGetDuration(event), newLength, oldLength));
            // Distance from the stretch start and duration scale by the same ratio. With x at 480
            // and 480 ticks becoming 960, a note at 600 lasting 120 moves to 720 and lasts 240,
            // while one at 960 takes the branch above and moves to 1440.
            stretched->Insert(x + MulDiv(t - x, newLength, oldLength), &event, false);
        }
    }
    StoreAt(index, std::move(stretched));
}

// Makes the cells under the span one cell. A span within a single cell changes nothing more, and
// only the start is split: the cell holding the last tick joins whole.
void CRynSegmentArray::JoinSpan(int32_t first, int32_t length) {
    CVrxTraceScope trace(kFileId, 8);
    if (first < 0 || first > m_total || length < 0) {
        AssertFail(1770);
        return;
    }
    if (IsEmpty())
        return;
    const int64_t end = int64_t(first) + length;
    // A span reaching past the total first lengthens the last cell. This has to precede the
    // lookups below, because IndexAt finds no cell at or beyond the total.
    if (end > m_total) {
        const int lastIndex = GetCount() - 1;
        const CRynSegment& cell = *GetAt(lastIndex);
        auto copy = CreateSegment();
        copy->Copy(cell, false);
        copy->SetLength(int32_t(cell.GetLength() + (end - m_total)), cell.GetResolution());
        StoreAt(lastIndex, std::move(copy));
    }
    if (length == 0)
        return;
    int f = IndexAt(first);
    const int l = IndexAt(int32_t(end - 1));
    if (f == l)
        return;
    if (!IsBoundary(first)) {
        SplitAt(first);
        ++f;
    }
    // The end is looked up again since the split moved it by one. For two cells of 1920, a span
    // from 960 of length 1920 splits at 960 and then merges 960 to 3840.
    MergeSegments(f, IndexAt(int32_t(end - 1)));
}

// Adds to the events already here and changes no cell lengths. The range is in source ticks, and
// events whose shifted tick falls outside this array are left out.
void CRynSegmentArray::CopyEventsFrom(const CRynSegmentArray& source, int32_t first, int32_t end, int32_t offset) {
    CVrxTraceScope trace(kFileId, 9);
    if (source.IsEmpty() || IsEmpty())
        return;
    const KepRange span = source.ResolveRange(first, end);
    if (span.first >= span.last)
        return;
    const int f = source.IndexAt(span.first);
    const int l = source.IndexAt(span.last - 1);
    for (int s = f; s <= l; ++s) {
        const CRynSegment& cell = *source.GetAt(s);
        // 64 bits keep start plus offset from overflowing before the bounds test below.
        const int64_t shifted = int64_t(source.GetStart(s)) + offset;
        for (int k = 0; k < cell.GetCount(); ++k) {
            const int64_t at = shifted + cell.GetTime(k);
            const int64_t sourceTick = source.GetStart(s) + int64_t(cell.GetTime(k));
            // The first and last source cells may reach beyond the range, so each event is tested
            // by its own tick. For a range from 1920 to 3840 with offset -1920, an event at 2000
            // lands at 80 and one at 1900 is skipped.
            if (sourceTick < span.first || sourceTick >= span.last || at < 0 || at >= m_total)
                continue;
            const int i = IndexAt(int32_t(at));
            GetAt(i)->Insert(int32_t(at - GetStart(i)), cell.GetEvent(k), false);
        }
    }
}

// Puts the source's cells in place of the ticks from tick on, cut off at this array's total, which
// stays the same. With overlay the old content is first mixed into the pasted cells. Both arrays
// must be of the same class, because segments are copied between them.
KepRange CRynSegmentArray::PasteArray(int32_t tick, bool overlay, int32_t, const CRynSegmentArray& source) {
    CVrxTraceScope trace(kFileId, 10);
    if (typeid(source) != typeid(*this)) {
        AssertFail(1826);
        return KepNoneRange;
    }
    const int32_t sourceTotal = source.GetTotalLength();
    if (source.IsEmpty() || sourceTotal <= 0 || tick < 0 || tick >= m_total)
        return KepNoneRange;
    const int32_t endTick = int32_t(std::min<int64_t>(int64_t(tick) + sourceTotal, m_total));
    // Remember which ends were cut, so that the leftover pieces of those cells can be joined to
    // the pasted ones at the end.
    bool startCut = false;
    bool endCut = false;
    if (!IsBoundary(tick)) {
        SplitAt(tick);
        startCut = true;
    }
    if (!IsBoundary(endTick)) {
        SplitAt(endTick);
        endCut = true;
    }
    const int f = IndexAt(tick);
    const int l = IndexAt(endTick - 1);
    // The cells to insert, cut to the span this array can take.
    std::vector<std::unique_ptr<CRynSegment>> cells;
    for (int s = 0; s < source.GetCount() && source.GetStart(s) < endTick - tick; ++s) {
        auto copy = CreateSegment();
        copy->Copy(*source.GetAt(s), false);
        // Pasting two 1920-tick cells at 1920 into 4800 ticks ends at 4800. The second cell has
        // room for 4800 - 1920 - 1920 = 960 ticks and is cut to that, events first.
        const int32_t room = endTick - tick - source.GetStart(s);
        if (copy->GetLength() > room) {
            copy->RemoveRange(room, KEP_NONE);
            copy->SetLength(room, copy->GetResolution());
        }
        cells.push_back(std::move(copy));
    }
    if (overlay) {
        int32_t d = 0;
        for (auto& target : cells) {
            const int32_t n = target->GetLength();
            // Old and pasted cells need not line up, so each pair is tested for overlap. Here m
            // and d are the starts of the old and the pasted cell, both counted from the paste
            // tick.
            for (int e = f; e <= l; ++e) {
                const CRynSegment& existing = *GetAt(e);
                const int32_t m = GetStart(e) - tick;
                const int32_t k = existing.GetLength();
                const int32_t from = std::max(m, d);
                const int32_t to = std::min(m + k, d + n);
                if (from >= to)
                    continue;
                // Decides whose content counts: events rank above autostyle (2), repeat (1) and
                // empty plain (0). An old autostyle cell takes over a pasted empty one, but an old
                // empty plain cell leaves a pasted repeat alone. Equal ranks pass, so events from
                // both sides come together.
                const auto priority = [](const CRynSegment& cell) -> uint16_t {
                    return cell.IsEmpty() ? cell.GetFillMode() : 3;
                };
                if (priority(existing) < priority(*target))
                    continue;
                if (!existing.IsEmpty()) {
                    target->SetFillMode(CRynSegment::kFillEvents);
                    // Only events in the overlap are taken, moved from old cell ticks to pasted
                    // cell ticks: with m 0 and d 960, an event at 1000 goes to 40.
                    for (int q = existing.FindTime(from - m); q < existing.GetCount() && existing.GetTime(q) < to - m;
                         ++q)
                        target->Insert(existing.GetTime(q) + m - d, existing.GetEvent(q), false);
                } else {
                    target->SetFillMode(existing.GetFillMode());
                }
            }
            d += n;
        }
    }
    for (int i = l; i >= f; --i)
        RemoveAt(i);
    int inserted = 0;
    for (auto& cell : cells) {
        // Notes taken from longer cells, or left in a cell that was cut, may last longer than the
        // cell.
        ClampAllDurations(*cell);
        InsertOwned(f + inserted, std::move(cell));
        ++inserted;
    }
    int firstIndex = f;
    int lastIndex = f + inserted - 1;
    // The end is joined before the start, because joining the start shifts the pasted cells down
    // by one index.
    if (endCut && lastIndex + 1 < GetCount())
        MergeSegments(lastIndex, lastIndex + 1);
    if (startCut && firstIndex > 0) {
        MergeSegments(firstIndex - 1, firstIndex);
        --firstIndex;
        --lastIndex;
    }
    if (inserted == 0)
        return KepNoneRange;
    KepRange changed = GetRepeatRange(firstIndex);
    changed.Union(GetRepeatRange(std::max(firstIndex, lastIndex)));
    return changed;
}

// Rescales the cells from one meter to another by comparing bar lengths in eighths. A time
// signature or resolution that is not positive leaves the array alone.
void CRynSegmentArray::ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig, int32_t resolution) {
    CVrxTraceScope trace(kFileId, 11);
    const int32_t no = TimeSigNumerator(oldTimeSig);
    const int32_t d0 = TimeSigDenominator(oldTimeSig);
    const int32_t nn = TimeSigNumerator(newTimeSig);
    const int32_t dn = TimeSigDenominator(newTimeSig);
    if (no <= 0 || d0 <= 0 || nn <= 0 || dn <= 0 || resolution <= 0)
        return;
    // When only the numerator doubles or halves, two short bars are matched to one long bar. From
    // 2/4 to 4/4 both sides are 8 eighths, so the ratio is 1; from 4/4 to 3/4 it is 8 to 6.
    const int32_t f = (d0 == dn && nn == 2 * no) ? 2 : 1;
    const int32_t g = (d0 == dn && no == 2 * nn) ? 2 : 1;
    const int32_t oldEighths = MulDiv(f * no, 8, d0);
    const int32_t newEighths = MulDiv(g * nn, 8, dn);
    // The old bar, or pair of bars, in ticks: 8 eighths at resolution 480 make 1920.
    const int32_t unit = MulDiv(oldEighths, resolution, 2);
    if (oldEighths <= 0 || newEighths <= 0 || unit <= 0)
        return;
    for (int i = 1; i < GetCount(); ++i) {
        if (GetStart(i) % unit != 0)
            MergeSegments(i - 1, i);
    }
    for (auto& segment : m_segments)
        segment->ScaleLength(oldEighths, newEighths);
    // The segments were scaled in place, so the cached starts and the total must be derived anew.
    RebuildStarts();
}

// Runs up to three steps in a fixed order: autostyle cells to events, joining into one cell, then
// velocity scaling, which thus reaches the events the earlier steps created.
void CRynSegmentArray::Flatten(bool autostyleToEvents, bool join, int32_t, int32_t, bool velocity, uint8_t highest,
                               uint8_t lowest, const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
    CVrxTraceScope trace(kFileId, 12);
    if (autostyleToEvents && KindHasAutostyle(GetTraits()))
        ConvertFillMode(KepNoneRange, CRynSegment::kFillAutostyle, CRynSegment::kFillEvents, repeats, autostyles);
    if (join && GetCount() > 1) {
        uint16_t mode = 0;
        // Cells of one common mode can merge as they are and keep it. In a mixture the repeat and
        // autostyle cells must first receive real events, or they would fall silent in the merge.
        if (!GetUniformFillMode(KepNoneRange, mode)) {
            ConvertFillMode(KepNoneRange, CRynSegment::kFillRepeat, CRynSegment::kFillEvents, repeats, autostyles);
            ConvertFillMode(KepNoneRange, CRynSegment::kFillAutostyle, CRynSegment::kFillEvents, repeats, autostyles);
        }
        MergeSegments(0, GetCount() - 1);
    }
    if (velocity && highest != 128 && lowest != 0) {
        // The new top is 90 % of 127, which is 114, and the new bottom keeps its ratio to it:
        // velocities from 50 to 100 are sent to 57 to 114.
        const uint8_t top = uint8_t(MulDiv(127, 90, 100));
        VelocitizeRange(KEP_NONE, KEP_NONE, 1, top, uint8_t(MulDiv(lowest, top, highest)), highest, lowest);
    }
}

// Passes each cell its part of the span in cell ticks. The answer runs on over following repeat
// cells, which sound the transposed events too.
KepRange CRynSegmentArray::TransposeRange(int32_t first, int32_t end, int32_t semitones) {
    CVrxTraceScope trace(kFileId, 13);
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return KepNoneRange;
    const int f = IndexAt(span.first);
    const int l = IndexAt(span.last - 1);
    bool any = false;
    for (int i = f; i <= l; ++i) {
        const int32_t start = GetStart(i);
        CRynSegment& cell = *GetAt(i);
        // The |= makes the call for each cell even after one has reported a change; a
        // short-circuiting || would leave the later cells untransposed.
        any |= cell.Transpose(std::max(0, span.first - start), std::min(cell.GetLength(), span.last - start), semitones);
    }
    return any ? GetRepeatSpan(span) : KepNoneRange;
}
