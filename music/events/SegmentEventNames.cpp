/*
 * Turns a segment kind into its display name: the kind table gives a string id and an index, which
 * picks one field from the loaded list.
 */
#include "music/events/SegmentEventNames.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/events/SegmentEventKinds.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 2025;
} // namespace

std::string GetSegmentKindName(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 1);
    uint32_t stringId = 0;
    uint32_t index = 0;
    if (!GetKindNameRef(kind, stringId, index))
        return {};
    return VrxListField(KepLoadString(stringId), int(index));
}
