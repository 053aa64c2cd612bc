/*
 * Stores the events of one cell in time order and keeps, beside each event, how far it reaches
 * before and after its tick. m_reach runs parallel to the event array, and m_farReaching lists in
 * rising order the indices of events whose reach exceeds limits derived from the resolution.
 * Methods that add, remove or replace an event must update all three together, and RefreshReach is
 * needed after a value is edited in place. A resolution has to be set through SetLength before the
 * first Insert.
 */
#include "music/events/RynSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/SegmentEventValues.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <typeinfo>

namespace {
constexpr uint16_t kFileId = 2040;

constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();

// Pins a 64-bit result to the nearest 32-bit limit instead of letting it wrap.
int32_t Clamp32(int64_t v) {
    CVrxTraceScope trace(kFileId, 32);
    return int32_t(std::clamp(v, kMin32, kMax32));
}
}  // namespace

CRynSegment::CRynSegment() : CKepEventArray(false) {}

CRynSegment::~CRynSegment() = default;

// The tail is normally the duration and the lead is 0. The two kinds tested here also spread their
// tones around the tick, by half of the timing times the steps between tones, rounded up: timing
// 30 over 4 tones gives (90 + 1) / 2 = 45.
CRynSegment::Reach CRynSegment::ComputeReach(const CKepEventKernel& record) const {
    CVrxTraceScope trace(kFileId, 1);
    Reach reach;
    const uint32_t kind = record.GetType();
    // A kind without a duration reads 0 and reaches nowhere: one attribute lookup per event.
    const int64_t duration = RynGetDuration(record);
    reach.tail = Clamp32(duration);
    if (kind != 0x32250002u && kind != 0x32250006u)
        return reach;
    const int64_t tones = int64_t(RynGetValue(record, RYN_ATTR_HIGH_TONE)) - RynGetValue(record, RYN_ATTR_LOW_TONE) + 1;
    if (tones <= 1)
        return reach;
    // MulDiv(|Timing|, tones - 1, 2) in 64 bits: a hostile file cannot overflow it.
    const int64_t timing = std::llabs(int64_t(RynGetValue(record, RYN_ATTR_TIMING)));
    const int64_t spread = (std::min<int64_t>(timing * std::min<int64_t>(tones - 1, kMax32), INT64_MAX / 4) + 1) / 2;
    // For this kind the lead is the full spread, and a spread at least as long as the hit also
    // extends the tail: with spread 45, duration 100 keeps tail 100 but duration 40 gets 85.
    if (kind == 0x32250002u) {
        reach.lead = Clamp32(spread);
        if (spread >= duration)
            reach.tail = Clamp32(duration + spread);
    } else {
        // For the other kind the lead is at most half the duration, so duration 40 with spread 45
        // leads by 20.
        reach.lead = Clamp32(std::min<int64_t>(duration / 2, spread));
    }
    return reach;
}

// With resolution 480 an event is far reaching when its lead is over 480 or its tail over 1920;
// exact equality does not count. An unset resolution acts as 0, so any positive reach qualifies.
bool CRynSegment::IsFarReaching(const Reach& reach) const {
    CVrxTraceScope trace(kFileId, 2);
    const int64_t resolution = m_resolution == KEP_NONE ? 0 : m_resolution;
    return reach.lead > resolution || reach.tail > 4 * resolution;
}

void CRynSegment::RebuildFarIndex() {
    CVrxTraceScope trace(kFileId, 3);
    m_farReaching.RemoveAll();
    for (int i = 0; i < int(m_reach.size()); ++i)
        if (IsFarReaching(m_reach[size_t(i)]))
            m_farReaching.Append(i);
}

// Answers the index the base class chose. It switches the cell to event mode, since a cell with
// its own events can't be a repeat.
int CRynSegment::Insert(int32_t tick, const CKepEventKernel* record, bool before) {
    CVrxTraceScope trace(kFileId, 4);
    if (m_resolution == KEP_NONE || record == nullptr) {
        AssertFail(1);
        return KEP_NONE;
    }
    const int index = CKepEventArray::Insert(tick, record, before);
    // A failed insertion, or a reach array out of step with the events, stops here before the
    // parallel data is touched.
    if (index < 0 || index > int(m_reach.size()))
        return index;
    m_fillMode = kFillEvents;
    const Reach reach = ComputeReach(*record);
    // Segments are mostly built in time order: an event placed last moves no index entry.
    if (index == int(m_reach.size())) {
        // Small arrays grow fourfold and larger ones double, so the capacity goes 4, 16, 64, 128.
        if (m_reach.size() == m_reach.capacity())
            m_reach.reserve(m_reach.size() < 64 ? std::max<size_t>(4, m_reach.size() * 4) : m_reach.size() * 2);
        m_reach.push_back(reach);
        if (IsFarReaching(reach))
            m_farReaching.Append(index);
        return index;
    }
    // Entries at or after the new index move up by one before the event's own entry goes in. With
    // far entries 2 and 5, a far-reaching event inserted at 3 gives 2, 3, 6.
    int position = 0;
    m_farReaching.Find(index, position);
    m_farReaching.OffsetFrom(position, 1);
    m_reach.insert(m_reach.begin() + index, reach);
    if (IsFarReaching(reach))
        m_farReaching.InsertAt(position, index);
    return index;
}

void CRynSegment::RemoveAt(int index) {
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount() || index >= int(m_reach.size())) {
        AssertFail(2);
        return;
    }
    // Drops the event's own entry, then moves the later ones down by one. Removing event 5 from
    // entries 2, 5, 7 leaves 2, 6. When the event isn't listed, position is where it would stand,
    // so the shift still starts at the right entry.
    int position = 0;
    if (m_farReaching.Find(index, position))
        m_farReaching.RemoveAt(position);
    m_reach.erase(m_reach.begin() + index);
    m_farReaching.OffsetFrom(position, -1);
    CKepEventArray::RemoveAt(index);
}

void CRynSegment::SetAt(int index, const CKepEventKernel* record) {
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetCount() || index >= int(m_reach.size()) || record == nullptr) {
        AssertFail(3);
        return;
    }
    // The event keeps its index, so its entry can go back to the same position if the new record
    // reaches far.
    int position = 0;
    if (m_farReaching.Find(index, position))
        m_farReaching.RemoveAt(position);
    CKepEventArray::SetAt(index, record);
    m_reach[size_t(index)] = ComputeReach(*record);
    if (IsFarReaching(m_reach[size_t(index)]))
        m_farReaching.InsertAt(position, index);
}

// Call this after changing a duration, timing or tone range directly in the record; otherwise the
// stored reach still describes the old values.
void CRynSegment::RefreshReach(int index) {
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetCount() || index >= int(m_reach.size())) {
        AssertFail(4);
        return;
    }
    int position = 0;
    if (m_farReaching.Find(index, position))
        m_farReaching.RemoveAt(position);
    m_reach[size_t(index)] = ComputeReach(*GetEvent(index));
    if (IsFarReaching(m_reach[size_t(index)]))
        m_farReaching.InsertAt(position, index);
}

void CRynSegment::Reserve(int count) {
    CVrxTraceScope trace(kFileId, 62);
    CKepEventArray::Reserve(count);
    if (count > int(m_reach.size()))
        m_reach.reserve(size_t(count));
}

// Also returns the cell to event mode, but leaves length and resolution alone.
void CRynSegment::RemoveAll() {
    CVrxTraceScope trace(kFileId, 8);
    m_reach.clear();
    m_farReaching.RemoveAll();
    m_fillMode = kFillEvents;
    CKepEventArray::RemoveAll();
}

// The reach and the far index can be taken over without recomputing because the resolution they
// depend on comes along. A source of another class or without a resolution leaves this segment
// unchanged.
void CRynSegment::Copy(const CKepEventArray& source, bool keepFlags) {
    CVrxTraceScope trace(kFileId, 9);
    const auto* segment = dynamic_cast<const CRynSegment*>(&source);
    if (segment == nullptr || segment->m_resolution == KEP_NONE) {
        AssertFail(5);
        return;
    }
    if (segment == this)
        return;
    m_length = segment->m_length;
    m_resolution = segment->m_resolution;
    CKepEventArray::Copy(source, keepFlags);
    m_fillMode = segment->m_fillMode;
    m_reach = segment->m_reach;
    m_farReaching.Copy(segment->m_farReaching);
}

// Scales by numerator / denominator. m_length must already hold the scaled length, because
// durations are limited to it here; ChangeResolution and ScaleLength see to that.
void CRynSegment::ScaleTime(int32_t denominator, int32_t numerator) {
    CVrxTraceScope trace(kFileId, 10);
    CKepEventArray::ScaleTime(denominator, numerator);
    for (int i = 0; i < GetCount(); ++i) {
        CKepEventKernel* record = GetEvent(i);
        if (!RynHasDuration(record->GetType()))
            continue;
        const int32_t duration = RynGetDuration(*record);
        if (duration < 1 || duration > m_length)
            RynSetValue(*record, RYN_ATTR_DURATION, std::min(m_length, std::max(duration, 1)));
    }
    for (Reach& reach : m_reach) {
        reach.lead = MulDiv(reach.lead, numerator, denominator);
        reach.tail = MulDiv(reach.tail, numerator, denominator);
    }
    // The scaled reach may cross the limits of the unchanged resolution; a stale index
    // would hide long events from range queries.
    RebuildFarIndex();
}

// The resolution can be given only once; later calls pass KEP_NONE or the same value, and
// ChangeResolution converts to another. Events beyond a shortened length are not removed, and
// Validate then answers false.
void CRynSegment::SetLength(int32_t length, int32_t resolution) {
    CVrxTraceScope trace(kFileId, 11);
    m_length = length;
    if (m_resolution == KEP_NONE) {
        if (resolution == KEP_NONE || resolution <= 0) {
            AssertFail(6);
            return;
        }
        m_resolution = resolution;
        RebuildFarIndex();
    } else if (resolution != KEP_NONE && resolution != m_resolution) {
        AssertFail(7);
    }
}

void CRynSegment::SetFillMode(uint16_t mode) {
    CVrxTraceScope trace(kFileId, 12);
    if (mode > kFillTransient) {
        AssertFail(8);
        return;
    }
    // RemoveAll resets the mode to kFillEvents, so the new mode must be stored after it.
    if (mode != kFillEvents)
        RemoveAll();
    m_fillMode = mode;
}

int32_t CRynSegment::GetEighthCount() const {
    CVrxTraceScope trace(kFileId, 13);
    if (m_resolution == KEP_NONE) {
        AssertFail(9);
        return 0;
    }
    // The resolution counts as two eighths: length 1920 at resolution 480 gives 8.
    return MulDiv(m_length, 2, m_resolution);
}

// These are the limits IsFarReaching tests against, so a change to one must be made in the other.
int32_t CRynSegment::GetReachLimit(bool tail) const {
    CVrxTraceScope trace(kFileId, 14);
    if (m_resolution == KEP_NONE) {
        AssertFail(10);
        return 0;
    }
    return tail ? Clamp32(4 * int64_t(m_resolution)) : m_resolution;
}

const CRynSegment::Reach& CRynSegment::GetReach(int index) const {
    CVrxTraceScope trace(kFileId, 15);
    // A static empty reach gives a bad index something to refer to after the call returns.
    static const Reach none;
    if (index < 0 || index >= int(m_reach.size())) {
        AssertFail(11);
        return none;
    }
    return m_reach[size_t(index)];
}

// An event at tick 100 with lead 45 and tail 100 spans 55 to 200. The start can be negative for an
// event near the beginning of the cell.
KepRange CRynSegment::GetReachSpan(int index) const {
    CVrxTraceScope trace(kFileId, 31);
    if (index < 0 || index >= GetCount() || index >= int(m_reach.size())) {
        AssertFail(22);
        return KepNoneRange;
    }
    const int64_t tick = GetTime(index);
    const Reach& reach = m_reach[size_t(index)];
    return KepRange{Clamp32(tick - reach.lead), Clamp32(tick + reach.tail)};
}

bool CRynSegment::AcceptsKind(uint32_t kind) const {
    CVrxTraceScope trace(kFileId, 16);
    const int count = GetEventKindCount();
    for (int i = 0; i < count; ++i) {
        uint32_t accepted = 0;
        int icon = 0;
        GetEventKindAt(i, accepted, icon);
        if (accepted == kind)
            return true;
    }
    return false;
}

// Both segments must be of exactly the same class. An empty source only switches the mode.
void CRynSegment::FillFrom(const CRynSegment* source, bool copyWhole) {
    CVrxTraceScope trace(kFileId, 17);
    if (source == nullptr || typeid(*source) != typeid(*this)) {
        AssertFail(12);
        return;
    }
    if (source->IsEmpty()) {
        m_fillMode = kFillEvents;
        return;
    }
    if (copyWhole || source->m_length == m_length) {
        // Copy takes over the source's length, so this cell's own length is saved and put back.
        // Nothing is trimmed, so a longer source copied whole can leave events past the end.
        const int32_t length = m_length;
        Copy(*source, true);
        m_length = length;
        m_fillMode = kFillEvents;
        return;
    }
    m_fillMode = kFillEvents;
    // A source length of 0 would keep the position from advancing, and the tiling loop would never
    // end.
    if (source->m_length <= 0 || source == this) {
        AssertFail(13);
        return;
    }
    // Tile the source with its own length as the period until this length is filled.
    int64_t position = 0;
    int64_t previous = 0;
    const int count = source->GetCount();
    // The position advances by the distance between events and, after the last one, by the rest of
    // the source. A source of length 480 with events at 0 and 240 fills length 1000 at 0, 240,
    // 480, 720 and 960.
    for (;;) {
        for (int k = 0; k < count; ++k) {
            const int64_t tick = source->GetTime(k);
            position += tick - previous;
            if (position >= m_length)
                return;
            Insert(int32_t(position), source->GetEvent(k), false);
            previous = tick;
        }
        position += source->m_length - previous;
        previous = 0;
        if (position >= m_length)
            return;
    }
}

void CRynSegment::ChangeResolution(int32_t oldResolution, int32_t newResolution) {
    CVrxTraceScope trace(kFileId, 18);
    if (oldResolution != m_resolution || oldResolution == 0 || oldResolution == KEP_NONE || newResolution <= 0) {
        AssertFail(14);
        return;
    }
    // The length goes first because ScaleTime limits durations to it. The resolution follows last,
    // and the far index is rebuilt once more because its limits have moved with it.
    m_length = MulDiv(m_length, newResolution, oldResolution);
    ScaleTime(oldResolution, newResolution);
    m_resolution = newResolution;
    RebuildFarIndex();
}

// Stretches the music while the resolution stays: denominator 2 and numerator 3 turn length 1920
// into 2880. The length is again set before ScaleTime needs it.
int32_t CRynSegment::ScaleLength(int32_t denominator, int32_t numerator) {
    CVrxTraceScope trace(kFileId, 19);
    m_length = MulDiv(m_length, numerator, denominator);
    ScaleTime(denominator, numerator);
    return m_length;
}

void CRynSegment::LimitDurations(int32_t maximum) {
    CVrxTraceScope trace(kFileId, 20);
    if (maximum < 1) {
        AssertFail(15);
        return;
    }
    for (int i = 0; i < GetCount(); ++i) {
        CKepEventKernel* record = GetEvent(i);
        if (RynHasDuration(record->GetType()) && RynGetDuration(*record) > maximum) {
            RynSetValue(*record, RYN_ATTR_DURATION, maximum);
            // The record was edited in place, so its stored reach must follow.
            RefreshReach(i);
        }
    }
}

// Repeat and autostyle cells must hold no events. Ticks must start at 0 or later, never fall, and
// end before the length; equal ticks are allowed. An empty cell still needs a positive length.
bool CRynSegment::Validate() const {
    CVrxTraceScope trace(kFileId, 21);
    if ((m_fillMode == kFillRepeat || m_fillMode == kFillAutostyle) && !IsEmpty())
        return false;
    int32_t previous = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const int32_t tick = GetTime(i);
        if (tick < previous)
            return false;
        previous = tick;
    }
    return previous < m_length;
}

// The default for cells that can't be transposed; false tells the caller that nothing was moved.
bool CRynSegment::Transpose(int32_t, int32_t, int32_t) {
    CVrxTraceScope trace(kFileId, 22);
    return false;
}

void CRynSegment::FromRecording(const CRynMusicTrack&, const CKepEventKernel*) {
    CVrxTraceScope trace(kFileId, 23);
    AssertFail(16);
}

// This and the four pattern and root methods after it exist for classes that override them, as
// CRynScaleSegment does. On any other cell they assert, and the getters answer 0.
uint32_t CRynSegment::GetPattern() const {
    CVrxTraceScope trace(kFileId, 24);
    AssertFail(17);
    return 0;
}

uint16_t CRynSegment::GetRoot() const {
    CVrxTraceScope trace(kFileId, 25);
    AssertFail(18);
    return 0;
}

uint16_t CRynSegment::GetPitchClasses() const {
    CVrxTraceScope trace(kFileId, 26);
    AssertFail(19);
    return 0;
}

void CRynSegment::SetPattern(uint32_t) {
    CVrxTraceScope trace(kFileId, 27);
    AssertFail(20);
}

void CRynSegment::SetRoot(uint16_t) {
    CVrxTraceScope trace(kFileId, 28);
    AssertFail(21);
}

// Holds 1 in the upper and 1 in the lower 16 bits, which makes 65537.
int32_t CRynSegment::GetDefaultStep() const {
    CVrxTraceScope trace(kFileId, 29);
    return int32_t(1u << 16 | 1u);
}

void CRynSegment::CollectValues(CKepMidiMap&, int32_t, int32_t) const {
    CVrxTraceScope trace(kFileId, 30);
}
