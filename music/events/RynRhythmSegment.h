#pragma once
#include "music/events/RynSegment.h"

// The cell of a chord-rhythm track: timed chord hits, each playing a range of the tones
// of the chord that sounds at its tick (tone 0 is the lowest tone of the voiced chord).
class CRynRhythmSegment : public CRynSegment {
public:
    CRynRhythmSegment();
    ~CRynRhythmSegment() override;

    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 2; }
    int GetEventKindCount() const override { return 7; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;
    // Operation 4 (Humanize) also varies the balance across a hit's tones.
    void AdjustVelocities(CRynSegment* target, const std::vector<int>* indices, const KepRange& range,
                          uint16_t operation, uint8_t value1, uint8_t value2, uint8_t oldHighest,
                          uint8_t oldLowest) override;
    // Recorded keys are chord tones; the part setting is not used.
    void FromRecording(const CRynMusicTrack& recording, const CKepEventKernel* partSetting) override;
    int32_t GetDefaultStep() const override;
    void CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const override;
    void DrawPreview(const RynCellRunContext& context) const override;

    // Merges single-tone hits of one tick on neighbouring tones into chord hits.
    void MergeHits();
    // Keeps hits within voiceCount tones: moved down (fit) or clipped and removed.
    // Answers the tick range covering the reach of every hit changed or removed.
    KepRange FitToneRange(int32_t voiceCount, bool fit);
    // Turns recorded sustain, bend and modulation into expressive hits.
    void ApplyControllers(const CRynMusicTrack& recording);
};
