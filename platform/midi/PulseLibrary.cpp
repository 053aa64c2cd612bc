/*
 * Loads the sound server's client library once per process and hands out its function table only
 * when it is complete.
 */
#include "platform/midi/PulseLibrary.h"

#include "platform/core/LazyLibrary.h"

#include <mutex>

namespace {

bool Load(PulseLibrary& library)
{
    void* handle = LazyOpenLibrary({"libpulse-simple.so.0", "libpulse-simple.so"});
    if (handle == nullptr)
        return false;
    bool complete = true;
// Binding comes before the && so that a missing function does not stop the remaining ones from
// being looked up.
#define KES_PULSE_BIND(name) complete = LazyBind(handle, #name, library.name) && complete;
    KES_PULSE_FUNCTIONS(KES_PULSE_BIND)
#undef KES_PULSE_BIND
    return complete;
}

} // namespace

const PulseLibrary* PulseLibrary::Get()
{
    static PulseLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = Load(library); });
    return loaded ? &library : nullptr;
}
