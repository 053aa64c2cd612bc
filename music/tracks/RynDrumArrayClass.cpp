#include "music/events/RynDrumSegment.h"
#include "music/tracks/RynDrumArray.h"

CRynDrumArray::CRynDrumArray() = default;

CRynDrumArray::~CRynDrumArray() = default;

std::unique_ptr<CRynSegmentArray> CRynDrumArray::CreateLike() const {
    return std::make_unique<CRynDrumArray>();
}

const RynSegmentClass& CRynDrumArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynDrumSegment", &typeid(CRynDrumSegment), &CRynDrumSegment::CreateObject};
    return segmentClass;
}
