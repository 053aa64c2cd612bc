#include "music/events/RynControlSegment.h"
#include "music/tracks/RynControlArray.h"

CRynControlArray::CRynControlArray() = default;

CRynControlArray::~CRynControlArray() = default;

std::unique_ptr<CRynSegmentArray> CRynControlArray::CreateLike() const {
    return std::make_unique<CRynControlArray>();
}

const RynSegmentClass& CRynControlArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynControlSegment", &typeid(CRynControlSegment), &CRynControlSegment::CreateObject};
    return segmentClass;
}
