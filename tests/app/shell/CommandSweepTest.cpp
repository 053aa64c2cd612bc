// Every item of the menu bar and every button of the bars, in every zone of the main window,
// brought up to date as opening the menu and idle time do and then chosen (a modal window it
// opens is walked by keys and cancelled), on an empty new song, on each sample song with a cell, a range of bars
// and a whole track selected, while a song plays, and on a protected song. No failed check, no
// crash, and the song the commands edited saves, reopens and saves to the same bytes.
#include "tests/app/shell/CommandSweepHarness.h"

#include "music/song/RynSongSettings.h"
#include "platform/crypto/PasswordHash.h"

#include <functional>

namespace {

using commandsweep::CommandSweepTest;

// What the selection holds before each command.
enum class Selected { Nothing, Cell, Bars, Track };

// File New, Open and Close replace the song under the sweep and Exit ends it: they run once,
// after the song has been checked; Exit does not run.
bool ReplacesTheSong(int command)
{
    return commandsweep::StartsAnotherProgram(command) || command == kKepCmdFileNew || command == kKepCmdFileOpen || command == kKepCmdFileClose ||
           command == kKepCmdAppExit || (command >= kKepCmdFileMruFirst && command <= kKepCmdFileMruLast);
}

class SweepTest : public CommandSweepTest {
protected:
    // Selects in the grid of the song as it now stands: the cell of that track at the second
    // bar, or that cell with the second to fourth bars of every track, or the whole track.
    void Select(Selected what, int trackHint)
    {
        if (what == Selected::Nothing || !Grid().HasSection())
            return;
        const CRynSection& section = *Song().FindSection(Grid().GetSectionId());
        const int tracks = section.GetTrackCount();
        const int bars = section.GetBarCount();
        if (tracks == 0 || bars == 0)
            return;
        const int track = trackHint % tracks;
        const int bar = std::min(1, bars - 1);
        const RynCell cell = section.CellAtBar(track, bar, false);
        switch (what) {
        case Selected::Cell:
            Grid().SetSelection(cell, kRynNoneCellRange, true);
            break;
        case Selected::Bars: {
            const CRynTimeSigArray& timeline = section.GetTimeline();
            const int last = std::min(bar + 3, bars);
            Grid().SetSelection(cell, {timeline.GetBarStart(bar), 0, timeline.GetBarStart(last), tracks - 1}, true);
            break;
        }
        case Selected::Track:
            Grid().SetSelection(cell, kRynNoneCellRange, true);
            Grid().SelectTrack(track, true);
            break;
        case Selected::Nothing:
            break;
        }
        KepDeliverPosted();
    }

    // In each zone: every menu item, then every bar button, each chosen in the state that
    // setState makes first.
    void SweepEveryZone(const std::function<void()>& setState)
    {
        for (uint16_t zone : commandsweep::kZones) {
            SCOPED_TRACE("zone " + std::to_string(zone));
            ShowZone(zone);
            setState();
            std::vector<int> commands = UpdateEverything();
            std::vector<int> seen;
            for (int command : commands) {
                if (ReplacesTheSong(command) || std::find(seen.begin(), seen.end(), command) != seen.end())
                    continue;
                seen.push_back(command);
                SCOPED_TRACE("menu command " + std::to_string(command));
                ShowZone(zone);
                setState();
                ChooseMenuItem(command);
            }
            ShowZone(zone);
            setState();
            app_->OnIdle(0);
            const auto buttons = commandsweep::BarButtons(*app_->GetFrame());
            for (size_t i = 0; i < buttons.size(); ++i) {
                // The bars' New and Open are swept once, by ReplaceTheSong, like their menu items.
                if (buttons[i] != nullptr && ReplacesTheSong(KepControlId(buttons[i])))
                    continue;
                SCOPED_TRACE("bar button " + std::to_string(i) + " (" +
                             (buttons[i] != nullptr ? buttons[i]->objectName().toStdString() : std::string()) + ")");
                ShowZone(zone);
                setState();
                app_->OnIdle(0);
                ClickButton(buttons[i]);
            }
        }
        std::string unfilled;
        for (const std::string& text : canceller_.Unfilled())
            unfilled += "\n  " + text;
        EXPECT_TRUE(unfilled.empty()) << "windows showed texts never filled in:" << unfilled;
    }

    // The commands that replace the song, once each, the way the sweep found them.
    void ReplaceTheSong()
    {
        for (int command : {kKepCmdFileOpen, kKepCmdFileClose, kKepCmdFileNew}) {
            SCOPED_TRACE("menu command " + std::to_string(command));
            ChooseMenuItem(command);
        }
    }

    // With a MIDI output open, as on a desktop, so that what plays and auditions is compiled.
    void StartSweep()
    {
        Start();
        NoteStartWindows();
        RecordOutput();
    }
};

TEST_F(SweepTest, AnEmptyNewSongAnswersEveryCommandOfEveryZone)
{
    StartSweep();
    ASSERT_TRUE(Command(kKepCmdFileNew));
    KepDeliverPosted();
    SweepEveryZone([] {});
    ExpectSavedSongReopensEqual("new");
    ReplaceTheSong();
}

class SampleSongSweepTest : public SweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(SampleSongSweepTest, ACellABarRangeAndATrackSelectedAnswerEveryCommandOfEveryZone)
{
    const std::vector<std::string> songs = commandsweep::SampleSongs();
    ASSERT_EQ(songs.size(), 12u) << "the sample songs are written by the build into " << KES_SONGS_DIR;
    const int index = GetParam();
    StartSweep();
    for (Selected what : {Selected::Cell, Selected::Bars, Selected::Track}) {
        SCOPED_TRACE(std::filesystem::path(songs[index]).filename().string() + " with selection " +
                     std::to_string(int(what)));
        OpenSample(songs[index]);
        // A different track for each song, so that every kind of track gets its editors.
        SweepEveryZone([this, what, index] { Select(what, index); });
        ExpectSavedSongReopensEqual("sample-" + std::to_string(index) + "-" + std::to_string(int(what)));
    }
    ReplaceTheSong();
}

INSTANTIATE_TEST_SUITE_P(EverySampleSong, SampleSongSweepTest, ::testing::Range(0, 12));

TEST_F(SweepTest, APlayingSongAnswersEveryCommandOfEveryZone)
{
    const std::vector<std::string> songs = commandsweep::SampleSongs();
    ASSERT_FALSE(songs.empty());
    StartSweep();
    OpenSample(songs.front());
    SweepEveryZone([this] {
        Select(Selected::Cell, 0);
        KeepPlaying();
    });
    Command(59906);
    ExpectSavedSongReopensEqual("playing");
    ReplaceTheSong();
}

TEST_F(SweepTest, AProtectedSongAnswersEveryCommandOfEveryZoneAndStaysProtected)
{
    const std::vector<std::string> songs = commandsweep::SampleSongs();
    ASSERT_FALSE(songs.empty());
    StartSweep();
    OpenSample(songs.back());
    CRynSongSettings& settings = Song().GetSongSettings();
    // Every protection but the one against saving, which would keep the protected copy unwritten.
    for (int i = 0; i < RynProtectionFlagCount; ++i)
        settings.protectionFlags |= RynProtectionFlag(i);
    settings.protectionFlags &= ~RYN_PROTECT_PREVENT_RESAVE;
    settings.protectionPassword = PasswordHashCreate("owner's word");
    const std::string path = Path("protected.vrs");
    ASSERT_TRUE(Song().DoSaveAs(path));
    OpenSong(path);
    ASSERT_TRUE(Song().IsProtected());
    SweepEveryZone([this] { Select(Selected::Cell, 2); });
    EXPECT_TRUE(Song().IsProtected());
    ReplaceTheSong();
}

} // namespace
