#include "platform/core/KepTraceHooks.h"

namespace {
KepTracePushHook g_push = nullptr;
KepTracePopHook g_pop = nullptr;
} // namespace

void KepSetTraceHooks(KepTracePushHook push, KepTracePopHook pop) noexcept
{
    g_push = push;
    g_pop = pop;
}

// The pop that matches the push is kept, so hooks changed inside a scope cannot unbalance it.
KepHookedTraceScope::KepHookedTraceScope(uint16_t fileId, uint16_t function) noexcept
    : m_pop(g_push != nullptr ? g_pop : nullptr)
{
    if (g_push != nullptr)
        g_push(fileId, function);
}

KepHookedTraceScope::~KepHookedTraceScope()
{
    if (m_pop != nullptr)
        m_pop();
}
