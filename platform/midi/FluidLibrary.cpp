#include "platform/midi/FluidLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

bool Load(FluidLibrary& library)
{
    void* handle = nullptr;
    for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"}) {
        handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            break;
    }
    if (handle == nullptr)
        return false;
    bool complete = true;
#define KES_FLUID_RESOLVE(name)                                                                   \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));              \
    complete = complete && library.name != nullptr;
    KES_FLUID_FUNCTIONS(KES_FLUID_RESOLVE)
#undef KES_FLUID_RESOLVE
    // The handle stays open for the life of the process: synthesizers may outlive any owner.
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
