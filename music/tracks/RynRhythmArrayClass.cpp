#include "music/events/RynRhythmSegment.h"
#include "music/tracks/RynRhythmArray.h"

CRynRhythmArray::CRynRhythmArray() = default;

CRynRhythmArray::~CRynRhythmArray() = default;

std::unique_ptr<CRynSegmentArray> CRynRhythmArray::CreateLike() const {
    return std::make_unique<CRynRhythmArray>();
}

const RynSegmentClass& CRynRhythmArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynRhythmSegment", &typeid(CRynRhythmSegment), &CRynRhythmSegment::CreateObject};
    return segmentClass;
}
