#include "platform/secrets/SecretLibrary.h"

#include "platform/core/LazyLibrary.h"

namespace {

bool Load(SecretLibrary& library)
{
    void* handle = LazyOpenLibrary({"libsecret-1.so.0", "libsecret-1.so"});
    if (handle == nullptr)
        return false;
    // g_error_free is GLib's, which the library depends on: the handle finds it there.
    bool complete = true;
#define KES_SECRET_BIND(name) complete = LazyBind(handle, #name, library.name) && complete;
    KES_SECRET_FUNCTIONS(KES_SECRET_BIND)
#undef KES_SECRET_BIND
    return complete;
}

} // namespace

const SecretLibrary* SecretLibrary::Get()
{
    // Thread-safe once: a static's initialiser runs exactly once.
    static SecretLibrary library;
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}
