// The "Adjust Events" operations: each copies the listed events of this segment into a
// target segment of the same class with changed velocities, ticks or durations.
#include "music/events/RynSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxRandom.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventValues.h"
#include <cstdlib>

#include <algorithm>
#include <limits>
#include <optional>
#include <typeinfo>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2044;

constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

// Saturates instead of wrapping when a tick or duration worked out in 64 bits goes back to 32: a
// sum past the largest int32_t stays at that value.
int32_t Clamp32(int64_t v) {
    CVrxTraceScope trace(kFileId, 9);
    return int32_t(std::clamp(v, kMin32, kMax32));
}

// h = half the spread, plus 1 when that half is even; offsets are uniform over -h..h.
int32_t HalfSpread(int32_t spread) {
    // A spread of 10 halves to 5 and stays 5; a spread of 8 halves to 4 and becomes 5.
    CVrxTraceScope trace(kFileId, 10);
    const int32_t h = spread / 2;
    return h % 2 == 0 ? h + 1 : h;
}

// With h = 5 the remainder runs over 0..10 and the result over -5..5. When h is zero or less,
// nothing is drawn, so the generator's sequence does not advance.
int32_t RandomOffset(int32_t h) {
    CVrxTraceScope trace(kFileId, 11);
    return h <= 0 ? 0 : VrxRandom() % (2 * h + 1) - h;
}

// MulDiv with 64-bit operands, halves away from zero; the caller keeps them small.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) {
    CVrxTraceScope trace(kFileId, 12);
    // A zero divisor yields -1, as the Win32 MulDiv does, rather than a division fault.
    if (c == 0)
        return -1;
    const int64_t p = a * b;
    const bool negative = (p < 0) != (c < 0);
    const int64_t divisor = std::llabs(c);
    // Rounding works on magnitudes and the sign is put back at the end, so moves to the left and
    // to the right round alike: 5 / 2 gives 3 and -5 / 2 gives -3.
    int64_t q = std::llabs(p) / divisor;
    if (2 * (std::llabs(p) % divisor) >= divisor)
        ++q;
    return negative ? -q : q;
}

// The limit rule for a new tick; nullopt when the event is not copied. With the transfer
// rule the track's ends clamp (Quantize, Humanize) or drop (Shift, Stretch).
std::optional<int32_t> ApplyLimit(int64_t tick, int32_t length, int rule, bool noBefore, bool noAfter,
                                  bool transferClamps) {
    CVrxTraceScope trace(kFileId, 13);
    // A tick already inside [0, length) comes back unchanged under every rule; the rules below
    // only see ticks that left the segment.
    if (tick >= 0 && tick < length)
        return int32_t(tick);
    // For an empty segment this is 0 rather than -1, since std::clamp needs its lower bound not
    // above its upper one.
    const int64_t lastTick = std::max<int64_t>(int64_t(length) - 1, 0);
    switch (rule) {
    case CRynSegment::kLimitEvents:
        return int32_t(std::clamp<int64_t>(tick, 0, lastTick));
    case CRynSegment::kWrapEvents:
        if (length <= 0)
            return 0;
        // % keeps the sign of the tick, hence the added length and second %. With a length of
        // 1920, -10 becomes 1910 and 1930 becomes 10.
        return int32_t(((tick % length) + length) % length);
    case CRynSegment::kDeleteEvents:
        return std::nullopt;
    case CRynSegment::kTransferEvents:
        // Only a side without a neighbouring segment is closed here; on the other side the event
        // may leave.
        if ((tick < 0 && noBefore) || (tick >= length && noAfter)) {
            if (!transferClamps)
                return std::nullopt;
            return int32_t(std::clamp<int64_t>(tick, 0, lastTick));
        }
        // The transferred event keeps its outside tick, below 0 or from the length on, so the
        // target can hold events beyond its own limits.
        return Clamp32(tick);
    default:
        return Clamp32(tick);
    }
}
}  // namespace

bool CRynSegment::PrepareTarget(CRynSegment* target, const std::vector<int>* indices) const {
    CVrxTraceScope trace(kFileId, 1);
    // The target may not be this segment, because emptying it would destroy the events about to be
    // read. The class must match exactly; a derived or sibling kind is refused.
    if (target == nullptr || target == this || typeid(*target) != typeid(*this) || indices == nullptr) {
        AssertFail(1);
        return false;
    }
    target->RemoveAll();
    // The target takes this length and resolution whatever it held before.
    target->m_length = m_length;
    // Set while the list is still empty: whether an event counts as far-reaching is measured in
    // quarter notes, so the resolution has to be in place before the first Insert.
    target->m_resolution = m_resolution;
    return true;
}

// Copies every listed event at its old tick and changes only its velocity. The range matters to
// Gradient alone, and oldHighest and oldLowest to Rescale alone. Indices outside the list are
// skipped, here and in the other adjust operations.
void CRynSegment::AdjustVelocities(CRynSegment* target, const std::vector<int>* indices, const KepRange& range,
                                   uint16_t operation, uint8_t value1, uint8_t value2, uint8_t oldHighest,
                                   uint8_t oldLowest) {
    CVrxTraceScope trace(kFileId, 2);
    if (!PrepareTarget(target, indices))
        return;
    const int64_t rangeLength = int64_t(range.last) - range.first;
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        CKepEventKernel event = *GetEvent(k);
        const int32_t tick = GetTime(k);
        const int32_t v = RynGetValue(event, RYN_ATTR_VELOCITY);
        // Events without a velocity, or with velocity 0, are still copied but not changed; the
        // clamp below would otherwise lift a 0 to 1.
        if (RynHasVelocity(event.GetType()) && v != 0) {
            int64_t changed = v;
            switch (operation) {
            case 1:
                // Maps oldLowest..oldHighest linearly onto value2..value1: with 40..80 going to
                // 50..100, a velocity of 60 becomes 50 * 20 / 40 + 50 = 75. When all old
                // velocities are equal there is no slope, so the middle of the two values is used.
                changed = oldHighest > oldLowest
                              ? MulDiv64(value1 - value2, v - oldLowest, oldHighest - oldLowest) + value2
                              : (value1 + value2) / 2;
                break;
            case 2:
                // Runs from value1 at the first tick to value2 at the last tick inside the range,
                // hence rangeLength - 1. From 40 to 80 over [0, 481), tick 240 gets 60. A range of
                // one tick would make that divisor 0 and is handled apart. Events outside the
                // range keep their velocity.
                if (!range.IsNone() && range.first <= tick && tick < range.last && rangeLength > 0)
                    changed = rangeLength == 1 ? value1
                                               : MulDiv64(value2 - value1, int64_t(tick) - range.first,
                                                          rangeLength - 1) + value1;
                break;
            case 3:
                // Rounds up to the next multiple of value1 unless that would pass 127, and down in
                // that case: with a step of 20, 70 becomes 80 but 125 becomes 120. A step of 0
                // changes nothing.
                if (value1 >= 1 && v % value1 != 0) {
                    changed = v - v % value1;
                    if (changed + value1 <= 127)
                        changed += value1;
                }
                break;
            case 4: {
                const int32_t h = HalfSpread(value1);
                changed = v + RandomOffset(h);
                break;
            }
            default:
                break;
            }
            // The lower bound is 1, not 0, because a MIDI note-on with velocity 0 means note off.
            RynSetValue(event, RYN_ATTR_VELOCITY, int32_t(std::clamp<int64_t>(changed, 1, 127)));
        }
        target->Insert(tick, &event, false);
    }
}

// Rounds each event's duration and tick to the nearest grid value, then goes only strength percent
// of the way there: 100 lands on the grid, 0 leaves the event as it was. A grid that scales to 0
// ticks leaves both untouched, and the events are then just copied.
void CRynSegment::QuantizeInto(CRynSegment* target, const std::vector<int>* indices, int32_t grid,
                               int32_t strength, bool locations, bool durations, int limitRule,
                               bool noSegmentBefore, bool noSegmentAfter) const {
    CVrxTraceScope trace(kFileId, 3);
    if (!PrepareTarget(target, indices))
        return;
    const int64_t g = ScaleByFraction(grid, m_resolution);
    // The grid is laid from the start of each half quarter note; a grid that does not divide
    // half a quarter note (Qtn/3, triplet eighths) is laid from each quarter note instead, so
    // that triplets land on their own grid.
    const int64_t half = m_resolution / 2;
    // At 480 ticks per quarter note, a grid of 120 divides 240 and is laid from every 240 ticks; a
    // grid of 160 leaves a remainder of 80, so it is laid from every 480, with lines at 0, 160 and
    // 320.
    const int64_t h = g > 0 && half % g != 0 ? m_resolution : half;
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        CKepEventKernel event = *GetEvent(k);
        const int64_t t = GetTime(k);
        if (durations && g > 0 && RynHasDuration(event.GetType())) {
            const int64_t d = RynGetDuration(event);
            const int64_t r = d % g;
            // Nearest multiple, halves upward: on a grid of 240, a duration of 300 goes to 240 and
            // one of 360 to 480.
            int64_t q = d - r + (2 * r >= g ? g : 0);
            // At least one grid step, so that short notes do not round to nothing, and at most the
            // segment's length, which wins if the step is longer.
            q = std::min<int64_t>(std::max(q, g), m_length);
            RynSetValue(event, RYN_ATTR_DURATION, Clamp32(d + MulDiv64(q - d, strength, 100)));
        }
        int64_t tick = t;
        if (locations && g > 0 && h > 0) {
            const int64_t r0 = t % h;
            const int64_t base = t - r0;
            const int64_t r = r0 % g;
            // The nearest grid line, as an offset from the window start. For tick 350 with g = 120
            // and h = 240, base is 240, r0 is 110 and the target offset 120; full strength gives
            // tick 360, strength 50 gives 355.
            const int64_t targetOffset = r0 - r + (2 * r >= g ? g : 0);
            tick = base + r0 + MulDiv64(targetOffset - r0, strength, 100);
        }
        // Rounding up can reach the segment's end: in 1920 ticks, tick 1910 on a grid of 120 goes
        // to 1920. Limiting then gives 1919, wrapping gives 0 and deleting drops the event.
        const std::optional<int32_t> placed =
            ApplyLimit(tick, m_length, limitRule, noSegmentBefore, noSegmentAfter, true);
        if (placed)
            target->Insert(*placed, &event, false);
    }
}

// Works in two passes. When a preserve option is on, the first collects the distinct old positions
// of the listed events; the second moves each event, taking its new values from that table or from
// a fresh random offset.
void CRynSegment::HumanizeInto(CRynSegment* target, const std::vector<int>* indices, int32_t,
                               const CKepSortIndex* boundaries, int32_t variance, bool locations, bool durations,
                               bool preserveSequence, bool preserveOverlaps, int limitRule, bool noSegmentBefore,
                               bool noSegmentAfter) const {
    CVrxTraceScope trace(kFileId, 4);
    // Each preserve option needs the change it refers to. A wrong combination is reported, then
    // the option is dropped and the operation goes on.
    if ((preserveSequence && !locations) || (preserveOverlaps && !durations)) {
        AssertFail(2);
        preserveSequence = preserveSequence && locations;
        preserveOverlaps = preserveOverlaps && durations;
    }
    if (!PrepareTarget(target, indices))
        return;
    const int32_t h = HalfSpread(ScaleByFraction(variance, m_resolution));
    // Keeps a new tick between the boundaries found around the old tick, the upper one excluded.
    // The inner max keeps the clamp valid when the two boundaries coincide.
    const auto withinBoundaries = [&](int64_t oldTick, int64_t newTick) {
        if (boundaries == nullptr)
            return newTick;
        int32_t lower = 0;
        int32_t upper = m_length;
        boundaries->GetBounds(Clamp32(oldTick), 0, m_length, lower, upper);
        return std::clamp<int64_t>(newTick, lower, std::max<int64_t>(lower, int64_t(upper) - 1));
    };

    // Old positions and their new values, ascending by old position.
    std::vector<std::pair<int64_t, int64_t>> moved;
    if (preserveSequence || preserveOverlaps) {
        for (int k : *indices) {
            if (k < 0 || k >= GetCount())
                continue;
            moved.emplace_back(GetTime(k), 0);
            const CKepEventKernel* event = GetEvent(k);
            // Event ends join the table only when both options are on, since only then are
            // durations read from it. With preserveOverlaps alone the table holds starts, which
            // serve as limits for the durations.
            if (preserveSequence && preserveOverlaps && RynHasDuration(event->GetType()))
                moved.emplace_back(int64_t(GetTime(k)) + RynGetDuration(*event), 0);
        }
        std::sort(moved.begin(), moved.end());
        // Sorted and free of duplicates, so that the binary searches below work and a position
        // shared by several events has a single entry.
        moved.erase(std::unique(moved.begin(), moved.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    moved.end());
    }
    if (preserveSequence) {
        for (size_t i = 0; i < moved.size(); ++i) {
            int64_t n = moved[i].first + RandomOffset(h);
            if (i > 0 && n < moved[i - 1].first)
                n = moved[i - 1].first;
            if (i + 1 < moved.size() && n > moved[i + 1].first)
                n = moved[i + 1].first;
            moved[i].second = withinBoundaries(moved[i].first, n);
        }
    }
    // Looks up the new value of an old position; one that is not in the table comes back
    // unchanged.
    const auto mapped = [&](int64_t position) {
        const auto it = std::lower_bound(moved.begin(), moved.end(), position,
                                         [](const auto& entry, int64_t value) { return entry.first < value; });
        return it != moved.end() && it->first == position ? it->second : position;
    };

    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        CKepEventKernel event = *GetEvent(k);
        const int64_t t = GetTime(k);
        int64_t u = t;
        // Through the table, events that started together get the same new tick; without it each
        // event draws its own offset. The draws follow the index list, tick before duration, so
        // changing this order changes the result of a given seed.
        if (locations)
            u = preserveSequence ? mapped(t) : withinBoundaries(t, t + RandomOffset(h));
        if (durations && RynHasDuration(event.GetType())) {
            const int64_t d = RynGetDuration(event);
            int64_t nd = 0;
            if (preserveSequence && preserveOverlaps) {
                nd = mapped(t + d) - u;
            } else {
                nd = d + RandomOffset(h);
                if (preserveOverlaps && !preserveSequence) {
                    // Limits the new duration by the starts on either side of the old end,
                    // measured from the old tick. For an event over 0..200 and starts at 0, 180
                    // and 240, the duration stays within 181..240.
                    const auto after = std::lower_bound(moved.begin(), moved.end(), t + d,
                                                        [](const auto& e, int64_t v) { return e.first < v; });
                    if (after != moved.end())
                        nd = std::min(nd, after->first - t);
                    if (after != moved.begin())
                        nd = std::max(nd, std::prev(after)->first - t + 1);
                }
            }
            // A large random offset cannot shrink an event below half its old duration or below
            // one tick: 100 with an offset of -80 becomes 50. The segment's length is applied
            // afterwards and so has the last word.
            nd = std::max<int64_t>(nd, std::max<int64_t>(1, d / 2));
            nd = std::min<int64_t>(nd, m_length);
            RynSetValue(event, RYN_ATTR_DURATION, Clamp32(nd));
        }
        const std::optional<int32_t> placed =
            ApplyLimit(u, m_length, limitRule, noSegmentBefore, noSegmentAfter, true);
        if (placed)
            target->Insert(*placed, &event, false);
    }
}

// Bars are looked up in the time signature list's own ticks, so offset is added before the
// conversion and taken off again after it. There is no limit rule here: each event goes in at its
// converted tick.
void CRynSegment::SwingInto(CRynSegment* target, const std::vector<int>* indices, int32_t offset, bool apply,
                            const CRynTimeSigArray& timeSigs) const {
    CVrxTraceScope trace(kFileId, 5);
    if (!PrepareTarget(target, indices))
        return;
    const auto convert = [&](int64_t p) -> int64_t {
        if (p < kMin32 || p > kMax32)
            return p;
        const int32_t bar = timeSigs.FindBar(int32_t(p));
        // A position without a bar in the list has no beat to swing against and stays where it is.
        if (bar == KEP_NONE || bar >= timeSigs.GetBarCount())
            return p;
        const int32_t denominator = TimeSigDenominator(timeSigs.GetTimeSig(bar));
        // One beat in ticks, from the denominator of the bar's time signature: at a resolution of
        // 480, 480 for x/4 and 240 for x/8.
        const int64_t b = denominator > 0 ? MulDiv(m_resolution, 4, denominator) : 0;
        if (b <= 0)
            return p;
        // Position inside the beat; the second % keeps it non-negative if p lies before the bar's
        // start.
        const int64_t r = ((p - timeSigs.GetBarStart(bar)) % b + b) % b;
        const int64_t base = p - r;
        const int64_t half = b / 2;
        const int64_t m = MulDiv64(b, 2, 3);
        int64_t swung = 0;
        // Stretches the first half of the beat to two thirds and squeezes the second into the
        // rest, so beat starts do not move. For a beat of 480, 120 goes to 160, 240 to 320 and 360
        // to 400; the branch below undoes this, taking 320 back to 240.
        if (apply)
            swung = r < half ? MulDiv64(r, 4, 3) : m + MulDiv64(r - half, 2, 3);
        else
            swung = r < m ? MulDiv64(r, 3, 4) : half + MulDiv64(r - m, 3, 2);
        return base + swung;
    };
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        CKepEventKernel event = *GetEvent(k);
        const int64_t x = int64_t(offset) + GetTime(k);
        const int64_t start = convert(x);
        // The end is converted like a start and the duration is the difference, so events that
        // joined still join: in a beat of 480, eighths at 0..240 and 240..480 become 0..320 and
        // 320..480.
        if (RynHasDuration(event.GetType()))
            RynSetValue(event, RYN_ATTR_DURATION, Clamp32(convert(x + RynGetDuration(event)) - start));
        target->Insert(Clamp32(start - offset), &event, false);
    }
}

// Records are copied as they are; only the tick changes. An event pushed past an end of the track
// under the transfer rule is dropped, not heaped up at the edge.
void CRynSegment::ShiftInto(CRynSegment* target, const std::vector<int>* indices, int32_t offset, int limitRule,
                            bool noSegmentBefore, bool noSegmentAfter) const {
    CVrxTraceScope trace(kFileId, 6);
    if (!PrepareTarget(target, indices))
        return;
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        const std::optional<int32_t> placed = ApplyLimit(int64_t(GetTime(k)) + offset, m_length, limitRule,
                                                         noSegmentBefore, noSegmentAfter, false);
        if (placed)
            target->Insert(*placed, GetEvent(k), false);
    }
}

// Scales distances from the pivot, and durations, by the packed fraction ratio. With 3/2 and a
// pivot of 480, tick 720 goes to 840 and the pivot itself stays.
void CRynSegment::StretchInto(CRynSegment* target, const std::vector<int>* indices, int32_t pivot, int32_t ratio,
                              bool locations, bool durations, int limitRule, bool noSegmentBefore,
                              bool noSegmentAfter) const {
    CVrxTraceScope trace(kFileId, 7);
    if (!PrepareTarget(target, indices))
        return;
    const int64_t numerator = FractionNumerator(ratio);
    const int64_t denominator = FractionDenominator(ratio);
    // Without a given pivot, the first usable index in the list supplies it, so that event keeps
    // its tick.
    if (pivot == KEP_NONE) {
        for (int k : *indices)
            if (k >= 0 && k < GetCount()) {
                pivot = GetTime(k);
                break;
            }
    }
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        CKepEventKernel event = *GetEvent(k);
        int64_t tick = GetTime(k);
        if (locations)
            tick = pivot + MulDiv64(tick - pivot, numerator, denominator);
        if (durations && RynHasDuration(event.GetType())) {
            const int64_t d = MulDiv64(RynGetDuration(event), numerator, denominator);
            // The inner max keeps the clamp's bounds in order for a segment of length 0.
            RynSetValue(event, RYN_ATTR_DURATION, int32_t(std::clamp<int64_t>(d, 1, std::max(1, m_length))));
        }
        const std::optional<int32_t> placed =
            ApplyLimit(tick, m_length, limitRule, noSegmentBefore, noSegmentAfter, false);
        if (placed)
            target->Insert(*placed, &event, false);
    }
}

// Changes durations only; ticks stay, so no limit rule is needed. The indices should ascend,
// because latestEnd carries the endings of the events already handled on to the later ones.
void CRynSegment::NormalizeInto(CRynSegment* target, const std::vector<int>* indices, uint16_t options,
                                int32_t concurrencyGrid) const {
    CVrxTraceScope trace(kFileId, 8);
    if (!PrepareTarget(target, indices))
        return;
    const int64_t w = ScaleByFraction(concurrencyGrid, m_resolution);
    int64_t latestEnd = 0;
    for (int i : *indices) {
        if (i < 0 || i >= GetCount())
            continue;
        CKepEventKernel event = *GetEvent(i);
        const int64_t t = GetTime(i);
        if (!RynHasDuration(event.GetType())) {
            target->Insert(int32_t(t), &event, false);
            continue;
        }
        int64_t c = RynGetDuration(event);
        // Events between i and n count as starting together with event i, and event n as the next
        // one. Both are taken from the whole segment, whether or not they are listed.
        const int n = FindTime(Clamp32(t + w));
        // The two extend options act only inside this branch, so they have no effect without
        // kTruncateOverlaps.
        if (options & kTruncateOverlaps) {
            // Without a next event the segment's length bounds the extensions below, but does not
            // cut the duration; that is left to kTruncateAtLimits.
            int64_t limit = m_length;
            if (n < GetCount()) {
                limit = GetTime(n);
                if (t + c > limit)
                    c = limit - t;
            }
            if (options & kExtendToAlignEndings) {
                // Extends the event to the latest ending in its group, with each ending cut at the
                // limit. For a chord at tick 0 with durations 400 and 450 and the next event at
                // 480, both end at 450.
                int64_t g = std::max(t + c, latestEnd);
                for (int j = i + 1; j < n; ++j) {
                    const CKepEventKernel* other = GetEvent(j);
                    if (RynHasDuration(other->GetType()))
                        g = std::max(g, std::min(int64_t(GetTime(j)) + RynGetDuration(*other), limit));
                }
                c = std::max(c, g - t);
            }
            if (options & kExtendToQuantized) {
                const int64_t q = RoundUpToGrid(Clamp32(std::max<int64_t>(c, 0)), m_resolution, 6);
                // The rounded duration is taken only if the event then still ends before the
                // limit; otherwise the one found so far stays.
                if (t + q < limit)
                    c = q;
            }
            // Recorded after both extensions, so that later events of the group align with the
            // final ending.
            latestEnd = std::max(latestEnd, t + c);
        }
        if ((options & kTruncateAtLimits) && t + c > m_length)
            c = m_length - t;
        RynSetValue(event, RYN_ATTR_DURATION, Clamp32(c));
        target->Insert(int32_t(t), &event, false);
    }
}
