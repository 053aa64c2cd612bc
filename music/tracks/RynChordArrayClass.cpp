/*
 * Makes empty chord arrays and describes their cell class by name, type and factory.
 */
#include "music/events/RynChordSegment.h"
#include "music/tracks/RynChordArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2143;
}  // namespace

CRynChordArray::CRynChordArray() = default;

CRynChordArray::~CRynChordArray() = default;

std::unique_ptr<CRynSegmentArray> CRynChordArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 3);
    return std::make_unique<CRynChordArray>();
}

const RynSegmentClass& CRynChordArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 4);
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const RynSegmentClass segmentClass{"CRynChordSegment", &typeid(CRynChordSegment), &CRynChordSegment::CreateObject};
    return segmentClass;
}
