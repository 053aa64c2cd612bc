// The edits that move time in a harmony track: they compute new cell boundaries and
// reshape the cells to them, leaving the harmonies themselves alone.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynSegment.h"
#include "music/events/RynTimeSigArray.h"
#include "music/tracks/RynHarmonyArray.h"

#include <algorithm>

namespace {
// The id that goes with each trace scope here; the second argument tells the functions apart, so
// the numbers must stay distinct within the file.
constexpr uint16_t kFileId = 2345;

// Rounds toward minus infinity, where plain % would round a negative value toward zero. With grid
// 4, value -5 leaves remainder -1, which becomes 3, and the result is -8. The grid must not be 0.
// StretchRange relies on this when its growth is negative.
int32_t RoundDownToGrid(int32_t value, int32_t grid) {
    CVrxTraceScope trace(kFileId, 6);
    return value - ((value % grid) + grid) % grid;
}

// The total length closes the list, so the last cell has an end in it as well and the callers can
// move both sides of a cell.
std::vector<int32_t> BoundaryList(const CRynSegmentArray& array) {
    CVrxTraceScope trace(kFileId, 7);
    std::vector<int32_t> list(array.GetStartArray());
    list.push_back(array.GetTotalLength());
    return list;
}
}  // namespace

// With cut set, only the tail of the span gives way or grows; otherwise the boundaries inside the
// span are scaled in proportion and the later cells move along.
void CRynHarmonyArray::StretchSegment(int32_t tick, int32_t newLength, int32_t oldLength, bool cut) {
    CVrxTraceScope trace(kFileId, 1);
    const int b = IndexAt(tick);
    if (b == KEP_NONE || oldLength == KEP_NONE || oldLength <= 0 || newLength < 0) {
        AssertFail(1700);
        return;
    }
    // The sum is made in 64 bits because tick + oldLength could overflow before it is limited to
    // the array's length.
    const int32_t end = int32_t(std::min<int64_t>(int64_t(tick) + oldLength, GetTotalLength()));
    const int c = IndexAt(end - 1);
    const auto resize = [this](int index, int32_t length) {
        auto copy = CreateSegment();
        copy->Copy(*GetAt(index), true);
        copy->SetLength(length, copy->GetResolution());
        SetAt(index, *copy);
    };
    if (cut) {
        // The last cell of the span takes all the growth: going from 8 to 12 ticks turns a last
        // cell of 4 ticks into one of 8.
        if (newLength > oldLength) {
            resize(c, GetLength(c) + newLength - oldLength);
        } else if (newLength > 0 && IndexAt(tick + newLength - 1) == c) {
            resize(c, GetLength(c) - (oldLength - newLength));
        } else {
            // The cut reaches past the last cell, or newLength is 0. Splitting at both ends first
            // makes the piece to drop consist of whole cells, which the loop can then remove.
            const int32_t cutAt = tick + newLength;
            if (!IsBoundary(cutAt))
                SplitAt(cutAt);
            if (!IsBoundary(end))
                SplitAt(end);
            // Runs backward so that a removal does not shift the indexes still to be visited.
            for (int i = GetCount() - 1; i >= 0; --i) {
                const KepRange range = GetRange(i);
                if (range.first >= cutAt && range.last <= end)
                    RemoveAt(i);
            }
        }
        return;
    }
    const int32_t grid = GetGrid();
    std::vector<int32_t> list = BoundaryList(*this);
    bool movedEnd = false;
    for (auto& p : list) {
        if (p > tick && p < end) {
            // Scales the distance from tick, then rounds down: with tick 16, a boundary at 20 and
            // a change from 8 to 4 ticks, q is 18, which a grid of 4 turns into 16.
            const int32_t q = tick + MulDiv(p - tick, newLength, oldLength);
            p = RoundDownToGrid(q, grid);
        } else if (p >= end && !movedEnd) {
            movedEnd = true;
            p += newLength - oldLength;
        } else if (p > end) {
            p += newLength - oldLength;
        }
    }
    ApplyBoundaries(list, 0);
}

// Moves the cell boundaries in the range between even and swung positions within their beat, and
// back when apply is false. The array's total length stays the same.
KepRange CRynHarmonyArray::SwingizeRange(int32_t first, int32_t end, bool apply, const CRynTimeSigArray& timeline) {
    CVrxTraceScope trace(kFileId, 2);
    if (IsEmpty())
        return KepNoneRange;
    const KepRange span = ResolveRange(first, end);
    const int32_t resolution = timeline.GetResolution();
    const int32_t grid = GetGrid(resolution);
    // The first boundary is fixed at 0 and the loop starts at cell 1, so the array cannot come to
    // start later.
    std::vector<int32_t> list{0};
    for (int i = 1; i < GetCount(); ++i) {
        int32_t p = GetStart(i);
        if (p >= span.first && p < span.last) {
            const int32_t bar = timeline.FindBar(p);
            if (bar != KEP_NONE && bar < timeline.GetBarCount()) {
                // The beat follows the bar's denominator: at resolution 24 it is 24 ticks over 4
                // and 12 ticks over 8.
                const int32_t beat = MulDiv(resolution, 4, TimeSigDenominator(timeline.GetTimeSig(bar)));
                if (beat > 0) {
                    const int32_t x = (p - timeline.GetBarStart(bar)) % beat;
                    const int32_t s = p - x;
                    const int32_t h = beat / 2;
                    const int32_t t = MulDiv(beat, 2, 3);
                    int32_t y = 0;
                    // Two straight pieces meet at the middle of the beat, h, which maps to two
                    // thirds, t. For a beat of 24, h is 12 and t is 16: applying turns 3 into 4
                    // and 18 into 20, and the reverse turns 4 into 3 and 20 into 18.
                    if (apply)
                        y = x < h ? MulDiv(x, 4, 3) : t + MulDiv(x - h, 2, 3);
                    else
                        y = x < t ? MulDiv(x, 3, 4) : MulDiv(x - t, 3, 2) + h;
                    // Rounds to the nearer grid point, with the middle going up: on a grid of 6,
                    // 20 becomes 18 and 21 becomes 24.
                    const int32_t r = y % grid;
                    p = s + (r < grid / 2 ? y - r : y - r + grid);
                }
            }
        }
        // Rounding can put a boundary before its predecessor; the larger value keeps the list
        // ascending, at worst with an empty cell.
        list.push_back(std::max(p, list.back()));
    }
    list.push_back(GetTotalLength());
    // Rounding up may also pass the array's end, so every entry is held between its predecessor
    // and the total length.
    for (size_t i = 1; i < list.size(); ++i)
        list[i] = std::min(std::max(list[i], list[i - 1]), GetTotalLength());
    return ApplyBoundaries(list, resolution);
}

// Moves the range by lengthening the cell on one side and taking the same ticks from the other
// side, so the total length does not change.
KepRange CRynHarmonyArray::ShiftRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                      const CRynSegmentArray*, const CRynSegmentArray*) {
    CVrxTraceScope trace(kFileId, 3);
    if (IsEmpty())
        return KepNoneRange;
    const KepRange span = ResolveRange(first, end);
    const int32_t amount = RoundToMultiple(params.value1, GetGrid());
    if (amount == 0 || span.first >= span.last)
        return KepNoneRange;
    const int32_t total = GetTotalLength();
    std::vector<int32_t> lengths;
    for (int i = 0; i < GetCount(); ++i)
        lengths.push_back(GetLength(i));
    // The cell that ends at the range, or cell 0 when the range starts the array; in that case the
    // first cell of the range itself changes length.
    const int before = span.first == 0 ? 0 : IndexAt(span.first - 1);
    const int after = span.last >= total ? GetCount() - 1 : IndexAt(span.last);
    const int n = int(lengths.size());
    // Takes `take` ticks from cell `from` and the cells beyond it in the direction; at the
    // array's end it goes on from the cell on the other side of `from`.
    const auto takeFrom = [&](int from, int64_t take, int direction) {
        for (int pass = 0; pass < 2 && take > 0; ++pass) {
            const int dir = pass == 0 ? direction : -direction;
            // The second pass begins one cell beside `from`, which the first pass has already
            // used. No cell gives more than it has, so lengths never fall below 0 here.
            for (int i = pass == 0 ? from : from - direction; i >= 0 && i < n && take > 0; i += dir) {
                const int64_t have = lengths[size_t(i)];
                const int64_t used = std::min(have, take);
                lengths[size_t(i)] = int32_t(have - used);
                take -= used;
            }
        }
    };
    // With four cells of 4 ticks and the range 4 to 8, an amount of 2 gives lengths 6, 4, 2, 4 and
    // the range starts at 6; an amount of -2 gives 2, 4, 6, 4 and it starts at 2.
    if (amount > 0) {
        lengths[size_t(before)] += amount;
        takeFrom(after, amount, +1);
    } else {
        lengths[size_t(after)] -= amount;
        takeFrom(before, -int64_t(amount), -1);
    }
    std::vector<int32_t> list{0};
    for (int32_t length : lengths)
        list.push_back(list.back() + std::max(0, length));
    // Nothing has been written to the array yet, so a list that does not add up to the old total
    // leaves it as it was.
    if (list.back() != total)
        return KepNoneRange;
    ApplyBoundaries(list, 0);
    // The reported span covers both the old and the new place: 4 to 8 moved by 2 reports 4 to 10,
    // moved by -2 it reports 2 to 8.
    const int32_t from = amount < 0 ? std::max(0, span.first + amount) : span.first;
    const int32_t to = amount < 0 ? span.last : std::min(total, span.last + amount);
    return GetRepeatSpan({from, to});
}

KepRange CRynHarmonyArray::StretchRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                        const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
    CVrxTraceScope trace(kFileId, 4);
    if (IsEmpty())
        return KepNoneRange;
    const KepRange span = ResolveRange(first, end);
    if (span.first >= span.last)
        return KepNoneRange;
    const int32_t grid = GetGrid();
    const int32_t total = GetTotalLength();
    int32_t growth = ScaleByFraction(params.value7, span.last - span.first) - (span.last - span.first);
    // Growth is limited to the room behind the range: 8 ticks scaled to 12 want 4 more, but get 2
    // if only 2 ticks follow.
    growth = RoundDownToGrid(std::min(growth, total - span.last), grid);
    KepRange changed = KepNoneRange;
    RynAdjustParams shift{};
    InitAdjustParams(shift);
    shift.operation = RYN_ADJUST_SHIFT;
    shift.value1 = growth;
    const bool move = params.value14 != 0 && span.last < total;
    // When growing, the following cells must make room first. The boundary list is read after
    // this, so it already holds their new places.
    if (move && growth > 0)
        changed.Union(ShiftRange(span.last, total, shift, repeats, autostyles));
    std::vector<int32_t> list = BoundaryList(*this);
    for (size_t i = 1; i < list.size(); ++i) {
        int32_t& p = list[i];
        if (p <= span.first)
            continue;
        if (p <= span.last)
            p = RoundDownToGrid(std::min(total, span.first + ScaleByFraction(params.value7, p - span.first)), grid);
        else
            p = std::max(p, span.first + growth);
        p = std::max(p, list[i - 1]);
    }
    list.back() = total;
    ApplyBoundaries(list, 0);
    // When shrinking, the following cells can close up only after the range has become shorter.
    // Cells of 4, 8, 4, 4 with the second halved are first 4, 4, 8, 4 and then 4, 4, 4, 8.
    if (move && growth < 0)
        changed.Union(ShiftRange(span.last, total, shift, repeats, autostyles));
    changed.Union(GetRepeatSpan({span.first, growth > 0 ? span.first + growth : span.last}));
    return changed;
}

void CRynHarmonyArray::ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig, int32_t resolution) {
    CVrxTraceScope trace(kFileId, 5);
    const int32_t no = TimeSigNumerator(oldTimeSig);
    const int32_t d0 = TimeSigDenominator(oldTimeSig);
    const int32_t nn = TimeSigNumerator(newTimeSig);
    const int32_t dn = TimeSigDenominator(newTimeSig);
    if (IsEmpty() || no <= 0 || d0 <= 0 || nn <= 0 || dn <= 0 || resolution <= 0)
        return;
    // If the numerator exactly doubles or halves over the same denominator, two bars of one meter
    // count as one of the other. From 2/4 to 4/4 both den and num are 8, so no boundary moves.
    const int32_t f = (d0 == dn && nn == 2 * no) ? 2 : 1;
    const int32_t g = (d0 == dn && no == 2 * nn) ? 2 : 1;
    // Bar lengths are counted in eighths: from 3/4 to 4/4 den is 6 and num is 8, so a start at 36
    // goes to 48.
    const int32_t den = MulDiv(f * no, 8, d0);
    const int32_t num = MulDiv(g * nn, 8, dn);
    if (den <= 0 || num <= 0)
        return;
    const int32_t grid = GetGrid(resolution);
    const int32_t newTotal = MulDiv(GetTotalLength(), num, den);
    std::vector<int32_t> starts;
    for (int i = 0; i < GetCount(); ++i)
        starts.push_back(RoundDownToGrid(MulDiv(GetStart(i), num, den), grid));
    starts.push_back(newTotal);
    // A cell whose span became empty merges with the next one (the last one is removed).
    for (int i = GetCount() - 1; i >= 0; --i) {
        const int32_t length = starts[size_t(i) + 1] - starts[size_t(i)];
        if (length > 0)
            continue;
        if (i + 1 < GetCount()) {
            MergeSegments(i, i + 1);
            starts.erase(starts.begin() + i + 1);
        } else if (GetCount() > 1) {
            RemoveAt(i);
            starts.erase(starts.begin() + i);
            starts.back() = newTotal;
        }
    }
    ApplyBoundaries(starts, 0);
}
