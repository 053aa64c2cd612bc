/*
 * Looks up libsndfile's functions on the first request and keeps the outcome, found or not, for
 * the life of the process.
 */
#include "platform/audio/SndfileLibrary.h"

#include "platform/core/LazyLibrary.h"

namespace {

bool Load(SndfileLibrary& library)
{
    void* handle = LazyOpenLibrary({"libsndfile.so.1", "libsndfile.so"});
    if (handle == nullptr)
        return false;
    bool complete = true;
// The lookup comes before &&, so a missing function does not stop the binding of those after it.
#define KES_SNDFILE_BIND(name) complete = LazyBind(handle, #name, library.name) && complete;
    KES_SNDFILE_FUNCTIONS(KES_SNDFILE_BIND)
#undef KES_SNDFILE_BIND
    return complete;
}

} // namespace

const SndfileLibrary* SndfileLibrary::Get()
{
    // Thread-safe once: a static's initialiser runs exactly once.
    static SndfileLibrary library;
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}
