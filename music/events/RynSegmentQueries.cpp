// Range queries of a segment. Each looks at most four quarter notes back and one ahead
// of its range, found by binary search, plus the events of the far-reaching index.
#include "music/events/RynSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/events/SegmentEventValues.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint16_t kFileId = 2041;

// Saturates at the 32-bit limits, so a window computed near them stays ordered instead of wrapping
// round.
int32_t Clamp32(int64_t v) {
    CVrxTraceScope trace(kFileId, 10);
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

// Replaces open ends in the caller's variables: from becomes 0, to becomes the segment's length.
// An empty range with equal ends is accepted; a reversed one asserts and fails.
bool CRynSegment::ResolveRange(int32_t& from, int32_t& to) const {
    CVrxTraceScope trace(kFileId, 1);
    if (from == KEP_NONE)
        from = 0;
    if (to == KEP_NONE)
        to = m_length;
    if (to < from) {
        AssertFail(1);
        return false;
    }
    return true;
}

int CRynSegment::GetIndicesStarting(std::vector<int>& indices, int32_t from, int32_t to) const {
    CVrxTraceScope trace(kFileId, 2);
    indices.clear();
    if (!ResolveRange(from, to))
        return 0;
    // Events are in time order, so those starting at from or later but before to form one run of
    // indices.
    const int first = FindTime(from);
    const int end = FindTime(to);
    for (int k = first; k < end; ++k)
        indices.push_back(k);
    m_lastQueryVisits = end - first;
    return int(indices.size());
}

int CRynSegment::GetIndicesReaching(std::vector<int>& indices, int32_t from, int32_t to) const {
    CVrxTraceScope trace(kFileId, 3);
    indices.clear();
    m_lastQueryVisits = 0;
    if (!ResolveRange(from, to) || IsEmpty())
        return 0;
    const int first = FindTime(from);
    const int last = FindTime(to) - 1;
    // Without a resolution both scan windows are empty, and only the far-reaching index can add
    // events from outside the range.
    const int64_t resolution = m_resolution == KEP_NONE ? 0 : m_resolution;
    const int backStart = FindTime(Clamp32(int64_t(from) - 4 * resolution));
    const int aheadEnd = FindTime(Clamp32(int64_t(to) + resolution));
    // Sums are taken in 64 bits so that a late event with a long tail cannot overflow. Each test
    // also counts towards the visits.
    const auto endsAfterFrom = [&](int k) {
        ++m_lastQueryVisits;
        return int64_t(GetTime(k)) + m_reach[size_t(k)].tail > from;
    };
    const auto startsBeforeTo = [&](int k) {
        ++m_lastQueryVisits;
        return int64_t(GetTime(k)) - m_reach[size_t(k)].lead < to;
    };
    const std::vector<int32_t>& far = m_farReaching.GetArray();

    // Before the range: the backward scan merged with the far-reaching events below it.
    // An index in both lists passes when the scan's own test passes (it implies the other).
    constexpr int kDone = std::numeric_limits<int>::max();
    // Both lists ascend, so always taking the smaller index keeps the result sorted, and advancing
    // both on a tie keeps an index from appearing twice.
    size_t f = 0;
    int k = backStart;
    for (;;) {
        const int nextFar = f < far.size() && far[f] < first ? far[f] : kDone;
        const int nextScan = k < first ? k : kDone;
        if (nextFar == kDone && nextScan == kDone)
            break;
        if (nextFar < nextScan) {
            if (endsAfterFrom(nextFar) && startsBeforeTo(nextFar))
                indices.push_back(nextFar);
            ++f;
            continue;
        }
        if (endsAfterFrom(nextScan))
            indices.push_back(nextScan);
        ++k;
        if (nextFar == nextScan)
            ++f;
    }

    // Events that start inside the range belong to the result without a test. For an empty run
    // last is first - 1 and nothing is added.
    for (int i = first; i <= last; ++i)
        indices.push_back(i);
    m_lastQueryVisits += std::max(0, last - first + 1);

    // After the range: the forward scan merged with the far-reaching events above it.
    while (f < far.size() && far[f] <= last)
        ++f;
    k = last + 1;
    for (;;) {
        // There is no upper bound here: a far-reaching event beyond the one-quarter window may
        // still have a lead that reaches back into the range.
        const int nextFar = f < far.size() ? far[f] : kDone;
        const int nextScan = k < aheadEnd ? k : kDone;
        if (nextFar == kDone && nextScan == kDone)
            break;
        if (nextFar < nextScan) {
            if (endsAfterFrom(nextFar) && startsBeforeTo(nextFar))
                indices.push_back(nextFar);
            ++f;
            continue;
        }
        if (startsBeforeTo(nextScan))
            indices.push_back(nextScan);
        ++k;
        if (nextFar == nextScan)
            ++f;
    }
    return int(indices.size());
}

int CRynSegment::GetIndicesSounding(std::vector<int>& indices, int32_t from, int32_t to) const {
    CVrxTraceScope trace(kFileId, 4);
    if (GetIndicesReaching(indices, from, to) == 0)
        return 0;
    // The query above resolved its own copies of from and to, so open ends must be replaced here
    // as well. This cannot fail, because a bad range has already returned 0.
    ResolveRange(from, to);
    // Keep, in order, the events that sound inside the range: the duration counts, not the lead.
    size_t kept = 0;
    for (const int k : indices) {
        const int64_t tick = GetTime(k);
        const CKepEventKernel* record = GetEvent(k);
        const int64_t duration = RynHasDuration(record->GetType()) ? RynGetDuration(*record) : 0;
        // Both comparisons are strict: an event ending exactly at from is out, and one without
        // duration at from is out too. Writing in place works because kept never passes the read
        // position.
        if (tick < to && tick + duration > from)
            indices[kept++] = k;
    }
    indices.resize(kept);
    return int(indices.size());
}

// Walks forward and takes each event that starts no earlier than the end of the last one taken,
// giving a chain without overlaps. With events of 240 ticks at 0, 120 and 240, those at 0 and 240
// are chosen. The last one may end beyond the range.
int CRynSegment::GetChainOfKind(std::vector<int>& indices, int32_t from, int32_t to, int32_t minimumDuration,
                                uint32_t kind) const {
    CVrxTraceScope trace(kFileId, 5);
    indices.clear();
    if (!RynHasDuration(kind)) {
        AssertFail(2);
        return 0;
    }
    if (!ResolveRange(from, to))
        return 0;
    int64_t threshold = from;
    const int end = FindTime(to);
    for (int k = FindTime(from); k < end; ++k) {
        const int32_t tick = GetTime(k);
        const CKepEventKernel* record = GetEvent(k);
        if (tick < threshold || record->GetType() != kind)
            continue;
        const int32_t duration = RynGetDuration(*record);
        // An event that is too short is skipped without moving the threshold, so it does not block
        // a longer one that overlaps it.
        if (duration >= minimumDuration) {
            indices.push_back(k);
            threshold = int64_t(tick) + duration;
        }
    }
    return int(indices.size());
}

int CRynSegment::FindSounding(bool& isNext, int32_t tick, bool earliestEnd) const {
    CVrxTraceScope trace(kFileId, 6);
    isNext = false;
    std::vector<int> sounding;
    // A range of one tick asks what sounds at this tick. At the largest value it cannot grow, and
    // the look ahead further down is then skipped.
    const int32_t next = tick == std::numeric_limits<int32_t>::max() ? tick : tick + 1;
    GetIndicesSounding(sounding, tick, next);
    if (!earliestEnd) {
        int best = KEP_NONE;
        // Picks the latest start; among equal starts the lowest index stays.
        for (int k : sounding)
            if (best == KEP_NONE || GetTime(k) > GetTime(best))
                best = k;
        if (best != KEP_NONE)
            isNext = true;
        return best;
    }
    int best = KEP_NONE;
    int64_t bestEnd = 0;
    for (int k : sounding) {
        const CKepEventKernel* record = GetEvent(k);
        const int64_t end = int64_t(GetTime(k)) + (RynHasDuration(record->GetType()) ? RynGetDuration(*record) : 0);
        if (best == KEP_NONE || end < bestEnd) {
            best = k;
            bestEnd = end;
        }
    }
    const int after = FindTime(next);
    // A following event wins if it starts before the earliest end. If the sounding event ends at
    // 240, a next start at 200 is returned with isNext set, while a start at 240 leaves the
    // sounding event as the answer.
    if (next != tick && after < GetCount() && (best == KEP_NONE || GetTime(after) < bestEnd)) {
        isNext = true;
        return after;
    }
    return best;
}

KepRange CRynSegment::GetEventSpan(int index) const {
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetCount()) {
        AssertFail(3);
        return KepNoneRange;
    }
    const CKepEventKernel* record = GetEvent(index);
    const int32_t tick = GetTime(index);
    // A kind without duration gives a span whose two ends are equal.
    const int32_t duration = RynHasDuration(record->GetType()) ? RynGetDuration(*record) : 0;
    return KepRange{tick, Clamp32(int64_t(tick) + duration)};
}

// Adds to the caller's values, so several calls can be combined. The caller must start lowest and
// highest at 128, which means not yet set, and give sum a starting value. Velocities 90, 0 and 60
// then give 60, 90, a sum of 150 and a count of 2; silent events do not count. The returned count
// covers this call only.
int CRynSegment::GetVelocityRange(const std::vector<int>* indices, uint8_t& lowest, uint8_t& highest,
                                  int32_t& sum) const {
    CVrxTraceScope trace(kFileId, 8);
    if (indices == nullptr) {
        AssertFail(4);
        return 0;
    }
    int count = 0;
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        const CKepEventKernel* record = GetEvent(k);
        if (!RynHasVelocity(record->GetType()))
            continue;
        const uint8_t velocity = uint8_t(RynGetValue(*record, RYN_ATTR_VELOCITY));
        if (velocity == 0)
            continue;
        ++count;
        if (lowest == 128 || velocity < lowest)
            lowest = velocity;
        if (highest == 128 || velocity > highest)
            highest = velocity;
        sum += velocity;
    }
    return count;
}

// Compares how far event starts lie from a grid of quarter-note fourths and one of thirds: 0 means
// they fit the fourths, 100 the thirds. With resolution 480 the grids are 120 and 160; a start at
// 160 is 40 and 0 away and alone gives 100, a start at 120 is 0 and 40 away and gives 0.
int CRynSegment::GetTripletFeel(int& count) const {
    CVrxTraceScope trace(kFileId, 9);
    count = 0;
    const int32_t resolution = m_resolution == KEP_NONE ? 0 : m_resolution;
    const int32_t s = resolution / 4;
    const int32_t t = resolution / 3;
    if (s <= 0 || t <= 0)
        return 0;
    int64_t straight = 0;
    int64_t triplet = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const int32_t x = GetTime(i);
        // The double remainder keeps the distance non-negative for times before zero.
        int32_t a = ((x % s) + s) % s;
        if (a > s / 2)
            a = s - a;
        int32_t b = ((x % t) + t) % t;
        if (b > t / 2)
            b = t - b;
        // Starts on both grids, such as whole quarters, say nothing about the feel and are left
        // out of the count.
        if (a > 0 || b > 0) {
            straight += a;
            triplet += b;
            ++count;
        }
    }
    if (count == 0)
        return 0;
    // The factor 4/3 evens out the grids: a start can be at most 60 from the fourths but 80 from
    // the thirds at resolution 480.
    const int64_t c = (straight * 4 * 2 + 3) / 6;  // MulDiv(straight, 4, 3) for non-negative sums
    if (c + triplet == 0)
        return 0;
    return int(c * 100 / (c + triplet));
}

void CRynSegment::MarkPitchesStarting(CKepMidiMap& map, int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 11);
    std::vector<int> starting;
    GetIndicesStarting(starting, from, to);
    for (int k : starting) {
        const CKepEventKernel* record = GetEvent(k);
        if (!RynKindHas(record->GetType(), RYN_ATTR_PITCH))
            continue;
        // The unsigned cast turns a negative value into a large one, so the single comparison
        // rejects both ends. Existing marks in the map are kept.
        const uint32_t pitch = uint32_t(RynGetValue(*record, RYN_ATTR_PITCH));
        if (pitch < 128)
            map.SetAt(uint8_t(pitch), 1);
    }
}
