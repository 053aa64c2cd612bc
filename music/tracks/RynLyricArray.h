#pragma once
#include "music/tracks/RynSegmentArray.h"

// The lyric track: words and syllables with their lengths.
class CRynLyricArray : public CRynSegmentArray {
public:
    CRynLyricArray();
    ~CRynLyricArray() override;

    const char* GetClassName() const override { return "CRynLyricArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 6; }
    const RynSegmentClass& GetSegmentClass() const override;
    // Imports lyric meta events as words; the setting becomes the default layout.
    int Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
              bool flag, CKepEventArray* sink) override;
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // Each runs the base edit, then fits the texts' lengths over what it changed.
    KepRange MergeSegments(int first, int last) override;
    KepRange PasteArray(int32_t tick, bool overlay, int32_t resolution, const CRynSegmentArray& source) override;
    KepRange ShiftRange(int32_t first, int32_t end, const RynAdjustParams& params, const CRynSegmentArray* repeats,
                        const CRynSegmentArray* autostyles) override;
    KepRange StretchRange(int32_t first, int32_t end, const RynAdjustParams& params, const CRynSegmentArray* repeats,
                          const CRynSegmentArray* autostyles) override;

    void RenderText(CRynMusicTrack& track, int32_t tick, const CKepEventKernel& text) const;
    KepRange FitDurationsInRange(int32_t first, int32_t end);
};
