#include "setup/engine/SetupUninstaller.h"

#include "common/VrxUtility.h"
#include "setup/engine/SetupFileOps.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupShellFolders.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

struct RecordLine {
    int kind = 0;
    std::string path;
};

bool IsEmptyFolder(const std::string& folder)
{
    std::error_code error;
    return std::filesystem::is_empty(folder, error) && !error;
}

// Names in a folder: empty when it cannot be read.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

bool CSetupUninstaller::HasRecord() const
{
    return SetupFileOps::Exists(VrxJoinPath(folder_, CSetupInstaller::kUninstallRecord));
}

bool CSetupUninstaller::Uninstall(bool runTools)
{
    std::ifstream in(VrxJoinPath(folder_, CSetupInstaller::kUninstallRecord));
    if (!in)
        return false;
    std::vector<RecordLine> lines;
    SetupShellFolders shell;
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "A\t") == 0)
            shell.applications = line.substr(2);
        if (line.compare(0, 2, "M\t") == 0)
            shell.mime = line.substr(2);
        const size_t tab = line.find('\t');
        if (tab == 1 && (line[0] == '1' || line[0] == '2') && tab + 1 < line.size() && line[tab + 1] == '/')
            lines.push_back({ line[0] - '0', line.substr(tab + 1) });
    }
    in.close();

    std::vector<std::string> folders;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->kind == 2) {
            ::unlink(it->path.c_str());
            continue;
        }
        // The indexes are rebuilt before their folders are looked at.
        folders.push_back(it->path);
    }
    if (runTools) {
        if (SetupFileOps::IsFolder(shell.mime))
            SetupFileOps::RunTool("update-mime-database", { shell.mime });
        if (SetupFileOps::IsFolder(shell.applications))
            SetupFileOps::RunTool("update-desktop-database", { shell.applications });
    }
    for (const std::string& folder : folders) {
        // A file type database or menu index that Setup's folder holds only because of
        // Setup's own entries is generated from them, and goes with them.
        if (!shell.mime.empty() && folder == shell.mime) {
            const std::string packages = shell.mime + "/packages";
            if (!SetupFileOps::Exists(packages) || IsEmptyFolder(packages)) {
                std::error_code error;
                std::filesystem::remove_all(folder, error);
            }
        } else if (!shell.applications.empty() && folder == shell.applications) {
            const std::vector<std::string> names = Entries(folder);
            if (names.size() == 1 && names.front() == "mimeinfo.cache")
                ::unlink((folder + "/mimeinfo.cache").c_str());
        }
        ::rmdir(folder.c_str());
    }
    return true;
}
