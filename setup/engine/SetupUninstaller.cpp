/*
 * Removes an installation by going through its recorded entries from newest to oldest. Uninstall
 * first has killed runs into the same folder undone from their journals, then reads the
 * installation's own record and hands its entries and shell folders to RemoveRecorded. The journal
 * code calls RemoveRecorded too, so a change there affects both an uninstall and the undoing of a
 * killed run.
 */
#include "setup/engine/SetupUninstaller.h"

#include "common/VrxUtility.h"
#include "setup/engine/SetupFileOps.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupJournal.h"
#include "setup/engine/SetupShellFolders.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

bool IsEmptyFolder(const std::string& folder)
{
    // A folder that cannot be read counts as not empty, so it is kept.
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

bool CSetupUninstaller::HasJournal() const
{
    if (journals_.empty())
        return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(journals_, error)) {
        CSetupJournal::Contents run;
        // Journals of runs into other folders are passed over, as are files without a folder line.
        if (CSetupJournal::Read(entry.path().string(), run) && run.folder == folder_)
            return true;
    }
    return false;
}

bool CSetupUninstaller::HasRecord() const
{
    return SetupFileOps::Exists(VrxJoinPath(folder_, CSetupInstaller::kUninstallRecord)) || HasJournal();
}

bool CSetupUninstaller::Uninstall(bool runTools)
{
    // What an unfinished Setup into this folder made goes first, as the next Setup would.
    const bool journal = !journals_.empty() && CSetupJournal::RecoverInterrupted(journals_, runTools, folder_) > 0;
    std::ifstream in(VrxJoinPath(folder_, CSetupInstaller::kUninstallRecord));
    // Without a record, the call still succeeds when at least one killed run was undone.
    if (!in)
        return journal;
    std::vector<SetupLogEntry> entries;
    SetupShellFolders shell;
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "A\t") == 0)
            shell.applications = line.substr(2);
        if (line.compare(0, 2, "M\t") == 0)
            shell.mime = line.substr(2);
        const size_t tab = line.find('\t');
        // Only files and folders with absolute paths are taken: "2", a tab and "/opt/x" give kind
        // 2 and "/opt/x", while a relative path is skipped.
        if (tab == 1 && (line[0] == '1' || line[0] == '2') && tab + 1 < line.size() && line[tab + 1] == '/')
            entries.push_back({ line[0] - '0', line.substr(tab + 1), {} });
    }
    in.close();
    RemoveRecorded(entries, shell, runTools);
    return true;
}

void CSetupUninstaller::RemoveRecorded(const std::vector<SetupLogEntry>& oldestFirst, const SetupShellFolders& shell, bool runTools)
{
    std::vector<std::string> folders;
    // Going backwards, a sub-folder recorded after its parent is listed before it, so the parent
    // can be empty by the time its own turn comes.
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
        if (it->kind == kSetupLogReplaced) {
            // The file kept aside is moved back over the one that took its place.
            if (!it->saved.empty())
                ::rename(it->saved.c_str(), it->text.c_str());
        } else if (it->kind == kSetupLogFile) {
            ::unlink(it->text.c_str());
        } else if (it->kind == kSetupLogFolder) {
            // The indexes are rebuilt before their folders are looked at.
            folders.push_back(it->text);
        }
    }
    // The files are gone by now, so the rebuilt indexes no longer list them.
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
            // Any package description still there belongs to something else, and then the whole
            // database stays.
            if (!SetupFileOps::Exists(packages) || IsEmptyFolder(packages)) {
                std::error_code error;
                std::filesystem::remove_all(folder, error);
            }
        } else if (!shell.applications.empty() && folder == shell.applications) {
            const std::vector<std::string> names = Entries(folder);
            // The cache goes only when it is the last thing left. With another program's menu
            // entry beside it there are two names, the cache stays, and rmdir leaves the non-empty
            // folder in place.
            if (names.size() == 1 && names.front() == "mimeinfo.cache")
                ::unlink((folder + "/mimeinfo.cache").c_str());
        }
        ::rmdir(folder.c_str());
    }
}
