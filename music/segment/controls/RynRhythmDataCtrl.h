#pragma once
#include "music/segment/controls/RynSegmentDataCtrl.h"

#include <string>

class CRynLinkContext;
class CRynRhythmGridModel;

// The chord-rhythm grid: one row per voice of the linked chord, hits spanning voices, strums
// slanted by their spread. While the linked harmony is shown, a strip names each chord and
// every voice row names the pitch the voicing gives it.
class CRynRhythmDataCtrl : public CRynSegmentDataCtrl {
public:
    explicit CRynRhythmDataCtrl(QWidget* parent = nullptr);
    ~CRynRhythmDataCtrl() override;

    CRynRhythmGridModel& RhythmModel() const;
    // The label of a voice of a harmony item: a degree or note name, "x" for an empty voice.
    std::string GetToneLabel(const CRynLinkContext& harmony, int item, int voice) const;

protected:
    void DrawForeground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;

private:
    void DrawChordCell(KepDC& dc, const CRynLinkContext& harmony, int item, const KepRect& cell) const;
    void DrawToneLabels(KepDC& dc, const CRynLinkContext& harmony, int item, int32_t x1, int32_t x2,
                        int32_t scrollY) const;
};
