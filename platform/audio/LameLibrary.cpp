/*
 * Fills one process-wide table of LAME function pointers on first request; later calls get the
 * same table, or null again.
 */
#include "platform/audio/LameLibrary.h"

#include "platform/core/LazyLibrary.h"

namespace {

bool Load(LameLibrary& library)
{
    void* handle = LazyOpenLibrary({"libmp3lame.so.0", "libmp3lame.so"});
    if (handle == nullptr)
        return false;
    bool complete = true;
// LazyBind stands left of && so that it runs for each name even after an earlier one failed.
#define KES_LAME_BIND(name) complete = LazyBind(handle, #name, library.name) && complete;
    KES_LAME_FUNCTIONS(KES_LAME_BIND)
#undef KES_LAME_BIND
    return complete;
}

} // namespace

const LameLibrary* LameLibrary::Get()
{
    // Thread-safe once: a static's initialiser runs exactly once.
    static LameLibrary library;
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}
