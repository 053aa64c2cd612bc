/*
 * Finds the network module's shared library, loads it and hands out its table of entries. A path
 * set beforehand wins over the one beside the running program.
 */
#include "platform/net/KepNetModule.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::string& ModulePath()
{
    static std::string path;
    return path;
}

std::string BesideTheProgram()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    const std::string program(buffer, static_cast<size_t>(length));
    // readlink writes no closing zero, hence the explicit length above. "/opt/a/prog" is cut to
    // "/opt/a/" before the file name is added.
    return program.substr(0, program.rfind('/') + 1) + kKepNetModuleFile;
}

} // namespace

void KepSetNetModulePath(const std::string& path)
{
    ModulePath() = path;
}

const KepNetModuleEntries* KepLoadNetModule()
{
    // Runs once per process, so a failed load is remembered too.
    static const KepNetModuleEntries* const entries = []() -> const KepNetModuleEntries* {
        const std::string path = ModulePath().empty() ? BesideTheProgram() : ModulePath();
        if (path.empty())
            return nullptr;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return nullptr;
        const auto entry = reinterpret_cast<KepNetModuleFn>(::dlsym(module, kKepNetModuleSymbol));
        return entry == nullptr ? nullptr : entry();
    }();
    return entries;
}
