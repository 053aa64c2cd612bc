#include "setup/engine/SetupInstallLog.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "setup/engine/VrxSetupUtility.h"

#include <unistd.h>

int CSetupInstallLog::AddLogEntry(int kind, std::string text)
{
    entries_.push_back({ kind & 0xFFFF, std::move(text) });
    return static_cast<int>(entries_.size()) - 1;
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
    std::string text;
    while (const int kind = PopLogEntry(&text)) {
        if (kind == kSetupLogFolder) {
            ::rmdir(text.c_str());
        } else if (kind == kSetupLogFile) {
            ::unlink(text.c_str());
        } else if (kind == kSetupLogMachineKey) {
            std::string makerKey;
            if (VrxBuildSoftwareKeyPath(makerKey, 260, VrxGetMakerKeyName().c_str())) {
                if (auto maker = VrxOpenRegKey(RegRoot::LocalMachine, makerKey, kRegKeyAllAccess, false))
                    VrxDeleteRegKeyTree(*maker, text);
            }
        }
        undone.push_back({ kind, text });
    }
    return undone;
}
