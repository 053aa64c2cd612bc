#pragma once
#include <string>
#include <string_view>

// Folders, paths and the program's location, for both programs. Lowest helpers of the
// common library: no trace scope.

// The folder of the running program, with its trailing "/".
bool VrxGetProgramFolder(std::string& folder);
// The file name of the running program, without its folder (one of the common utilities,
// defined with them: it opens a trace scope).
std::string VrxModuleFileName();
// The folder that a shell folder number names on this system: 5 documents, 16 desktop,
// 2 the user's menu entries, 26 application data, 38 programs, 40 home. False for a number
// without an equivalent here (the all-users folders among them).
bool VrxGetSpecialFolder(std::string& path, int csidl);
// The documents folder joined with the name.
bool VrxDocumentsPath(std::string& path, std::string_view name);
// 0 when the path names nothing, else the value for a folder or for anything else.
int VrxCheckPath(std::string_view path, int valueIfFile, int valueIfFolder);
// Files (countFiles) or sub-folders of a folder; sub-folders of two characters or fewer
// never count, nor an entry named like excludedName without regard to case.
int VrxCountFolderEntries(std::string_view folder, bool countFiles, std::string_view excludedName);
