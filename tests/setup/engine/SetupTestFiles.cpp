/*
 * Builds the files and folders that the engine and wizard tests work on and reads them back for
 * comparison. MakePayload writes its sources with WriteFile and packs them into one file, and Tree
 * uses ReadFile to picture a folder before and after a run. Problems in building a fixture are
 * reported as test failures, not returned.
 */
#include "SetupTestFiles.h"

#include "tools/szdd/SetupPayloadWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace SetupTestFiles {

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

const CSetupStringTable& Strings()
{
    // Parsed once, at the first call, and shared by all later ones.
    static const CSetupStringTable table = [] {
        CSetupStringTable parsed;
        EXPECT_TRUE(parsed.Parse(ReadFile(KES_SETUP_STRINGS)));
        return parsed;
    }();
    return table;
}

std::string MakeTempFolder(const std::string& parent)
{
    // mkdtemp replaces the X's in place, so it needs a string it can write to.
    std::string pattern = (parent.empty() ? fs::temp_directory_path().string() : parent) + "/setup-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "no temporary folder";
    ::chmod(pattern.c_str(), 0755);
    return pattern;
}

std::map<std::string, std::string> Tree(const std::string& root)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        // A link to a folder counts as a file, as the walk does not enter it.
        if (it->is_directory() && !it->is_symlink())
            tree[relative + "/"] = {};
        else
            tree[relative] = ReadFile(it->path().string());
    }
    return tree;
}

std::string MakePayload(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<SetupPayloadWriter::Row> rows;
    int n = 0;
    for (const auto& [target, contents] : files) {
        // Sources are numbered, not named after their targets, so a target like "../outside"
        // writes nothing outside the folder.
        const std::string source = folder + "/source-" + std::to_string(n++);
        WriteFile(source, contents);
        rows.push_back({ target.rfind("bin/", 0) == 0 ? 0755u : 0644u, target, source });
    }
    std::string payload;
    std::string failed;
    EXPECT_TRUE(SetupPayloadWriter::Build(rows, payload, failed)) << failed;
    const std::string path = folder + "/payload";
    WriteFile(path, payload);
    // Only the payload stays behind, which keeps the sources out of later Tree pictures.
    for (int i = 0; i < n; ++i)
        fs::remove(folder + "/source-" + std::to_string(i));
    return path;
}

SetupShellFolders ShellIn(const std::string& root)
{
    SetupShellFolders shell;
    shell.applications = root + "/share/applications";
    shell.mime = root + "/share/mime";
    shell.desktop = root + "/Desktop";
    // The menu and file type folders are left for Setup to make.
    fs::create_directories(shell.desktop);
    // The state folder is there; what Setup makes below it for its journal is its own.
    fs::create_directories(root + "/state");
    shell.journals = root + "/state/kestrova/setup";
    return shell;
}

} // namespace SetupTestFiles
