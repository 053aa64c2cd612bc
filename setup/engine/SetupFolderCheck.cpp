#include "setup/engine/SetupFolderCheck.h"

#include "common/VrxProduct.h"
#include "common/VrxSystem.h"
#include "common/VrxUtility.h"
#include "platform/shell/ShellFolders.h"
#include "setup/engine/SetupFileOps.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr uint32_t kInvalidFolder = 26633;
constexpr uint32_t kNoSpace = 26627;
constexpr uint32_t kNotEmpty = 26631;
constexpr uint32_t kOthersCanWrite = 26700;
constexpr const char* kStandardNames[] = { "Songs", "Styles", "Templates", "Imports", "Defines", "Help" };
constexpr const char* kLayoutNames[] = { "bin", "share", "etc" };

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder others may change could have the program replaced under it. A folder with the
// sticky bit (like /tmp) lets nobody remove or rename what another user made in it.
bool OthersCanChange(const std::string& folder, bool stickyIsSafe)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return true;
    const bool writable = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return writable && !(stickyIsSafe && (info.st_mode & S_ISVTX) != 0);
}

// A ".." in the path would make the folder something else than it reads.
bool HasParentStep(const std::string& path)
{
    return (path + "/").find("/../") != std::string::npos;
}

} // namespace

namespace SetupFolderCheck {

std::string ProgramFilesFolder(bool systemInstall)
{
    if (systemInstall)
        return "/opt";
    std::string folder;
    if (!ShellGetFolder(ShellFolder::Programs, folder))
        folder = "/opt";
    return folder;
}

std::string SetInstallFolder(const std::string& chosen, const std::string& programFiles)
{
    std::string folder = chosen.empty() ? programFiles : chosen;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (EqualNoCase(folder, programFiles))
        folder = VrxJoinPath(folder, VrxGetMakerKeyName());
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    if (!EqualNoCase(LastComponent(folder), product))
        folder = VrxJoinPath(folder, product);
    return folder;
}

bool FreeSpace(const std::string& path, uint64_t& bytes)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return false;
    bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

uint32_t ValidateInstallFolder(const std::string& folder, const FreeSpaceFn& freeSpace)
{
    if (folder.size() < 2 || folder.front() != '/' || HasParentStep(folder))
        return kInvalidFolder;
    // The free space of the nearest folder that exists.
    std::string existing = folder;
    while (!SetupFileOps::Exists(existing) && existing.size() > 1)
        existing = VrxPathFolder(existing).empty() ? "/" : VrxPathFolder(existing);
    uint64_t bytes = 0;
    if (!freeSpace(existing, bytes))
        return kInvalidFolder;
    if (bytes / 1000000 < 10)
        return kNoSpace;

    if (SetupFileOps::IsFolder(folder)) {
        if (VrxCountFolderEntries(folder, true, {}) > 20)
            return kNotEmpty;
        // The folders of this system's layout (programs, shared data, settings) belong to an
        // installation as much as the standard ones.
        int layoutFolders = 0;
        for (const char* name : kLayoutNames)
            layoutFolders += SetupFileOps::IsFolder(VrxJoinPath(folder, name)) ? 1 : 0;
        for (const char* name : kStandardNames) {
            if (VrxCountFolderEntries(folder, false, name) - layoutFolders > 5)
                return kNotEmpty;
        }
        if (OthersCanChange(folder, false))
            return kOthersCanWrite;
        std::string probe = VrxJoinPath(folder, "vrsXXXXXX");
        const int fd = ::mkstemp(probe.data());
        if (fd < 0)
            return kInvalidFolder;
        ::close(fd);
        ::unlink(probe.c_str());
        return 0;
    }

    // Walk up to the first folder that exists, make the next one on the way and take it
    // away again: only what this check made is removed.
    std::string child = folder;
    std::string parent = VrxPathFolder(child);
    while (true) {
        if (parent.empty())
            parent = "/";
        if (parent == child)
            return kInvalidFolder;
        if (SetupFileOps::Exists(parent))
            break;
        child = parent;
        parent = VrxPathFolder(child);
    }
    if (!SetupFileOps::IsFolder(parent))
        return kInvalidFolder;
    if (OthersCanChange(parent, true))
        return kOthersCanWrite;
    if (::mkdir(child.c_str(), 0755) != 0)
        return kInvalidFolder;
    ::rmdir(child.c_str());
    return 0;
}

} // namespace SetupFolderCheck
