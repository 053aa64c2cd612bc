#pragma once
#include "music/segment/controls/RynSegmentDataCtrl.h"

// The chord-rhythm grid: one row per voice of the linked chord, hits spanning voices, strums
// slanted by their spread.
class CRynRhythmDataCtrl : public CRynSegmentDataCtrl {
public:
    explicit CRynRhythmDataCtrl(QWidget* parent = nullptr);
    ~CRynRhythmDataCtrl() override;
};
