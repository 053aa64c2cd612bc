/*
 * Runs the folder browser on a copy of the path, so the caller's path stays unchanged unless a
 * folder is picked.
 */
#include "framework/windows/KepBrowseFolder.h"

#include "platform/ui/VrxShellUi.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1085;
}  // namespace

bool KepBrowseFolder(std::string& path, const std::string& title, QWidget* owner) {
    CVrxTraceScope trace(kFileId, 1);
    std::string buffer = path.size() < 260 ? path : std::string();
    if (!VrxBrowseForFolder(buffer, 260, title, owner))
        return false;
    path = buffer;
    return true;
}
