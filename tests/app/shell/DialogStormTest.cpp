// The program's main dialogs and wizards under a hail of random keys and clicks: Tab and
// Shift+Tab, the arrows, Enter, Escape, Space, letters, digits, Delete, Home, End and the page
// keys to whatever has the focus, and clicks anywhere in the window, from a seed. No failed
// check, no crash, and Escape still reaches each window afterwards. KES_STORM_SEED=<n> repeats
// one seed, KES_STORM_PRESSES=<n> changes how many keys and clicks each window takes.
#include "tests/app/shell/CommandSweepHarness.h"

#include <string>

namespace {

using commandsweep::CommandSweepTest;

constexpr int kSongSetup = 59908;
constexpr int kEditSegment = 59968;
constexpr int kExportSong = 59777;
constexpr int kWorkspaceOptions = 60704;
constexpr int kLayoutOptions = 60705;
constexpr int kPrintingOptions = 60706;
constexpr int kSeeds = 3;
constexpr int kPresses = 80;

int EnvNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

class DialogStormTest : public CommandSweepTest { };

} // namespace

TEST_F(DialogStormTest, RandomKeysAndClicksLeaveEveryDialogWhole)
{
    const std::vector<std::string> songs = commandsweep::SampleSongs();
    ASSERT_FALSE(songs.empty());
    Start();
    NoteStartWindows();
    OpenSample(songs.front());
    const int melody = Section().FindTrack(0x0400);
    ASSERT_GE(melody, 0);
    const int forced = EnvNumber("KES_STORM_SEED", 0);
    const int presses = EnvNumber("KES_STORM_PRESSES", kPresses);
    for (int seed = forced != 0 ? forced : 1; seed <= (forced != 0 ? forced : kSeeds); ++seed) {
        for (const int command : {kSongSetup, kWorkspaceOptions, kLayoutOptions, kPrintingOptions,
                                  commandsweep::kCmdImportMidi, kExportSong, kEditSegment}) {
            SCOPED_TRACE("KES_STORM_SEED=" + std::to_string(seed) + " command " + std::to_string(command));
            canceller_.SetRandomKeys(uint32_t(seed) * 2654435761u + uint32_t(command), presses);
            app_->answers.clear();
            if (command == kEditSegment) {
                Grid().SetSelection(Section().CellAtBar(melody, seed % 4, false), kRynNoneCellRange, false);
                KepDeliverPosted();
            }
            const size_t opened = canceller_.Cancelled().size();
            EXPECT_TRUE(ChooseMenuItem(command));
            Settle();
            EXPECT_GT(canceller_.Cancelled().size(), opened) << "no window opened";
            if (HasFailure())
                return;
        }
        // The song the dialogs may have changed still saves and reopens whole.
        ExpectSavedSongReopensEqual("storm-" + std::to_string(seed));
    }
}
