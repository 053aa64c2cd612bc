/*
 * Finds the running program's own path and starts other programs detached from this one. The child
 * gets its own session and a small waiting thread, so the caller neither blocks on it nor has to
 * collect it.
 */
#include "platform/vrmulti/VrmProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <thread>

extern char** environ;

std::string VrmProgramPath()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

bool VrmStartProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    // argv needs writable character pointers; they point into these copies, which must stay
    // unchanged until the spawn returns.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // Takes the path as given, without a PATH search, and returns an error number instead of
    // setting errno.
    const int failed = posix_spawn(&pid, copies[0].c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    // Collected when it ends, so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
