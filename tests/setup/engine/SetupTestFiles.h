#pragma once
#include "setup/engine/SetupChoices.h"
#include "setup/engine/SetupShellFolders.h"
#include "setup/engine/SetupStringTable.h"

#include <map>
#include <string>
#include <vector>

// Fixtures of the install engine's tests: Setup's string table, small payloads and
// pictures of folder trees.
namespace SetupTestFiles {
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Setup's own string table, as the program carries it.
const CSetupStringTable& Strings();
// A fresh folder (0755) under the given parent, or under the temporary folder.
std::string MakeTempFolder(const std::string& parent = {});
// Every path below root (relative, folders ending in "/"), with its bytes for files.
std::map<std::string, std::string> Tree(const std::string& root);
// Writes a payload of these files (target -> contents) into folder/payload.
std::string MakePayload(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);
// The menu, file type, desktop and journal folders inside root.
SetupShellFolders ShellIn(const std::string& root);
} // namespace SetupTestFiles
