/*
 * Keeps the list of what an install run made and reverts it from the back. Additions go to the
 * list and, while a journal is set, to the journal too; popping changes only the list. A run ends
 * either with RollbackInstall, which drains the list while undoing it, or with DiscardSaved, which
 * deletes the kept old files and leaves the list readable.
 */
#include "setup/engine/SetupInstallLog.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "setup/engine/SetupJournal.h"
#include "setup/engine/VrxSetupUtility.h"

#include <unistd.h>

int CSetupInstallLog::AddLogEntry(int kind, std::string text)
{
    // Only the low 16 bits of the kind are stored: 0x10002 is logged as 2, a file.
    entries_.push_back({ kind & 0xFFFF, std::move(text), {} });
    if (journal_ != nullptr)
        journal_->Add(entries_.back());
    return static_cast<int>(entries_.size()) - 1;
}

int CSetupInstallLog::AddReplaced(std::string text, std::string saved)
{
    entries_.push_back({ kSetupLogReplaced, std::move(text), std::move(saved) });
    if (journal_ != nullptr)
        journal_->Add(entries_.back());
    return static_cast<int>(entries_.size()) - 1;
}

void CSetupInstallLog::NoteTemporary(const std::string& path)
{
    // Not in entries_, so a rollback does not see it; the caller deletes the file or logs it
    // itself.
    if (journal_ != nullptr)
        journal_->Add({ kSetupLogFile, path, {} });
}

void CSetupInstallLog::DiscardSaved()
{
    for (const SetupLogEntry& entry : entries_) {
        if (entry.kind == kSetupLogReplaced && !entry.saved.empty())
            ::unlink(entry.saved.c_str());
    }
}

int CSetupInstallLog::PopLogEntry(std::string* text)
{
    if (entries_.empty())
        return 0;
    SetupLogEntry entry = std::move(entries_.back());
    entries_.pop_back();
    if (text != nullptr)
        *text = std::move(entry.text);
    return entry.kind;
}

std::vector<SetupLogEntry> CSetupInstallLog::RollbackInstall()
{
    std::vector<SetupLogEntry> undone;
    while (!entries_.empty()) {
        // Copied before the pop, which hands back only the kind and the text.
        const std::string saved = entries_.back().saved;
        std::string text;
        const int kind = PopLogEntry(&text);
        if (kind == kSetupLogReplaced) {
            // What the user had there before comes back; without it the new file stays.
            ::rename(saved.c_str(), text.c_str());
        } else if (kind == kSetupLogFolder) {
            ::rmdir(text.c_str());
        } else if (kind == kSetupLogFile) {
            ::unlink(text.c_str());
        } else if (kind == kSetupLogMachineKey) {
            // The entry holds just the product's key name, so the path of the maker's key above it
            // is built again.
            std::string makerKey;
            if (VrxBuildSoftwareKeyPath(makerKey, 260, VrxGetMakerKeyName().c_str())) {
                if (auto maker = VrxOpenRegKey(RegRoot::LocalMachine, makerKey, kRegKeyAllAccess, false))
                    VrxDeleteRegKeyTree(*maker, text);
            }
        }
        undone.push_back({ kind, text, saved });
    }
    return undone;
}
