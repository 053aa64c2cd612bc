/*
 * Records, transposes and range-fits the notes of a melody cell. Recording first places plain
 * notes counted from the part's lowest pitch, then lets the recorded controllers work on them. The
 * editing methods change pitches in place through the event records and remove notes that cannot
 * stay. One table of kinds serves both the kind list and the test for melody notes.
 */
#include "music/events/RynMelodySegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RecordedExpression.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynMusicTrack.h"

namespace {
constexpr uint16_t kFileId = 2050;

// Each row is an event kind and its icon. The number of rows must agree with GetEventKindCount,
// which is the bound GetEventKindAt checks before it reads the table.
constexpr uint32_t kKinds[][2] = {{0x34120001, 9497}, {0x34140003, 9554}, {0x34140004, 9555}, {0x34140005, 9556},
                                  {0x34940006, 9566}, {0x34240002, 9498}, {0x34130007, 9685}};

// All four kinds also stand in kKinds, so notes of these kinds pass RynIsMelodyNoteKind.
constexpr RynExpressionKinds kExpression{0x34120001, 0x34130007, 0x34140005, 0x34940006};

}  // namespace

bool RynIsMelodyNoteKind(uint32_t kind) {
    CVrxTraceScope trace(kFileId, 1);
    for (const auto& row : kKinds)
        if (row[0] == kind)
            return true;
    return false;
}

CRynMelodySegment::CRynMelodySegment() {
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
}

CRynMelodySegment::~CRynMelodySegment() {
    CVrxTraceScope trace(kFileId, 3);
    RemoveAll();
}

void CRynMelodySegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetEventKindCount()) {
        AssertFail(1);
        kind = 0;
        iconId = 0;
        return;
    }
    kind = kKinds[index][0];
    iconId = int(kKinds[index][1]);
}

bool CRynMelodySegment::Transpose(int32_t from, int32_t to, int32_t semitones) {
    CVrxTraceScope trace(kFileId, 5);
    std::vector<int> starting;
    if (GetIndicesStarting(starting, from, to) == 0)
        return false;
    // Taken from the last index down, because RemoveAt would shift the larger indices collected in
    // the list.
    for (size_t n = starting.size(); n-- > 0;) {
        const int k = starting[n];
        CKepEventKernel* record = GetEvent(k);
        if (!RynKindHas(record->GetType(), RYN_ATTR_PITCH))
            continue;
        // The sum is made in 64 bits so that a huge shift cannot overflow before the range test.
        // Pitch 120 moved up 12 gives 132, and the note is removed.
        const int64_t pitch = int64_t(RynGetValue(*record, RYN_ATTR_PITCH)) + semitones;
        if (pitch < 0 || pitch > 127)
            RemoveAt(k);
        else
            RynSetValue(*record, RYN_ATTR_PITCH, int32_t(pitch));
    }
    return true;
}


int32_t CRynMelodySegment::GetDefaultStep() const {
    CVrxTraceScope trace(kFileId, 7);
    return MakeFraction(1, 2);
}

void CRynMelodySegment::CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const {
    CVrxTraceScope trace(kFileId, 8);
    MarkPitchesStarting(map, from, to);
}

KepRange CRynMelodySegment::FitPitchRange(uint8_t lowest, uint8_t highest, bool fit) {
    CVrxTraceScope trace(kFileId, 9);
    KepRange changed = KepNoneRange;
    for (int k = GetCount() - 1; k >= 0; --k) {
        CKepEventKernel* record = GetEvent(k);
        if (!RynKindHas(record->GetType(), RYN_ATTR_PITCH))
            continue;
        uint8_t pitch = uint8_t(RynGetValue(*record, RYN_ATTR_PITCH));
        if (pitch >= lowest && pitch <= highest)
            continue;
        // Read while the event is still in place; after RemoveAt the index no longer stands for
        // it.
        changed.Union(GetReachSpan(k));
        if (!fit) {
            RemoveAt(k);
            continue;
        }
        // Goes down by as few octaves as reach the highest pitch. With highest 72, pitch 84 drops
        // one octave to 72, and 85 gives (85 - 72 - 1) / 12 + 1 = 2 octaves, so 61.
        if (pitch > highest)
            pitch = uint8_t(pitch - 12 * ((pitch - highest - 1) / 12 + 1));
        // Goes up the same way: with lowest 48, pitch 40 rises one octave to 52. This test runs
        // second because the step down may have passed below the lowest pitch.
        if (pitch < lowest)
            pitch = uint8_t(pitch + 12 * ((lowest - pitch - 1) / 12) + 12);
        RynSetValue(*record, RYN_ATTR_PITCH, pitch);
    }
    return changed;
}

void CRynMelodySegment::FromRecording(const CRynMusicTrack& recording, const CKepEventKernel* partSetting) {
    CVrxTraceScope trace(kFileId, 6);
    // Checked before RemoveAll, so a setting of the wrong kind leaves the cell as it was.
    if (partSetting == nullptr || partSetting->GetType() != kNoteRange) {
        AssertFail(2);
        return;
    }
    const uint8_t lowest = partSetting->GetByte(0);
    RemoveAll();
    CRynSegmentEvent note;
    for (int i = 0; i < recording.GetCount(); ++i) {
        const int32_t tick = recording.GetTime(i);
        const CKepEventKernel* recorded = recording.GetEvent(i);
        if (recorded->GetType() != kRynRecordedNote || tick < 0 || tick >= GetLength())
            continue;
        // Byte 1 of the recorded note is an offset: with lowest 48, key 12 becomes pitch 60.
        note.MakeNote(recorded->GetInt(0), uint8_t(lowest + recorded->GetByte(1)), recorded->GetByte(2));
        Insert(tick, note.GetKernel(), false);
    }
    // Must follow the loop, since the controllers are applied to the notes now in the cell.
    ApplyControllers(recording);
}

void CRynMelodySegment::ApplyControllers(const CRynMusicTrack& recording) {
    CVrxTraceScope trace(kFileId, 10);
    RynApplyRecordedControllers(*this, recording, kExpression);
}

CRynSegment* CRynMelodySegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 11);
    return new CRynMelodySegment;
}
