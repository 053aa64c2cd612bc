#pragma once
#include "music/segment/controls/RynSegmentDataCtrl.h"

class CRynMelodyGridModel;

// The piano roll of melody segments: rows are the pitches of the part's range, and the
// harmony of the linked chord or scale track is shaded behind the notes.
class CRynMelodyDataCtrl : public CRynSegmentDataCtrl {
public:
    explicit CRynMelodyDataCtrl(QWidget* parent = nullptr);
    ~CRynMelodyDataCtrl() override;

    CRynMelodyGridModel& MelodyModel() const;
    void PrepareRows() override;

protected:
    void DrawBackground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
};

// The drum grid: one row per drum of the part's kit.
class CRynDrumDataCtrl : public CRynSegmentDataCtrl {
public:
    explicit CRynDrumDataCtrl(QWidget* parent = nullptr);
    ~CRynDrumDataCtrl() override;
};
