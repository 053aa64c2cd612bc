// The second step of Import Midi: the imported tracks in a section grid with their
// destinations, reordered, imported again with other options, the import's log, and Next
// refused while no track has a destination.
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSection.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QSpinBox>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {
using namespace songcommands;

constexpr int kMsgNoDestination = 10367;

template <class Window>
void WhenShown(std::function<void(Window&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        KepDeliverPosted();
        step(*window);
    });
}

std::vector<std::string> TrackNames(const CRynSection& section)
{
    std::vector<std::string> names;
    for (int t = 0; t < section.GetTrackCount(); ++t)
        names.push_back(section.GetParts().GetAt(t)->name);
    return names;
}

class ImportDestinationPageTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        CRynSong::SetDialogs(&m_dialogs);
        m_host.items[216] = 2;
        m_host.chosenPath = std::string(KES_TEST_DATA) + "/midi/named.mid";
    }
    // Runs the step on the destination page of the wizard, then cancels.
    void OnDestinations(std::function<void(CRynImportSheet&, CRynImportSectionPage&)> step)
    {
        WhenShown<CRynImportSheet>([step](CRynImportSheet& sheet) {
            sheet.GetSourcePage().RunScheduled();
            sheet.PressButton(ID_WIZNEXT);
            KepDeliverPosted();
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            step(sheet, sheet.GetDestinationPage());
            sheet.PressButton(IDCANCEL);
        });
        m_song->ImportMidi();
    }
    CRynSongDialogSet m_dialogs;
};

} // namespace

TEST_F(ImportDestinationPageTest, TracksMoveWithTheirDestinationsAndNotPastTheEnds)
{
    OnDestinations([](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        ASSERT_NE(page.GetGrid(), nullptr);
        EXPECT_TRUE(page.GetGrid()->HasSection());
        const CRynSection& section = *page.GetSection();
        ASSERT_EQ(TrackNames(section), (std::vector<std::string>{"Piano", "ck#3/ch.02", "Drums", "Strings", "Strings"}));
        if (const char* folder = std::getenv("KES_GRAB_DIR"))
            sheet.grab().save(QString::fromUtf8(folder) + "/destination-tracks.png");
        std::vector<uint32_t> before;
        for (int row = 0; row < page.GetRowCount(); ++row)
            before.push_back(page.GetDestination(row));
        page.GetGrid()->SetCursorCell(section.CellAtBar(0, 0, false), false, false);
        EXPECT_FALSE(page.MoveTrack(false)) << "the first track cannot go up";
        EXPECT_TRUE(page.MoveTrack(true));
        EXPECT_EQ(TrackNames(section), (std::vector<std::string>{"ck#3/ch.02", "Piano", "Drums", "Strings", "Strings"}));
        EXPECT_EQ(page.GetGrid()->GetCursor().track, 1) << "the cursor goes with the track";
        EXPECT_EQ(page.GetDestination(0), before[1]);
        EXPECT_EQ(page.GetDestination(1), before[0]);
        page.GetGrid()->SetCursorCell(section.CellAtBar(4, 0, false), false, false);
        EXPECT_FALSE(page.MoveTrack(true)) << "the last track cannot go down";
        // Back and forth without a change keeps the order the user made.
        sheet.PressButton(ID_WIZBACK);
        KepDeliverPosted();
        sheet.PressButton(ID_WIZNEXT);
        KepDeliverPosted();
        EXPECT_EQ(TrackNames(*page.GetSection()).front(), "ck#3/ch.02");
    });
}

TEST_F(ImportDestinationPageTest, OptionsImportAgainAndTheLogListsWhatWasLeftOut)
{
    int optionsShown = 0;
    OnDestinations([&optionsShown](CRynImportSheet&, CRynImportSectionPage& page) {
        // The first import chose the file's resolution and a master volume source.
        EXPECT_EQ(page.GetSection()->GetTicksPerQuarter(), 96);
        EXPECT_NE(page.GetImportOptions().masterVolume, -1);
        const int drums = page.GetSection()->GetTrackCount();
        QTimer::singleShot(0, [&optionsShown] {
            auto* dialog = dynamic_cast<CRynImportOptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ++optionsShown;
            EXPECT_EQ(dialog->windowTitle().toStdString().find("Import Midi"), 0u) << dialog->windowTitle().toStdString();
            QComboBox* resolution = dialog->GetRow(CRynImportOptionsDlg::kTicksPerQtn);
            ASSERT_NE(resolution, nullptr);
            EXPECT_EQ(resolution->currentText(), "96");
            resolution->setCurrentIndex(resolution->findText("480"));
            if (const char* folder = std::getenv("KES_GRAB_DIR"))
                dialog->grab().save(QString::fromUtf8(folder) + "/import-options.png");
            // An origin past the first note is kept at the first note.
            dialog->GetOriginEdit()->setValue(100000);
            KepSendCommand(dialog, IDOK);
        });
        KepSendCommand(&page, CRynImportSectionPage::kOptions);
        EXPECT_EQ(optionsShown, 1);
        EXPECT_EQ(page.GetSection()->GetTicksPerQuarter(), 480);
        EXPECT_EQ(page.GetImportOptions().originTick, page.GetImportOptions().firstNoteTick);
        EXPECT_EQ(page.GetSection()->GetTrackCount(), drums);
        const std::string log = page.GetImportLog();
        EXPECT_NE(log.find("DISCARDED MIDI EVENTS"), std::string::npos) << log;
        EXPECT_NE(log.find("IGNORED MUSIC EVENTS"), std::string::npos) << log;
        EXPECT_GE(page.GetIgnoredEvents(), 0);
    });
}

TEST_F(ImportDestinationPageTest, NextNeedsADestination)
{
    int stayed = -1;
    OnDestinations([&stayed](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        for (int row = 0; row < page.GetRowCount(); ++row)
            page.SetDestination(row, 0);
        sheet.PressButton(ID_WIZNEXT);
        KepDeliverPosted();
        stayed = sheet.GetActiveIndex();
    });
    EXPECT_EQ(stayed, 1);
    EXPECT_EQ(m_host.ids, std::vector<int>{kMsgNoDestination});
}
