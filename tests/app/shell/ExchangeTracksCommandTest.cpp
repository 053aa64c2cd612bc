// Song > Exchange Tracks works on the one section of a song: it opens its wizard for such a
// song and is greyed for a song of several sections, whether chosen from the menu or sent by
// its command id.
#include "tests/app/shell/CommandSweepHarness.h"

#include "music/document/RynSectionArray.h"
#include "music/song/RynSongSettings.h"
#include "music/views/RynSongCommands.h"

namespace {

using commandsweep::CommandSweepTest;

class ExchangeTracksCommandTest : public CommandSweepTest {};

TEST_F(ExchangeTracksCommandTest, IsOfferedForOneSectionAndGreyedForTwo)
{
    Start();
    OpenFixtureSong();
    canceller_.SetPressKeys(false);
    ASSERT_EQ(Song().GetSections().GetCount(), 1);
    EXPECT_TRUE(Enabled(rynsongcmd::kExchangeTracks));
    const size_t shown = canceller_.Cancelled().size();
    ASSERT_TRUE(ChooseMenuItem(rynsongcmd::kExchangeTracks));
    ASSERT_EQ(canceller_.Cancelled().size(), shown + 1) << "the wizard opens and is cancelled";
    EXPECT_NE(canceller_.Cancelled().back().find("Exchange Tracks"), std::string::npos) << canceller_.Cancelled().back();

    CRynSongSettings& settings = Song().GetSongSettings();
    // A second section after the one the view shows, as songs of the family's other products have.
    settings.GetSections().AddNew(2, "Bridge", 0, 0);
    ASSERT_NE(Song().GetSections().AddNew(), nullptr);
    Song().GetSections().RefreshSection(1, settings, 8, nullptr);
    ASSERT_EQ(Song().GetSections().GetCount(), 2);
    const std::string before = songview::SectionText(Section());

    EXPECT_FALSE(Enabled(rynsongcmd::kExchangeTracks));
    EXPECT_FALSE(ChooseMenuItem(rynsongcmd::kExchangeTracks)) << "the menu item is greyed";
    // An accelerator or a button sends the id all the same.
    Command(rynsongcmd::kExchangeTracks);
    KepDeliverPosted();
    EXPECT_EQ(canceller_.Cancelled().size(), shown + 1) << "no wizard opens";
    EXPECT_EQ(Song().GetSections().GetCount(), 2);
    EXPECT_EQ(songview::SectionText(Section()), before);
}

} // namespace
