#pragma once
#include "music/segment/controls/RynSegmentDataCtrl.h"

#include <string>

class CRynMelodyGridModel;

// The piano roll of melody segments: rows are the pitches of the part's range, and the
// harmony of the linked chord or scale track is shaded behind the notes.
class CRynMelodyDataCtrl : public CRynSegmentDataCtrl {
public:
    explicit CRynMelodyDataCtrl(QWidget* parent = nullptr);
    ~CRynMelodyDataCtrl() override;

    CRynMelodyGridModel& MelodyModel() const;
    void PrepareRows() override;
    // The degree name of a note over a harmony pattern's root; empty when it is no degree of it.
    static std::string GetDegreeName(uint32_t pattern, int note);

protected:
    void DrawBackground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
};

// The drum grid: one row per drum of the part's kit.
class CRynDrumDataCtrl : public CRynSegmentDataCtrl {
public:
    explicit CRynDrumDataCtrl(QWidget* parent = nullptr);
    ~CRynDrumDataCtrl() override;
};
