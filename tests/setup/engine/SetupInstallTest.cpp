// Installs the real payload the way the wizard drives the engine, into a temporary folder
// and a temporary data folder, checks what the desktop and the program see, and removes it.
#include "SetupTestFiles.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "framework/settings/KepConfigManager.h"
#include "platform/registry/RegKey.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SetupRun.h"
#include "setup/engine/SetupUninstaller.h"

#include <QMimeDatabase>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using SetupTestFiles::ReadFile;

namespace {

// Gives back what the command printed, so a caller compares one string for both output and
// success. On failure the text starts with the raw wait status: a command that exits with 1 yields
// "exit 256: " and then its output. Error output is included only if the command redirects it.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        const int status = ::pclose(pipe);
        if (status != 0)
            output = "exit " + std::to_string(status) + ": " + output;
    }
    return output;
}

// Asks the shell for the tool. The name goes into the command line unquoted, so it has to be a
// plain word.
bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads the list that lies beside the payload. Each line holds the installed path relative to the
// installation folder, a tab, and the path of the file it was made from. A line without a tab
// would appear whole in both halves, because npos + 1 wraps to 0.
std::vector<std::pair<std::string, std::string>> CarriedFiles()
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::ifstream list(std::string(KES_SETUP_PAYLOAD) + ".files");
    std::string line;
    while (std::getline(list, line)) {
        const size_t tab = line.find('\t');
        rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return rows;
}

// Keeps the installation and the desktop's data in two separate temporary folders, so that each
// can be compared or searched by itself. The payload is opened once and must outlive the
// installers that are given it.
class SetupInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(payload_.Open(KES_SETUP_PAYLOAD));
        root_ = SetupTestFiles::MakeTempFolder();
        shellRoot_ = SetupTestFiles::MakeTempFolder();
        shell_ = SetupTestFiles::ShellIn(shellRoot_);
    }
    // The test points the machine store at the installed folder. The setting belongs to the whole
    // process, so it is taken back for the tests that run after it.
    void TearDown() override { RegSetStoreFile(RegRoot::LocalMachine, {}); }

    // Every step in order, as the progress page runs them.
    bool RunAll(CSetupInstaller& installer, int* errorCode = nullptr)
    {
        // RunInstallStep returns false after an error as well as at the end, so the loop alone
        // cannot tell success. Only the end hook sets this flag. The hooks refer to locals of this
        // function, which is why the run is made and used up here.
        bool finished = false;
        CSetupRun::Hooks hooks;
        hooks.showError = [errorCode](int code) {
            if (errorCode != nullptr)
                *errorCode = code;
        };
        hooks.end = [&finished](bool done) { finished = done; };
        CSetupRun run(installer, hooks);
        while (run.RunInstallStep()) {
        }
        return finished;
    }

    CSetupPayload payload_;
    std::string root_;
    std::string shellRoot_;
    SetupShellFolders shell_;
};

} // namespace

TEST_F(SetupInstall, InstallsEveryCarriedFileAndRemovesItAgain)
{
    const auto shellBefore = SetupTestFiles::Tree(shellRoot_);
    CSetupInstaller installer(SetupTestFiles::Strings(), payload_, shell_);
    ASSERT_TRUE(installer.LoadSetupConfig());
    SetupChoices choices;
    // None of these levels below root_ exists yet, so the run has to make the parents too, and the
    // uninstaller has to remove them.
    choices.folder = root_ + "/opt/Vorlane/Kestrova";
    choices.levelIndex = 1;
    choices.midiOut = "Software Synthesizer";
    installer.SetChoices(choices);
    ASSERT_TRUE(RunAll(installer));

    // Every file byte for byte, programs executable, nothing writable by others.
    const auto carried = CarriedFiles();
    // The loop below only looks at listed files. Equal counts show that the installer carries no
    // more and no fewer than the list.
    ASSERT_EQ(static_cast<int>(carried.size()), installer.FileCount());
    for (const auto& [target, source] : carried) {
        const std::string installed = choices.folder + "/" + target;
        ASSERT_EQ(ReadFile(installed), ReadFile(source)) << target;
        struct stat info {};
        ASSERT_EQ(::stat(installed.c_str(), &info), 0);
        // rfind with position 0 is a prefix test: bin/kestrova must have 0755, a file below Styles
        // 0644.
        EXPECT_EQ(info.st_mode & 0777, target.rfind("bin/", 0) == 0 ? 0755u : 0644u) << target;
    }
    EXPECT_TRUE(fs::exists(choices.folder + "/Songs") && fs::exists(choices.folder + "/Templates"));
    // Looks at the top level only, for names that begin with "vrs".
    EXPECT_TRUE(fs::is_empty(choices.folder)
        || std::none_of(fs::directory_iterator(choices.folder), fs::directory_iterator(),
            [](const fs::directory_entry& e) { return e.path().filename().string().rfind("vrs", 0) == 0; }))
        << "a temporary file was left behind";

    // The values, read back the way the program reads them when it starts.
    RegSetStoreFile(RegRoot::LocalMachine, CSetupInstaller::MachineStoreOf(choices.folder));
    EXPECT_TRUE(KepCheckInstallation(false));
    const auto key = VrxOpenInstallKey(VrxGetProductName(VrxGetProductCode(), false), false);
    ASSERT_TRUE(key);
    std::string value;
    EXPECT_TRUE(key->QueryString("AppFolder", value) && value == choices.folder);
    // levelIndex counts from 0 and the stored value from 1, so the choice of 1 above reads back as
    // "2".
    EXPECT_TRUE(key->QueryString("Level", value) && value == "2");
    EXPECT_TRUE(key->QueryString("MidiOut", value) && value == "Software Synthesizer");
    EXPECT_TRUE(key->QueryString("Regstamp", value) && value.size() == 14);
    struct stat store {};
    ASSERT_EQ(::stat(CSetupInstaller::MachineStoreOf(choices.folder).c_str(), &store), 0);
    // 022 covers the write bits of the group and of others.
    EXPECT_EQ(store.st_mode & 022, 0u);

    // Desktop entries that the desktop accepts.
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(shellRoot_)) {
        if (entry.path().extension() == ".desktop")
            entries.push_back(entry.path().string());
    }
    EXPECT_EQ(entries.size(), 1u + 3u + 2u + 1u); // desktop, program group, two handlers, uninstall
    // Menus list application entries only: every item of the program group is one, and the
    // help and community items open their pages.
    std::string group;
    // The items are joined into one text because a directory is read in no fixed order; the two
    // Exec lines may come from any of them.
    for (const auto& item : fs::directory_iterator(shell_.applications + "/" + CSetupInstaller::LinkName())) {
        const std::string text = ReadFile(item.path().string());
        // The line breaks on both sides make this match a whole line, not part of a longer value.
        EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
        group += text;
    }
    EXPECT_NE(group.find("\nExec=xdg-open \"" + choices.folder + "/Help/kestrova.html\"\n"), std::string::npos) << group;
    EXPECT_NE(group.find("\nExec=xdg-open \"https://"), std::string::npos) << group;
    if (HaveTool("desktop-file-validate")) {
        // A clean result is the empty string. A warning fails the check as well as an error, since
        // 2>&1 brings both into the output and RunCommand adds a nonzero status.
        for (const std::string& entry : entries)
            EXPECT_EQ(RunCommand("desktop-file-validate '" + entry + "' 2>&1"), "") << entry;
    } else {
        std::fprintf(stderr, "desktop-file-validate is not installed: entries not validated\n");
    }

    // A song file is a song of this program's, and the program opens it.
    if (HaveTool("update-mime-database")) {
        // Has to be set before the database is asked, so that Qt finds the type definitions the
        // installer put below the test's share folder.
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(shellRoot_ + "/share"));
        const QMimeDatabase mimes;
        // MatchExtension goes by the name alone, so Song.vrs need not exist.
        EXPECT_EQ(mimes.mimeTypeForFile(QStringLiteral("Song.vrs"), QMimeDatabase::MatchExtension).name().toStdString(),
            "application/x-kestrova-song");
        EXPECT_EQ(mimes.mimeTypeForFile(QStringLiteral("Blues.vry"), QMimeDatabase::MatchExtension).name().toStdString(),
            "application/x-kestrova-style");
    } else {
        std::fprintf(stderr, "update-mime-database is not installed: file types not resolved\n");
    }
    const std::string handler = ReadFile(shell_.applications + "/kestrova-song.desktop");
    // The quotes keep a program path with spaces in one piece; %f stands for the single file being
    // opened.
    EXPECT_NE(handler.find("Exec=\"" + installer.ProgramPath() + "\" %f"), std::string::npos) << handler;
    // xdg-mime answers the question, while update-desktop-database builds the index it reads, so
    // both are needed.
    if (HaveTool("xdg-mime") && HaveTool("update-desktop-database")) {
        // The generic desktop: xdg-mime then reads the data folders' indexes, not a desktop's own tool.
        const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION "
                                "-u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u MATE_DESKTOP_SESSION_ID XDG_DATA_HOME='"
            + shellRoot_ + "/share' XDG_DATA_DIRS='" + shellRoot_ + "/share' XDG_CONFIG_HOME='" + shellRoot_ + "/config' ";
        EXPECT_EQ(RunCommand(env + "xdg-mime query default application/x-kestrova-song"), "kestrova-song.desktop\n");
    }

    // Uninstall: the installation and every entry go, and the data folder is as before.
    CSetupUninstaller uninstaller(choices.folder);
    ASSERT_TRUE(uninstaller.Uninstall());
    // Checks the topmost level the run made, which proves that the empty parents went as well as
    // the chosen folder.
    EXPECT_FALSE(fs::exists(root_ + "/opt")) << "left in the installation folder";
    EXPECT_EQ(SetupTestFiles::Tree(shellRoot_), shellBefore);
}
