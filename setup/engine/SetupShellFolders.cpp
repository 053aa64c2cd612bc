#include "setup/engine/SetupShellFolders.h"

#include "platform/shell/ShellFolders.h"

#include <unistd.h>

SetupShellFolders SetupShellFolders::ForThisUser()
{
    SetupShellFolders folders;
    if (::geteuid() == 0) {
        folders.applications = "/usr/local/share/applications";
        folders.mime = "/usr/local/share/mime";
        folders.systemInstall = true;
        return folders;
    }
    std::string data;
    if (ShellGetFolder(ShellFolder::Data, data)) {
        folders.applications = data + "/applications";
        folders.mime = data + "/mime";
    }
    ShellGetFolder(ShellFolder::Desktop, folders.desktop);
    return folders;
}
