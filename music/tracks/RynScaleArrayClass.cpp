#include "music/events/RynScaleSegment.h"
#include "music/tracks/RynScaleArray.h"

CRynScaleArray::CRynScaleArray() = default;

CRynScaleArray::~CRynScaleArray() = default;

std::unique_ptr<CRynSegmentArray> CRynScaleArray::CreateLike() const {
    return std::make_unique<CRynScaleArray>();
}

const RynSegmentClass& CRynScaleArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynScaleSegment", &typeid(CRynScaleSegment), &CRynScaleSegment::CreateObject};
    return segmentClass;
}
