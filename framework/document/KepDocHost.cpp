#include "framework/document/KepDocHost.h"

namespace {
CKepDocHost* g_host = nullptr;
}

CKepDocHost* KepGetDocHost()
{
    return g_host;
}

void KepSetDocHost(CKepDocHost* host)
{
    g_host = host;
}
