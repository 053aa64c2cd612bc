/*
 * Exercises registry keys whose values live in two settings files, one for each root, through
 * CRegKey handles and the free functions that place and protect those files. The fixture points
 * both roots into an emptied folder before a test, so a test sees just the keys it makes itself.
 * Changes are mostly made through one handle and checked through another, so a result kept inside
 * the writing object would not pass. The machine store tests also change permission bits on disk
 * between calls and check which keys still open.
 */
#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's stores.
        m_folder = fs::temp_directory_path() / ("kes-registry-" + std::to_string(::getpid()));
        // A run that was killed can leave this folder behind, and keys found in it would break the
        // tests that expect none.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // Neither the "user" nor the "machine" subfolder exists yet, so creating the first key has
        // to make it. Separate subfolders also let a test change the mode of the machine folder
        // without touching the user store.
        RegSetStoreFile(RegRoot::CurrentUser, (m_folder / "user" / "registry.ini").string());
        RegSetStoreFile(RegRoot::LocalMachine, (m_folder / "machine" / "install-registry.ini").string());
    }
    void TearDown() override
    {
        // Both roots leave the folder before it is removed, so no store path keeps pointing into
        // it.
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
};

TEST_F(RegKeyTest, MissingKeysOpenOnlyWhenCreated)
{
    EXPECT_EQ(CRegKey::Open(RegRoot::CurrentUser, "Software\\Maker\\Product", kRegKeyRead), nullptr);
    auto created = CRegKey::Create(RegRoot::CurrentUser, "Software\\Maker\\Product\\Empty", kRegKeyAllAccess);
    ASSERT_NE(created, nullptr);
    // An empty key exists, and so do its parents; names compare without regard to case.
    auto reopened = CRegKey::Open(RegRoot::CurrentUser, "software\\MAKER\\product\\empty", kRegKeyRead);
    ASSERT_NE(reopened, nullptr);
    auto parent = CRegKey::Open(RegRoot::CurrentUser, "Software\\Maker", kRegKeyRead);
    ASSERT_NE(parent, nullptr);
    std::string name;
    // Enumeration counts from 0 and answers false past the last subkey. The name comes back as
    // "Product", the spelling it was created with, although the key was just opened in another
    // case.
    ASSERT_TRUE(parent->EnumSubKey(0, name));
    EXPECT_EQ(name, "Product");
    EXPECT_FALSE(parent->EnumSubKey(1, name));
    // The roots share no keys: what was created for the user does not appear under the machine.
    EXPECT_EQ(CRegKey::Open(RegRoot::LocalMachine, "Software\\Maker", kRegKeyRead), nullptr);
}

TEST_F(RegKeyTest, ValuesKeepEveryByteAndTheirType)
{
    auto key = CRegKey::Create(RegRoot::CurrentUser, "Software\\A/B\\Recent Files", kRegKeyAllAccess);
    ASSERT_NE(key, nullptr);
    // The text is full of characters that can carry meaning in a settings file: separators,
    // comment signs, quotes, a percent sequence and a backslash. The \xE9 bytes are not valid
    // UTF-8 here, so they must be kept as raw bytes and not converted.
    const std::string path = "/home/\xE9t\xE9/Songs/a=b;c #1, \"q\" %2F\\x.vrs";
    ASSERT_TRUE(key->SetString("File0", path));
    // The empty name is a value of its own and is listed and counted like the others.
    ASSERT_TRUE(key->SetString("", "default"));
    ASSERT_TRUE(key->SetString("we/ird\\name", "@at"));
    ASSERT_TRUE(key->SetDword("Count", 0xFFFFFFFFu));

    auto again = CRegKey::Open(RegRoot::CurrentUser, "Software\\A/B\\Recent Files", kRegKeyRead);
    ASSERT_NE(again, nullptr);
    std::string text;
    ASSERT_TRUE(again->QueryString("file0", text));
    EXPECT_EQ(text, path);
    ASSERT_TRUE(again->QueryString("", text));
    EXPECT_EQ(text, "default");
    ASSERT_TRUE(again->QueryString("we/ird\\name", text));
    EXPECT_EQ(text, "@at");
    EXPECT_FALSE(again->QueryString("Count", text)); // not a text value
    uint32_t type = 0;
    ASSERT_TRUE(again->QueryValue("Count", type, text));
    EXPECT_EQ(type, kRegTypeDword);
    // The number is handed back as unsigned decimal text: 0xFFFFFFFF gives 4294967295, where a
    // signed reading would give -1.
    EXPECT_EQ(text, "4294967295");

    std::vector<std::string> names;
    std::string name;
    // The index rises until EnumValue answers false. Four names are expected: File0, the empty
    // one, we/ird\name and Count. The order is left open, hence the search for one name instead of
    // a comparison by position.
    for (uint32_t i = 0; again->EnumValue(i, name, type, text); ++i)
        names.push_back(name);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_NE(std::find(names.begin(), names.end(), "we/ird\\name"), names.end());

    // Overwriting keeps the stored spelling; deleting removes the value.
    ASSERT_TRUE(key->SetString("FILE0", "other"));
    // This handle was opened before the overwrite, so it must not answer from a copy of the values
    // taken at opening.
    ASSERT_TRUE(again->QueryString("File0", text));
    EXPECT_EQ(text, "other");
    ASSERT_TRUE(key->DeleteValue("file0"));
    EXPECT_FALSE(again->QueryString("File0", text));
    // Deleting tells whether there was something to delete, so the second attempt answers false.
    EXPECT_FALSE(key->DeleteValue("file0"));
}

TEST_F(RegKeyTest, AccessRightsAreEnforced)
{
    ASSERT_NE(CRegKey::Create(RegRoot::CurrentUser, "Software\\K", kRegKeyAllAccess), nullptr);
    auto readOnly = CRegKey::Open(RegRoot::CurrentUser, "Software\\K", kRegKeyRead);
    ASSERT_NE(readOnly, nullptr);
    // The file itself is writable at this point, so the refusal comes from the rights the handle
    // was opened with.
    EXPECT_FALSE(readOnly->SetString("A", "1"));
    EXPECT_FALSE(readOnly->DeleteSubKey("X"));
    // The checks on the handle's rights stand above this line and so run for the superuser too;
    // just the file mode part is skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    // A settings file that this user cannot write opens for reading only.
    const std::string file = RegGetStoreFile(RegRoot::CurrentUser);
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(CRegKey::Open(RegRoot::CurrentUser, "Software\\K", kRegKeyAllAccess), nullptr);
    EXPECT_NE(CRegKey::Open(RegRoot::CurrentUser, "Software\\K", kRegKeyRead), nullptr);
    ::chmod(file.c_str(), 0644);
}

TEST_F(RegKeyTest, MachineStoreIsNeverWorldWritable)
{
    // The key is created first so that there is a file whose mode can be changed.
    ASSERT_NE(CRegKey::Create(RegRoot::LocalMachine, "Software\\Maker\\Product", kRegKeyAllAccess), nullptr);
    const std::string file = RegGetStoreFile(RegRoot::LocalMachine);
    ::chmod(file.c_str(), 0666);
    ASSERT_TRUE(RegProtectMachineStore());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // 022 covers the write bits of group and others. The mode 0666 set above has both, so the
    // check passes only if the call took them away.
    EXPECT_EQ(info.st_mode & 022, 0u);
}

TEST_F(RegKeyTest, MachineFoldersAreOwnerWritableWhateverTheUmask)
{
    // None of the three folders below m_folder exists, so the store has to create the whole chain.
    RegSetStoreFile(RegRoot::LocalMachine, (m_folder / "prefix" / "etc" / "kestrova" / "install-registry.ini").string());
    // A folder made with mode 0777 would come out as 0777 under mask 0 and as 0775 under mask 002.
    // Both rounds must end at 0755 instead.
    for (const mode_t mask : {mode_t(0), mode_t(002)}) {
        // Folders left from the first round would keep their modes and hide what the second mask
        // does.
        fs::remove_all(m_folder / "prefix");
        const mode_t previous = ::umask(mask);
        auto key = CRegKey::Create(RegRoot::LocalMachine, "Software\\Maker\\Product", kRegKeyAllAccess);
        // The result is kept in a variable and asserted after the mask is put back. The umask
        // belongs to the whole process, and a failing ASSERT here would leave the test with the
        // changed one still set.
        const bool written = key && key->SetString("Path", "/opt/k");
        ::umask(previous);
        ASSERT_TRUE(written) << mask;
        for (const fs::path& folder : {m_folder / "prefix", m_folder / "prefix" / "etc", m_folder / "prefix" / "etc" / "kestrova"}) {
            struct stat info {};
            ASSERT_EQ(::stat(folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0755u) << folder << " " << mask;
        }
        struct stat info {};
        ASSERT_EQ(::stat(RegGetStoreFile(RegRoot::LocalMachine).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 022, 0u) << mask;
        // The store must also accept the files and folders it has just made when it checks them on
        // opening.
        EXPECT_NE(CRegKey::Open(RegRoot::LocalMachine, "Software\\Maker\\Product", kRegKeyRead), nullptr) << mask;
    }
}

TEST_F(RegKeyTest, MachineValuesOthersCouldChangeAreNotTrusted)
{
    ASSERT_NE(CRegKey::Create(RegRoot::LocalMachine, "Software\\Maker\\Product", kRegKeyAllAccess), nullptr);
    const std::string file = RegGetStoreFile(RegRoot::LocalMachine);
    const std::string folder = fs::path(file).parent_path().string();
    // Each row adds a single write bit, for the group or for others, to the file or to its folder.
    // The folder counts as well because write permission on it allows a file inside to be
    // replaced, whatever the file's own mode is.
    const struct {
        const std::string* path;
        mode_t mode, restore;
    } cases[] = {{&file, 0664, 0644}, {&file, 0646, 0644}, {&folder, 0775, 0755}, {&folder, 0757, 0755}};
    for (const auto& c : cases) {
        ::chmod(c.path->c_str(), c.mode);
        // The owner's rights are the same in every row, yet even reading is refused, so the extra
        // bit alone decides.
        EXPECT_EQ(CRegKey::Open(RegRoot::LocalMachine, "Software\\Maker\\Product", kRegKeyRead), nullptr) << c.mode;
        EXPECT_EQ(CRegKey::Create(RegRoot::LocalMachine, "Software\\Maker\\Other", kRegKeyAllAccess), nullptr) << c.mode;
        ::chmod(c.path->c_str(), c.restore);
        // With the old mode back the key opens again: a refusal neither harms the store nor is
        // remembered.
        EXPECT_NE(CRegKey::Open(RegRoot::LocalMachine, "Software\\Maker\\Product", kRegKeyRead), nullptr) << c.mode;
    }
}

TEST_F(RegKeyTest, DeletingASubKeyTakesItsSubtree)
{
    auto root = CRegKey::Create(RegRoot::CurrentUser, "Software\\Maker", kRegKeyAllAccess);
    auto deep = CRegKey::Create(RegRoot::CurrentUser, "Software\\Maker\\P\\Q", kRegKeyAllAccess);
    ASSERT_TRUE(deep->SetString("V", "1"));
    // The name is relative to root's own key and matches "P" without regard to case. Q and its
    // value go with it, while Software\Maker itself stays.
    ASSERT_TRUE(root->DeleteSubKey("p"));
    EXPECT_EQ(CRegKey::Open(RegRoot::CurrentUser, "Software\\Maker\\P\\Q", kRegKeyRead), nullptr);
    EXPECT_NE(CRegKey::Open(RegRoot::CurrentUser, "Software\\Maker", kRegKeyRead), nullptr);
}

} // namespace

TEST_F(RegKeyTest, BulkReadAndReplaceKeepLongValuesAndSkipNumbers)
{
    auto key = CRegKey::Create(RegRoot::CurrentUser, "Software\\Group", kRegKeyAllAccess);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetString("Old", "gone"));
    ASSERT_TRUE(key->SetDword("Number", 7));
    const std::string longText(5000, 'A');
    // The list becomes the key's whole content, so Old and Number disappear although the call
    // names neither.
    ASSERT_TRUE(key->ReplaceStrings({ { "Item1", longText }, { "a/b\\c", "x" } }));

    std::vector<std::pair<std::string, std::string>> values;
    ASSERT_TRUE(key->ReadStrings(values));
    // Sorting makes the positions below independent of the order in the store: "Item1" comes
    // before "a/b\c" because capital letters have lower codes.
    std::sort(values.begin(), values.end());
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>("Item1", longText)));
    EXPECT_EQ(values[1].first, "a/b\\c");
    uint32_t type = 0;
    std::string data;
    EXPECT_FALSE(key->QueryValue("Number", type, data)); // replaced along with every other value
}
