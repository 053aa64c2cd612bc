/*
 * File system steps for installing: making folders, replacing files, keeping an old file under a
 * second name and running tools. Failure is reported through the return value, false or an empty
 * name. WriteFile prepares the new contents completely before they take the path, and KeepAside
 * needs a saved name that is still free, which UnusedNameBeside can supply.
 */
#include "setup/engine/SetupFileOps.h"

#include "setup/engine/SetupInstallLog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace SetupFileOps {

// Looks at the name itself without following a link, so a dangling link counts as existing.
// IsFolder does follow links.
bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// For /opt/app/tool and the suffix .old the pattern is /opt/app/.tool.oldXXXXXX. The file mkstemp
// creates is removed at once, because link and an exclusive create both need the name to be free.
std::string UnusedNameBeside(const std::string& path, const std::string& suffix)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = folder + "." + name + suffix + "XXXXXX";
        // mktemp only makes the name; the name is taken by link or by an exclusive create.
        const int fd = ::mkstemp(candidate.data());
        if (fd < 0)
            return {};
        ::close(fd);
        ::unlink(candidate.c_str());
        if (!Exists(candidate))
            return candidate;
    }
    return {};
}

// After a link both names share one file: renaming a new file over the path leaves the old
// contents under the saved name, but writing into the file in place would change both.
bool KeepAside(const std::string& path, const std::string& saved)
{
    if (::link(path.c_str(), saved.c_str()) == 0)
        return true;
    // File systems without hard links: a copy, made exclusively.
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info {};
    const int out = ::fstat(in, &info) == 0
        ? ::open(saved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777)
        : -1;
    bool copied = out >= 0;
    char buffer[65536];
    while (copied) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        // A short write counts as a failure too; the partial copy is then removed below.
        copied = ::write(out, buffer, size_t(n)) == n;
    }
    ::close(in);
    // The result of close counts, since some file systems report a failed write only there.
    if (out >= 0 && (::close(out) != 0 || !copied))
        copied = false;
    if (!copied && out >= 0)
        ::unlink(saved.c_str());
    return copied;
}

bool MakeFolders(const std::string& folder, CSetupInstallLog* log)
{
    std::vector<std::string> missing;
    std::string at = folder;
    // With only /opt present, /opt/a/b collects /opt/a/b and then /opt/a; the loop below runs
    // backwards so that each parent is made before its child.
    while (!at.empty() && !Exists(at)) {
        missing.push_back(at);
        const size_t slash = at.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            break;
        at.resize(slash);
    }
    if (!at.empty() && Exists(at) && !IsFolder(at))
        return false;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (log != nullptr)
            log->AddLogEntry(kSetupLogFolder, *it);
        ::chmod(it->c_str(), 0755);
    }
    return IsFolder(folder);
}

bool WriteFile(const std::string& path, std::string_view bytes, unsigned mode)
{
    const size_t slash = path.find_last_of('/');
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    // Within one it replaces the path in a single step, so a reader finds either the old file or
    // the new one.
    std::string temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".vrsXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // mkstemp creates the file for its owner only, and fchmod sets the exact mode whatever the
    // umask. Syncing before the rename keeps a crash from leaving the path with unfinished
    // contents.
    const bool complete = written == bytes.size() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RunTool(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawnp finds the end of the list by this null. The other pointers belong to program
    // and args, which outlive the call.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools' chatter is not the user's business.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The tool inherits the umask: 022 keeps its databases readable by every user and
    // writable by no one else.
    const mode_t oldMask = ::umask(022);
    // The umask belongs to the whole process, so it is changed only around this call; files other
    // threads create meanwhile get 022 as well.
    const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::umask(oldMask);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait while the tool still runs, so it is taken up again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool ended by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace SetupFileOps
