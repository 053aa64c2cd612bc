#pragma once
#include "framework/settings/KepSettings.h"
#include "music/events/RynPartRecord.h"
#include "music/tracks/RynSegmentArray.h"

#include <cstdint>
#include <memory>

#include "music/events/RynSegment.h"

// One saved piece of song state, as it was before an edit changed it. Kinds:
// 1 a part value, 2 a master value, 3 the metronome, 4 one segment of a track, 5 a whole
// track array, 6 a part record, 7 the song settings, 8 the credits, 9 the staff settings,
// 10 the song's chord types, 11 the song's scale types.
// Track id 0 in kinds 4 and 5 is the section's bar array.
class CRynUndoItem {
public:
    static constexpr uint16_t kPartValue = 1;
    static constexpr uint16_t kMasterValue = 2;
    static constexpr uint16_t kMetronome = 3;
    static constexpr uint16_t kSegment = 4;
    static constexpr uint16_t kTrackArray = 5;
    static constexpr uint16_t kPart = 6;
    static constexpr uint16_t kSongSettings = 7;
    static constexpr uint16_t kCredits = 8;
    static constexpr uint16_t kStaffSettings = 9;
    static constexpr uint16_t kChordFormulas = 10;
    static constexpr uint16_t kScaleFormulas = 11;

    CRynUndoItem();
    virtual ~CRynUndoItem();
    CRynUndoItem(const CRynUndoItem&) = delete;
    CRynUndoItem& operator=(const CRynUndoItem&) = delete;

    void Reset();
    void SetPartValue(uint16_t partId, int32_t value);
    void SetMasterValue(int32_t masterId, int32_t value);
    void SetMetronome(int32_t value);
    void SetSegment(uint16_t sectionId, uint16_t trackId, int32_t index, const CRynSegment* segment);
    void SetPart(uint16_t partId, const RynPartRecord* record);
    void SetTrackArray(uint16_t sectionId, uint16_t trackId, const CRynSegmentArray* array);
    // Kinds 7 (song settings), 8 (credits), 9 (staff settings), 10 and 11 (chord and scale
    // type sets): a copy of the group.
    void SetSettings(uint16_t kind, const CKepSettings* settings);

    uint16_t GetKind() const { return m_kind; }
    uint16_t GetSectionId() const;
    uint16_t GetTrackId() const;
    int32_t GetMasterId() const;
    int32_t GetSegmentIndex() const;
    uint16_t GetPartValue() const;
    uint16_t GetMasterValue() const;
    int32_t GetValue() const { return m_value; }
    const CRynSegment* GetSegment() const;
    const RynPartRecord* GetPart() const;
    const CRynSegmentArray* GetTrackArray() const;
    // The copy of kind 7 to 11; the kind asked for must be the item's.
    const CKepSettings* GetSettings(uint16_t kind) const;

    // True when this item, recorded earlier in the same transaction, already holds the
    // state that the later item holds, so that the later one is redundant.
    bool Covers(const CRynUndoItem& later) const;

private:
    bool KindIs(uint16_t kind, uint16_t check) const;

    uint16_t m_kind = 0;
    uint16_t m_sectionId = 0;
    uint16_t m_trackId = 0;
    int32_t m_masterId = 0;
    int32_t m_segmentIndex = 0;
    int32_t m_value = 0;
    std::unique_ptr<CRynSegment> m_segment;
    std::unique_ptr<RynPartRecord> m_part;
    std::unique_ptr<CRynSegmentArray> m_array;
    std::unique_ptr<CKepSettings> m_settings;
};
