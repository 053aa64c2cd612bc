#pragma once
#include <string>

// The user's standard folders (XDG), the temporary folders and the program's own location.

enum class ShellFolder {
    Documents, // XDG_DOCUMENTS_DIR, else ~/Documents
    Desktop, // XDG_DESKTOP_DIR, else ~/Desktop
    Applications, // $XDG_DATA_HOME/applications: the user's menu entries
    Programs, // ~/.local/opt: programs installed for the user
    Config, // $XDG_CONFIG_HOME, else ~/.config
    Data, // $XDG_DATA_HOME, else ~/.local/share
    Home,
};

// False when the folder cannot be determined (no home folder).
bool ShellGetFolder(ShellFolder folder, std::string& path);
// $TMPDIR when it names a folder, else /tmp.
std::string ShellTempFolder();
// A folder that only this user can enter, for temporary files the program hands on: the
// program's folder inside $XDG_RUNTIME_DIR, else a fresh folder in the temporary folder.
// Made with mode 0700 and checked to be the user's own; false when none can be had.
bool ShellPrivateTempFolder(std::string& path);
// The full path of the running program.
bool ShellGetProgramPath(std::string& path);
