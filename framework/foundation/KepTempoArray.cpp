#include "framework/foundation/KepTempoArray.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1024;

constexpr int32_t kMinTicksPerQuarter = 24;
constexpr int32_t kMaxTicksPerQuarter = 62208;

// Microseconds since the start of the map at which a point begins.
int64_t StartUs(const KepTempoPoint& point)
{
    return int64_t{point.startMs} * 1000 + point.remainderUs;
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
    RemoveAll();
    if (ticksPerQuarter < kMinTicksPerQuarter || ticksPerQuarter > kMaxTicksPerQuarter) {
        AssertFail(1);
        return;
    }
    m_ticksPerQuarter = ticksPerQuarter;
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

    const int32_t resolution = m_ticksPerQuarter;
    int32_t startMs = 0;
    int32_t remainderUs = 0;
    int32_t previousTick = 0;
    int32_t tempo = 0;
    for (KepTempoPoint& point : m_points) {
        if (tempo != 0) {
            const int32_t ticks = point.tick - previousTick;
            startMs += MulDiv(ticks, tempo / 1000, resolution);
            const int32_t us = MulDiv(ticks, tempo % 1000, resolution) + remainderUs;
            startMs += us / 1000;
            remainderUs = us % 1000;
        }
        point.startMs = startMs;
        point.remainderUs = remainderUs;
        previousTick = point.tick;
        tempo = point.usPerQuarter;
    }
    if (endTick == previousTick) {
        m_totalMs = startMs;
    } else {
        const int32_t ticks = endTick - previousTick;
        m_totalMs = startMs + MulDiv(ticks, tempo / 1000, resolution)
            + (remainderUs + MulDiv(ticks, tempo % 1000, resolution)) / 1000;
    }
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
    if (!FindTick(tick, index))
        --index;
    if (index < 0)
        return KEP_NONE;
    const KepTempoPoint& point = m_points[size_t(index)];
    const int32_t ticks = tick - point.tick;
    return point.startMs + MulDiv(ticks, point.usPerQuarter / 1000, m_ticksPerQuarter)
        + (MulDiv(ticks, point.usPerQuarter % 1000, m_ticksPerQuarter) + point.remainderUs) / 1000;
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
    int index = 0;
    if (!FindMs(ms, index))
        --index;
    if (index < 0)
        return KEP_NONE;
    const KepTempoPoint& point = m_points[size_t(index)];
    // A tempo of zero (a broken file can carry one) makes a span of no duration.
    if (point.usPerQuarter < 1)
        return point.tick;
    const int64_t us = (int64_t{ms} - point.startMs) * 1000 - point.remainderUs;
    return int32_t(point.tick + int64_t{m_ticksPerQuarter} * us / point.usPerQuarter);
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
        const CKepTempoArray original(source);
        CopyScaled(original, percentage);
        return;
    }
    RemoveAll();
    if (!source.IsStarted())
        return;
    m_ticksPerQuarter = source.m_ticksPerQuarter;
    m_points.reserve(source.m_points.size());
    for (const KepTempoPoint& point : source.m_points)
        m_points.push_back(KepTempoPoint{point.tick, MulDiv(point.usPerQuarter, 100, percentage), 0, 0});
    if (source.IsFinished())
        Finish(source.m_endTick);
}
