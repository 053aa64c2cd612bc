#include "music/events/RynChordSegment.h"
#include "music/tracks/RynChordArray.h"

CRynChordArray::CRynChordArray() = default;

CRynChordArray::~CRynChordArray() = default;

std::unique_ptr<CRynSegmentArray> CRynChordArray::CreateLike() const {
    return std::make_unique<CRynChordArray>();
}

const RynSegmentClass& CRynChordArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynChordSegment", &typeid(CRynChordSegment), &CRynChordSegment::CreateObject};
    return segmentClass;
}
