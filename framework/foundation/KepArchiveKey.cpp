#include "framework/foundation/KepArchiveKey.h"

#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"

namespace {

constexpr uint16_t kFileId = 1041;

bool StandardKey(std::string_view /*creator*/, uint8_t key[16])
{
    VrxGetArchiveKey(key);
    return true;
}

KepArchiveKeySource g_source = &StandardKey;

} // namespace

bool KepGetArchiveKey(std::string_view creator, uint8_t key[16])
{
    CVrxTraceScope trace(kFileId, 1);
    return g_source(creator, key);
}

void KepSetArchiveKeySource(KepArchiveKeySource source)
{
    CVrxTraceScope trace(kFileId, 2);
    g_source = source != nullptr ? source : &StandardKey;
}
