// Setup killed in the middle of its run, a first install over files that were already
// there, a home without a desktop folder, and restrictive or open umasks: what each leaves
// behind, and what the next Setup or the uninstaller makes of it.
#include "SetupTestFiles.h"

#include "platform/registry/RegKey.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupJournal.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SetupRun.h"
#include "setup/engine/SetupUninstaller.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using SetupTestFiles::ReadFile;

namespace {

// Gives each test one work folder with a small payload, an installation folder and the desktop's
// folders. Every call of Run builds a new installer from them, like a separate start of Setup, so
// what one run knows of an earlier one comes from the disk.
class SetupInterrupted : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = SetupTestFiles::MakeTempFolder();
        ASSERT_TRUE(payload_.Open(SetupTestFiles::MakePayload(work_,
            { { "bin/kestrova", std::string(5000, 'k') }, { "Styles/Waltz 1.vry", "new waltz" },
                { "Styles/Rock 1.vry", "new rock" }, { "share/kestrova/dialogs/1.ui", "<ui/>" } })));
        shell_ = SetupTestFiles::ShellIn(work_ + "/shell");
        choices_.folder = work_ + "/install/Kestrova";
    }
    void TearDown() override
    {
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(work_);
    }

    // Everything below the work folder but the payload.
    std::map<std::string, std::string> Tree() const
    {
        auto tree = SetupTestFiles::Tree(work_);
        tree.erase("payload");
        return tree;
    }

    // Runs the steps; stop, when given, says where to stop before running a step (the run
    // is then left as it stands). The error code, 0 when the run finished or stopped.
    int Run(const std::function<bool(const CSetupRun&)>& stop = nullptr, bool installedBefore = false)
    {
        CSetupInstaller installer(SetupTestFiles::Strings(), payload_, shell_);
        // A fatal assertion needs a function that returns void, so this is an EXPECT.
        EXPECT_TRUE(installer.LoadSetupConfig());
        installer.SetChoices(choices_);
        installer.SetInstalledBefore(installedBefore);
        int code = 0;
        CSetupRun::Hooks hooks;
        hooks.showError = [&code](int c) { code = c; };
        CSetupRun run(installer, hooks);
        // stop is asked before each step. When it says yes the loop just ends and nothing is
        // undone, and the code stays 0.
        while (!(stop && stop(run)) && run.RunInstallStep()) {
        }
        // The installer ends with this function, so the answer is kept in the fixture for the test
        // to read.
        desktopSkipped_ = installer.DesktopLinkSkipped();
        return code;
    }

    // Runs Setup in a child that is killed (SIGKILL) right before the given step and file.
    void RunKilledAt(int step, int fileIndex)
    {
        // A real process is needed because SIGKILL cannot be caught: no destructor or handler
        // runs, and only what is already on disk remains.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Run([step, fileIndex](const CSetupRun& run) {
                // Step 2 goes on file by file, so the index counts only there. The point {2, 2}
                // kills when step 2 stands at file index 2, while {4, 0} kills as soon as step 4
                // is next, whatever the index.
                if (run.Step() == step && (step != 2 || run.FileIndex() == fileIndex))
                    ::raise(SIGKILL);
                return false;
            });
            // A child that was not killed must not return into the test program. Its normal exit
            // then fails the WIFSIGNALED check in the parent.
            _exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    }

    std::string work_;
    CSetupPayload payload_;
    SetupShellFolders shell_;
    SetupChoices choices_;
    bool desktopSkipped_ = false;
};

// Finds the set-aside copies of replaced files by the mark in their names, such as
// .kestrova.vrs-keep123456.
std::vector<std::string> KeptCopies(const std::string& root)
{
    std::vector<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().find(".vrs-keep") != std::string::npos)
            kept.push_back(entry.path().string());
    }
    return kept;
}

} // namespace

TEST_F(SetupInterrupted, WhatAKilledRunLeftIsRemovedByTheNextSetupOrTheUninstaller)
{
    struct KillPoint {
        const char* name;
        int step;
        int fileIndex;
    };
    const KillPoint points[] = { { "while copying files", 2, 2 }, { "before the shortcuts", 4, 0 },
        { "after the file types", 6, 0 }, { "before the uninstall entry", 7, 0 } };
    const auto before = Tree();
    for (const KillPoint& point : points) {
        // Each kill point is used twice, once for each way of cleaning up, so the tree must be
        // back to the start before the next round.
        for (const bool byUninstaller : { false, true }) {
            SCOPED_TRACE(std::string(point.name) + (byUninstaller ? ", then the uninstaller" : ", then Setup"));
            RunKilledAt(point.step, point.fileIndex);
            // Without this check, a run killed before it made anything would pass the comparison
            // below.
            ASSERT_NE(Tree(), before) << "the killed run made nothing";
            if (byUninstaller) {
                // These runs die before the uninstall entry is written, so the uninstaller is
                // given the journal folder to find their record in.
                CSetupUninstaller uninstaller(choices_.folder, shell_.journals);
                ASSERT_TRUE(uninstaller.HasRecord());
                EXPECT_TRUE(uninstaller.Uninstall());
            } else {
                // The result counts the journals dealt with; the killed run left one.
                EXPECT_EQ(CSetupJournal::RecoverInterrupted(shell_.journals, true), 1);
            }
            // No file, folder, menu entry or file type cache is left.
            EXPECT_EQ(Tree(), before);
        }
    }
    // And the next run installs as if there had been none.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile(choices_.folder + "/Styles/Rock 1.vry"), "new rock");
    // A run that finishes takes its journal away, and the folder with it.
    EXPECT_FALSE(fs::exists(shell_.journals));
    EXPECT_TRUE(CSetupUninstaller(choices_.folder, shell_.journals).Uninstall());
    EXPECT_EQ(Tree(), before);
}

TEST_F(SetupInterrupted, AKilledRunThatHadWrittenItsUninstallRecordIsKept)
{
    const std::string program = choices_.folder + "/bin/kestrova";
    const std::string kept = choices_.folder + "/bin/.kestrova.vrs-keep123456";
    SetupTestFiles::WriteFile(program, "new program");
    SetupTestFiles::WriteFile(kept, "old program");
    {
        // The inner block ends the journal object before the recovery. A journal that is still
        // open is left alone, as the next test shows.
        CSetupJournal journal;
        CSetupJournal::Contents head;
        head.folder = choices_.folder;
        ASSERT_TRUE(journal.Begin(shell_.journals, head));
        // Records that program replaced an older file, whose copy now lies at kept.
        journal.Add({ kSetupLogReplaced, program, kept });
        // The mark turns the recovery around: instead of putting the old program back, it keeps
        // the new one and deletes the copy.
        journal.MarkFinished();
    } // killed: the journal stays
    EXPECT_EQ(CSetupJournal::RecoverInterrupted(shell_.journals, false), 1);
    EXPECT_EQ(ReadFile(program), "new program");
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(shell_.journals));
}

TEST_F(SetupInterrupted, ARunThatIsStillGoingKeepsItsJournal)
{
    CSetupInstaller installer(SetupTestFiles::Strings(), payload_, shell_);
    ASSERT_TRUE(installer.LoadSetupConfig());
    installer.SetChoices(choices_);
    CSetupRun run(installer, {});
    // Two calls are enough to open the journal and bring in bin/kestrova, and they leave the run
    // in the middle.
    ASSERT_TRUE(run.RunInstallStep());
    ASSERT_TRUE(run.RunInstallStep());
    ASSERT_TRUE(installer.Journal().IsOpen());
    const std::string journal = installer.Journal().Path();
    // The journal is still held by the installer above, so nothing is recovered and its files
    // stay.
    EXPECT_EQ(CSetupJournal::RecoverInterrupted(shell_.journals, false), 0);
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_TRUE(fs::exists(choices_.folder + "/bin/kestrova"));
    // A journal folder that others may write is never read.
    ::chmod(shell_.journals.c_str(), 0777);
    EXPECT_EQ(CSetupJournal::RecoverInterrupted(shell_.journals, false), 0);
    ::chmod(shell_.journals.c_str(), 0700);
    // Undoes the two steps, which takes away the journal as well as the installation folder.
    installer.AbortInstall();
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(choices_.folder));
}

TEST_F(SetupInterrupted, AFailedFirstInstallGivesBackTheFilesItReplaced)
{
    const std::string waltz = choices_.folder + "/Styles/Waltz 1.vry";
    const std::string link = shell_.desktop + "/" + CSetupInstaller::LinkName() + ".desktop";
    // Both paths are ones that Setup writes itself, a payload file and the desktop shortcut, so
    // the run has to replace them.
    SetupTestFiles::WriteFile(waltz, "the user's own waltz");
    SetupTestFiles::WriteFile(link, "the user's own launcher");
    const auto before = Tree();
    // The file types cannot be registered: the run stops after the shortcuts, and is undone.
    SetupTestFiles::WriteFile(work_ + "/shell/share/mime", "a file where the file type folder should be");
    EXPECT_EQ(Run(), 65);
    fs::remove(work_ + "/shell/share/mime");
    // Removing a folder this way works only when it is empty, so this also shows that the undo
    // left nothing in share. The snapshot was taken before the blocking file was made, hence both
    // removals before the comparison.
    fs::remove(work_ + "/shell/share");
    EXPECT_EQ(ReadFile(waltz), "the user's own waltz");
    EXPECT_EQ(ReadFile(link), "the user's own launcher");
    EXPECT_EQ(Tree(), before);

    // A run that finishes replaces them and keeps no copies.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile(waltz), "new waltz");
    EXPECT_NE(ReadFile(link), "the user's own launcher");
    EXPECT_TRUE(KeptCopies(work_).empty());
}

TEST_F(SetupInterrupted, AHomeWithoutADesktopFolderInstallsWithoutTheShortcut)
{
    fs::remove_all(shell_.desktop);
    choices_.desktopIcon = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(desktopSkipped_);
    // Setup skips the shortcut and does not create the desktop folder for it.
    EXPECT_FALSE(fs::exists(shell_.desktop));
    EXPECT_TRUE(fs::exists(choices_.folder + "/bin/kestrova"));
    EXPECT_TRUE(fs::exists(shell_.applications + "/" + CSetupInstaller::LinkName() + "/" + CSetupInstaller::LinkName()
        + ".desktop"));

    // The second run goes over the finished installation; now that the folder exists, the shortcut
    // is made and the skipped flag is false again.
    fs::create_directories(shell_.desktop);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(desktopSkipped_);
    EXPECT_TRUE(fs::exists(shell_.desktop + "/" + CSetupInstaller::LinkName() + ".desktop"));
}

TEST_F(SetupInterrupted, TheDesktopAndJournalFoldersAreTheUsersXdgFolders)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser installs for every user, without a desktop shortcut";
    const std::string home = work_ + "/home";
    // ForThisUser reads the process's environment, so the real values are put aside and restored
    // at the end. With the three XDG variables unset, the default places below HOME apply.
    const char* names[] = { "HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME" };
    std::map<std::string, std::string> saved;
    for (const char* name : names) {
        if (const char* value = std::getenv(name))
            saved[name] = value;
    }
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("XDG_DATA_HOME");
    struct Case {
        const char* desktopLine;
        std::string desktop;
    };
    // $HOME in the line is replaced by the home folder. A desktop that is the home folder itself,
    // with or without the final slash, counts as none and gives an empty path.
    const Case cases[] = { { "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", home + "/Schreibtisch" },
        { "XDG_DESKTOP_DIR=\"$HOME/\"", "" }, { "XDG_DESKTOP_DIR=\"$HOME\"", "" } };
    for (const Case& c : cases) {
        SetupTestFiles::WriteFile(home + "/.config/user-dirs.dirs", std::string(c.desktopLine) + "\n");
        const SetupShellFolders shell = SetupShellFolders::ForThisUser();
        EXPECT_EQ(shell.desktop, c.desktop) << c.desktopLine;
        EXPECT_EQ(shell.journals, home + "/.local/state/kestrova/setup");
        EXPECT_EQ(shell.applications, home + "/.local/share/applications");
    }
    for (const char* name : names) {
        // A variable missing from saved was not set before; it is unset again, because an empty
        // value is not the same as none.
        if (saved.count(name) != 0)
            ::setenv(name, saved[name].c_str(), 1);
        else
            ::unsetenv(name);
    }
}

TEST_F(SetupInterrupted, WhatSetupWritesIsReadableByAllAndWritableByNoOtherWhateverTheUmask)
{
    // The two ends pull in opposite directions: 077 would cut a file made with 0666 down to 0600,
    // which others cannot read, and 0 would leave it at 0666, which they can write.
    for (const mode_t mask : { mode_t(077), mode_t(027), mode_t(0) }) {
        SCOPED_TRACE(mask);
        // The umask belongs to the whole process. It is put back before the code is checked, so
        // that a failed assertion cannot leave it changed.
        const mode_t previous = ::umask(mask);
        const int code = Run();
        ::umask(previous);
        ASSERT_EQ(code, 0);
        struct stat store {};
        ASSERT_EQ(::stat(CSetupInstaller::MachineStoreOf(choices_.folder).c_str(), &store), 0);
        EXPECT_EQ(store.st_mode & 0777, 0644u);
        for (const std::string& root : { work_ + "/install", work_ + "/shell" }) {
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                struct stat info {};
                // lstat looks at a link itself and not its target. A link's own permission bits
                // say nothing about access, so links are passed over.
                ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
                if (S_ISLNK(info.st_mode))
                    continue;
                EXPECT_EQ(info.st_mode & 022, 0u) << entry.path();
                // Folders need the search bit besides the read bit, or nobody else could reach the
                // files in them.
                const mode_t readable = S_ISDIR(info.st_mode) ? 0555 : 0444;
                EXPECT_EQ(info.st_mode & readable, readable) << entry.path();
            }
        }
        // Clears the installation so that the next mask works on newly made files and folders.
        ASSERT_TRUE(CSetupUninstaller(choices_.folder, shell_.journals).Uninstall());
    }
}
