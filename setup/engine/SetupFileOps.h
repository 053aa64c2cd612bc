#pragma once
#include <string>
#include <string_view>
#include <vector>

class CSetupInstallLog;

// File system work of the install steps. Folders are made 0755 and files get the mode
// asked for whatever the umask: nobody but the installer may replace the program.
namespace SetupFileOps {
// Makes the folder and its missing parents, outermost first, logging each one made
// (kind 1). False when one cannot be made or a file stands in the way.
bool MakeFolders(const std::string& folder, CSetupInstallLog* log);
// Writes the text into a temporary file beside the path and renames it over the path.
bool WriteFile(const std::string& path, std::string_view bytes, unsigned mode);
// A name beside the path, ".<name><suffix>XXXXXX" with the X made unique, that no file has
// yet; empty when none was found.
std::string UnusedNameBeside(const std::string& path, const std::string& suffix);
// Keeps the file also under the saved name (a second link, else a copy).
bool KeepAside(const std::string& path, const std::string& saved);
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// Runs a program found on the PATH with the arguments (no shell) and waits for it; false
// when it is missing or fails. What it writes is readable by all and writable only by its
// owner, whatever the umask.
bool RunTool(const std::string& program, const std::vector<std::string>& args);
} // namespace SetupFileOps
