/*
 * Runs the configuration manager against settings files and folders in a temporary directory,
 * covering first start, changed install stamps, damaged groups, edits, disks without room and a
 * second process. The fixture writes the install values, a test prepares the user's values or
 * files, and a CTestConfigManager then loads them. Results are read both from the manager's
 * objects and from the stored values, since either could be right without the other. Numbers are
 * stored as hexadecimal text, so 70 appears as "46".
 */
#include "FrameworkGroupTables.h"

#include "common/VrxProduct.h"
#include "common/VrxSystem.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// text, the same as an empty file.
std::string ReadFile(const fs::path& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, count);
        std::fclose(file);
    }
    return text;
}

// Files larger than the limit cannot be written while it lives, as on a nearly full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the code under test can handle.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        // Lowering the soft limit alone keeps the hard limit as it was, so the destructor can
        // raise the value again without special rights.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit goes back first and the signal handler second, so no write can meet the small
    // limit with the default handler in place.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_saved {};
    void (*m_oldSignal)(int) = nullptr;
};

class CTestGeneralSettings : public CKepGeneralSettings {
    KEP_SETTINGS_CLASS(CTestGeneralSettings)
public:
    // Names and ids match by position. Two of the three are counted as user folders, Songs and
    // Styles, which the tests expect under the user's documents; Help is set below the application
    // folder. The ids are static because the result carries a pointer to them.
    KepFolderItems GetFolderItems() const override
    {
        static constexpr uint16_t kIds[] = { 201, 202, 102 };
        KepFolderItems folders;
        folders.folderCount = 3;
        folders.userFolderCount = 2;
        folders.names = "Songs|Styles|Help";
        folders.ids = kIds;
        return folders;
    }
};

// Like the staff group: a stored group must list at least one item, so an empty one is damaged.
class CListTopicSettings : public CKepTopicSettings {
    KEP_SETTINGS_CLASS(CListTopicSettings)
public:
    bool ReadFromMap(const KepStringMap& map) override { return !map.empty() && CKepTopicSettings::ReadFromMap(map); }
};

// Ties each group id to its class and to the key path its values are stored under: 102 is kept in
// "Other\Layout", 154 in "Reports\Tutorials\Format". The tests spell these paths out when they
// read or plant values, and cast created objects to the class named here, so a changed record
// needs the tests changed too.
const KepGroupRecord kGroups[] = {
    { 103, &CTestGeneralSettings::ThisClass(), 0, 0, "Workspace", "General", nullptr },
    { 101, &CKepDisplaySettings::ThisClass(), 0, 0, "Workspace", "Display", nullptr },
    { 104, &CKepHiddenSettings::ThisClass(), 0, 0, "Other", "Hidden", nullptr },
    { 102, &CKepLayoutSettings::ThisClass(), 0, 0, "Other", "Layout", nullptr },
    { 154, &CKepFormatSettings::ThisClass(), 1, 0, "Reports", "Tutorials", "Format" },
    { 153, &CKepPageSettings::ThisClass(), 1, 0, "Reports", "Tutorials", "Page" },
    { 152, &CSampleTitleSettings::ThisClass(), 1, 0, "Reports", "Tutorials", "Title" },
    { 151, &CListTopicSettings::ThisClass(), 0, 0, "Reports", "Tutorials", "Topic" },
};

class CTestConfigManager : public CKepConfigManager {
public:
    CTestConfigManager() { RegisterGroups(int(std::size(kGroups)), kGroups); }
    // The second group is loaded only if the first one succeeded, so a false result can leave the
    // display group as it was.
    bool ReloadWorkspace() override { return LoadGroups(103) && LoadGroups(101); }
    bool ReloadLayout() override { return LoadGroups(102); }
    bool ReloadReports() override { return LoadGroups(154); }
    bool ReloadOther() override { return LoadGroups(104); }
    // Counts its calls, which lets the tests tell a reset from a plain load. Folder paths are set
    // only when folders are to be copied as well.
    void ApplyInstallValues(const KepStringMap& values, bool copyFolders) override
    {
        ++applied;
        appliedCopyFolders = copyFolders;
        if (!copyFolders)
            return;
        std::string dataRoot;
        VrxDocumentsPath(dataRoot, VrxGetProductName(VrxGetProductCode(), false));
        auto* general = GetGeneralSettings();
        general->SetString(201, VrxJoinPath(dataRoot, "Songs"));
        general->SetString(202, VrxJoinPath(dataRoot, "Styles"));
        general->SetString(102, VrxJoinPath(values.count("AppFolder") ? values.at("AppFolder") : "", "Help"));
    }
    int applied = 0;
    bool appliedCopyFolders = false;
};

class KepConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFrameworkGroupTables();
        // The process id keeps test processes running side by side out of each other's folders;
        // remnants of an earlier run with the same id are removed first.
        m_root = fs::temp_directory_path() / ("kes-config-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "home");
        fs::create_directories(m_root / "app" / "Songs");
        std::ofstream(m_root / "app" / "Songs" / "Demo.vrs") << "installed demo";
        std::ofstream(m_root / "app" / "Songs" / ".hidden") << "x";
        m_oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", (m_root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "home" / ".config").c_str(), 1);
        // Both registry roots are pointed at files in the temporary folder before the first value
        // is written, so the tests leave the settings of the account running them alone.
        RegSetStoreFile(RegRoot::CurrentUser, (m_root / "user.ini").string());
        RegSetStoreFile(RegRoot::LocalMachine, (m_root / "machine.ini").string());
        SetInstallValues("R1", "F1");
    }
    void TearDown() override
    {
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_root);
    }

    static std::string ProductPath(const char* sub = nullptr)
    {
        std::string path = "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
        return sub ? path + "\\" + sub : path;
    }
    // Plays the part of the installer: the two stamps are what a start compares with the user's
    // own, and AppFolder names the folder from which songs and styles are copied.
    void SetInstallValues(const char* regStamp, const char* fileStamp)
    {
        auto key = CRegKey::Create(RegRoot::LocalMachine, ProductPath(), kRegKeyAllAccess);
        ASSERT_NE(key, nullptr);
        key->SetString("Regstamp", regStamp);
        key->SetString("Filestamp", fileStamp);
        key->SetString("AppFolder", (m_root / "app").string());
    }
    // A key that cannot be opened gives an empty text, so the tests compare with "" to state that
    // nothing is stored.
    static std::string UserValue(const char* path, const char* name)
    {
        auto key = CRegKey::Open(RegRoot::CurrentUser, ProductPath(path), kRegKeyRead);
        std::string text;
        if (key)
            key->QueryString(name, text);
        return text;
    }
    static void SetUserValue(const char* path, const char* name, const char* text)
    {
        auto key = CRegKey::Create(RegRoot::CurrentUser, ProductPath(path), kRegKeyAllAccess);
        key->SetString(name, text);
    }
    fs::path Documents() const { return m_root / "home" / "Documents" / VrxGetProductName(VrxGetProductCode(), false); }

    fs::path m_root;
    std::string m_oldHome;
};

} // namespace

TEST_F(KepConfigManagerTest, FirstRunResetsAppliesInstallValuesAndSetsUpFolders)
{
    // This file is there before the first start, under the same name as an installed one, to show
    // that copying does not overwrite it.
    fs::create_directories(Documents() / "Songs");
    std::ofstream(Documents() / "Songs" / "Demo.vrs") << "my edits";

    CTestConfigManager store;
    store.LoadAll();
    EXPECT_EQ(store.applied, 1);
    EXPECT_TRUE(store.appliedCopyFolders);
    EXPECT_EQ(UserValue(nullptr, "Regstamp"), "R1");
    EXPECT_EQ(UserValue(nullptr, "Filestamp"), "F1");
    EXPECT_EQ(UserValue("Other\\Layout", "Item10101"), "46");
    EXPECT_EQ(UserValue("Reports\\Tutorials\\Topic", "TutorialBreak"), "1");
    EXPECT_TRUE(fs::is_directory(Documents() / "Styles"));
    // The user's edited copy is kept; hidden files are not copied.
    EXPECT_EQ(ReadFile(Documents() / "Songs" / "Demo.vrs"), "my edits");
    EXPECT_FALSE(fs::exists(Documents() / "Songs" / ".hidden"));
}

TEST_F(KepConfigManagerTest, StampRulesDecideWhatIsResetAndWhatIsCopied)
{
    // The two stamps act separately: a different Regstamp resets the settings, a different
    // Filestamp copies the folders. With "R1" and "F0" the settings stay and only the folders
    // appear.
    struct Case {
        const char* userReg;
        const char* userFile;
        bool reset;
        bool folders;
    };
    const Case cases[] = {
        { "R1", "F1", false, false },
        { "", "F1", true, false }, // an empty stamp counts as different
        { "R1", "F0", false, true },
        { "R0", "F1", true, false },
    };
    for (const Case& c : cases) {
        SetUserValue(nullptr, "Regstamp", c.userReg);
        SetUserValue(nullptr, "Filestamp", c.userFile);
        // "4B" is 75, while the default is 70, so the value read back shows whether a reset took
        // place.
        SetUserValue("Other\\Layout", "Item10101", "4B");
        // Folders left by the case before would hide whether this one copied anything.
        fs::remove_all(Documents());
        CTestConfigManager store;
        store.LoadAll();
        EXPECT_EQ(store.applied, c.reset ? 1 : 0) << c.userReg << c.userFile;
        EXPECT_EQ(store.GetLayoutSettings()->GetItem(10101), c.reset ? 70u : 75u) << c.userReg << c.userFile;
        EXPECT_EQ(fs::exists(Documents()), c.folders) << c.userReg << c.userFile;
        // Whatever the case, the start ends with the installed stamps stored, so the next start
        // finds nothing to do.
        EXPECT_EQ(UserValue(nullptr, "Regstamp"), "R1");
        EXPECT_EQ(UserValue(nullptr, "Filestamp"), "F1");
    }
}

TEST_F(KepConfigManagerTest, UnreadableGroupIsResetAndSavedWhileOthersKeepTheirValues)
{
    SetUserValue(nullptr, "Regstamp", "R1");
    SetUserValue(nullptr, "Filestamp", "F1");
    SetUserValue("Other\\Layout", "Item10101", "4B");
    SetUserValue("Workspace\\General", "Item108", "7"); // range 0-3
    // A valid value that differs from the default of 1. It is lost together with the bad one,
    // which shows that a group is reset as a whole and not item by item.
    SetUserValue("Workspace\\General", "Item106", "0");
    CTestConfigManager store;
    // Group 0 stands for all groups. The result is false because one of them was damaged, although
    // the others were loaded.
    EXPECT_FALSE(store.LoadGroups(0));
    EXPECT_EQ(store.GetGeneralSettings()->GetItem(106), 1);
    EXPECT_EQ(UserValue("Workspace\\General", "Item108"), "1");
    EXPECT_EQ(store.GetLayoutSettings()->GetItem(10101), 75u);
    // What the user had is kept beside the settings file.
    const std::string kept = ReadFile(m_root / "user.ini.bad");
    EXPECT_NE(kept.find("Item108"), std::string::npos);
    EXPECT_NE(kept.find("1:7"), std::string::npos);
}

TEST_F(KepConfigManagerTest, GroupNeverStoredTakesDefaultsWithoutCountingAsDamaged)
{
    SetUserValue(nullptr, "Regstamp", "R1");
    SetUserValue("Other\\Layout", "Item10101", "4B");
    CTestConfigManager store;
    // The topic group refuses an empty map, yet here the load must succeed: nothing was ever
    // stored for it, so there is nothing damaged to keep a copy of.
    EXPECT_TRUE(store.LoadGroups(0));
    EXPECT_FALSE(fs::exists(m_root / "user.ini.bad"));
    EXPECT_EQ(UserValue("Reports\\Tutorials\\Topic", "TutorialBreak"), "1");
    EXPECT_EQ(store.GetLayoutSettings()->GetItem(10101), 75u);
    // A group that reads an empty key as its defaults is not written: the load writes nothing
    // but what failed to read.
    EXPECT_EQ(UserValue("Workspace\\General", "Item106"), "");
    // The key may be absent or present without values; both count as not written.
    auto display = CRegKey::Open(RegRoot::CurrentUser, ProductPath("Workspace\\Display"), kRegKeyRead);
    std::vector<std::pair<std::string, std::string>> values;
    if (display)
        display->ReadStrings(values);
    EXPECT_TRUE(values.empty());
}

TEST_F(KepConfigManagerTest, EditsSaveAtOnceClearReportTextsAndBroadcast)
{
    CTestConfigManager store;
    store.LoadAll();
    std::vector<std::pair<uint32_t, bool>> sent;
    store.SetScopeSender([&sent](uint32_t scope, bool reloadHere) {
        sent.emplace_back(scope, reloadHere);
        return true;
    });
    store.SetReportText(1, "Template A");
    store.SetReportText(5, "Template B");
    // Drops what loading and setting the texts may have sent, so that the list holds just the
    // messages of the edits below.
    sent.clear();

    auto format = store.CreateGroupObject(154);
    static_cast<CKepFormatSettings&>(*format).SetColorPrinting(false);
    // Changing the format of report 1 makes its stored text outdated, so that text is cleared in
    // memory and in the file, while the text of report 5 stays.
    ASSERT_TRUE(store.SetFormatSettings(1, static_cast<CKepFormatSettings&>(*format)));
    EXPECT_EQ(UserValue("Reports\\Tutorials\\Format", "Color"), "0");
    EXPECT_EQ(store.GetHiddenSettings()->GetReportText(1), "");
    EXPECT_EQ(store.GetHiddenSettings()->GetReportText(5), "Template B");
    EXPECT_EQ(UserValue("Other\\Hidden", "Str101"), "");

    ASSERT_TRUE(store.SetHiddenItem(109, 1));
    EXPECT_EQ(UserValue("Other\\Hidden", "Item109"), "1");
    // Two edits, two messages: clearing the report text along with the format must not send one of
    // its own.
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, bool>> { { 105, false }, { 105, false } }));

    EXPECT_FALSE(store.IsLandscape(7));
    auto page = store.CreateGroupObject(153);
    static_cast<CKepPageSettings&>(*page).landscape = true;
    store.SetPageSettings(1, static_cast<CKepPageSettings&>(*page));
    EXPECT_TRUE(store.IsLandscape(1));
}

TEST_F(KepConfigManagerTest, RecentFilesStopAtTheFirstMissingEntry)
{
    CTestConfigManager store;
    SetUserValue("Recent Files", "File0", "/songs/a.vrs");
    SetUserValue("Recent Files", "File2", "/songs/c.vrs");
    SetUserValue("Reports", "PreviewPages", "2");
    // The old content shows that each of the four places is overwritten. File1 is missing, so
    // reading stops there and File2 is not taken, though it is stored.
    std::vector<std::string> files(4, "old");
    uint32_t pages = 1;
    store.LoadRecentFiles(&files, pages);
    EXPECT_EQ(files, (std::vector<std::string> { "/songs/a.vrs", "", "", "" }));
    EXPECT_EQ(pages, 2u);

    const std::vector<std::string> saved = { "/x.vrs", "", "/z.vrs" };
    // Saving keeps each file at its own number: the third goes to File2 even though the second is
    // empty.
    store.SaveReportState(&saved, 0x1F);
    EXPECT_EQ(UserValue("Reports", "PreviewPages"), "1F");
    EXPECT_EQ(UserValue("Recent Files", "File2"), "/z.vrs");
    EXPECT_EQ(UserValue("Recent Files", "File1"), "");
}

TEST_F(KepConfigManagerTest, InstallationCheckNeedsOnlyToReadTheInstallValues)
{
    std::vector<std::string> shown;
    // Messages are collected instead of shown, so the test can count them and look at their text.
    KepSetMessageShower([&shown](const std::string& text, uint32_t type) {
        shown.push_back(text);
        EXPECT_EQ(type, 0x10u);
    });
    ::chmod((m_root / "machine.ini").c_str(), 0444);
    EXPECT_TRUE(KepCheckInstallation(true));
    EXPECT_TRUE(shown.empty());
    ::chmod((m_root / "machine.ini").c_str(), 0644);
    fs::remove_all(m_root / "app");
    // Without its application folder the installation fails the check both times, but only the
    // call with true tells the user, hence a single message.
    EXPECT_FALSE(KepCheckInstallation(false));
    EXPECT_FALSE(KepCheckInstallation(true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("is not installed properly"), std::string::npos);
    EXPECT_EQ(shown[0].find("#vrem#"), std::string::npos);
    // The function set above refers to a local list, so it has to be taken out before the list
    // goes out of scope.
    KepSetMessageShower(nullptr);
}

TEST_F(KepConfigManagerTest, AnotherProcessSeesASavedChangeOnReload)
{
    CTestConfigManager store;
    store.LoadAll();
    ASSERT_EQ(store.GetGeneralSettings()->GetItem(108), 1);
    // Output still waiting in stdio buffers would be copied into the child and could be written
    // twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning would run the fixture's TearDown, delete the
    // folder the parent still needs and report the test a second time. Its exit status carries the
    // result to the parent.
    if (child == 0) {
        // A fresh process state: its own settings file object.
        RegSetStoreFile(RegRoot::CurrentUser, (m_root / "user.ini").string());
        CTestConfigManager other;
        other.LoadGroups(0);
        other.SetGeneralItem(108, 3);
        ::_exit(other.GetGeneralSettings()->GetItem(108) == 3 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent still holds 1 for item 108 in memory; the reload has to go back to the file to
    // find the child's 3.
    EXPECT_TRUE(store.ReloadWorkspace());
    EXPECT_EQ(store.GetGeneralSettings()->GetItem(108), 3);
}

TEST_F(KepConfigManagerTest, ASettingThatCannotBeSavedIsSaidAndTheStoredFileStaysWhole)
{
    std::vector<std::string> shown;
    KepSetMessageShower([&shown](const std::string& text, uint32_t) { shown.push_back(text); });
    CTestConfigManager store;
    store.LoadAll();
    ASSERT_TRUE(shown.empty());
    const std::string stored = ReadFile(m_root / "user.ini");
    {
        // With a limit of 0 no byte can be written to a file. The inner block ends the limit
        // before the results are examined.
        ScopedFileSizeLimit full(0);
        EXPECT_FALSE(store.SetLayoutItem(10101, 80));
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("could not save its settings"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find((m_root / "user.ini").string()), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("#vrem#"), std::string::npos);
    // Comparing the whole file shows that the failed save neither cut nor partly changed what was
    // stored before.
    EXPECT_EQ(ReadFile(m_root / "user.ini"), stored);
    // The change is still held, and stored once there is room again.
    EXPECT_EQ(store.GetLayoutSettings()->GetItem(10101), 80u);
    EXPECT_TRUE(store.SaveGroups(102));
    // The value 80 in hexadecimal.
    EXPECT_EQ(UserValue("Other\\Layout", "Item10101"), "50");
    EXPECT_EQ(shown.size(), 1u);
    KepSetMessageShower(nullptr);
}

TEST_F(KepConfigManagerTest, FirstStartOnAFullDiskLeavesNoDamagedCopyAndTheNextStartCompletesIt)
{
    // Against the limit of 65536 bytes used below, the first and the last file are too large and
    // the middle one fits. It must arrive even though other copies fail.
    const std::vector<std::pair<std::string, std::string>> shipped = { { "Ballad 1.vry", std::string(200000, 'b') },
        { "Blues 1.vry", std::string(300, 'u') }, { "Waltz 1.vry", std::string(150000, 'w') } };
    fs::create_directories(m_root / "app" / "Styles");
    for (const auto& [name, bytes] : shipped)
        std::ofstream(m_root / "app" / "Styles" / name) << bytes;
    std::vector<std::string> shown;
    KepSetMessageShower([&shown](const std::string& text, uint32_t) { shown.push_back(text); });
    {
        ScopedFileSizeLimit nearlyFull(64 * 1024);
        CTestConfigManager store;
        store.LoadAll();
    }
    // Every copy is whole or absent, and no temporary file is left.
    for (const auto& entry : fs::directory_iterator(Documents() / "Styles")) {
        const std::string name = entry.path().filename().string();
        const auto found = std::find_if(shipped.begin(), shipped.end(), [&](const auto& s) { return s.first == name; });
        ASSERT_NE(found, shipped.end()) << name;
        EXPECT_EQ(ReadFile(entry.path()), found->second) << name;
    }
    EXPECT_TRUE(fs::exists(Documents() / "Styles" / "Blues 1.vry"));
    // Two files fail to copy, but the user gets one message, which names the folder.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("could not copy all of its files"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find((Documents() / "Styles").string()), std::string::npos) << shown[0];
    // The file stamp is held back while copies are missing; that is what makes the next start copy
    // again.
    EXPECT_NE(UserValue(nullptr, "Filestamp"), "F1");

    shown.clear();
    CTestConfigManager store;
    // With the limit gone this start finds the file stamp still different, adds the two missing
    // files and only then has the stamp stored.
    store.LoadAll();
    EXPECT_TRUE(shown.empty());
    for (const auto& [name, bytes] : shipped)
        EXPECT_EQ(ReadFile(Documents() / "Styles" / name), bytes) << name;
    EXPECT_EQ(UserValue(nullptr, "Filestamp"), "F1");
    KepSetMessageShower(nullptr);
}

TEST_F(KepConfigManagerTest, AStartRepairsEmptyOrCutCopiesButNeverOnesTheUserChanged)
{
    const std::string ballad = "[Header]\nType=vry\n" + std::string(5000, 'b');
    const std::string blues = "[Header]\nType=vry\n" + std::string(5000, 'u');
    const std::string waltz = "[Header]\nType=vry\n" + std::string(5000, 'w');
    fs::create_directories(m_root / "app" / "Styles");
    std::ofstream(m_root / "app" / "Styles" / "Ballad 1.vry") << ballad;
    std::ofstream(m_root / "app" / "Styles" / "Blues 1.vry") << blues;
    std::ofstream(m_root / "app" / "Styles" / "Waltz 1.vry") << waltz;
    {
        // A complete first start: it copies the styles and stores both stamps, so the second start
        // below has no reason of its own to copy.
        CTestConfigManager store;
        store.LoadAll();
    }
    const fs::path styles = Documents() / "Styles";
    ASSERT_EQ(ReadFile(styles / "Waltz 1.vry"), waltz);
    std::ofstream(styles / "Ballad 1.vry", std::ios::trunc).flush();
    // The first 1234 bytes of the shipped file, as an interrupted copy would leave them. Being a
    // true beginning of the original marks it as cut.
    std::ofstream(styles / "Blues 1.vry", std::ios::trunc) << blues.substr(0, 1234);
    // Also shorter than the shipped file and equal in the first 18 bytes, but different after
    // them. Size or header alone must therefore not decide that a copy is damaged.
    const std::string mine = "[Header]\nType=vry\nmy own";
    std::ofstream(styles / "Waltz 1.vry", std::ios::trunc) << mine;

    CTestConfigManager store;
    store.LoadAll(); // same stamps: no copying, only the repair
    EXPECT_EQ(store.applied, 0);
    EXPECT_EQ(ReadFile(styles / "Ballad 1.vry"), ballad);
    EXPECT_EQ(ReadFile(styles / "Blues 1.vry"), blues);
    EXPECT_EQ(ReadFile(styles / "Waltz 1.vry"), mine);
}
