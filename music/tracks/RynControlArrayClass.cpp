/*
 * Gives the control array its identity among segment arrays: a factory for an empty array of the
 * same kind, and a descriptor naming the cell type and how to create one.
 */
#include "music/events/RynControlSegment.h"
#include "music/tracks/RynControlArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2142;
}  // namespace

CRynControlArray::CRynControlArray() = default;

CRynControlArray::~CRynControlArray() = default;

std::unique_ptr<CRynSegmentArray> CRynControlArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 13);
    return std::make_unique<CRynControlArray>();
}

const RynSegmentClass& CRynControlArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 14);
    // Built on the first call and shared by later ones, so the returned reference outlives the
    // array it was asked of.
    static const RynSegmentClass segmentClass{"CRynControlSegment", &typeid(CRynControlSegment), &CRynControlSegment::CreateObject};
    return segmentClass;
}
