/*
 * Moves melody notes from one line of harmonies to another. Build walks both lines together, cuts
 * the range into slots of constant harmony on both sides and gives each slot a pitch map from
 * RynBuildPitchMap. Apply then looks up the slots a note touches through SlotAt, takes its new
 * pitch from MapPitch and writes the note, whole, shortened or split, into the target. Build or
 * AddSlot has to come before Apply; without a range, Apply copies events unchanged. A harmony
 * value of 0 means no harmony throughout.
 */
#include "music/tracks/RynTranslator.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace {
constexpr uint16_t kFileId = 4116;

uint32_t PatternAt(const CRynSegmentArray& array, int index) {
    CVrxTraceScope trace(kFileId, 5);
    const CRynSegment* sounding = array.ResolveSegment(index, nullptr, nullptr);
    return sounding != nullptr ? sounding->GetPattern() : 0;
}

// One harmony line walked change by change.
struct Line {
    const CRynSegmentArray& array;
    int cell;
    uint32_t value;
    // Where the current value ends, the cell that starts the next value and that value.
    int32_t runEnd = 0;
    int nextCell = 0;
    uint32_t nextValue = 0;

    // Extends the run over following cells that repeat or carry the same value. With cells A to
    // 480, a repeat to 960 and then B, the run of A ends at 960, nextCell is 2 and nextValue is B.
    // The value must be set before the call, as cells are compared with it.
    void FindRunEnd(int32_t end) {
        CVrxTraceScope trace(kFileId, 6);
        runEnd = array.GetRange(cell).last;
        int k = cell + 1;
        // Cells beyond the requested end are not examined; nextCell may then still belong to this
        // run, but Build steps on only when a slot ends before the end.
        for (; runEnd < end && k < array.GetCount(); ++k) {
            const CRynSegment& next = *array.GetAt(k);
            if (next.GetFillMode() == CRynSegment::kFillRepeat || PatternAt(array, k) == value) {
                runEnd = array.GetRange(k).last;
                continue;
            }
            break;
        }
        nextCell = k;
        nextValue = k < array.GetCount() ? PatternAt(array, k) : 0;
    }
};
}  // namespace

CRynTranslator::CRynTranslator() = default;

CRynTranslator::~CRynTranslator() = default;

// The list and the index go together, because a position in the index is used as a slot number.
void CRynTranslator::Clear() {
    CVrxTraceScope trace(kFileId, 7);
    m_slots.clear();
    m_index.RemoveAll();
    m_range = KepNoneRange;
}

// Clears first, so a failed length check or an empty range leaves no slots behind. The two lines
// are then walked in step, each slot ending at the nearer of their next changes.
void CRynTranslator::Build(int32_t start, int32_t end, const CRynSegmentArray& source, uint8_t sourceLow,
                           uint8_t sourceHigh, const CRynSegmentArray& target, uint8_t targetLow, uint8_t targetHigh) {
    CVrxTraceScope trace(kFileId, 1);
    Clear();
    if (source.GetTotalLength() < end) {
        AssertFail(192);
        return;
    }
    if (target.GetTotalLength() < end) {
        AssertFail(193);
        return;
    }
    if (start < 0 || start >= end)
        return;
    m_range = {start, end};
    Line src{source, source.IndexAt(start), 0};
    Line tgt{target, target.IndexAt(start), 0};
    src.value = PatternAt(source, src.cell);
    tgt.value = PatternAt(target, tgt.cell);
    src.FindRunEnd(end);
    tgt.FindRunEnd(end);
    int32_t position = start;
    // A slot starts at a cell of either line: room for them all at once, as each slot carries
    // a pitch map and regrowing the list would copy every map built so far.
    m_slots.reserve(size_t(source.GetCount() - src.cell) + size_t(target.GetCount() - tgt.cell));
    // A chart comes back to the same changes again and again: a pair of harmonies met
    // before takes the map of its first slot instead of building it anew.
    std::unordered_map<uint64_t, size_t> firstSlots;
    while (position < end) {
        // With a source change at 960 and target changes at 480 and 1440, the range 0 to 1920
        // gives slots starting at 0, 480, 960 and 1440.
        const int32_t slotEnd = std::min({src.runEnd, tgt.runEnd, end});
        // The key holds the source value in the upper 32 bits and the target value in the lower.
        // The stored number is that of the slot about to be added. Sharing a map is correct
        // because the pitch limits are the same for the whole Build.
        const auto [seen, added] = firstSlots.try_emplace((uint64_t(src.value) << 32) | tgt.value, m_slots.size());
        if (added) {
            CKepMidiMap map;
            RynBuildPitchMap(map, tgt.value, targetLow, targetHigh, src.value, sourceLow, sourceHigh);
            AddSlot(position, slotEnd, src.value, tgt.value, map);
        } else {
            AddSlot(position, slotEnd, src.value, tgt.value, CKepMidiMap(m_slots[seen->second].map));
        }
        position = slotEnd;
        // Both lines may change at the same tick, so each one that ends here is advanced; the
        // other keeps its run.
        for (Line* line : {&src, &tgt}) {
            if (line->runEnd == slotEnd && slotEnd < end) {
                if (line->nextCell >= line->array.GetCount())
                    return;
                line->cell = line->nextCell;
                line->value = line->nextValue;
                line->FindRunEnd(end);
            }
        }
    }
}

// Slots must be added in rising order without gaps: SlotAt tests only the first start and the last
// end before it searches. The range is not touched here.
void CRynTranslator::AddSlot(int32_t start, int32_t end, uint32_t sourceValue, uint32_t targetValue,
                             const CKepMidiMap& map) {
    CVrxTraceScope trace(kFileId, 8);
    m_slots.push_back(Slot{start, end, sourceValue, targetValue, map});
    m_index.Append(start);
}

// A bad index gives a shared empty slot with no harmony. A reference to a real slot holds only
// until the slot list changes.
const CRynTranslator::Slot& CRynTranslator::GetSlot(int index) const {
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetSlotCount()) {
        AssertFail(519);
        static const Slot none;
        return none;
    }
    return m_slots[size_t(index)];
}

int CRynTranslator::SlotAt(int32_t tick) const {
    CVrxTraceScope trace(kFileId, 9);
    // The empty test comes first because front and back need an element. The end is exclusive: a
    // tick equal to the last end has no slot.
    if (m_slots.empty() || tick < m_slots.front().start || tick >= m_slots.back().end)
        return KEP_NONE;
    int32_t lower = 0;
    int32_t upper = 0;
    m_index.GetBounds(tick, KEP_NONE, KEP_NONE, lower, upper);
    int index = 0;
    // Starts are appended in step with the slots, so the position of the start found is the slot
    // number: with starts 0, 480 and 960, tick 700 leads to 480 and slot 1.
    m_index.Find(lower, index);
    return index;
}

int32_t CRynTranslator::MapPitch(int slot, int32_t pitch, bool drop) const {
    CVrxTraceScope trace(kFileId, 10);
    if (slot < 0 || slot >= GetSlotCount())
        return pitch;
    const Slot& s = m_slots[size_t(slot)];
    // Without a harmony on either side there is nothing to map by, so the note is treated like one
    // without a map entry.
    if (s.sourceValue == 0 || s.targetValue == 0)
        return drop ? -1 : pitch;
    const int32_t mapped = s.map.GetAt(uint8_t(pitch));
    // A pitch outside the source range has no entry: dropped or kept as it is.
    if (mapped > 127)
        return drop ? -1 : pitch;
    return mapped;
}

// Compares harmony values only and ignores slots lacking a harmony, so a translator without slots
// is neutral; pitch ranges play no part.
bool CRynTranslator::IsNeutral() const {
    CVrxTraceScope trace(kFileId, 11);
    return std::none_of(m_slots.begin(), m_slots.end(), [](const Slot& slot) {
        return slot.sourceValue != 0 && slot.targetValue != 0 && slot.sourceValue != slot.targetValue;
    });
}

// The change mode decides what happens to a note that crosses slots: 0 keeps its full length at
// the first slot's pitch, 2 splits it into one part per slot, and any other value cuts it at the
// end of the first slot. For slots 0 to 480 and 480 to 960 and a note at 240 lasting 480, mode 0
// writes 480 ticks, mode 1 writes 240, and mode 2 writes 240 at tick 240 and 240 at tick 480.
void CRynTranslator::Apply(CRynSegment& target, int32_t offset, const CRynSegment& source, int changeMode, bool drop,
                           bool join) const {
    CVrxTraceScope trace(kFileId, 2);
    if (dynamic_cast<const CRynMelodySegment*>(&source) == nullptr) {
        AssertFail(320);
        return;
    }
    if (dynamic_cast<CRynMelodySegment*>(&target) == nullptr) {
        AssertFail(321);
        return;
    }
    if (source.GetLength() != target.GetLength()) {
        AssertFail(322);
        return;
    }
    const int32_t unit = source.GetResolution();
    const int count = GetSlotCount();
    for (int e = 0; e < source.GetCount(); ++e) {
        const CKepEventKernel& event = *source.GetEvent(e);
        const int32_t t = source.GetTime(e);
        const uint32_t kind = event.GetType();
        if (!RynKindHas(kind, RYN_ATTR_PITCH) || !RynHasDuration(kind) || m_range.IsNone()) {
            target.Insert(t, &event, true);
            continue;
        }
        const int32_t h = RynGetDuration(event);
        const int32_t p = RynGetValue(event, RYN_ATTR_PITCH);
        const int64_t from = int64_t(t) + offset;
        // The end is exclusive, and counting at least one tick keeps the last tick, to - 1, from
        // falling before the start.
        const int64_t to = from + std::max(h, 1);
        if (to <= m_range.first || from >= m_range.last || p < 0 || p > 127) {
            target.Insert(t, &event, true);
            continue;
        }
        // A note may begin before the slots or end after them. The numbers -1 and count stand for
        // those stretches, and MapPitch leaves the pitch alone for both.
        int m = SlotAt(int32_t(from));
        if (m == KEP_NONE)
            m = from < m_range.first ? -1 : count;
        int n = SlotAt(int32_t(to - 1));
        if (n == KEP_NONE)
            n = to - 1 < m_range.first ? -1 : count;
        for (int s = m; s <= n; ++s) {
            const int32_t mapped = MapPitch(s, p, drop);
            const bool dropped = mapped < 0;
            const int32_t pitch = dropped ? p : mapped;
            int32_t partStart = t;
            int32_t partLength = h;
            bool insert = !dropped;
            if (changeMode != 0 && s == m) {
                const int64_t split = s < 0 ? m_range.first : (s >= count ? to : m_slots[size_t(s)].end);
                partLength = int32_t(std::min<int64_t>(split - from, h));
                // A first part too short to matter is left out, but its length still counts, so
                // the later parts keep their places.
                if (changeMode == 2 && !RynIsSplitPartSignificant(t, h, t + partLength, unit, true))
                    insert = false;
            } else if (changeMode == 2 && s != m) {
                const int64_t slotStart = s >= count ? m_range.last : m_slots[size_t(s)].start;
                const int64_t slotEnd = s >= count ? to : m_slots[size_t(s)].end;
                // Slot limits are translator ticks; taking off the offset gives the target tick.
                partStart = int32_t(slotStart - offset);
                partLength = int32_t(std::min<int64_t>(int64_t(t) + h - partStart, slotEnd - slotStart));
            }
            if (insert && partLength > 0) {
                CKepEventKernel part = event;
                RynSetValue(part, RYN_ATTR_PITCH, pitch);
                RynSetValue(part, RYN_ATTR_DURATION, partLength);
                target.Insert(partStart, &part, true);
            }
            if (changeMode != 2)
                break;
            // Stops when what remains of the note after this part is too short to stand alone.
            if (!RynIsSplitPartSignificant(t, h, partStart + partLength, unit, false))
                break;
        }
    }
    if (changeMode != 2 || !join)
        return;
    // Re-struck parts that kept their pitch become one note again.
    for (int i = 0; i < target.GetCount(); ++i) {
        CKepEventKernel& event = *target.GetEvent(i);
        if (!RynKindHas(event.GetType(), RYN_ATTR_PITCH) || !RynHasDuration(event.GetType()))
            continue;
        // Repeats for the same note, so that three or more parts in a row grow into one.
        for (;;) {
            const int32_t end = target.GetTime(i) + RynGetDuration(event);
            const int64_t at = int64_t(end) + offset;
            const bool boundary = at == m_range.last || std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot& s) {
                                      return s.start == at;
                                  });
            // Notes are joined only where a slot starts or the range ends, so repeated notes that
            // meet inside a slot stay separate.
            if (!boundary)
                break;
            int other = KEP_NONE;
            for (int k = target.FindTime(end); k < target.GetCount() && target.GetTime(k) == end; ++k) {
                const CKepEventKernel& candidate = *target.GetEvent(k);
                // A note of length 0 ends at its own tick, so it must not be matched with itself.
                if (k != i && candidate.GetType() == event.GetType() &&
                    RynGetValue(candidate, RYN_ATTR_PITCH) == RynGetValue(event, RYN_ATTR_PITCH) &&
                    RynGetValue(candidate, RYN_ATTR_VELOCITY) == RynGetValue(event, RYN_ATTR_VELOCITY)) {
                    other = k;
                    break;
                }
            }
            if (other == KEP_NONE)
                break;
            CKepEventKernel joined = event;
            RynSetValue(joined, RYN_ATTR_DURATION, RynGetDuration(event) + RynGetDuration(*target.GetEvent(other)));
            target.RemoveAt(other);
            // Removing an earlier event moves this note down by one, and SetAt has to follow it.
            if (other < i)
                --i;
            target.SetAt(i, &joined);
        }
    }
}

// Keeps the place of a note in its scale: the step it has in the source scale is looked up in the
// target scale, then the result is shifted by one common interval and folded by octaves into the
// target range.
void RynBuildPitchMap(CKepMidiMap& map, uint32_t targetValue, uint8_t targetLow, uint8_t targetHigh,
                      uint32_t sourceValue, uint8_t sourceLow, uint8_t sourceHigh) {
    CVrxTraceScope trace(kFileId, 3);
    // 128 is what MapPitch reads as no entry. Filling first means the early returns below leave a
    // map with no entries at all.
    map.Fill(128);
    const uint32_t sourceMask = RynGetPatternMask(sourceValue);
    const uint32_t targetMask = RynGetPatternMask(targetValue);
    const int sourceRoot = int(RynGetPatternRoot(sourceValue));
    const int targetRoot = int(RynGetPatternRoot(targetValue));
    if (sourceMask == 0 || targetMask == 0 || sourceRoot == 0 || targetRoot == 0)
        return;
    const uint32_t sourceScale = RynCompleteScale(sourceMask);
    const uint32_t targetScale = RynCompleteScale(targetMask);
    if (sourceScale == 0 || targetScale == 0)
        return;
    // This is twice the distance between the middles of the two ranges, which avoids halves.
    // Source 60 to 72 and target 48 to 60 give 132 - 108 = 24, and the loop settles on s = -12,
    // one octave down.
    const int u = (sourceLow + sourceHigh) - (targetLow + targetHigh);
    int s = 0;
    if (u != 0) {
        const int step = targetLow + targetHigh <= sourceLow + sourceHigh ? -12 : 12;
        while (std::abs(u + 2 * (s + step)) < std::abs(u + 2 * s))
            s += step;
    }
    // The added 12 keeps the root distance within 0 to 11: from root 8 to root 1, -7 becomes 5.
    const int r = ((targetRoot - sourceRoot) % 12 + 12) % 12;
    const int d = r + s;
    // Chooses the direction that lands nearer the middle of the target range. With equal ranges
    // and r = 7, moving by 7 gives 14 and moving by -5 gives 10, so o is -5.
    const int o = std::abs(u + 2 * (d - 12)) < std::abs(u + 2 * d) ? d - 12 : d;
    for (int p = sourceLow; p <= sourceHigh && p < 128; ++p) {
        // Counts semitones from the source root starting at 1, with roots numbered from 1 as well:
        // pitch 64 over root 1 is degree 5.
        const int degree = ((p % 12 + 1) - sourceRoot + 12) % 12 + 1;
        int gap = 0;
        const int steps = CountDegreesUpTo(&gap, degree, sourceScale);
        const int f = steps > 0 ? GetKthDegree(steps, targetScale) : 0;
        // Replaces the source degree by the target one: pitch 64 with degree 5, f = 4 and no gap
        // becomes 63 before the shift o.
        int q = uint8_t(p - degree + f + gap + o);
        while (q > targetHigh && q - 12 >= 0)
            q -= 12;
        // Raising comes last, so the lower limit wins in a range narrower than an octave: with
        // limits 60 and 64, 69 drops to 57 and returns to 69.
        while (q < targetLow)
            q += 12;
        map.SetAt(uint8_t(p), uint8_t(std::min(q, 255)));
    }
}
