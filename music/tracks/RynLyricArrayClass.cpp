/*
 * Supplies the object plumbing of the lyric track: construction, an empty array of the same type,
 * and the descriptor (name, type info, factory) that ties its cells to CRynLyricSegment.
 */
#include "music/events/RynLyricSegment.h"
#include "music/tracks/RynLyricArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2347;
}  // namespace

CRynLyricArray::CRynLyricArray() = default;

CRynLyricArray::~CRynLyricArray() = default;

std::unique_ptr<CRynSegmentArray> CRynLyricArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 27);
    return std::make_unique<CRynLyricArray>();
}

const RynSegmentClass& CRynLyricArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 28);
    // Built on the first call and shared by all lyric arrays, so the returned reference stays
    // valid.
    static const RynSegmentClass segmentClass{"CRynLyricSegment", &typeid(CRynLyricSegment), &CRynLyricSegment::CreateObject};
    return segmentClass;
}
