#pragma once
#include <cstdint>

// The call trace belongs to the common library above this layer. The functions of that library
// that live here for their window-system calls open their trace scopes through these hooks,
// which the trace installs when the program starts; without it (a test of this layer alone)
// the scopes record nothing.
using KepTracePushHook = void (*)(uint16_t fileId, uint16_t function) noexcept;
using KepTracePopHook = void (*)() noexcept;

void KepSetTraceHooks(KepTracePushHook push, KepTracePopHook pop) noexcept;

// Opens a trace scope for the lifetime of the object, like the common library's own.
class KepHookedTraceScope {
public:
    KepHookedTraceScope(uint16_t fileId, uint16_t function) noexcept;
    ~KepHookedTraceScope();
    KepHookedTraceScope(const KepHookedTraceScope&) = delete;
    KepHookedTraceScope& operator=(const KepHookedTraceScope&) = delete;

private:
    KepTracePopHook m_pop;
};
