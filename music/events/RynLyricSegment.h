#pragma once
#include "music/events/RynSegment.h"

// The cell of a lyric track: timed syllables or words, each a Text event with a duration.
class CRynLyricSegment : public CRynSegment {
public:
    static constexpr uint32_t kText = 0x36900001;

    CRynLyricSegment();
    ~CRynLyricSegment() override;

    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 6; }
    int GetEventKindCount() const override { return 1; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;
    void DrawPreview(const RynCellRunContext& context) const override;

    // Separates texts that share a tick, then cuts overlaps; true when anything changed.
    bool FitDurations();
};

// The grid steps offered for lyric editing, packed fractions of a quarter note.
int RynGetLyricStepCount();
int32_t RynGetLyricStep(int index);
