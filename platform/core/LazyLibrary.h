#pragma once
#include <dlfcn.h>

#include <initializer_list>
#include <string>
#include <vector>

// A shared library opened on first use instead of linked, so that a program start does not
// pay for loading it and everything it depends on. The handle is never closed: what it
// hands out may be in use until the process ends.

// The first of the names that opens, or null when none does.
void* LazyOpenLibrary(std::initializer_list<const char*> names);

// The names this process has opened through LazyOpenLibrary, in order: what the program itself
// chose to load, apart from what system plug-ins load on their own.
std::vector<std::string> LazyOpenedLibraries();

// Points function at the library's symbol of that name (found in the library or in what it
// depends on); false when there is none.
template <typename Function>
bool LazyBind(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}
