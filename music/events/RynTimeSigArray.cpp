/*
 * Builds a section's bar timeline by appending and answers which bar holds a tick. Reset has to
 * set a resolution first, because AppendBars refuses to run without one. Each appended bar adds
 * one start and one signature, so both lists share the bar index.
 */
#include "music/events/RynTimeSigArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "platform/core/MulDiv.h"

#include <cstdint>

namespace {
constexpr uint16_t kFileId = 2054;
}  // namespace

CRynTimeSigArray::~CRynTimeSigArray() = default;

void CRynTimeSigArray::Reset(int32_t resolution) {
    CVrxTraceScope trace(kFileId, 1);
    m_resolution = resolution;
    m_length = 0;
    m_timeSigs.clear();
    m_barStarts.RemoveAll();
}

void CRynTimeSigArray::AppendBars(uint16_t timeSig, int32_t count) {
    CVrxTraceScope trace(kFileId, 2);
    if (m_resolution == KEP_NONE) {
        AssertFail(1);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int64_t next = int64_t(m_length) + GetBarTicks(timeSig, m_resolution);
        // The sum is formed in 64 bits so that a length past the 32-bit range ends the run here;
        // bars already appended stay.
        if (next > INT32_MAX)
            return;
        m_barStarts.Append(m_length);
        m_timeSigs.push_back(timeSig);
        m_length += GetBarTicks(timeSig, m_resolution);
    }
}

uint16_t CRynTimeSigArray::GetTimeSig(int32_t bar) const {
    CVrxTraceScope trace(kFileId, 3);
    if (bar < 0 || bar >= GetBarCount()) {
        AssertFail(2);
        return 0;
    }
    return m_timeSigs[size_t(bar)];
}

int32_t CRynTimeSigArray::GetBarStart(int32_t bar) const {
    CVrxTraceScope trace(kFileId, 4);
    if (bar == GetBarCount())
        return m_length;
    if (bar < 0 || bar > GetBarCount()) {
        AssertFail(3);
        return 0;
    }
    return m_barStarts.GetAt(bar);
}

int32_t CRynTimeSigArray::GetBeatTicks(int32_t bar) const {
    CVrxTraceScope trace(kFileId, 5);
    return MulDiv(m_resolution, 4, TimeSigDenominator(GetTimeSig(bar)));
}

int32_t CRynTimeSigArray::FindBar(int32_t tick) const {
    CVrxTraceScope trace(kFileId, 6);
    if (tick < 0 || GetBarCount() == 0)
        return KEP_NONE;
    int index = 0;
    if (m_barStarts.Find(tick, index))
        return index;
    // With no exact match, index is where the tick would be inserted, so the bar before holds it.
    // With starts 0 and 1920, tick 2000 gives index 2 and therefore bar 1.
    return index - 1;
}
