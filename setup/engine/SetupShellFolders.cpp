/*
 * Picks the folders for menu entries, file types, the desktop shortcut and the journal by the
 * effective user. Root gets fixed system paths and no desktop; for others, a folder that cannot be
 * found leaves its fields empty.
 */
#include "setup/engine/SetupShellFolders.h"

#include "platform/shell/ShellFolders.h"

#include <cstdlib>
#include <unistd.h>

SetupShellFolders SetupShellFolders::ForThisUser()
{
    SetupShellFolders folders;
    if (::geteuid() == 0) {
        folders.applications = "/usr/local/share/applications";
        folders.mime = "/usr/local/share/mime";
        folders.journals = "/var/lib/kestrova/setup";
        folders.systemInstall = true;
        return folders;
    }
    std::string data;
    if (ShellGetFolder(ShellFolder::Data, data)) {
        folders.applications = data + "/applications";
        folders.mime = data + "/mime";
    }
    std::string home;
    if (ShellGetFolder(ShellFolder::Home, home)) {
        const char* state = std::getenv("XDG_STATE_HOME");
        // A relative XDG_STATE_HOME is ignored in favour of the home folder's .local/state, and
        // without a home folder journals stays empty.
        folders.journals = (state != nullptr && *state == '/' ? std::string(state) : home + "/.local/state") + "/kestrova/setup";
    }
    // A desktop folder set to the home folder itself means the user has none.
    ShellGetFolder(ShellFolder::Desktop, folders.desktop);
    if (folders.desktop == home || folders.desktop == home + "/")
        folders.desktop.clear();
    return folders;
}
