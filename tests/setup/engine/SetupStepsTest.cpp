/*
 * Runs the install engine over a small payload in a temporary folder and checks what it leaves on
 * disk, in the registry store and in the shell folders. The fixture opens the payload, builds an
 * installer on it and holds the choices. RunAll hands these over and loops the run until no step
 * is left, and Values reads the written values back. The registry's store file is a setting shared
 * by the whole process, so whoever points it at a test file must set it back. The plain tests at
 * the end check texts, time stamps, joined paths and key deletion without the fixture.
 */
#include "SetupTestFiles.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "platform/core/Cp1252.h"
#include "platform/registry/RegKey.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SetupRun.h"
#include "setup/engine/VrxSetupUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using SetupTestFiles::ReadFile;

namespace {

// GoogleTest builds this object anew for each test, so no folder, log or choice passes from one to
// the next. Members are destroyed in reverse order, so the installer goes before the payload it
// was built on.
class SetupSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = SetupTestFiles::MakeTempFolder();
        // A fatal failure here keeps the test body from running, so the tests can use installer_
        // without checking it.
        ASSERT_TRUE(payload_.Open(SetupTestFiles::MakePayload(work_,
            { { "bin/kestrova", "new program" }, { "Styles/Waltz 1.vry", "new waltz" },
                { "Styles/Rock 1.vry", "new rock" }, { "share/kestrova/dialogs/1.ui", "<ui/>" } })));
        installer_ = std::make_unique<CSetupInstaller>(SetupTestFiles::Strings(), payload_, SetupTestFiles::ShellIn(work_ + "/shell"));
        ASSERT_TRUE(installer_->LoadSetupConfig());
        // Neither "a" nor "b" exists yet, so a run has to make three levels of folders before it
        // reaches its own.
        choices_.folder = work_ + "/a/b/Kestrova";
    }
    void TearDown() override { RegSetStoreFile(RegRoot::LocalMachine, {}); }

    // Runs every step; the error code, 0 when the run finished.
    int RunAll(const std::function<void(CSetupRun&)>& eachStep = nullptr)
    {
        // The choices are handed over at every run, so a test may change choices_ and run the same
        // installer again.
        installer_->SetChoices(choices_);
        int code = 0;
        CSetupRun::Hooks hooks;
        // The code stays 0 unless an error is shown. A cancelled run therefore gives 0 as well,
        // and the cancel test has to look at the files to tell the two apart.
        hooks.showError = [&code](int c) { code = c; };
        hooks.confirmCancel = [this] { return confirm_; };
        CSetupRun run(*installer_, hooks);
        // The callback comes before the step it sees, the first one included, so Step() and
        // FileIndex() name work that is still to be done.
        do {
            if (eachStep)
                eachStep(run);
        } while (run.RunInstallStep());
        return code;
    }

    std::map<std::string, std::string> Values()
    {
        // The store belongs to the chosen folder, so it has to be selected before the key is
        // opened.
        RegSetStoreFile(RegRoot::LocalMachine, CSetupInstaller::MachineStoreOf(choices_.folder));
        std::vector<std::pair<std::string, std::string>> pairs;
        const auto key = VrxOpenInstallKey(VrxGetProductName(VrxGetProductCode(), false), false);
        // Without a key the map comes back empty, and the caller's comparisons fail instead of
        // this function.
        if (key)
            key->ReadStrings(pairs);
        return { pairs.begin(), pairs.end() };
    }

    std::string work_;
    CSetupPayload payload_;
    std::unique_ptr<CSetupInstaller> installer_;
    SetupChoices choices_;
    // The hook reads this when it is asked, so a test can change the answer between two runs.
    bool confirm_ = true;
};

} // namespace

TEST_F(SetupSteps, TheTableOfFilesAndItsSizes)
{
    ASSERT_EQ(installer_->FileCount(), 4);
    int64_t total = 0;
    for (int i = 0; i < 4; ++i)
        total += installer_->GetAppFileSize(i);
    // The index just past the last file, 4 here, asks for the sum of all sizes. Indexes outside 0
    // to 4 count as 0 bytes.
    EXPECT_EQ(installer_->GetAppFileSize(4), total);
    EXPECT_EQ(installer_->GetAppFileSize(5), 0);
    EXPECT_EQ(installer_->GetAppFileSize(-1), 0);
    // Extraction has no such extra index: 4 names no file and gives error 21.
    EXPECT_EQ(installer_->ExtractAppFile(4), 21);
}

TEST_F(SetupSteps, APayloadThatLeavesTheInstallationIsRefused)
{
    for (const char* target : { "../outside", "/etc/passwd", "bin/../../x", "bin//x" }) {
        const std::string folder = SetupTestFiles::MakeTempFolder();
        CSetupPayload payload;
        // The payload itself opens. Its targets are judged only when the configuration is loaded,
        // and a single bad row refuses it all. The last target climbs nowhere but has an empty
        // part in its path, which is refused too.
        ASSERT_TRUE(payload.Open(SetupTestFiles::MakePayload(folder, { { target, "x" } })));
        CSetupInstaller installer(SetupTestFiles::Strings(), payload, {});
        EXPECT_FALSE(installer.LoadSetupConfig()) << target;
    }
    CSetupPayload none;
    EXPECT_FALSE(none.Open(work_ + "/missing"));
}

TEST_F(SetupSteps, FoldersAreMadeOutermostFirstAndUndoneInnermostFirst)
{
    installer_->SetChoices(choices_);
    ASSERT_EQ(installer_->CreateInstallFolders(), 0);
    const auto& log = installer_->Log().Entries();
    // Three entries for a, a/b and a/b/Kestrova, then at least six for the folders inside. The
    // entries read below depend on this size.
    ASSERT_GE(log.size(), 3u + 6u);
    EXPECT_EQ(log[0].text, work_ + "/a");
    EXPECT_EQ(log[1].text, work_ + "/a/b");
    EXPECT_EQ(log[2].text, choices_.folder);
    EXPECT_EQ(log[3].text, choices_.folder + "/Songs");
    // A file that someone else put there keeps its folder, and the folders above it.
    SetupTestFiles::WriteFile(choices_.folder + "/Help/notes.txt", "mine");
    installer_->AbortInstall();
    // Undoing walks the log backwards, so the first folder made is the last one listed. It is
    // listed even though notes.txt below it keeps it on the disk.
    EXPECT_EQ(installer_->LastRollback().back().text, work_ + "/a");
    EXPECT_EQ(ReadFile(choices_.folder + "/Help/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(choices_.folder + "/Songs"));
}

TEST_F(SetupSteps, AFileInPlaceOfTheFolderStopsTheRun)
{
    // The file takes the name of a folder the path needs, so the run ends with 31, the code whose
    // message is checked in the error box test below.
    SetupTestFiles::WriteFile(work_ + "/a", "a file");
    choices_.folder = work_ + "/a/Kestrova";
    EXPECT_EQ(RunAll(), 31);
}

// The program group of an earlier installation starts empty again: a launcher this release no
// longer makes leaves the menu, the group's own folders stay.
TEST_F(SetupSteps, AnEarlierProgramGroupLosesItsOldLaunchers)
{
    const uint32_t code = VrxGetProductCode();
    // The group's folder has to be spelled exactly as the installer spells it, in UTF-8, or the
    // old launchers would lie in a folder the run never visits.
    const std::string group = SetupTestFiles::ShellIn(work_ + "/shell").applications + "/" +
                              Cp1252ToUtf8(VrxGetProductName(code, VrxGetProductValue(code, 2) != 0));
    SetupTestFiles::WriteFile(group + "/Old Tour.desktop", "[Desktop Entry]\n");
    SetupTestFiles::WriteFile(group + "/extras/Mine.desktop", "[Desktop Entry]\n");
    choices_.programGroup = true;
    ASSERT_EQ(RunAll(), 0);
    EXPECT_FALSE(fs::exists(group + "/Old Tour.desktop"));
    EXPECT_EQ(ReadFile(group + "/extras/Mine.desktop"), "[Desktop Entry]\n");
    // Only files directly in the group are counted, since the iterator does not go down into
    // extras. Had Old Tour stayed, there would be four.
    int links = 0;
    for (const auto& entry : fs::directory_iterator(group))
        links += entry.is_regular_file() && entry.path().extension() == ".desktop" ? 1 : 0;
    EXPECT_EQ(links, 3);
}

TEST_F(SetupSteps, WhatTheValuesStepWritesDependsOnWhatIsPreserved)
{
    installer_->SetClock(1367802060); // a fixed time, so the stamp's form can be checked
    // The index counts from 0 and the stored level from 1, so index 2 is written as "3".
    choices_.levelIndex = 2;
    choices_.midiIn = "Qwerty Keyboard";
    ASSERT_EQ(RunAll(), 0);
    auto values = Values();
    EXPECT_EQ(values["AppFolder"], choices_.folder);
    EXPECT_EQ(values["Level"], "3");
    EXPECT_EQ(values["MidiOut"], "");
    EXPECT_EQ(values["MidiIn"], "Qwerty Keyboard");
    // Fourteen digits: four for the year and two each for month, day, hour, minute and second.
    EXPECT_EQ(values["Regstamp"].size(), 14u);
    EXPECT_EQ(values["Regstamp"], values["Filestamp"]);
    // This release asks for no instrument: no library, instrument or orientation values.
    for (const char* name : { "InitLib", "Instrum", "Tuning", "HeadLeft", "BassTop" })
        EXPECT_EQ(values.count(name), 0u) << name;

    // Again over the same installation, keeping the workspace options: only the folder and
    // the file stamp are written.
    RegSetStoreFile(RegRoot::LocalMachine, {});
    // With the first run's store gone, whatever is read afterwards was written by the second run.
    fs::remove(CSetupInstaller::MachineStoreOf(choices_.folder));
    choices_.preserveWorkspace = true;
    installer_->Log().Clear();
    installer_->SetInstalledBefore(true);
    ASSERT_EQ(RunAll(), 0);
    values = Values();
    // The size is taken before any lookup with [], which would add the missing names to the map.
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.count("AppFolder") + values.count("Filestamp"), 2u);
}

TEST_F(SetupSteps, PreservedSampleFilesKeepTheirBytesAndTimes)
{
    ASSERT_EQ(RunAll(), 0);
    const std::string waltz = choices_.folder + "/Styles/Waltz 1.vry";
    // Three cases for the second run: a sample the user changed must stay, a deleted sample must
    // come back, and the program must be replaced although samples are kept.
    SetupTestFiles::WriteFile(waltz, "the user's waltz");
    fs::remove(choices_.folder + "/Styles/Rock 1.vry");
    SetupTestFiles::WriteFile(choices_.folder + "/bin/kestrova", "old program");
    struct stat before {};
    ::stat(waltz.c_str(), &before);

    choices_.preserveSamples = true;
    choices_.preserveWorkspace = true;
    installer_->SetInstalledBefore(true);
    ASSERT_EQ(RunAll(), 0);
    EXPECT_EQ(ReadFile(waltz), "the user's waltz");
    struct stat after {};
    ::stat(waltz.c_str(), &after);
    // The user's file was written just now, while installed files get the release time of 2013. A
    // file that was copied over or restamped would show here.
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(ReadFile(choices_.folder + "/Styles/Rock 1.vry"), "new rock");
    EXPECT_EQ(ReadFile(choices_.folder + "/bin/kestrova"), "new program");
}

TEST_F(SetupSteps, InstalledFilesCarryTheReleaseTime)
{
    ASSERT_EQ(RunAll(), 0);
    std::tm release {};
    // tm_year counts from 1900 and tm_mon from 0, so this is 6 May 2013, 03:01:00 local time.
    release.tm_year = 113;
    release.tm_mon = 4;
    release.tm_mday = 6;
    release.tm_hour = 3;
    release.tm_min = 1;
    // With -1, mktime finds out itself whether summer time applies. A fixed 0 would be an hour off
    // where it does.
    release.tm_isdst = -1;
    for (const char* file : { "/Styles/Rock 1.vry", "/bin/kestrova" }) {
        struct stat info {};
        ASSERT_EQ(::stat((choices_.folder + file).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, std::mktime(&release)) << file;
    }
}

TEST_F(SetupSteps, AConfirmedCancelStopsCopyingAndUndoesTheRun)
{
    const auto before = SetupTestFiles::Tree(work_);
    // -1 means that no cancel was requested yet. The check on it keeps the callback from asking
    // again at later steps.
    int copied = -1;
    EXPECT_EQ(RunAll([&copied](CSetupRun& run) {
        if (run.Step() == 2 && run.FileIndex() == 2 && copied < 0) {
            copied = run.FileIndex();
            run.RequestCancel();
        }
    }),
        0);
    // The picture holds paths and contents, so a leftover folder or a changed file would both
    // show.
    EXPECT_EQ(SetupTestFiles::Tree(work_), before);

    // Not confirmed: the run goes on to the end.
    confirm_ = false;
    copied = -1;
    EXPECT_EQ(RunAll([&copied](CSetupRun& run) {
        if (run.Step() == 2 && copied < 0) {
            copied = 0;
            run.RequestCancel();
        }
    }),
        0);
    // This is the third file of the payload, so it shows that copying went on after the refused
    // cancel.
    EXPECT_EQ(ReadFile(choices_.folder + "/Styles/Rock 1.vry"), "new rock");
}

TEST_F(SetupSteps, AnErrorOverAnEarlierInstallationLeavesEverythingInPlace)
{
    installer_->SetInstalledBefore(true);
    choices_.folder = work_ + "/Kestrova";
    fs::create_directories(choices_.folder);
    // A plain file stands where ShellIn puts the menu folder, so the run fails with 62 after the
    // program files are copied. Over an earlier installation nothing is undone, or the user would
    // lose a working program.
    SetupTestFiles::WriteFile(work_ + "/shell/share/applications", "a file where the menu folder should be");
    EXPECT_EQ(RunAll(), 62);
    EXPECT_EQ(ReadFile(choices_.folder + "/bin/kestrova"), "new program");
    EXPECT_TRUE(fs::exists(CSetupInstaller::MachineStoreOf(choices_.folder)));
}

TEST(SetupTexts, ErrorBoxesNameTheCodeAndItsMessage)
{
    // The payload is never opened, because the texts need only the string table.
    CSetupPayload payload;
    const CSetupInstaller installer(SetupTestFiles::Strings(), payload, {});
    const std::string web = VrxGetWebBase(false);
    EXPECT_EQ(installer.SetupErrorText(31),
        "Setup Error VRSERR-31. An existing file has the name of a required installation folder.\n\nThe installation of "
            + VrxGetProductName(VrxGetProductCode(), false) + " cannot proceed.  For assistance, please contact us at:\n\n" + web);
    // rfind with position 0 tests how the text begins. Code 1000 has no message of its own, so the
    // general sentence follows the number directly.
    EXPECT_EQ(installer.SetupErrorText(1000).rfind("Setup Error VRSERR-1000. The installation of ", 0), 0u);
    EXPECT_EQ(installer.LoadSetupText(26646).find('#'), std::string::npos);
}

TEST(SetupUtility, TimeStampsAndLinkPaths)
{
    std::tm time {};
    time.tm_year = 113;
    time.tm_mon = 4;
    time.tm_mday = 6;
    time.tm_hour = 3;
    time.tm_min = 1;
    EXPECT_EQ(VrxFormatTimeStamp(time), "20130506030100");
    EXPECT_EQ(VrxJoinPathExt("/apps", "Kestrova", "desktop"), "/apps/Kestrova.desktop");
    EXPECT_EQ(VrxJoinPathExt("/apps/", "Kestrova", "desktop"), "/apps/Kestrova.desktop");
}

// The tree goes from the parent's own root; the same path in the other root stays.
TEST(SetupUtility, DeletingAKeyTreeTakesEveryLevelOfTheParentsRootOnly)
{
    const std::string folder = SetupTestFiles::MakeTempFolder();
    // The user root's store is remembered and restored at the end, so later tests find the one
    // they had.
    const std::string userStore = RegGetStoreFile(RegRoot::CurrentUser);
    RegSetStoreFile(RegRoot::LocalMachine, folder + "/machine.ini");
    RegSetStoreFile(RegRoot::CurrentUser, folder + "/user.ini");
    // Each root plays the parent once, so a deletion tied to one fixed root would fail in one of
    // the rounds.
    for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser}) {
        const RegRoot other = root == RegRoot::LocalMachine ? RegRoot::CurrentUser : RegRoot::LocalMachine;
        for (const RegRoot each : {root, other}) {
            // Creating the deepest key also makes the levels above it, which the next open relies
            // on.
            const auto deep = CRegKey::Create(each, "Software\\Maker\\Product\\A\\B", kRegKeyAllAccess);
            ASSERT_TRUE(deep && deep->SetString("x", "1"));
            const auto product = CRegKey::Open(each, "Software\\Maker\\Product", kRegKeyAllAccess);
            ASSERT_TRUE(product && product->SetString("AppFolder", "/opt"));
        }
        auto maker = CRegKey::Open(root, "Software\\Maker", kRegKeyAllAccess);
        EXPECT_TRUE(VrxDeleteRegKeyTree(*maker, "Product"));
        EXPECT_FALSE(CRegKey::Open(root, "Software\\Maker\\Product", kRegKeyRead));
        // The tree is already gone, so a second deletion reports failure.
        EXPECT_FALSE(VrxDeleteRegKeyTree(*maker, "Product"));
        std::string kept;
        const auto untouched = CRegKey::Open(other, "Software\\Maker\\Product\\A\\B", kRegKeyRead);
        EXPECT_TRUE(untouched && untouched->QueryString("x", kept) && kept == "1") << "the other root's tree stays";
        const auto otherProduct = CRegKey::Open(other, "Software\\Maker\\Product", kRegKeyAllAccess);
        EXPECT_TRUE(otherProduct && otherProduct->QueryString("AppFolder", kept) && kept == "/opt");
        auto otherMaker = CRegKey::Open(other, "Software\\Maker", kRegKeyAllAccess);
        // Clears the other root as well, so the next round starts with neither tree present.
        ASSERT_TRUE(otherMaker && VrxDeleteRegKeyTree(*otherMaker, "Product"));
    }
    RegSetStoreFile(RegRoot::LocalMachine, {});
    RegSetStoreFile(RegRoot::CurrentUser, userStore);
}
