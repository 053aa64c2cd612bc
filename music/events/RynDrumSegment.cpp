#include "music/events/RynDrumSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"

namespace {
constexpr uint16_t kFileId = 2051;
}  // namespace

CRynDrumSegment::CRynDrumSegment() {
    CVrxTraceScope trace(kFileId, 1);
    RemoveAll();
}

CRynDrumSegment::~CRynDrumSegment() {
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
}

void CRynDrumSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 3);
    switch (index) {
    case 0:
        kind = kDrumBeat;
        iconId = 9491;
        return;
    case 1:
        kind = kDrumRoll;
        iconId = 9492;
        return;
    default:
        AssertFail(1);
        kind = 0;
        iconId = 0;
    }
}


int32_t CRynDrumSegment::GetDefaultStep() const {
    CVrxTraceScope trace(kFileId, 5);
    return MakeFraction(1, 2);
}

void CRynDrumSegment::CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const {
    CVrxTraceScope trace(kFileId, 6);
    std::vector<int> starting;
    GetIndicesStarting(starting, from, to);
    for (int k : starting) {
        const CKepEventKernel* record = GetEvent(k);
        if (!RynKindHas(record->GetType(), RYN_ATTR_PITCH))
            continue;
        const uint32_t drum = uint32_t(RynGetValue(*record, RYN_ATTR_PITCH));
        if (drum < 128)
            map.SetAt(uint8_t(drum), 1);
    }
}

