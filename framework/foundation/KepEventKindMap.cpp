/*
 * Keeps one process-wide table from event kind code to order key, filled by registration calls and
 * then handed by address to the event state and the event list.
 */
#include "framework/foundation/KepEventKindMap.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepEventState.h"

namespace {
constexpr uint16_t kFileId = 1003;

// Never destroyed, so lists and states that outlive static destruction still find it.
KepEventKindMap& Registry()
{
    CVrxTraceScope trace(kFileId, 4);
    // Built on first use, so registration works even from another file's static initialiser.
    static KepEventKindMap* map = new KepEventKindMap;
    return *map;
}
} // namespace

void KepRegisterEventKind(uint32_t type, int32_t orderKey)
{
    CVrxTraceScope trace(kFileId, 1);
    if (!Registry().emplace(type, orderKey).second)
        AssertFail(58);
}

void KepShareEventKindMap()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepEventState::SetKindMap(&Registry());
    CKepEventArray::SetKindMap(&Registry());
}

int32_t KepGetEventOrderKey(const KepEventKindMap& map, uint32_t type)
{
    CVrxTraceScope trace(kFileId, 3);
    const auto it = map.find(type);
    // A result of 0 can also be a registered key, so it doesn't prove the kind is missing.
    return it == map.end() ? 0 : it->second;
}
