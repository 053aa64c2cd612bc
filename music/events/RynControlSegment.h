#pragma once
#include "music/events/RynSegment.h"

// The cell of the control track: one bar holding its time signature and, when set, its
// tempo change, volume change and section marker, one event of each kind at tick 0.
// The views draw control cells themselves.
class CRynControlSegment : public CRynSegment {
public:
    static constexpr uint32_t kTimeSig = 0x30010001;
    static constexpr uint32_t kTempoChange = 0x30030002;
    static constexpr uint32_t kVolumeChange = 0x30030003;
    static constexpr uint32_t kSectionMarker = 0x30830004;
    // The slowest tempo change, in millionths of the song's tempo.
    static constexpr int32_t kSlowestTempoFactor = 250000;

    CRynControlSegment() = default;
    ~CRynControlSegment() override = default;

    using CRynSegment::FromText;
    // Also requires a time-signature event whose bar length is the segment length. An event
    // away from tick 0 and a tempo or volume change that cannot play (a mode other than jump,
    // ramp or both, or without the factor its mode needs) are dropped and counted; a tempo
    // factor below the slowest change is held there; a marker's key that is no major key
    // reads as none.
    bool FromText(int& dropped, std::string_view text) override;
    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 0; }
    int GetEventKindCount() const override { return 4; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;

    // Removes every event of the kind, then inserts the record (if any) at tick 0.
    void ReplaceEvent(uint32_t kind, const CKepEventKernel* record);
};
