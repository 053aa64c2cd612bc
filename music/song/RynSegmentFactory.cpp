/*
 * Turns a part kind number into a new segment object and builds clones on top of that. A clone
 * asks its source for the kind, gets an empty segment of that kind from the same table, then
 * copies the contents over.
 */
#include "music/song/RynSegmentFactory.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynScaleSegment.h"

namespace {
constexpr uint16_t kFileId = 2157;
} // namespace

std::unique_ptr<CRynSegment> RynCreateSegment(int32_t kind)
{
    CVrxTraceScope trace(kFileId, 1);
    using Create = CRynSegment* (*)();
    // The kind is the index, so the order here is the numbering: 3 makes a scale segment, 5 a drum
    // segment.
    static constexpr Create kCreate[7] = {
        CRynControlSegment::CreateObject, CRynChordSegment::CreateObject,  CRynRhythmSegment::CreateObject,
        CRynScaleSegment::CreateObject,   CRynMelodySegment::CreateObject, CRynDrumSegment::CreateObject,
        CRynLyricSegment::CreateObject};
    if (kind < 0 || kind > 6)
        return nullptr;
    return std::unique_ptr<CRynSegment>(kCreate[kind]());
}

std::unique_ptr<CRynSegment> RynCloneSegment(const CRynSegment& source)
{
    CVrxTraceScope trace(kFileId, 2);
    std::unique_ptr<CRynSegment> copy = RynCreateSegment(source.GetKind());
    // A source whose kind lies outside the table gives a null clone.
    if (copy)
        copy->Copy(source, true);
    return copy;
}
