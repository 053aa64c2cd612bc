#pragma once
#include "music/tracks/RynSegmentArray.h"

class CRynDrumSegment;
class CRynTrackWriter;

// A drum track: drum beats and rolls.
class CRynDrumArray : public CRynSegmentArray {
public:
    CRynDrumArray();
    ~CRynDrumArray() override;

    const char* GetClassName() const override { return "CRynDrumArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 5; }
    const RynSegmentClass& GetSegmentClass() const override;
    // Imports note music events as drum beats; the setting becomes the kit in order of use.
    int Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
              bool flag, CKepEventArray* sink) override;
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // A kit setting fits (flag) or removes the drums outside the kit.
    KepRange ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings* formulas) override;

    void RenderBeat(CRynTrackWriter& out, int32_t tick, const CKepEventKernel& beat,
                    const RynRenderRequest& request) const;
    CRynDrumSegment* GetDrumSegment(int index) const;
};
