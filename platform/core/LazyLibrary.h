#pragma once
#include <dlfcn.h>

#include <initializer_list>

// A shared library opened on first use instead of linked, so that a program start does not
// pay for loading it and everything it depends on. The handle is never closed: what it
// hands out may be in use until the process ends.

// The first of the names that opens, or null when none does.
inline void* LazyOpenLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL); handle != nullptr)
            return handle;
    }
    return nullptr;
}

// Points function at the library's symbol of that name (found in the library or in what it
// depends on); false when there is none.
template <typename Function>
bool LazyBind(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}
