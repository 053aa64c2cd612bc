/*
 * Gives the scale array its factory and its cell class. The descriptor is a function-local static,
 * built on the first call, so the reference returned stays valid for later callers.
 */
#include "music/events/RynScaleSegment.h"
#include "music/tracks/RynScaleArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2344;
}  // namespace

CRynScaleArray::CRynScaleArray() = default;

CRynScaleArray::~CRynScaleArray() = default;

std::unique_ptr<CRynSegmentArray> CRynScaleArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 31);
    return std::make_unique<CRynScaleArray>();
}

const RynSegmentClass& CRynScaleArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 32);
    static const RynSegmentClass segmentClass{"CRynScaleSegment", &typeid(CRynScaleSegment), &CRynScaleSegment::CreateObject};
    return segmentClass;
}
