/*
 * Holds two process-wide slots, the document host and the command refresher, both empty until set.
 * The setters store bare pointers and take no ownership, so a host must be replaced or set to null
 * before it is destroyed.
 */
#include "framework/document/KepDocHost.h"
#include "framework/document/KepCommandRefresh.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1037;
}  // namespace

namespace {
CKepDocHost* g_host = nullptr;
KepCommandRefresher g_refresher = nullptr;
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

void KepRefreshCommandStates()
{
    CVrxTraceScope trace(kFileId, 3);
    if (g_refresher != nullptr)
        g_refresher();
}

void KepSetCommandRefresher(KepCommandRefresher refresher)
{
    CVrxTraceScope trace(kFileId, 4);
    g_refresher = refresher;
}
