/*
 * Edits and compares chord and scale tracks as rows of cells, each holding one harmony for its
 * whole length. An edit at a tick inside a cell first splits that cell, so the work that follows
 * deals in whole cells. A cell is changed by filling a fresh segment and storing it with SetAt,
 * not by writing to the stored one. Cells in repeat fill mode take their harmony from an earlier
 * cell, so the methods either resolve them, carry the last harmony on or merge them away.
 */
#include "music/tracks/RynHarmonyArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynRenderRequest.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2141;
}  // namespace

CRynHarmonyArray::CRynHarmonyArray() = default;

CRynHarmonyArray::~CRynHarmonyArray() = default;

// A resolution of 0 or less means that of cell 0: 480 gives a grid of 80. The result is at least
// 1, also for an empty array.
int32_t CRynHarmonyArray::GetGrid(int32_t resolution) const {
    CVrxTraceScope trace(kFileId, 9);
    if (resolution <= 0)
        resolution = IsEmpty() ? 0 : GetAt(0)->GetResolution();
    return std::max(1, MulDiv(resolution, 1, 6));
}

uint16_t CRynHarmonyArray::GetPrecedence(int index) const {
    CVrxTraceScope trace(kFileId, 10);
    const CRynSegment& cell = *GetAt(index);
    return cell.IsEmpty() ? cell.GetFillMode() : uint16_t(3);
}

// A failed check only asserts; the caller gets an empty track either way, not null.
std::unique_ptr<CRynMusicTrack> CRynHarmonyArray::RenderEmpty(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    if (request.controlArray == nullptr || request.start < 0 || request.start >= request.end ||
        request.end > GetTotalLength())
        AssertFail(2143);
    return std::make_unique<CRynMusicTrack>();
}

bool CRynHarmonyArray::FillFrom(CRynSegmentArray& destination, int32_t start, int32_t end, int32_t length,
                                bool merge) const {
    CVrxTraceScope trace(kFileId, 2);
    destination.RemoveAll();
    if (destination.GetKind() != GetKind() || IsEmpty() || GetTotalLength() == 0 || start < 0 ||
        end > GetTotalLength() || start >= end || length <= 0)
        return false;
    const int first = IndexAt(start);
    // The end is exclusive, so the last cell of the span is the one that holds end - 1.
    const int last = IndexAt(end - 1);
    int i = first;
    int64_t filled = 0;
    while (filled < length) {
        const CRynSegment* taken = GetAt(i);
        // A repeat cell at the head of the span has its source outside the span, so the source's
        // content is copied in its place. This applies again at each wrap to first, where a repeat
        // would otherwise pick up the end of the previous pass. Later repeat cells stay repeats.
        if (taken->GetFillMode() == CRynSegment::kFillRepeat && i == first)
            taken = GetAt(FindRepeatSource(i));
        const KepRange cell = GetRange(i);
        // Cells are clipped to the span and the last piece to the length. One cell from 0 to 480
        // with a span of 100 to 480 gives 380 per pass, so a length of 500 is filled with 380 and
        // then 120.
        const int32_t clipped = std::min(cell.last, end) - std::max(cell.first, start);
        const int32_t piece = int32_t(std::min<int64_t>(clipped, length - filled));
        auto copy = CreateSegment();
        copy->Copy(*taken, true);
        copy->SetLength(piece, taken->GetResolution());
        destination.Add(*copy);
        filled += piece;
        i = i == last ? first : i + 1;
    }
    if (merge) {
        // The index stays put after a merge, so a run of equal patterns collapses into one cell.
        for (int g = 0; g + 1 < destination.GetCount();) {
            if (destination.GetAt(g + 1)->GetPattern() == destination.GetAt(g)->GetPattern())
                destination.MergeSegments(g, g + 1);
            else
                ++g;
        }
    }
    return true;
}

// Does nothing for harmony arrays; PasteArray brings in whole cells instead.
void CRynHarmonyArray::CopyEventsFrom(const CRynSegmentArray&, int32_t, int32_t, int32_t) {}

// Inserts count bars of the given time signature at the tick. The array is left untouched when the
// tick lies outside it or the new total would pass INT32_MAX, which is why the product is taken in
// 64 bits.
void CRynHarmonyArray::InsertSegments(int32_t tick, bool, int32_t count, uint16_t timeSig, int32_t resolution, bool,
                                      bool) {
    CVrxTraceScope trace(kFileId, 3);
    const int32_t barLength = GetBarTicks(timeSig, resolution);
    if (count <= 0 || count > kMaxCells || barLength <= 0 || tick < 0 || tick > GetTotalLength() ||
        int64_t(barLength) * count > INT32_MAX - int64_t(GetTotalLength()))
        return;
    // At the very end there is no cell to look up, so the bars are appended.
    int index = tick == GetTotalLength() ? GetCount() : IndexAt(tick);
    // After the split, index is the first half of the old cell; the step forward puts the new bars
    // between the halves.
    if (!IsBoundary(tick)) {
        SplitAt(tick);
        ++index;
    }
    const uint32_t traits = GetTraits();
    auto cell = CreateSegment();
    cell->SetLength(barLength, resolution);
    if (KindHasRepeat(traits) && KindRepeatsNewCells(traits))
        cell->SetFillMode(CRynSegment::kFillRepeat);
    for (int32_t i = 0; i < count; ++i)
        InsertAt(index + i, *cell);
}

void CRynHarmonyArray::Flatten(bool, bool join, int32_t respell, int32_t preference, bool, uint8_t, uint8_t,
                               const CRynSegmentArray* repeats, const CRynSegmentArray*) {
    CVrxTraceScope trace(kFileId, 4);
    if (join && GetCount() >= 2) {
        // After a merge the next cell moves down to i, so the index advances only when nothing was
        // merged.
        for (int i = 1; i < GetCount();) {
            if (GetAt(i)->GetFillMode() == CRynSegment::kFillRepeat)
                MergeSegments(i - 1, i);
            else
                ++i;
        }
        // The first cell has no predecessor to merge into, so a repeat there is converted to
        // events with the help of the repeats array. This comes before the empty cells are joined,
        // because the converted cell may itself turn out empty.
        if (GetAt(0)->GetFillMode() == CRynSegment::kFillRepeat)
            ConvertFillMode(GetRange(0), CRynSegment::kFillRepeat, CRynSegment::kFillEvents, repeats, nullptr);
        const auto emptyPlain = [this](int i) {
            return GetAt(i)->GetFillMode() == CRynSegment::kFillEvents && GetAt(i)->IsEmpty();
        };
        for (int i = 1; i < GetCount();) {
            if (emptyPlain(i) && emptyPlain(i - 1))
                MergeSegments(i - 1, i);
            else
                ++i;
        }
    }
    if (respell != 0) {
        // Respell every real root by the caller's accidental preference.
        for (int i = 0; i < GetCount(); ++i) {
            const CRynSegment& cell = *GetAt(i);
            const int root = CRynPattern(cell.GetPattern()).GetRoot();
            // Cells without a root in their pattern or without a root note have nothing to spell
            // and are left alone.
            if (root == 0 || IsNoNote(cell.GetRoot()))
                continue;
            auto copy = CreateSegment();
            copy->Copy(cell, true);
            copy->SetRoot(SpellNote(root, uint16_t(preference)));
            SetAt(i, *copy);
        }
    }
}

// Only lengthens: with a total of 960, a first of 960 and a length of 480, the last cell grows by
// 480. A span that ends within the array changes nothing.
void CRynHarmonyArray::JoinSpan(int32_t first, int32_t length) {
    CVrxTraceScope trace(kFileId, 5);
    if (IsEmpty() || first < 0 || length < 0)
        return;
    const int64_t end = int64_t(first) + length;
    if (end <= GetTotalLength() || end > INT32_MAX)
        return;
    const int last = GetCount() - 1;
    auto copy = CreateSegment();
    copy->Copy(*GetAt(last), true);
    copy->SetLength(int32_t(copy->GetLength() + (end - GetTotalLength())), copy->GetResolution());
    SetAt(last, *copy);
}

KepRange CRynHarmonyArray::PasteArray(int32_t tick, bool overlay, int32_t, const CRynSegmentArray& source) {
    CVrxTraceScope trace(kFileId, 6);
    if (typeid(source) != typeid(*this)) {
        AssertFail(1826);
        return KepNoneRange;
    }
    const int32_t sourceTotal = source.GetTotalLength();
    if (source.IsEmpty() || tick < 0 || tick >= GetTotalLength() || sourceTotal <= 0)
        return KepNoneRange;
    const int32_t endTick = int32_t(std::min<int64_t>(int64_t(tick) + sourceTotal, GetTotalLength()));
    // Both ends are split before any index is taken, so that the cells c to last cover exactly the
    // ticks from tick to endTick.
    if (!IsBoundary(tick))
        SplitAt(tick);
    if (!IsBoundary(endTick))
        SplitAt(endTick);
    const int c = IndexAt(tick);
    const int last = IndexAt(endTick - 1);
    auto r = CreateLike();
    r->CopyFrom(source);
    // Keep only what fits in this array.
    if (r->GetTotalLength() > endTick - tick) {
        r->DeleteRange(endTick - tick, r->GetTotalLength());
    }
    if (overlay) {
        auto* rh = static_cast<CRynHarmonyArray*>(r.get());
        // With overlay, existing cells may survive inside the pasted copy r, where d is the
        // position of cell j. Where a pasted cell also starts at d, cell j needs the higher
        // precedence. Inside a pasted cell a tie is enough, and r is split there first. Two cells
        // with events, both 3, thus give the pasted one at a shared start and the existing one at
        // a later start.
        for (int j = c; j <= last; ++j) {
            const int32_t d = GetStart(j) - tick;
            int f = rh->IndexAt(d);
            if (f == KEP_NONE)
                continue;
            bool wins = false;
            if (rh->IsBoundary(d)) {
                wins = GetPrecedence(j) > rh->GetPrecedence(f);
            } else if (GetPrecedence(j) >= rh->GetPrecedence(f)) {
                rh->SplitAt(d);
                f = rh->IndexAt(d);
                wins = true;
            }
            if (wins) {
                auto copy = CreateSegment();
                copy->Copy(*GetAt(j), true);
                // Taking over the length of the replaced cell keeps r's total unchanged, so the
                // offsets of later cells still fit.
                copy->SetLength(rh->GetLength(f), copy->GetResolution());
                rh->SetAt(f, *copy);
            }
        }
    }
    // Removing from the back keeps the lower indexes valid.
    for (int i = last; i >= c; --i)
        RemoveAt(i);
    for (int i = 0; i < r->GetCount(); ++i)
        InsertAt(c + i, *r->GetAt(i));
    if (r->IsEmpty())
        return KepNoneRange;
    KepRange changed = GetRepeatRange(c);
    changed.Union(GetRepeatRange(c + r->GetCount() - 1));
    return changed;
}

// Both ends are split first so that the base class transposes whole cells and no harmony outside
// the range moves with them. The ranges of the splits count as changed too.
KepRange CRynHarmonyArray::TransposeRange(int32_t first, int32_t end, int32_t semitones) {
    CVrxTraceScope trace(kFileId, 7);
    if (IsEmpty())
        return KepNoneRange;
    KepRange changed = KepNoneRange;
    if (first != KEP_NONE && first > 0 && first < GetTotalLength() && !IsBoundary(first))
        changed.Union(SplitAt(first));
    if (end != KEP_NONE && end > 0 && end < GetTotalLength() && !IsBoundary(end))
        changed.Union(SplitAt(end));
    changed.Union(CRynSegmentArray::TransposeRange(first, end, semitones));
    return changed;
}

// Weighs the mask of each cell's own pattern by the cell's length. Repeat cells are not resolved
// here, unlike in CollectHarmonyUse.
void CRynHarmonyArray::CollectHarmonyMasks(CKepValueMap& map) const {
    CVrxTraceScope trace(kFileId, 11);
    for (int i = 0; i < GetCount(); ++i) {
        const uint32_t pattern = GetAt(i)->GetPattern();
        if (pattern != 0)
            map.Add(CRynPattern(pattern).GetMask(), GetLength(i));
    }
}

void CRynHarmonyArray::CollectHarmonyUse(CKepValueMap& map, const KepRange& range) const {
    CVrxTraceScope trace(kFileId, 12);
    const KepRange span = ResolveRange(range.first, range.last);
    if (span.first >= span.last)
        return;
    for (int i = IndexAt(span.first); i != KEP_NONE && i < GetCount() && GetStart(i) < span.last; ++i) {
        const CRynSegment* sounding = ResolveSegment(i, nullptr, nullptr);
        const uint32_t pattern = sounding != nullptr ? sounding->GetPattern() : 0;
        if (pattern == 0)
            continue;
        const KepRange cell = GetRange(i);
        // Only the overlap with the span counts: a cell from 0 to 480 adds 240 to a span that
        // starts at 240.
        map.Add(pattern, std::min(cell.last, span.last) - std::max(cell.first, span.first));
    }
}

// Walks both arrays in step and records the ticks where the conflict state flips, so entries
// alternate between the start and the end of a conflict. The walk stops at the end of the shorter
// array.
void CRynHarmonyArray::CollectConflicts(std::vector<int32_t>& ticks, bool containment,
                                        const CRynSegmentArray& other) const {
    CVrxTraceScope trace(kFileId, 8);
    ticks.clear();
    if (IsEmpty() || other.IsEmpty())
        return;
    int a = 0;
    int b = 0;
    uint16_t mine = GetAt(0)->GetPitchClasses();
    uint16_t theirs = other.GetAt(0)->GetPitchClasses();
    bool conflict = false;
    int32_t pieceStart = 0;
    while (a < GetCount() && b < other.GetCount()) {
        const int32_t endA = GetRange(a).last;
        const int32_t endB = other.GetRange(b).last;
        const int32_t stepEnd = std::min(endA, endB);
        // With containment, a clash is a pitch class of the other array that this one lacks;
        // without it, the reverse. With classes 0, 4, 7 here and 0, 4, 9 there, the 9 clashes in
        // the first case and the 7 in the second. A side without pitch classes does not clash.
        const bool clash = mine != 0 && theirs != 0 &&
                           (containment ? (theirs & ~mine) != 0 : (mine & ~theirs) != 0);
        if (clash != conflict) {
            ticks.push_back(pieceStart);
            conflict = clash;
        }
        pieceStart = stepEnd;
        // A repeat cell keeps the classes of the cell before it. When both cells end at stepEnd,
        // both indexes advance.
        if (endA == stepEnd && ++a < GetCount() && GetAt(a)->GetFillMode() != CRynSegment::kFillRepeat)
            mine = GetAt(a)->GetPitchClasses();
        if (endB == stepEnd && ++b < other.GetCount() && other.GetAt(b)->GetFillMode() != CRynSegment::kFillRepeat)
            theirs = other.GetAt(b)->GetPitchClasses();
    }
    // A conflict still open when the walk stops is closed at the last tick reached.
    if (conflict)
        ticks.push_back(pieceStart);
}
