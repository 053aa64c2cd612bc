#include "music/events/RynControlSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"

namespace {
constexpr uint16_t kFileId = 2045;

constexpr uint32_t kKinds[] = {CRynControlSegment::kTimeSig, CRynControlSegment::kTempoChange,
                               CRynControlSegment::kVolumeChange, CRynControlSegment::kSectionMarker};
}  // namespace

void CRynControlSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 1);
    iconId = 0;
    if (index < 0 || index >= GetEventKindCount()) {
        AssertFail(1);
        kind = 0;
        return;
    }
    kind = kKinds[index];
}

void CRynControlSegment::ReplaceEvent(uint32_t kind, const CKepEventKernel* record) {
    CVrxTraceScope trace(kFileId, 2);
    for (int i = FindType(kind, 0, true); i != KEP_NONE; i = FindType(kind, 0, true))
        RemoveAt(i);
    if (record != nullptr)
        Insert(0, record, false);
}

bool CRynControlSegment::FromText(int& dropped, std::string_view text) {
    CVrxTraceScope trace(kFileId, 3);
    if (!CRynSegment::FromText(dropped, text))
        return false;
    const int index = FindType(kTimeSig, 0, true);
    if (index == KEP_NONE)
        return false;
    const uint16_t timeSig = GetEvent(index)->GetWord(0);
    return GetBarTicks(timeSig, GetResolution()) == GetLength();
}

CRynSegment* CRynControlSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 4);
    return new CRynControlSegment;
}
