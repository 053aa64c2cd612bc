/*
 * Opens shared libraries at run time by trying names in turn, and records under a lock each name
 * that opened.
 */
#include "platform/core/LazyLibrary.h"

#include <mutex>

namespace {

std::mutex g_openedLock;
std::vector<std::string>& Opened()
{
    // A function-local static is built on first use, so a call made during static initialisation
    // finds it ready.
    static std::vector<std::string> opened;
    return opened;
}

} // namespace

void* LazyOpenLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL); handle != nullptr) {
            const std::lock_guard lock(g_openedLock);
            Opened().emplace_back(name);
            return handle;
        }
    }
    return nullptr;
}

std::vector<std::string> LazyOpenedLibraries()
{
    const std::lock_guard lock(g_openedLock);
    return Opened();
}
