#pragma once
#include "music/tracks/RynSegmentArray.h"

class CKepEventState;
class CRynRhythmSegment;
class CRynTrackWriter;

// A chord-rhythm track: hits voiced on the linked chord track when rendered.
class CRynRhythmArray : public CRynSegmentArray {
public:
    CRynRhythmArray();
    ~CRynRhythmArray() override;

    const char* GetClassName() const override { return "CRynRhythmArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 2; }
    const RynSegmentClass& GetSegmentClass() const override;
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // A chord voicing setting fits every hit's tones to its voice count.
    KepRange ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings* formulas) override;

    // Renders one hit at the tick into the track.
    void RenderHit(CRynTrackWriter& out, const CKepEventState& state, int32_t tick, int32_t resolution,
                   const CKepEventKernel& hit, const RynRenderRequest& request) const;
    CRynRhythmSegment* GetRhythmSegment(int index) const;
};
