// A failure injected at each install step in turn: the run stops with that step's code and
// undoes what it made, newest first, and nothing else. Each case runs in a child process,
// which also takes a plain user's rights when the tests run as root, so that a read-only
// folder is read-only and a disk-full limit stays in the child.
#include "SetupTestFiles.h"

#include "platform/registry/RegKey.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SetupRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

struct Injection {
    const char* name;
    int failingStep;
    uint16_t code;
    // Prepares the failure, in the parent before the run (root's rights).
    std::function<void(const std::string& work)> before;
    // Injected in the child right before the failing step.
    std::function<void(const std::string& work)> atStep;
    // What stays after the rollback, relative to the work folder, beyond what was there.
    std::vector<std::string> survivors;
};

void DiskFull(const std::string&)
{
    const rlimit limit { 0, RLIM_INFINITY };
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void ChownTree(const std::string& root)
{
    if (::geteuid() != 0)
        return;
    ::chown(root.c_str(), kNobody, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ::lchown(entry.path().c_str(), kNobody, kNobody);
}

std::string Folder(const std::string& work) { return work + "/install/Kestrova"; }

// Writes "code", then the log as it stood at the error, then the order of the undo, to the
// report file.
void RunChild(const std::string& work, const Injection& injection)
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        _exit(3);
    CSetupPayload payload;
    if (!payload.Open(work + "/payload"))
        _exit(4);
    CSetupInstaller installer(SetupTestFiles::Strings(), payload, SetupTestFiles::ShellIn(work + "/shell"));
    if (!installer.LoadSetupConfig())
        _exit(5);
    SetupChoices choices;
    choices.folder = Folder(work);
    installer.SetChoices(choices);
    std::string report;
    std::vector<SetupLogEntry> logged;
    CSetupRun::Hooks hooks;
    hooks.showError = [&](int code) {
        report = std::to_string(code) + "\n";
        logged = installer.Log().Entries();
    };
    CSetupRun run(installer, hooks);
    bool injected = false;
    while (true) {
        if (!injected && run.Step() == injection.failingStep) {
            injection.atStep(work);
            injected = true;
        }
        if (!run.RunInstallStep())
            break;
    }
    for (const SetupLogEntry& entry : logged)
        report += "L" + std::to_string(entry.kind) + " " + entry.text + "\n";
    for (const SetupLogEntry& entry : installer.LastRollback())
        report += "U" + std::to_string(entry.kind) + " " + entry.text + "\n";
    const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    SetupTestFiles::WriteFile(work + "/report", report);
    _exit(0);
}

} // namespace

TEST(SetupRollback, AFailureAtEachStepUndoesWhatTheRunMade)
{
    const std::vector<Injection> injections = {
        { "no rights to make the folder", 1, 30, [](const std::string& w) { fs::create_directories(w + "/install"); },
            [](const std::string& w) { ::chmod((w + "/install").c_str(), 0555); }, {} },
        { "a file in place of a standard folder", 1, 31,
            [](const std::string& w) { SetupTestFiles::WriteFile(Folder(w) + "/Styles", "not a folder"); },
            [](const std::string&) {}, {} },
        { "disk full while copying", 2, 46, nullptr, DiskFull, {} },
        { "read-only program folder", 2, 47,
            [](const std::string& w) {
                fs::create_directories(Folder(w) + "/bin");
                ::chmod((Folder(w) + "/bin").c_str(), 0555);
            },
            [](const std::string&) {}, {} },
        { "disk full while writing the values", 3, 70, nullptr, DiskFull, {} },
        { "no rights in the menu folder", 4, 62,
            [](const std::string& w) { fs::create_directories(w + "/shell/share/applications"); },
            [](const std::string& w) { ::chmod((w + "/shell/share/applications").c_str(), 0555); }, {} },
        { "disk full while registering file types", 5, 65, nullptr, DiskFull,
            { "shell/share/", "shell/share/mime/", "shell/share/mime/packages/" } },
        { "a file that cannot be stamped", 6, 48,
            [](const std::string& w) {
                SetupTestFiles::WriteFile(Folder(w) + "/Styles/Mine.vry", "the user's own style");
                ::chmod((Folder(w) + "/Styles/Mine.vry").c_str(), 0444);
            },
            [](const std::string&) {}, {} },
        { "disk full while writing the uninstall entry", 7, 51, nullptr, DiskFull, {} },
    };
    for (const Injection& injection : injections) {
        SCOPED_TRACE(injection.name);
        const std::string work = SetupTestFiles::MakeTempFolder("/tmp");
        SetupTestFiles::MakePayload(work, { { "bin/kestrova", std::string(3000, 'k') + "program" },
                                              { "Styles/Waltz 1.vry", "[Header]\nType=vry\n" },
                                              { "share/kestrova/dialogs/1.ui", "<ui/>" } });
        fs::create_directories(work + "/shell/Desktop");
        fs::create_directories(work + "/shell/state");
        if (injection.before)
            injection.before(work);
        const bool fileTypesStay = injection.failingStep >= 6;
        ChownTree(work);
        auto before = SetupTestFiles::Tree(work);
        before.erase("payload");

        SetupTestFiles::Strings(); // read before the child gives up root's rights
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            RunChild(work, injection);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        ::chmod((work + "/install").c_str(), 0755);
        if (fs::exists(Folder(work)))
            ::chmod(Folder(work).c_str(), 0755);
        ::chmod((work + "/shell/share/applications").c_str(), 0755);
        ::chmod((Folder(work) + "/bin").c_str(), 0755);

        const std::string report = SetupTestFiles::ReadFile(work + "/report");
        EXPECT_EQ(report.substr(0, report.find('\n')), std::to_string(injection.code));
        // Undone newest first: the undo is the log read backwards.
        std::vector<std::string> logged;
        std::vector<std::string> undone;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            if (line[0] == 'L')
                logged.insert(logged.begin(), line.substr(1));
            else if (line[0] == 'U')
                undone.push_back(line.substr(1));
        }
        EXPECT_EQ(undone, logged);
        EXPECT_EQ(logged.empty(), injection.failingStep == 1 && injection.code == 30);
        fs::remove(work + "/report");
        auto after = SetupTestFiles::Tree(work);
        after.erase("payload");
        // The file types (and the folders made for them) are never undone.
        if (fileTypesStay) {
            for (auto it = after.begin(); it != after.end();) {
                const bool type = it->first.rfind("shell/share/mime/", 0) == 0
                    || it->first.rfind("shell/share/applications/", 0) == 0 || it->first == "shell/share/applications/"
                    || it->first == "shell/share/";
                it = type && !before.count(it->first) ? after.erase(it) : std::next(it);
            }
        }
        for (const std::string& survivor : injection.survivors)
            EXPECT_EQ(after.erase(survivor), 1u) << survivor;
        EXPECT_EQ(after, before);
        fs::remove_all(work);
    }
}
