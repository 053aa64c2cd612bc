/*
 * Locates the program's and the user's folders and inspects paths, turning failures into false or
 * 0. The documents path is built on the special-folder lookup, which translates folder numbers
 * into the platform layer's own folder names. Path inspection goes through std::filesystem.
 */
#include "common/VrxSystem.h"

#include "common/VrxUtility.h"
#include "platform/shell/ShellFolders.h"

#include <filesystem>

namespace fs = std::filesystem;

bool VrxGetProgramFolder(std::string& folder)
{
    std::string program;
    if (!ShellGetProgramPath(program))
        return false;
    // The slash is kept so that a file name can be appended directly: "/opt/app/prog" gives
    // "/opt/app/". The output is not touched on failure.
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return false;
    folder = program.substr(0, slash + 1);
    return true;
}

bool VrxGetSpecialFolder(std::string& path, int csidl)
{
    ShellFolder folder;
    switch (csidl) {
    case 2: folder = ShellFolder::Applications; break;
    case 5: folder = ShellFolder::Documents; break;
    case 16: folder = ShellFolder::Desktop; break;
    case 26: folder = ShellFolder::Data; break;
    case 38: folder = ShellFolder::Programs; break;
    case 40: folder = ShellFolder::Home; break;
    default: return false;
    }
    return ShellGetFolder(folder, path);
}

bool VrxDocumentsPath(std::string& path, std::string_view name)
{
    std::string documents;
    if (!VrxGetSpecialFolder(documents, 5))
        return false;
    if (documents.empty() || documents.back() != kVrxPathSeparator)
        documents.push_back(kVrxPathSeparator);
    path = documents + std::string(name);
    return true;
}

int VrxCheckPath(std::string_view path, int valueIfFile, int valueIfFolder)
{
    std::error_code error;
    // The error_code form reports an unreadable or missing path through error instead of throwing;
    // both cases end as 0, so neither passed value should be 0 if the caller must tell them apart.
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error || !fs::exists(status))
        return 0;
    return fs::is_directory(status) ? valueIfFolder : valueIfFile;
}

int VrxCountFolderEntries(std::string_view folder, bool countFiles, std::string_view excludedName)
{
    std::error_code error;
    fs::directory_iterator entries(fs::path(folder), error);
    if (error)
        return 0;
    const std::string excluded = VrxUpperText(excludedName);
    int count = 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // If the type cannot be read, is_directory gives false and the entry is treated as a file.
        const bool isFolder = entry.is_directory(error);
        // Equal flags mean the wrong kind: a folder while counting files, or a file while counting
        // folders. The length test applies to folders alone.
        if (isFolder == countFiles || (isFolder && name.size() <= 2))
            continue;
        if (!excludedName.empty() && VrxUpperText(name) == excluded)
            continue;
        ++count;
    }
    return count;
}
