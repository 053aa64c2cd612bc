/*
 * Finds folders by starting from an absolute home path and letting XDG variables or user-dirs.dirs
 * override the defaults below it; relative values are ignored. ShellGetFolder only builds the path
 * and does not check that the folder exists. The private temporary folder is the one that gets
 * created here, and it is remembered for the rest of the process.
 */
#include "platform/shell/ShellFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool HomeFolder(std::string& path)
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') {
        path = home;
        return true;
    }
    // Reached when HOME is unset, empty or relative; the user database then decides.
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir != '/')
        return false;
    path = entry->pw_dir;
    return true;
}

// The fallback starts with its own slash because it is appended to home as it stands.
std::string EnvFolder(const char* variable, const std::string& home, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && *value == '/')
        return value;
    return home + fallback;
}

// The folder that user-dirs.dirs gives for a key such as XDG_DOCUMENTS_DIR.
bool UserDir(const std::string& home, const char* key, std::string& path)
{
    std::ifstream in(EnvFolder("XDG_CONFIG_HOME", home, "/.config") + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=\"";
    while (std::getline(in, line)) {
        // The length test rejects a line that stops right after the opening quote: that quote
        // would pass as the closing one, and the length computed below would wrap.
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // With home /home/ann, the value $HOME/Docs becomes /home/ann/Docs; 5 is the length of
        // $HOME.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // The first well-formed line for the key decides. A value that is not absolute ends the
        // search with path unchanged, so the caller's default applies.
        if (value.empty() || value.front() != '/')
            return false;
        path = value;
        return true;
    }
    return false;
}

bool IsPrivateFolder(const std::string& path)
{
    // lstat does not follow a symbolic link, so a link fails the folder test. Mode 0700 passes,
    // while 0750 fails on its group bits.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

} // namespace

bool ShellGetFolder(ShellFolder folder, std::string& path)
{
    std::string home;
    // Needed for every folder, even one that an XDG variable would name by itself.
    if (!HomeFolder(home))
        return false;
    switch (folder) {
    case ShellFolder::Documents:
        if (!UserDir(home, "XDG_DOCUMENTS_DIR", path))
            path = home + "/Documents";
        return true;
    case ShellFolder::Desktop:
        if (!UserDir(home, "XDG_DESKTOP_DIR", path))
            path = home + "/Desktop";
        return true;
    case ShellFolder::Applications:
        path = EnvFolder("XDG_DATA_HOME", home, "/.local/share") + "/applications";
        return true;
    case ShellFolder::Programs:
        path = home + "/.local/opt";
        return true;
    case ShellFolder::Config:
        path = EnvFolder("XDG_CONFIG_HOME", home, "/.config");
        return true;
    case ShellFolder::Data:
        path = EnvFolder("XDG_DATA_HOME", home, "/.local/share");
        return true;
    case ShellFolder::Home:
        path = home;
        return true;
    }
    return false;
}

std::string ShellTempFolder()
{
    const char* value = std::getenv("TMPDIR");
    struct stat info {};
    if (value != nullptr && *value == '/' && ::stat(value, &info) == 0 && S_ISDIR(info.st_mode))
        return value;
    return "/tmp";
}

bool ShellPrivateTempFolder(std::string& path)
{
    static std::string cached;
    // Checked again on each call, since the folder may have been removed or had its mode changed
    // since it was remembered.
    if (!cached.empty() && IsPrivateFolder(cached)) {
        path = cached;
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/' && IsPrivateFolder(runtime)) {
        const std::string folder = std::string(runtime) + "/kestrova";
        ::mkdir(folder.c_str(), 0700);
        // The result of mkdir is not needed: the folder may be there from an earlier run, and this
        // check decides whether it can be used.
        if (IsPrivateFolder(folder)) {
            path = cached = folder;
            return true;
        }
    }
    std::string pattern = ShellTempFolder() + "/kestrova-XXXXXX";
    // mkdtemp writes the chosen name over the X characters in pattern and creates the folder with
    // mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    path = cached = pattern;
    return true;
}

bool ShellGetProgramPath(std::string& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return false;
    // readlink adds no NUL, so the length it returned marks the end.
    path.assign(buffer, static_cast<size_t>(length));
    return true;
}
