/*
 * Fills a drum cell from a recording and adapts its events to another kit. Both paths go through a
 * drum kit index, which translates between kit rows and drum pitches: recording turns a row into a
 * pitch, fitting looks for the row of a pitch. The kit itself is not kept in the segment, so the
 * caller passes it in each time.
 */
#include "music/events/RynDrumSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RecordedExpression.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynDrumKitIndex.h"
#include "music/theory/RynMusicTrack.h"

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
    MarkPitchesStarting(map, from, to);
}

void CRynDrumSegment::FromRecording(const CRynMusicTrack& recording, const CKepEventKernel* partSetting) {
    CVrxTraceScope trace(kFileId, 4);
    if (partSetting == nullptr || partSetting->GetType() != kDrumKit) {
        AssertFail(2);
        return;
    }
    CRynDrumKitIndex kit;
    // The setting is checked and the kit built before the cell is emptied, so a wrong part setting
    // leaves the old events in place.
    kit.Build(partSetting, nullptr);
    RemoveAll();
    CRynSegmentEvent beat;
    for (int i = 0; i < recording.GetCount(); ++i) {
        const int32_t tick = recording.GetTime(i);
        const CKepEventKernel* recorded = recording.GetEvent(i);
        // The cell covers ticks 0 up to but not including its length; a note struck exactly at the
        // end is left out.
        if (recorded->GetType() != kRynRecordedNote || tick < 0 || tick >= GetLength())
            continue;
        const int row = recorded->GetByte(1);
        // A key past the kit's rows has no drum: it is not recorded.
        if (row >= kit.GetCount())
            continue;
        beat.MakeDrumBeat(recorded->GetInt(0), uint8_t(kit.GetPitch(row)), recorded->GetByte(2));
        Insert(tick, beat.GetKernel(), false);
    }
}

KepRange CRynDrumSegment::FitKit(const CRynDrumKitIndex* kit, bool fit) {
    CVrxTraceScope trace(kFileId, 7);
    KepRange changed = KepNoneRange;
    if (kit == nullptr) {
        AssertFail(3);
        return changed;
    }
    const int rows = kit->GetCount();
    // Runs from the last event to the first, so that a removal does not shift the indices still to
    // be visited.
    for (int k = GetCount() - 1; k >= 0; --k) {
        CKepEventKernel* record = GetEvent(k);
        if (!RynKindHas(record->GetType(), RYN_ATTR_PITCH))
            continue;
        const int drum = RynGetValue(*record, RYN_ATTR_PITCH);
        if (kit->GetRow(drum) != KEP_NONE)
            continue;
        // The span is read before the event changes or goes, as the index may name another event
        // afterwards.
        changed.Union(GetReachSpan(k));
        // A drum without a row wraps onto the kit: pitch 50 with 8 rows gives 50 % 8 = 2, the drum
        // of row 2. A kit without rows offers no target and would make the modulus divide by zero,
        // so the event is removed even when fitting.
        if (fit && rows > 0)
            RynSetValue(*record, RYN_ATTR_PITCH, kit->GetPitch(drum % rows));
        else
            RemoveAt(k);
    }
    return changed;
}

CRynSegment* CRynDrumSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 8);
    return new CRynDrumSegment;
}
