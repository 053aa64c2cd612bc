#include "music/events/RynLyricSegment.h"
#include "music/tracks/RynLyricArray.h"

CRynLyricArray::CRynLyricArray() = default;

CRynLyricArray::~CRynLyricArray() = default;

std::unique_ptr<CRynSegmentArray> CRynLyricArray::CreateLike() const {
    return std::make_unique<CRynLyricArray>();
}

const RynSegmentClass& CRynLyricArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynLyricSegment", &typeid(CRynLyricSegment), &CRynLyricSegment::CreateObject};
    return segmentClass;
}
