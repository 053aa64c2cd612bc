#include "framework/windows/KepBrowseFolder.h"

#include "platform/ui/VrxShellUi.h"

bool KepBrowseFolder(std::string& path, const std::string& title, QWidget* owner) {
    std::string buffer = path.size() < 260 ? path : std::string();
    if (!VrxBrowseForFolder(buffer, 260, title, owner))
        return false;
    path = buffer;
    return true;
}
