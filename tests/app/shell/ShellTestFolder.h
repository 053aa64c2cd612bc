#pragma once
// What every test of the running program sets up first: a folder of its own holding the user's
// settings file and the installation's values, the dialog forms, and a sound service that runs
// inside the test without sound.
#include "app/shell/KestrovaInstall.h"
#include "tests/support/TestHome.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/Vrmulti.h"
#include "tests/support/TestData.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class ShellTestFolder {
public:
    // <the test home>/<prefix>-<process id>, made afresh; false when the installation's values
    // cannot be written.
    bool Create(const std::string& prefix)
    {
        path_ = KesTestHome() / (prefix + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "run");
        std::filesystem::permissions(path_ / "run", std::filesystem::perms::owner_all);
        RegSetStoreFile(RegRoot::CurrentUser, (path_ / "user.ini").string());
        if (!KesWriteInstallValues(path_.string(), "1"))
            return false;
        static const std::string forms = std::string(KES_TEST_DATA) + "/../../app/resources/dialogs";
        const auto& folders = KepForms::Folders();
        if (std::find(folders.begin(), folders.end(), forms) == folders.end())
            KepForms::AddFolder(forms);
        return true;
    }
    // Forgets both settings stores and the sound service set up in the folder (the process
    // gets the program's own set-up back), and removes the folder. Call it once the test's
    // program is gone.
    void Remove()
    {
        Vrm_Configure(VrmConfig{});
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }
    // The sound service inside the test process, silent, in the folder's runtime folder.
    VrmConfig QuietService() const
    {
        VrmConfig config;
        config.runtimeFolder = (path_ / "run").string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        return config;
    }

private:
    std::filesystem::path path_;
};
