// The Type page in the running program: it starts on the default style of the options, and a
// style chosen in its grid is heard at once while sound actions are on.
#include "tests/app/shell/SongViewHarness.h"

#include "SheetPageFixture.h"
#include "app/product/SongSettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/services/RynStyleManager.h"
#include "music/songsheet/RynSongTypePage.h"
#include "tests/music/compiler/StyleFixture.h"

namespace {

using songview::SongViewTest;

// Runs the Type page against the program's own style manager, options and recorded output. SetUp
// starts the program, writes two styles into its style folder and refreshes the list, so both can
// be chosen before a page is made. The test then changes the style in the grid and waits for notes
// to reach the output.
class SongTypePreviewTest : public SongViewTest {
protected:
    void SetUp() override
    {
        SongViewTest::SetUp();
        Start();
        CRynStyleManager& styles = *app_->GetStyleManager();
        for (const char* name : { "Beat", "Pop" })
            ASSERT_TRUE(stylefixture::WriteStyle(*stylefixture::MakeBeatStyle(),
                (std::filesystem::path(styles.GetFolder()) / (std::string(name) + ".vry")).string()));
        app_->RefreshStyles();
        ASSERT_EQ(styles.GetStyleCount(), 2);
    }
    bool NotesPlayed() const
    {
        // Looks for a note-on message on one of the channels. A velocity of 0 is skipped, since
        // MIDI treats that as a note-off.
        for (const auto& message : output_->Messages())
            if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] != 0)
                return true;
        return false;
    }
};

TEST_F(SongTypePreviewTest, StartsOnTheDefaultStyleAndPlaysAChosenOne)
{
    // The option is set before Setup, which already has the style in the page's choices.
    app_->GetMusicConfig()->GetGeneralSettings()->SetString(216, "Pop");
    RecordOutput();
    CSongSettings working;
    CRynSongTypePage page;
    page.Setup(&working);
    EXPECT_EQ(page.GetChoices().styleName, "Pop");
    sheetpages::RecordingSheet sheet(true);
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.SetActivePage(0));
    KepDeliverPosted();
    CKepPropGridCtrl& grid = *page.GetGrid();
    EXPECT_EQ(grid.GetValueText(grid.FindRow(CRynSongTypePage::kRowStyle)), "Pop");

    // Cleared so that only notes sent after the new choice count.
    output_->Clear();
    grid.SelectRow(grid.FindRow(CRynSongTypePage::kRowStyle));
    grid.SetValueById(CRynSongTypePage::kRowStyle, app_->GetStyleManager()->FindStyleName("Beat"));
    KepSendMessage(&page, WM_COMMAND, MakeWParam(CRynSongTypePage::kGrid, KEP_GN_CHANGED), 0);
    EXPECT_TRUE(WaitFor([this] { return NotesPlayed(); }));
    // Moving on stops the preview.
    EXPECT_EQ(page.OnWizardNext(), 0);
    // Waits for the stream to end instead of expecting it to be over when the call returns.
    EXPECT_TRUE(WaitFor([this] { return !app_->IsStreamActive(true); }));
    EXPECT_EQ(working.GetParts().Lookup(0x0500)->styleName, "Beat");
}

} // namespace
