/*
 * Supplies the array's construction, a fresh array of the same class and the description of its
 * segment type, one shared object that is built on the first call and returned by reference.
 */
#include "music/events/RynDrumSegment.h"
#include "music/tracks/RynDrumArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2148;
}  // namespace

CRynDrumArray::CRynDrumArray() = default;

CRynDrumArray::~CRynDrumArray() = default;

std::unique_ptr<CRynSegmentArray> CRynDrumArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 4);
    return std::make_unique<CRynDrumArray>();
}

const RynSegmentClass& CRynDrumArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 5);
    static const RynSegmentClass segmentClass{"CRynDrumSegment", &typeid(CRynDrumSegment), &CRynDrumSegment::CreateObject};
    return segmentClass;
}
