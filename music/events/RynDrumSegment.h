#pragma once
#include "music/events/RynSegment.h"

class CRynDrumKitIndex;

// The cell of a drum track: drum beats and drum rolls on the drums of the part's kit.
class CRynDrumSegment : public CRynSegment {
public:
    static constexpr uint32_t kDrumBeat = 0x35120001;
    static constexpr uint32_t kDrumRoll = 0x35240002;
    static constexpr uint32_t kDrumKit = 0x35800000;

    CRynDrumSegment();
    ~CRynDrumSegment() override;

    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 5; }
    int GetEventKindCount() const override { return 2; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;
    // The part setting is the drum kit setting: recorded keys are kit rows.
    void FromRecording(const CRynMusicTrack& recording, const CKepEventKernel* partSetting) override;
    int32_t GetDefaultStep() const override;
    void CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const override;
    void DrawPreview(const RynCellRunContext& context) const override;

    // Moves (fit) or removes the events whose drum has no row in the kit; answers the
    // tick range covering the reach of every event changed or removed.
    KepRange FitKit(const CRynDrumKitIndex* kit, bool fit);
};
