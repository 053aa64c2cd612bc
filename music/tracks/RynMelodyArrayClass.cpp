/*
 * Supplies the object plumbing of the melody track: construction, an empty array of the same type,
 * and the descriptor (name, type info, factory) that ties its cells to CRynMelodySegment.
 */
#include "music/events/RynMelodySegment.h"
#include "music/tracks/RynMelodyArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2147;
}  // namespace

CRynMelodyArray::CRynMelodyArray() = default;

CRynMelodyArray::~CRynMelodyArray() = default;

std::unique_ptr<CRynSegmentArray> CRynMelodyArray::CreateLike() const {
    CVrxTraceScope trace(kFileId, 4);
    return std::make_unique<CRynMelodyArray>();
}

const RynSegmentClass& CRynMelodyArray::GetSegmentClass() const {
    CVrxTraceScope trace(kFileId, 5);
    // Built once, on first use, and shared by all melody arrays.
    static const RynSegmentClass segmentClass{"CRynMelodySegment", &typeid(CRynMelodySegment), &CRynMelodySegment::CreateObject};
    return segmentClass;
}
