#include "platform/midi/FluidLibrary.h"

#include "platform/core/LazyLibrary.h"

#include <mutex>

namespace {

bool Load(FluidLibrary& library)
{
    // The handle stays open for the life of the process: synthesizers may outlive any owner.
    void* handle = LazyOpenLibrary({"libfluidsynth.so.3", "libfluidsynth.so"});
    if (handle == nullptr)
        return false;
    bool complete = true;
#define KES_FLUID_BIND(name) complete = LazyBind(handle, #name, library.name) && complete;
    KES_FLUID_FUNCTIONS(KES_FLUID_BIND)
#undef KES_FLUID_BIND
    return complete;
}

} // namespace

const FluidLibrary* FluidLibrary::Get()
{
    static FluidLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = Load(library); });
    return loaded ? &library : nullptr;
}
