#include "music/segment/controls/RynRhythmDataCtrl.h"

#include "music/segment/model/RynRhythmGridModel.h"

CRynRhythmDataCtrl::CRynRhythmDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynRhythmGridModel>(), parent)
{
}

CRynRhythmDataCtrl::~CRynRhythmDataCtrl() = default;
