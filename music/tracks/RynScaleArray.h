#pragma once
#include "music/tracks/RynHarmonyArray.h"

// The scale track: one scale per cell, guiding melodies and the fitting of other tracks.
class CRynScaleArray : public CRynHarmonyArray {
public:
    CRynScaleArray();
    ~CRynScaleArray() override;

    const char* GetClassName() const override { return "CRynScaleArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 3; }
    const RynSegmentClass& GetSegmentClass() const override;
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // Chord pass: re-derives the scales of the span from the changed chords.
    KepRange RefreshFromContext(const RynHarmonyChange& change) override;

    // Rebuilds this array as the scale track the chord track implies.
    void ScalesFromChords(const CRynSegmentArray& chords, const CRynFormulaSettings& formulas);
};
