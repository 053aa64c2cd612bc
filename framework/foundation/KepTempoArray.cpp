/*
 * Maps ticks to milliseconds and back across a list of tempo changes. Init sets the resolution and
 * a first point at tick 0, AddPoint adds changes in tick order, and Finish fixes the end and works
 * out when each point starts; conversions assert before that, and no point can be added after it.
 * Exact times are kept in microseconds times the resolution, so division and its rounding come
 * last and do not build up from point to point.
 */
#include "framework/foundation/KepTempoArray.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint16_t kFileId = 1160;

constexpr int32_t kMinTicksPerQuarter = 24;
constexpr int32_t kMaxTicksPerQuarter = 62208;

// Microseconds since the start of the map at which a point begins.
int64_t StartUs(const KepTempoPoint& point)
{
    CVrxTraceScope trace(kFileId, 14);
    return int64_t{point.startMs} * 1000 + point.remainderUs;
}

// A tempo below zero (a broken file) counts as zero: a span of no duration.
int64_t SpanTempo(int32_t usPerQuarter)
{
    CVrxTraceScope trace(kFileId, 15);
    return std::max<int64_t>(usPerQuarter, 0);
}

// value / divisor for a non-negative value, rounded to the nearest with halves up.
int64_t DivideRounded(int64_t value, int64_t divisor)
{
    CVrxTraceScope trace(kFileId, 16);
    // Doubling the remainder avoids adding half the divisor to a value that may already be large.
    // 7 / 2 gives 3 with remainder 1, and 1 * 2 >= 2 makes it 4.
    return value / divisor + (value % divisor * 2 >= divisor ? 1 : 0);
}

// The exact time of a tick at or after point, in microseconds times the resolution.
int64_t ExactTime(const KepTempoPoint& point, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 17);
    // At resolution 480 and 500000 us a quarter, tick 240 is 120000000 here, and dividing by 480 *
    // 1000 gives 250 ms.
    return point.exactStart + int64_t{tick - point.tick} * SpanTempo(point.usPerQuarter);
}

int32_t SaturatedMs(int64_t ms)
{
    CVrxTraceScope trace(kFileId, 18);
    return int32_t(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()));
}
} // namespace

CKepTempoArray::~CKepTempoArray() = default;

bool CKepTempoArray::IsStarted() const
{
    CVrxTraceScope trace(kFileId, 1);
    return m_ticksPerQuarter != KEP_NONE;
}

void CKepTempoArray::Init(int32_t ticksPerQuarter, int32_t usPerQuarter)
{
    CVrxTraceScope trace(kFileId, 2);
    // Cleared before the check, so a refused resolution leaves the map unstarted rather than with
    // its old points.
    RemoveAll();
    if (ticksPerQuarter < kMinTicksPerQuarter || ticksPerQuarter > kMaxTicksPerQuarter) {
        AssertFail(1);
        return;
    }
    m_ticksPerQuarter = ticksPerQuarter;
    // The point at tick 0 gives every later tick a tempo in force; Finish never drops it, as its
    // end is not negative.
    m_points.push_back(KepTempoPoint{0, usPerQuarter, 0, 0});
}

void CKepTempoArray::AddPoint(int32_t tick, int32_t usPerQuarter)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!IsStarted() || m_endTick != KEP_NONE) {
        AssertFail(2);
        return;
    }
    if (tick < 0) {
        AssertFail(3);
        return;
    }
    int index = 0;
    // On a miss, index is where the tick belongs, which keeps the list sorted; a second point at a
    // tick replaces the first. Start times stay 0 until Finish.
    if (FindTick(tick, index)) {
        m_points[size_t(index)] = KepTempoPoint{tick, usPerQuarter, 0, 0};
        return;
    }
    m_points.insert(m_points.begin() + index, KepTempoPoint{tick, usPerQuarter, 0, 0});
}

void CKepTempoArray::Finish(int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!IsStarted() || m_endTick != KEP_NONE || m_points.empty()) {
        AssertFail(4);
        return;
    }
    if (endTick < 0) {
        AssertFail(5);
        return;
    }
    while (!m_points.empty() && m_points.back().tick > endTick)
        m_points.pop_back();
    m_endTick = endTick;

    // Ticks and tempi are below 2^31, and the ticks of all spans add up to at most the
    // end tick, so the exact sum stays below 2^62.
    const int64_t resolution = m_ticksPerQuarter;
    int64_t exact = 0;
    int32_t previousTick = 0;
    int64_t tempo = 0;
    for (KepTempoPoint& point : m_points) {
        // The span up to this point runs at the tempo of the point before; tempo starts at 0, so
        // the first adds nothing.
        exact += int64_t{point.tick - previousTick} * tempo;
        const int64_t us = DivideRounded(exact, resolution);
        point.exactStart = exact;
        point.startMs = SaturatedMs(us / 1000);
        point.remainderUs = point.startMs == std::numeric_limits<int32_t>::max() ? 0 : int32_t(us % 1000);
        previousTick = point.tick;
        tempo = SpanTempo(point.usPerQuarter);
    }
    exact += int64_t{endTick - previousTick} * tempo;
    m_totalMs = SaturatedMs(DivideRounded(exact, resolution * 1000));
}

bool CKepTempoArray::IsFinished() const
{
    CVrxTraceScope trace(kFileId, 5);
    return IsStarted() && m_endTick != KEP_NONE && m_totalMs != KEP_NONE && !m_points.empty();
}

void CKepTempoArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 6);
    std::vector<KepTempoPoint>().swap(m_points);
    m_ticksPerQuarter = KEP_NONE;
    m_endTick = KEP_NONE;
    m_totalMs = KEP_NONE;
}

int32_t CKepTempoArray::GetTotalMs() const
{
    CVrxTraceScope trace(kFileId, 7);
    return m_totalMs;
}

KepTempoPoint CKepTempoArray::GetPoint(int index) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetCount()) {
        AssertFail(6);
        return KepTempoPoint{KEP_NONE, 0, KEP_NONE, 0};
    }
    return m_points[size_t(index)];
}

int32_t CKepTempoArray::TickToMs(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (!IsFinished()) {
        AssertFail(7);
        return KEP_NONE;
    }
    if (tick < 0 || tick > m_endTick)
        return KEP_NONE;
    int index = 0;
    // A miss gives the first point after the tick, so one back is the tempo in force: with points
    // at 0 and 960, tick 500 goes from index 1 to 0.
    if (!FindTick(tick, index))
        --index;
    if (index < 0)
        return KEP_NONE;
    return SaturatedMs(DivideRounded(ExactTime(m_points[size_t(index)], tick), int64_t{m_ticksPerQuarter} * 1000));
}

int32_t CKepTempoArray::MsToTick(int32_t ms) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (!IsFinished()) {
        AssertFail(8);
        return KEP_NONE;
    }
    if (ms < 0 || ms > m_totalMs)
        return KEP_NONE;
    // The point that starts exactly at the value, else the last one before it.
    const int64_t resolution = m_ticksPerQuarter;
    const int64_t time = int64_t{ms} * 1000 * resolution;
    // Zero-tempo spans can give several points the same start; the first of them is found.
    auto at = std::lower_bound(m_points.begin(), m_points.end(), time,
        [](const KepTempoPoint& point, int64_t value) { return point.exactStart < value; });
    if (at == m_points.end() || at->exactStart != time) {
        if (at == m_points.begin())
            return KEP_NONE;
        --at;
    }
    const KepTempoPoint& point = *at;
    // A tempo of zero (a broken file can carry one) makes a span of no duration.
    if (point.usPerQuarter < 1)
        return point.tick;
    const int64_t tick = point.tick + (time - point.exactStart) / point.usPerQuarter;
    // The total is rounded, so a ms value up to it can lie just past the exact end; the tick is
    // held to the end.
    return int32_t(std::min<int64_t>(tick, m_endTick));
}

bool CKepTempoArray::FindTick(int32_t tick, int& index) const
{
    CVrxTraceScope trace(kFileId, 11);
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), tick,
        [](const KepTempoPoint& point, int32_t value) { return point.tick < value; });
    index = int(at - m_points.begin());
    return at != m_points.end() && at->tick == tick;
}

bool CKepTempoArray::FindMs(int32_t ms, int& index) const
{
    CVrxTraceScope trace(kFileId, 12);
    // Unlike MsToTick this compares starts rounded to the microsecond, and it is true only when a
    // point begins on that very millisecond.
    const int64_t us = int64_t{ms} * 1000;
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), us,
        [](const KepTempoPoint& point, int64_t value) { return StartUs(point) < value; });
    index = int(at - m_points.begin());
    return at != m_points.end() && StartUs(*at) == us;
}

void CKepTempoArray::CopyScaled(const CKepTempoArray& source, int32_t percentage)
{
    CVrxTraceScope trace(kFileId, 13);
    if (&source == this) {
        // RemoveAll would empty the source as well, so the copy is made first.
        const CKepTempoArray original(source);
        CopyScaled(original, percentage);
        return;
    }
    RemoveAll();
    if (!source.IsStarted())
        return;
    m_ticksPerQuarter = source.m_ticksPerQuarter;
    m_points.reserve(source.m_points.size());
    // A percentage of 200 turns 500000 us a quarter into 250000, which is twice the speed.
    for (const KepTempoPoint& point : source.m_points)
        m_points.push_back(KepTempoPoint{point.tick, MulDiv(point.usPerQuarter, 100, percentage), 0, 0});
    // An unfinished source gives an unfinished copy that still takes points.
    if (source.IsFinished())
        Finish(source.m_endTick);
}
