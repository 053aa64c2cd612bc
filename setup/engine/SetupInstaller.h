#pragma once
#include "setup/engine/SetupChoices.h"
#include "setup/engine/SetupInstallLog.h"
#include "setup/engine/SetupJournal.h"
#include "setup/engine/SetupShellFolders.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class CSetupPayload;
class CSetupStringTable;

// The install engine: the table of carried files, the install steps, the install log and
// its rollback, and the texts of Setup's errors. Each step answers 0 or an install error
// code and enters what it makes in the log at once.
class CSetupInstaller {
public:
    // The build word of this release, from which the version text is formed.
    static constexpr uint16_t kSetupBuildWord = 0x3099;
    // Where the installation keeps its machine-wide values and its uninstall record.
    static constexpr const char* kMachineStore = "etc/kestrova/install-registry.ini";
    static constexpr const char* kUninstallRecord = "etc/kestrova/uninstall.list";
    static constexpr const char* kUninstaller = "bin/kestrova-uninstall";
    static constexpr const char* kUninstallEntry = "kestrova-uninstall.desktop";
    static constexpr const char* kProgramIcon = "share/icons/hicolor/256x256/apps/kestrova.png";

    CSetupInstaller(const CSetupStringTable& strings, const CSetupPayload& payload, SetupShellFolders shell);

    // True when every row of the payload names a file inside the installation.
    bool LoadSetupConfig();
    int FileCount() const { return static_cast<int>(targets_.size()); }
    const std::string& Target(int index) const { return targets_[static_cast<size_t>(index)]; }
    // The packed size of a row; the total for FileCount(); 0 for any other index.
    int64_t GetAppFileSize(int index) const;

    void SetChoices(const SetupChoices& choices) { choices_ = choices; }
    const SetupChoices& Choices() const { return choices_; }
    void SetInstalledBefore(bool before) { installedBefore_ = before; }
    bool InstalledBefore() const { return installedBefore_; }
    const SetupShellFolders& Shell() const { return shell_; }
    void SetShell(const SetupShellFolders& shell) { shell_ = shell; }
    // The local time the values step stamps; the current time when not set (tests fix it).
    void SetClock(std::time_t now) { clock_ = now; }

    // The steps, in run order.
    uint16_t CreateInstallFolders();
    uint16_t ExtractAppFile(int index);
    uint16_t WriteInstallValues();
    uint16_t CreateShortcuts();
    uint16_t RegisterFileTypes();
    uint16_t StampFileTimes();
    uint16_t RegisterUninstall();

    CSetupInstallLog& Log() { return log_; }
    // Undoes the log, newest first; what was undone is kept for LastRollback.
    void RollbackInstall() { lastRollback_ = log_.RollbackInstall(); }
    const std::vector<SetupLogEntry>& LastRollback() const { return lastRollback_; }
    // Undoes the run unless an earlier installation was found, which stays as it is.
    void AbortInstall();
    // The run finished: what it replaced is let go, and its journal with it.
    void FinishInstall();
    // The desktop shortcut was asked for, but the user has no desktop folder.
    bool DesktopLinkSkipped() const { return desktopSkipped_; }
    // The run's journal on disk (open from the first step until the run ends).
    const CSetupJournal& Journal() const { return journal_; }

    std::string ExpandSetupText(std::string_view text) const;
    std::string LoadSetupText(uint32_t id) const;
    // The text of the error box of an install error code.
    std::string SetupErrorText(int code) const;
    // The installed main program.
    std::string ProgramPath() const;
    std::string SubFolder(int index) const;
    // The desktop link and program group name.
    static std::string LinkName();
    // The machine store file of an installation folder.
    static std::string MachineStoreOf(const std::string& folder);

private:
    std::string Field(uint32_t id, int field) const;
    bool WriteDesktopEntry(const std::string& path, const std::string& text, CSetupInstallLog* record);
    // Writes a file the run makes, logged before it is written; a file that was there is
    // kept aside so that a rollback can put it back.
    bool PlaceFile(const std::string& path, std::string_view bytes, unsigned mode);
    // Logs the target as made, or as replaced with its old file kept aside; false when an
    // existing file could not be kept.
    bool LogTarget(const std::string& target);
    void BeginJournal();
    std::string IconPath() const;

    const CSetupStringTable& strings_;
    const CSetupPayload& payload_;
    SetupShellFolders shell_;
    SetupChoices choices_;
    std::vector<std::string> targets_;
    std::vector<int64_t> sizes_;
    int64_t totalSize_ = 0;
    bool installedBefore_ = false;
    std::time_t clock_ = 0;
    bool desktopSkipped_ = false;
    CSetupJournal journal_;
    CSetupInstallLog log_;
    std::vector<SetupLogEntry> lastRollback_;
    // What the file type and uninstall steps make: not undone by a rollback, but removed by
    // the uninstaller.
    CSetupInstallLog shellRecord_;
};
