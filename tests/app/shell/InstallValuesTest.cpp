/*
 * Covers the arguments that register an installation and the settings they leave for a user's
 * first start. The first test runs argument lists through KesParseRegisterArgs. The second passes
 * such values straight to KesWriteInstallValues and reads them back through a new CConfigManager.
 * The registry stores are set for the whole process, so the user's store is moved to a temporary
 * folder before anything is written, and both are reset at the end.
 */
#include "app/product/ConfigManager.h"
#include "app/shell/KestrovaInstall.h"
#include "music/settings/RynMidiSettings.h"
#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(RegisterArgs, AcceptsTheFolderWithAnOptionalMidiOutputInputAndLevel)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string prefix;
        std::string midiOut;
        std::string midiIn = {};
        int level = 0;
    };
    // Options may stand before or after the folder. Refused are an option without its value, an
    // empty device name, level 4, a second folder, an unknown option and a list without any
    // folder.
    const Case cases[] = {
        {{"/opt/k"}, true, "/opt/k", ""},
        {{"--midi-out", "Software Synthesizer", "/opt/k"}, true, "/opt/k", "Software Synthesizer"},
        {{"/opt/k", "--midi-out", "Port 1"}, true, "/opt/k", "Port 1"},
        {{"--midi-in", "Qwerty Keyboard", "/opt/k"}, true, "/opt/k", "", "Qwerty Keyboard"},
        {{"--midi-out", "Port 1", "--midi-in", "Keys", "/opt/k"}, true, "/opt/k", "Port 1", "Keys"},
        {{"--level", "2", "/opt/k"}, true, "/opt/k", "", "", 2},
        {{"/opt/k", "--midi-in"}, false, "", ""},
        {{"--level", "4", "/opt/k"}, false, "", ""},
        {{"/opt/k", "--level"}, false, "", ""},
        {{}, false, "", ""},
        {{"--midi-out"}, false, "", ""},
        {{"--midi-out", "", "/opt/k"}, false, "", ""},
        {{"/opt/k", "/opt/other"}, false, "", ""},
        {{"--verbose", "/opt/k"}, false, "", ""},
    };
    for (const Case& c : cases) {
        KesRegisterArgs parsed;
        std::string error;
        EXPECT_EQ(KesParseRegisterArgs(c.args, parsed, error), c.ok) << ::testing::PrintToString(c.args);
        // After a refusal only the message counts; what the parser left in the other fields is not
        // checked.
        if (c.ok) {
            EXPECT_EQ(parsed.prefix, c.prefix);
            EXPECT_EQ(parsed.midiOut, c.midiOut);
            EXPECT_EQ(parsed.midiIn, c.midiIn);
            EXPECT_EQ(parsed.level, c.level);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(RegisterArgs, NamedMidiDevicesAndLevelBecomeTheUsersAtFirstStart)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("kes-register-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // This has to come before the values are written and loaded, or the test would work on the
    // settings of whoever runs it.
    RegSetStoreFile(RegRoot::CurrentUser, (root / "user.ini").string());
    ASSERT_TRUE(KesWriteInstallValues(root.string(), "7", "Software Synthesizer", "Qwerty Keyboard", 2));
    {
        // Each manager lives in its own block, so the first is gone before user.ini is deleted and
        // the second one loads.
        CConfigManager store;
        store.LoadAll();
        EXPECT_EQ(store.GetMidiSettings()->outputDevice, "Software Synthesizer");
        EXPECT_EQ(store.GetMidiSettings()->inputDevice, "Qwerty Keyboard") << "the computer keyboard records at once";
        EXPECT_EQ(store.GetGeneralSettings()->GetItem(216), 2) << "Intermediate, as Setup chooses";
    }
    // Without the option the output chosen before is left to the defaults.
    fs::remove(root / "user.ini");
    fs::create_directories(root / "plain");
    ASSERT_TRUE(KesWriteInstallValues((root / "plain").string(), "8"));
    {
        CConfigManager store;
        store.LoadAll();
        // Only the difference is checked, since the test does not fix which output the defaults
        // pick.
        EXPECT_NE(store.GetMidiSettings()->outputDevice, "Software Synthesizer");
        EXPECT_EQ(store.GetGeneralSettings()->GetItem(216), 1) << "a fresh workspace starts at Beginner";
    }
    // The stores are released before their folder is deleted, so later tests in this process do
    // not inherit paths into it.
    RegSetStoreFile(RegRoot::CurrentUser, {});
    RegSetStoreFile(RegRoot::LocalMachine, {});
    fs::remove_all(root);
}
