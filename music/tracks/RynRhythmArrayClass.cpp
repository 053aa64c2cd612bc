/*
 * Ties the chord-rhythm array to its cell class. CreateLike makes a new array without copying any
 * cells, and the base array creates its cells and checks their exact type through the descriptor
 * from GetSegmentClass.
 */
#include "music/events/RynRhythmSegment.h"
#include "music/tracks/RynRhythmArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2145;
}  // namespace

CRynRhythmArray::CRynRhythmArray() = default;

CRynRhythmArray::~CRynRhythmArray() = default;

std::unique_ptr<CRynSegmentArray> CRynRhythmArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 4);
    return std::make_unique<CRynRhythmArray>();
}

const RynSegmentClass& CRynRhythmArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 5);
    static const RynSegmentClass segmentClass{"CRynRhythmSegment", &typeid(CRynRhythmSegment), &CRynRhythmSegment::CreateObject};
    return segmentClass;
}
