#include "music/events/RynMelodySegment.h"
#include "music/tracks/RynMelodyArray.h"

CRynMelodyArray::CRynMelodyArray() = default;

CRynMelodyArray::~CRynMelodyArray() = default;

std::unique_ptr<CRynSegmentArray> CRynMelodyArray::CreateLike() const {
    return std::make_unique<CRynMelodyArray>();
}

const RynSegmentClass& CRynMelodyArray::GetSegmentClass() const {
    static const RynSegmentClass segmentClass{"CRynMelodySegment", &typeid(CRynMelodySegment), &CRynMelodySegment::CreateObject};
    return segmentClass;
}
