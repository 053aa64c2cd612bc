#pragma once
#include <string>

// Where Setup puts what the desktop reads: menu entries, file types and the desktop
// shortcut. A user install writes into the user's data folder; a system install (as root)
// into the system's local data folder, and makes no desktop shortcut, since there is no
// desktop shared by all users.
struct SetupShellFolders {
    std::string applications; // menu entries and file type handlers
    std::string mime; // shared-mime-info database (its packages/ sub-folder)
    std::string desktop; // empty: none
    std::string journals; // where a run keeps its journal until it ends (empty: none)
    bool systemInstall = false;
    // Run update-desktop-database and update-mime-database after a change, where present.
    bool runTools = true;

    // For the user running Setup: root gets the system's folders.
    static SetupShellFolders ForThisUser();
};
