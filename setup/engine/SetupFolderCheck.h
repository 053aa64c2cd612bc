#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The installation folder: its default and the checks made before anything is written.
namespace SetupFolderCheck {
// Where programs are installed: /opt for a system install, else ~/.local/opt.
std::string ProgramFilesFolder(bool systemInstall);
// The chosen folder (the programs folder when none is given), with the maker's folder
// added when it is the programs folder itself, and the product's name added unless the
// folder already ends in it (compared without regard to case).
std::string SetInstallFolder(const std::string& chosen, const std::string& programFiles);
// Free bytes of the file system holding a path; false when it cannot be told.
using FreeSpaceFn = std::function<bool(const std::string& path, uint64_t& bytes)>;
bool FreeSpace(const std::string& path, uint64_t& bytes);
// 0 when the folder can take an installation, else the id of the message that says why.
uint32_t ValidateInstallFolder(const std::string& folder, const FreeSpaceFn& freeSpace = FreeSpace);
} // namespace SetupFolderCheck
