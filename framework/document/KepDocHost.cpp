#include "framework/document/KepDocHost.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1037;
}  // namespace

namespace {
CKepDocHost* g_host = nullptr;
}

CKepDocHost* KepGetDocHost()
{
    CVrxTraceScope trace(kFileId, 1);
    return g_host;
}

void KepSetDocHost(CKepDocHost* host)
{
    CVrxTraceScope trace(kFileId, 2);
    g_host = host;
}
