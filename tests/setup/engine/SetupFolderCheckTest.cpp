/*
 * Checks the two halves of the folder choice: how a picked folder is completed to the installation
 * folder, and which folders are then accepted. ValidateInstallFolder returns 0 for a usable folder
 * and otherwise an error code. It takes the free-space query as a callback, so a test can set the
 * number of free bytes. The folders themselves are real temporary ones, since contents, permission
 * bits and leftovers are part of what is tested.
 */
#include "SetupTestFiles.h"

#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "setup/engine/SetupFolderCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using SetupFolderCheck::ValidateInstallFolder;

namespace {

bool Plenty(const std::string&, uint64_t& bytes)
{
    // 2 to the 40th bytes is far above the ten million needed, so space never decides the result
    // where this is used.
    bytes = 1ull << 40;
    return true;
}

} // namespace

TEST(SetupFolderCheck, TheDefaultFolderAndWhatAPickedFolderBecomes)
{
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    const std::string maker = VrxGetMakerKeyName();
    // The base folder gets both maker and product, other folders only the product. A last part
    // that already is the product name, in whatever case, is kept as typed and not doubled.
    const std::pair<std::string, std::string> cases[] = {
        { "", "/opt/" + maker + "/" + product },
        { "/opt", "/opt/" + maker + "/" + product },
        { "/srv/apps", "/srv/apps/" + product },
        { "/srv/apps/", "/srv/apps/" + product },
        { "/srv/" + product, "/srv/" + product },
        { "/srv/" + VrxUpperText(product), "/srv/" + VrxUpperText(product) },
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(SetupFolderCheck::SetInstallFolder(chosen, "/opt"), expected) << chosen;
}

TEST(SetupFolderCheck, FolderTextsThatAreNoFullPathAreRefused)
{
    // Empty, the root alone, relative, a drive letter, and a parent step in the middle or at the
    // end.
    for (const char* folder : { "", "/", "opt/Kestrova", "C:\\Apps", "/opt/../etc/Kestrova", "/opt/Kestrova/.." })
        EXPECT_EQ(ValidateInstallFolder(folder, Plenty), 26633u) << folder;
}

TEST(SetupFolderCheck, TenMillionFreeBytesAreEnough)
{
    const std::string folder = SetupTestFiles::MakeTempFolder() + "/Kestrova";
    const auto freeBytes = [](uint64_t bytes) {
        return [bytes](const std::string&, uint64_t& out) {
            out = bytes;
            return true;
        };
    };
    // The limit is inclusive: one byte less than 10000000 gives the low-space code, exactly that
    // number passes. A query that fails has a different code from one that reports too little.
    EXPECT_EQ(ValidateInstallFolder(folder, freeBytes(9999999)), 26627u);
    EXPECT_EQ(ValidateInstallFolder(folder, freeBytes(10000000)), 0u);
    EXPECT_EQ(ValidateInstallFolder(folder, [](const std::string&, uint64_t&) { return false; }), 26633u);
}

TEST(SetupFolderCheck, AnExistingFolderMustLookLikeAnInstallation)
{
    const std::string folder = SetupTestFiles::MakeTempFolder();
    // Twenty unknown files, file0 to file19, are still accepted; file20 is the twenty-first and
    // tips the result.
    for (int i = 0; i < 20; ++i)
        SetupTestFiles::WriteFile(folder + "/file" + std::to_string(i), "x");
    EXPECT_EQ(ValidateInstallFolder(folder, Plenty), 0u);
    SetupTestFiles::WriteFile(folder + "/file20", "x");
    EXPECT_EQ(ValidateInstallFolder(folder, Plenty), 26631u);

    const std::string standard = SetupTestFiles::MakeTempFolder();
    // Ten folders pass here while six with other names are refused below, so the names matter and
    // not just the number.
    for (const char* name : { "Songs", "Styles", "Templates", "Imports", "Defines", "Help", "ab", "bin", "share", "etc" })
        fs::create_directory(standard + "/" + name);
    EXPECT_EQ(ValidateInstallFolder(standard, Plenty), 0u);

    const std::string foreign = SetupTestFiles::MakeTempFolder();
    for (const char* name : { "one", "two", "three", "four", "five", "six" })
        fs::create_directory(foreign + "/" + name);
    EXPECT_EQ(ValidateInstallFolder(foreign, Plenty), 26631u);
    EXPECT_TRUE(fs::is_empty(foreign + "/one")) << "the check never writes into what it refuses";
}

TEST(SetupFolderCheck, AFolderOthersCanChangeIsRefused)
{
    const std::string folder = SetupTestFiles::MakeTempFolder();
    ::chmod(folder.c_str(), 0777);
    EXPECT_EQ(ValidateInstallFolder(folder, Plenty), 26700u);
    // The missing subfolder is refused because of its parent's mode, and the refusal must come
    // without creating it.
    EXPECT_EQ(ValidateInstallFolder(folder + "/Kestrova", Plenty), 26700u);
    EXPECT_FALSE(fs::exists(folder + "/Kestrova"));
    ::chmod(folder.c_str(), 0775);
    // 0775 takes write permission from others but leaves it to the group, which is enough to
    // refuse.
    EXPECT_EQ(ValidateInstallFolder(folder, Plenty), 26700u);
    // A shared folder with the sticky bit, like /tmp, protects what each user makes in it.
    ::chmod(folder.c_str(), 01777);
    EXPECT_EQ(ValidateInstallFolder(folder + "/Kestrova", Plenty), 0u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ValidateInstallFolder(folder, Plenty), 0u);
}

TEST(SetupFolderCheck, AMissingFolderIsTriedAndLeftAsItWas)
{
    const std::string parent = SetupTestFiles::MakeTempFolder();
    EXPECT_EQ(ValidateInstallFolder(parent + "/a/b/Kestrova", Plenty), 0u);
    // The levels a and b were missing too, so the trial has to clear away every level it made, not
    // just the last.
    EXPECT_TRUE(fs::is_empty(parent));
    SetupTestFiles::WriteFile(parent + "/file", "x");
    EXPECT_EQ(ValidateInstallFolder(parent + "/file/Kestrova", Plenty), 26633u);
    // The superuser is not held back by permission bits, so a 0555 folder would prove nothing
    // there.
    if (::geteuid() != 0) {
        ::chmod(parent.c_str(), 0555);
        EXPECT_EQ(ValidateInstallFolder(parent + "/Kestrova", Plenty), 26633u);
        ::chmod(parent.c_str(), 0755);
    }
    EXPECT_FALSE(fs::exists(parent + "/Kestrova"));
}
