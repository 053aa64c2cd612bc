/*
 * Holds the saved state of one change, tagged with a kind that says which fields count. Each
 * setter empties the item, checks its input and then stores the kind together with deep copies or
 * plain values. The getters compare the kind with what they are asked for and assert on a
 * mismatch. Covers compares two items to tell whether the first already holds what the second
 * would restore.
 */
#include "music/song/RynUndoItem.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynSegment.h"
#include "music/song/RynSegmentFactory.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2152;
} // namespace

CRynUndoItem::CRynUndoItem()
{
    CVrxTraceScope trace(kFileId, 21);
    Reset();
}

CRynUndoItem::~CRynUndoItem() = default;

// Kind 0 marks an empty item. The setters start from here, so nothing from an earlier use survives
// beside the new state.
void CRynUndoItem::Reset()
{
    CVrxTraceScope trace(kFileId, 1);
    m_kind = 0;
    m_sectionId = 0;
    m_trackId = 0;
    m_masterId = 0;
    m_segmentIndex = KEP_NONE;
    m_value = 0;
    m_segment.reset();
    m_part.reset();
    m_array.reset();
    m_settings.reset();
}

void CRynUndoItem::SetPartValue(uint16_t partId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    Reset();
    m_kind = kPartValue;
    m_trackId = partId;
    m_value = value;
}

void CRynUndoItem::SetMasterValue(int32_t masterId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 3);
    Reset();
    m_kind = kMasterValue;
    m_masterId = masterId;
    m_value = value;
}

void CRynUndoItem::SetMetronome(int32_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    Reset();
    m_kind = kMetronome;
    m_value = value;
}

void CRynUndoItem::SetSegment(uint16_t sectionId, uint16_t trackId, int32_t index, const CRynSegment* segment)
{
    CVrxTraceScope trace(kFileId, 5);
    Reset();
    // The item has been emptied by now, so a null segment leaves it empty, not with its former
    // content. The other setters that take a pointer do the same.
    if (segment == nullptr) {
        AssertFail(126);
        return;
    }
    m_kind = kSegment;
    m_sectionId = sectionId;
    m_trackId = trackId;
    m_segmentIndex = index;
    // The item owns its clone, so later edits to the song's segment don't reach the saved state.
    m_segment = RynCloneSegment(*segment);
}

void CRynUndoItem::SetPart(uint16_t partId, const RynPartRecord* record)
{
    CVrxTraceScope trace(kFileId, 6);
    Reset();
    if (record == nullptr) {
        AssertFail(158);
        return;
    }
    m_kind = kPart;
    m_trackId = partId;
    m_part = std::make_unique<RynPartRecord>(*record);
}

void CRynUndoItem::SetTrackArray(uint16_t sectionId, uint16_t trackId, const CRynSegmentArray* array)
{
    CVrxTraceScope trace(kFileId, 18);
    Reset();
    if (array == nullptr) {
        AssertFail(143);
        return;
    }
    m_kind = kTrackArray;
    m_sectionId = sectionId;
    m_trackId = trackId;
    // Done in two steps: CreateLike makes the array object and CopyFrom then fills it.
    m_array = array->CreateLike();
    m_array->CopyFrom(*array);
}

const CRynSegmentArray* CRynUndoItem::GetTrackArray() const
{
    CVrxTraceScope trace(kFileId, 19);
    return KindIs(kTrackArray, 340) ? m_array.get() : nullptr;
}

void CRynUndoItem::SetSettings(uint16_t kind, const CKepSettings* settings)
{
    CVrxTraceScope trace(kFileId, 16);
    Reset();
    // Check numbers indexed by kind minus kSongSettings. The five settings kinds must therefore
    // stay consecutive, and the range test below must come before the lookup.
    static constexpr uint16_t kMissing[5] = {172, 186, 200, 214, 228};
    if (kind < kSongSettings || kind > kScaleFormulas) {
        AssertFail(359);
        return;
    }
    if (settings == nullptr) {
        AssertFail(kMissing[kind - kSongSettings]);
        return;
    }
    m_kind = kind;
    m_settings = settings->CreateCopy();
    m_settings->CopyFrom(*settings, true);
}

// Asserts with the caller's own check number, which tells the getters apart. After a mismatch the
// pointer getters answer null, while the number getters still return the stored field.
bool CRynUndoItem::KindIs(uint16_t kind, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (m_kind == kind)
        return true;
    AssertFail(check);
    return false;
}

uint16_t CRynUndoItem::GetSectionId() const
{
    CVrxTraceScope trace(kFileId, 7);
    if (m_kind != kSegment && m_kind != kTrackArray)
        AssertFail(238);
    return m_sectionId;
}

uint16_t CRynUndoItem::GetTrackId() const
{
    CVrxTraceScope trace(kFileId, 8);
    if (m_kind != kPartValue && m_kind != kSegment && m_kind != kTrackArray && m_kind != kPart)
        AssertFail(260);
    return m_trackId;
}

int32_t CRynUndoItem::GetMasterId() const
{
    CVrxTraceScope trace(kFileId, 9);
    KindIs(kMasterValue, 274);
    return m_masterId;
}

int32_t CRynUndoItem::GetSegmentIndex() const
{
    CVrxTraceScope trace(kFileId, 10);
    KindIs(kSegment, 285);
    // For an item of another kind this is KEP_NONE, since only SetSegment stores an index.
    return m_segmentIndex;
}

uint16_t CRynUndoItem::GetPartValue() const
{
    CVrxTraceScope trace(kFileId, 11);
    KindIs(kPartValue, 296);
    return uint16_t(m_value);
}

uint16_t CRynUndoItem::GetMasterValue() const
{
    CVrxTraceScope trace(kFileId, 12);
    KindIs(kMasterValue, 307);
    return uint16_t(m_value);
}

const CRynSegment* CRynUndoItem::GetSegment() const
{
    CVrxTraceScope trace(kFileId, 13);
    return KindIs(kSegment, 329) ? m_segment.get() : nullptr;
}

const RynPartRecord* CRynUndoItem::GetPart() const
{
    CVrxTraceScope trace(kFileId, 14);
    return KindIs(kPart, 351) ? m_part.get() : nullptr;
}

const CKepSettings* CRynUndoItem::GetSettings(uint16_t kind) const
{
    CVrxTraceScope trace(kFileId, 17);
    static constexpr uint16_t kWrongKind[5] = {362, 373, 384, 395, 406};
    if (kind < kSongSettings || kind > kScaleFormulas) {
        AssertFail(359);
        return nullptr;
    }
    return KindIs(kind, kWrongKind[kind - kSongSettings]) ? m_settings.get() : nullptr;
}

// True when undoing this item also brings back what the later one saved, so the later one adds
// nothing. The relation runs one way: a whole track array covers a segment in it, but a segment
// doesn't cover the array.
bool CRynUndoItem::Covers(const CRynUndoItem& later) const
{
    CVrxTraceScope trace(kFileId, 15);
    // Segments and arrays are told apart by section and track together. Part items store no
    // section, so their cases compare the track alone.
    const bool sameTrack = m_sectionId == later.m_sectionId && m_trackId == later.m_trackId;
    switch (later.m_kind) {
    case kPartValue:
        // The song settings cover part, master and metronome items, but not segments or track
        // arrays.
        return (m_kind == kPart && m_trackId == later.m_trackId) || m_kind == kSongSettings;
    case kMasterValue:
        return (m_kind == kMasterValue && m_masterId == later.m_masterId) || m_kind == kSongSettings;
    case kMetronome:
        return m_kind == kMetronome || m_kind == kSongSettings;
    case kSegment:
        // A single segment must match by index too; an array of the same track covers it at any
        // index.
        return (m_kind == kSegment && sameTrack && m_segmentIndex == later.m_segmentIndex) ||
               (m_kind == kTrackArray && sameTrack);
    case kTrackArray:
        return m_kind == kTrackArray && sameTrack;
    case kPart:
        return (m_kind == kPart && m_trackId == later.m_trackId) || m_kind == kSongSettings;
    case kSongSettings:
    case kCredits:
    case kStaffSettings:
    case kChordFormulas:
    case kScaleFormulas:
        // Each settings object is saved whole, so an earlier copy of the same kind is enough.
        return m_kind == later.m_kind;
    default:
        // Reached when the later item is empty or of an unknown kind.
        AssertFail(359);
        return false;
    }
}
