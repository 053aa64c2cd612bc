/*
 * Checks registry key paths, key opening, installation values and folder helpers against real
 * files in a scratch folder. The fixture points both registry roots at ini files there before a
 * test and resets them afterwards, so keys written by one test do not reach the next. Tests that
 * need an installed product first write its machine-wide key through Install, then read it back
 * through the library's own readers.
 */
#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class VrxRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's stores.
        m_folder = fs::temp_directory_path() / ("kes-vrxregistry-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would bring its old keys into this
        // run.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        RegSetStoreFile(RegRoot::CurrentUser, (m_folder / "user.ini").string());
        RegSetStoreFile(RegRoot::LocalMachine, (m_folder / "machine.ini").string());
    }
    void TearDown() override
    {
        // The roots are reset before the folder goes, so that neither still names a file inside a
        // deleted folder.
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(m_folder);
    }

    // The product's machine-wide key as Setup leaves it.
    void Install(std::initializer_list<std::pair<const char*, std::string>> values)
    {
        const std::string path = "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
        // The key has to exist before the next open, which passes false for creating and would
        // otherwise give null.
        ASSERT_TRUE(VrxCreateOpenMachineKey(path));
        auto key = VrxOpenRegKey(RegRoot::LocalMachine, path, kRegKeyAllAccess, false);
        // A failed ASSERT returns from Install alone; the calling test carries on and fails at its
        // own checks.
        ASSERT_NE(key, nullptr);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(key->SetString(name, value));
    }

    fs::path m_folder;
};

TEST_F(VrxRegistryTest, SoftwareKeyPaths)
{
    std::string path = "untouched";
    // The empty part adds no separator, and nothing after the null part is used, so "B" does not
    // appear in the path.
    EXPECT_TRUE(VrxBuildSoftwareKeyPath(path, 260, "A", "", nullptr, "B"));
    EXPECT_EQ(path, "Software\\A");
    EXPECT_TRUE(VrxBuildSoftwareKeyPath(path, 260, "Maker", "Product", "Sub"));
    EXPECT_EQ(path, "Software\\Maker\\Product\\Sub");
    // "Software\AB" and its NUL need 12 characters.
    EXPECT_TRUE(VrxBuildSoftwareKeyPath(path, 12, "AB"));
    path = "untouched";
    EXPECT_FALSE(VrxBuildSoftwareKeyPath(path, 11, "AB"));
    // Even without parts "Software" needs 9 characters with its NUL. Both refusals leave the
    // output as it was.
    EXPECT_FALSE(VrxBuildSoftwareKeyPath(path, 8, nullptr));
    EXPECT_EQ(path, "untouched");
}

TEST_F(VrxRegistryTest, OpenCreatesOnlyWhenAsked)
{
    // The order matters: nothing exists at first, the second call creates the key, and the third
    // finds it without being allowed to create.
    EXPECT_EQ(VrxOpenRegKey(RegRoot::CurrentUser, "Software\\X", kRegKeyRead, false), nullptr);
    EXPECT_NE(VrxOpenRegKey(RegRoot::CurrentUser, "Software\\X", 0x2001F, true), nullptr);
    EXPECT_NE(VrxOpenRegKey(RegRoot::CurrentUser, "Software\\X", kRegKeyRead, false), nullptr);
}

TEST_F(VrxRegistryTest, InstallationValues)
{
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    std::string folder = "stale";
    EXPECT_FALSE(VrxReadAppFolder(folder, product));
    // A failed read clears the output instead of keeping the stale text.
    EXPECT_EQ(folder, "");
    EXPECT_EQ(VrxOpenInstallKey(product, false), nullptr);

    Install({ { "AppFolder", m_folder.string() }, { "Level", "2" } });
    ASSERT_TRUE(VrxReadAppFolder(folder, product));
    EXPECT_EQ(folder, m_folder.string());
    // The result is the third argument for a folder, the second for a file and 0 for a path that
    // does not exist.
    EXPECT_EQ(VrxCheckPath(folder, 1, 2), 2);
    auto key = VrxOpenInstallKey(product, false);
    ASSERT_NE(key, nullptr);
    std::string level;
    EXPECT_TRUE(VrxReadRegString(*key, "Level", level));
    EXPECT_EQ(level, "2");
    EXPECT_FALSE(key->SetString("Level", "3")); // opened for reading
    EXPECT_NE(VrxOpenInstallKey(product, true), nullptr);
}

// The web bases and the archive key are cached for the process, so each case runs in a
// child process of its own.
TEST_F(VrxRegistryTest, ConfiguredWebBaseAndArchiveKey)
{
    // In this style the child starts the test program again and runs this test up to its own death
    // statement. It therefore repeats SetUp and Install, under its own process id and folder, with
    // nothing cached yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 32 hex digits give 16 bytes counting up from 0, hence key[0] is 0 and key[15] is 15.
    // Only the community base is configured, so the other one keeps its default.
    Install({ { "NtxUrl", "https://community.test" }, { "ArchiveKey", "000102030405060708090A0B0C0D0E0F" } });
    // The exit code carries the verdict, because a failed EXPECT inside the child would not be
    // recorded in the parent.
    EXPECT_EXIT(
        {
            uint8_t key[16];
            VrxGetArchiveKey(key);
            const bool ok = VrxGetWebBase(true) == "https://community.test"
                && VrxGetWebBase(false) == VrxGetDefaultWebBase(false) && key[0] == 0 && key[15] == 15;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Text that is not made of hex digits must leave the standard key in use.
    Install({ { "ArchiveKey", "not a key at all, 32 characters" } });
    EXPECT_EXIT(
        {
            uint8_t key[16];
            uint8_t standard[16];
            VrxGetArchiveKey(key);
            VrxGetDefaultArchiveKey(standard);
            std::exit(std::memcmp(key, standard, 16) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(VrxRegistryTest, FoldersAndEntries)
{
    fs::create_directories(m_folder / "list" / "ab");
    fs::create_directories(m_folder / "list" / "Songs");
    fs::create_directories(m_folder / "list" / "Styles");
    std::ofstream(m_folder / "list" / "one.txt") << "1";
    std::ofstream(m_folder / "list" / "Two.txt") << "2";
    const std::string list = (m_folder / "list").string();
    EXPECT_EQ(VrxCountFolderEntries(list, false, ""), 2); // "ab" is too short to count
    EXPECT_EQ(VrxCountFolderEntries(list, false, "SONGS"), 1);
    EXPECT_EQ(VrxCountFolderEntries(list, true, "two.TXT"), 1);
    // A missing folder counts as empty and is no error.
    EXPECT_EQ(VrxCountFolderEntries((m_folder / "missing").string(), true, ""), 0);
    EXPECT_EQ(VrxCheckPath((m_folder / "list" / "one.txt").string(), 1, 2), 1);
    EXPECT_EQ(VrxCheckPath((m_folder / "none").string(), 1, 2), 0);

    std::string folder;
    ASSERT_TRUE(VrxGetProgramFolder(folder));
    // The closing slash lets callers append a file name directly, as the next check does.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + VrxModuleFileName(), fs::canonical("/proc/self/exe").string());
    std::string path;
    ASSERT_TRUE(VrxDocumentsPath(path, "Kestrova"));
    EXPECT_EQ(path.substr(path.size() - 9), "/Kestrova");
    EXPECT_FALSE(VrxGetSpecialFolder(path, 25)); // no all-users desktop here
}

} // namespace
