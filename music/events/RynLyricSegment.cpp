#include "music/events/RynLyricSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/events/SegmentEventValues.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2048;

constexpr int kLyricSteps[][2] = {{1, 24}, {1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {1, 1}};
}  // namespace

CRynLyricSegment::CRynLyricSegment() {
    CVrxTraceScope trace(kFileId, 1);
    RemoveAll();
}

CRynLyricSegment::~CRynLyricSegment() {
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
}

void CRynLyricSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 3);
    if (index != 0) {
        AssertFail(1);
        kind = 0;
        iconId = 0;
        return;
    }
    kind = kText;
    iconId = 9548;
}

bool CRynLyricSegment::FitDurations() {
    CVrxTraceScope trace(kFileId, 4);
    bool changed = false;
    // Texts sharing a tick: the later one moves behind the earlier, or shares the room.
    for (int i = GetCount() - 1; i >= 1; --i) {
        const int a = i - 1;
        const int64_t t = GetTime(i);
        const int64_t d = i + 1 < GetCount() ? GetTime(i + 1) : GetLength();
        if (GetTime(a) != t || t >= d - 1)
            continue;
        const CKepEventKernel* first = GetEvent(a);
        const CKepEventKernel* second = GetEvent(i);
        if (!RynHasDuration(first->GetType()) || !RynHasDuration(second->GetType()))
            continue;
        const int64_t e = RynGetDuration(*first);
        const int64_t f = RynGetDuration(*second);
        int64_t tick = t + e;
        if (t + e + f > d) {
            const int64_t share = e + f == 0 ? 0 : ((d - t) * e * 2 + (e + f)) / (2 * (e + f));
            tick = std::clamp(t + share, t + 1, d - 1);
        }
        // A first text without length (or a negative one read from a file) leaves no
        // room: moving the second to the shared tick would land its copy in front of
        // the first and remove the first instead.
        if (tick <= t)
            continue;
        const CKepEventKernel copy = *second;
        Insert(int32_t(tick), &copy, true);
        RemoveAt(i);
        changed = true;
    }
    // Overlaps: an event ends where the next begins.
    for (int c = 0; c + 1 < GetCount(); ++c) {
        CKepEventKernel* record = GetEvent(c);
        if (!RynHasDuration(record->GetType()))
            continue;
        const int64_t tick = GetTime(c);
        const int64_t next = GetTime(c + 1);
        if (next < tick + RynGetDuration(*record)) {
            RynSetValue(*record, RYN_ATTR_DURATION, int32_t(next - tick));
            RefreshReach(c);
            changed = true;
        }
    }
    return changed;
}

int RynGetLyricStepCount() {
    CVrxTraceScope trace(kFileId, 5);
    return int(std::size(kLyricSteps));
}

int32_t RynGetLyricStep(int index) {
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= RynGetLyricStepCount()) {
        AssertFail(2);
        return MakeFraction(1, 1);
    }
    return MakeFraction(kLyricSteps[index][0], kLyricSteps[index][1]);
}

CRynSegment* CRynLyricSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 7);
    return new CRynLyricSegment;
}
