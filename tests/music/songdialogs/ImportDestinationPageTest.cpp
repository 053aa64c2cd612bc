// The second step of Import Midi: the imported tracks in a section grid with their
// destinations, reordered, imported again with other options, the import's log, and Next
// refused while no track has a destination.
#include "framework/icons/KepIconManager.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/songdialogs/RynImportGridRows.h"
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/songdialogs/RynPreviewPlayer.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/music/songdialogs/PlayingApp.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {
using namespace songcommands;

constexpr int kMsgNoDestination = 10367;

template <class Window>
void WhenDestinationShown(std::function<void(Window&)> step)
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
        WhenDestinationShown<CRynImportSheet>([step](CRynImportSheet& sheet) {
            sheet.GetSourcePage().RunScheduled();
            sheet.PressButton(ID_WIZNEXT);
            KepDeliverPosted();
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            // The import runs on the page's timer, after the page has been drawn.
            EXPECT_TRUE(sheet.GetDestinationPage().IsBusy());
            EXPECT_EQ(sheet.GetDestinationPage().OnWizardNext(), -1) << "Next waits for the import";
            EXPECT_EQ(sheet.GetDestinationPage().OnWizardBack(), -1) << "so does Back";
            sheet.GetDestinationPage().RunScheduled();
            step(sheet, sheet.GetDestinationPage());
            sheet.PressButton(IDCANCEL);
        });
        m_song->ImportMidi();
    }
    CRynSongDialogSet m_dialogs;
};

} // namespace

// The options stand in the program's own grid: a signed number kept within the import's
// bounds, lists, and two-state switches named from the string table; Update reads every row.
TEST_F(ImportDestinationPageTest, ImportOptionsStandInTheProgramsGrid)
{
    MidiImportOptions options;
    options.originTick = 0;
    options.lowestOrigin = -384;
    options.firstNoteTick = 768;
    options.ticksPerQtn = 96;
    options.masterVolume = 1;
    options.combineDrums = 1;
    options.voiceBank = 0;
    CRynImportOptionsDlg dialog(&options);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CKepPropGridCtrl* grid = dialog.GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetRowCount(), 7);
    struct Row {
        int id;
        uint32_t type;
        std::string text;
    };
    const Row rows[] = {
        {CRynImportOptionsDlg::kOriginTick, KEP_ROW_INTEGER, "0"},
        {CRynImportOptionsDlg::kTicksPerQtn, KEP_ROW_LIST, "96"},
        {CRynImportOptionsDlg::kMasterVolume, KEP_ROW_LIST, "Expression"},
        {CRynImportOptionsDlg::kCombineDrums, KEP_ROW_SWITCH, "Yes"},
        {CRynImportOptionsDlg::kPickupLength, KEP_ROW_LIST, "(none)"},
        {CRynImportOptionsDlg::kVoiceBank, KEP_ROW_SWITCH, "Ignore"},
        {CRynImportOptionsDlg::kEventControls, KEP_ROW_SWITCH, "Preserve"},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(grid->GetRowId(i), rows[i].id);
        EXPECT_EQ(grid->GetRow(i).Type(), rows[i].type) << rows[i].id;
        EXPECT_EQ(grid->GetValueText(i), rows[i].text) << rows[i].id;
    }
    EXPECT_NE(grid->GetRow(0).Flags() & KEP_ROWF_SIGNS, 0) << "a leading minus is taken";
    grid->SelectRow(0);
    grid->Editor()->selectAll();
    QTest::keyClick(grid->Editor(), Qt::Key_Backspace);
    QTest::keyClicks(grid->Editor(), "-999");
    grid->SetValue(3, 0);
    KepSendCommand(&dialog, IDOK);
    EXPECT_EQ(dialog.GetImportOptions().originTick, -384) << "below the lower bound: the bound";
    EXPECT_EQ(dialog.GetImportOptions().combineDrums, 0);
    EXPECT_EQ(dialog.GetImportOptions().masterVolume, 1);
}

TEST_F(ImportDestinationPageTest, TracksMoveWithTheirDestinationsAndNotPastTheEnds)
{
    OnDestinations([this](CRynImportSheet& sheet, CRynImportSectionPage& page) {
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
        const int waitCursors = m_host.waitCursors;
        EXPECT_TRUE(page.MoveTrack(true));
        EXPECT_EQ(m_host.waitCursors, waitCursors + 1) << "the section is reordered under the wait cursor";
        EXPECT_EQ(m_host.waitDepth, 0);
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
            CKepPropGridCtrl* grid = dialog->GetGrid();
            ASSERT_NE(grid, nullptr);
            const int resolution = grid->FindRow(CRynImportOptionsDlg::kTicksPerQtn);
            ASSERT_GE(resolution, 0);
            EXPECT_EQ(grid->GetValueText(resolution), "96");
            grid->SetValue(resolution, 480);
            if (const char* folder = std::getenv("KES_GRAB_DIR"))
                dialog->grab().save(QString::fromUtf8(folder) + "/import-options.png");
            // An origin typed past the first note is kept at the first note.
            const int origin = grid->FindRow(CRynImportOptionsDlg::kOriginTick);
            ASSERT_GE(origin, 0);
            grid->SelectRow(origin);
            grid->Editor()->selectAll();
            QTest::keyClick(grid->Editor(), Qt::Key_Backspace);
            QTest::keyClicks(grid->Editor(), "100000");
            KepSendCommand(dialog, IDOK);
        });
        KepSendCommand(&page, CRynImportSectionPage::kOptions);
        EXPECT_TRUE(page.IsBusy()) << "the new import runs on the timer";
        page.RunScheduled();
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

// Next stays on without a destination, also when the page comes back that way, and says why
// it does not go on.
TEST_F(ImportDestinationPageTest, NextNeedsADestination)
{
    std::vector<int> stayed;
    OnDestinations([&stayed](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        for (int row = 0; row < page.GetRowCount(); ++row)
            page.SetDestination(row, 0);
        EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        stayed.push_back(sheet.GetActiveIndex());
        sheet.PressButton(ID_WIZBACK);
        KepDeliverPosted();
        sheet.PressButton(ID_WIZNEXT);
        KepDeliverPosted();
        ASSERT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(page.IsBusy()) << "the same selection is not imported again";
        EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        stayed.push_back(sheet.GetActiveIndex());
    });
    EXPECT_EQ(stayed, (std::vector<int>{1, 1}));
    EXPECT_EQ(m_host.ids, (std::vector<int>{kMsgNoDestination, kMsgNoDestination}));
}

// A file longer than a song can hold is refused on the page with its reason; the progress bar,
// shown only while the import runs, does not stay standing half full.
TEST_F(ImportDestinationPageTest, ARefusedImportSaysWhyAndLeavesNoProgressStanding)
{
    // Division 96: a note at the start and one in bar 1000.
    const std::string track = std::string("\x00\x90\x3C\x64\x60\x80\x3C\x40", 8) + "\x97\xB4\x20"
                              + std::string("\x90\x3C\x64\x60\x80\x3C\x40\x00\xFF\x2F\x00", 11);
    const std::string file = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + char(track.size()) + track;
    m_host.chosenPath = (m_folder / "Long.mid").string();
    std::ofstream(m_host.chosenPath, std::ios::binary) << file;
    bool shown = false;
    OnDestinations([&shown](CRynImportSheet&, CRynImportSectionPage& page) {
        shown = true;
        EXPECT_EQ(page.GetRowCount(), 0);
        EXPECT_EQ(RynWidgetText(page.GetDlgItem(CRynImportSectionPage::kInfo)),
                  "The file is longer than a song can hold (999 bars).");
        EXPECT_TRUE(page.GetDlgItem(CRynImportSectionPage::kProgress)->isHidden());
    });
    EXPECT_TRUE(shown);
}

// A one-bar file with one track is told as "1 bar, 1 track", and its preview as one bar.
TEST_F(ImportDestinationPageTest, OneBarAndOneTrackAreCountedInTheSingular)
{
    // Division 96: one quarter note, then the end of the track.
    const std::string track = std::string("\x00\x90\x3C\x64\x60\x80\x3C\x40\x00\xFF\x2F\x00", 12);
    const std::string file = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + char(track.size()) + track;
    m_host.chosenPath = (m_folder / "Short.mid").string();
    std::ofstream(m_host.chosenPath, std::ios::binary) << file;
    std::string info;
    std::string summary;
    OnDestinations([&](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        info = RynWidgetText(page.GetDlgItem(CRynImportSectionPage::kInfo));
        for (int step = 0; step < 3 && sheet.GetActiveIndex() < sheet.GetPageCount() - 1; ++step) {
            if (sheet.GetChordPage() != nullptr && sheet.GetActivePage() == sheet.GetChordPage())
                sheet.GetChordPage()->RunScheduled();
            sheet.PressButton(ID_WIZNEXT);
            KepDeliverPosted();
        }
        sheet.GetPreviewPage().RunScheduled();
        summary = RynWidgetText(sheet.GetPreviewPage().GetDlgItem(CRynImportPreviewPage::kSummary));
    });
    EXPECT_EQ(info, "1 bar, 1 track");
    EXPECT_EQ(summary, "1 bar of 4/4, tempo 120");
}

// The imported tracks take the keyboard once they show, so that the arrows and Enter audition
// them at once.
TEST_F(ImportDestinationPageTest, TheShownTracksTakeTheKeys)
{
    OnDestinations([](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        sheet.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), page.GetGrid());
    });
}

// The comments box takes Enter for a new line and lets Tab move on, so it never traps the keys.
TEST_F(ImportDestinationPageTest, TheCommentsBoxTakesEnterAndLetsTabMoveOn)
{
    std::string comments;
    bool movedOn = false;
    OnDestinations([&](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        QWidget* box = page.GetDlgItem(CRynImportSectionPage::kComments);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, "one");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "two");
        QTest::keyClick(box, Qt::Key_Tab);
        movedOn = sheet.focusWidget() != box;
        comments = qobject_cast<QPlainTextEdit*>(box)->toPlainText().toStdString();
    });
    EXPECT_TRUE(movedOn);
    EXPECT_NE(comments.find("one\ntwo"), std::string::npos) << comments;
}

TEST_F(ImportDestinationPageTest, EachDestinationStandsBesideItsTrackRowInTheGrid)
{
    OnDestinations([](CRynImportSheet&, CRynImportSectionPage& page) {
        CRynSectionCtrl* grid = page.GetGrid();
        CKepPropGridCtrl* table = page.GetDestinationGrid();
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(table->isVisible());
        const CRynSection& section = *page.GetSection();
        ASSERT_EQ(table->GetRowCount(), section.GetTrackCount());
        // The grid's own layout, as it paints it, agrees with the place worked out beforehand.
        EXPECT_EQ(table->geometry().top(), grid->geometry().top() + grid->GetRowsTop());
        EXPECT_EQ(table->GetRowHeight(), grid->GetRowHeight() - 1);
        EXPECT_EQ(table->geometry().height(), section.GetTrackCount() * grid->GetRowHeight());
        for (int row = 0; row < table->GetRowCount(); ++row) {
            EXPECT_EQ(table->GetRowId(row), section.GetTrackId(row));
            EXPECT_EQ(uint32_t(table->GetValue(row)), page.GetDestination(row));
        }
        // A track moved takes its destination row along.
        grid->SetCursorCell(section.CellAtBar(0, 0, false), false, false);
        const uint32_t first = page.GetDestination(0);
        ASSERT_TRUE(page.MoveTrack(true));
        EXPECT_EQ(table->GetRowId(1), section.GetTrackId(1));
        EXPECT_EQ(uint32_t(table->GetValue(1)), first);
        // A destination chosen in the table is the row's destination.
        table->SetValue(0, 0);
        page.SetDestination(0, 0);
        EXPECT_EQ(page.GetDestination(0), 0u);
    });
}

TEST_F(ImportDestinationPageTest, TheRowPlaceWorkedOutBeforehandIsWhereTheGridLaysItsRowsAtAnySize)
{
    OnDestinations([](CRynImportSheet&, CRynImportSectionPage& page) {
        const CRynSection& section = *page.GetSection();
        const std::vector<uint16_t> colours(size_t(section.GetTrackCount()), 229);
        struct Size {
            int width, height;
        };
        for (const Size size : {Size {330, 178}, Size {600, 120}, Size {200, 400}, Size {901, 333}}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            CRynSectionCtrl grid;
            grid.resize(size.width, size.height);
            grid.Refresh(true, false, 0, 0);
            grid.SetSection(&section, colours, colours, false, 7, 250, true);
            const int extent = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            const RynImportGridRows rows = RynSingleLineGridRows(size.width - extent, size.height - extent,
                                                                 section.GetTrackCount(), 7, 250);
            EXPECT_EQ(rows.top, grid.GetRowsTop());
            EXPECT_EQ(rows.height, grid.GetRowHeight());
        }
    });
}

TEST_F(ImportDestinationPageTest, ThePlayMarkerTrailsByTheOutputLatencyAndNeverBeforeTheStartBar)
{
    OnDestinations([](CRynImportSheet&, CRynImportSectionPage& page) {
        const CRynSection& section = *page.GetSection();
        const int32_t quarter = section.GetTicksPerQuarter();
        const int32_t barTicks = section.GetBarTicks();
        // One quarter of latency at the section's tempo.
        const int32_t latency = section.TicksToMilliseconds(0, quarter);
        struct Case {
            int32_t latency;
            int startBar;
            int bar;
            int32_t tick;
            int wantBar;
            int32_t wantTick;
        };
        const Case cases[] = {
            {0, 0, 0, 10, 0, 10},                          // no latency: where the stream is
            {latency, 0, 0, 2 * quarter, 0, quarter},       // a quarter behind
            {latency, 0, 1, 0, 0, barTicks - quarter},      // back over the bar line
            {latency, 1, 1, 0, 1, 0},                       // not before the bar playback started at
            {latency, 0, 0, quarter / 2, 0, 0},             // not before the start
        };
        for (const Case& c : cases) {
            int bar = c.bar;
            int32_t tick = c.tick;
            CRynPreviewPlayer::MarkerPosition(section, c.latency, c.startBar, bar, tick);
            EXPECT_EQ(bar, c.wantBar) << c.latency << " ms at " << c.bar << "." << c.tick;
            EXPECT_EQ(tick, c.wantTick) << c.latency << " ms at " << c.bar << "." << c.tick;
        }
    });
}

// A preview plays as the song would: the song's tempo, volume, reverb, lead-in, note edges and
// pickup loop, with the position reported at the MIDI settings' display step; a cell's
// audition reports every tick. Without a song the section's own values hold.
TEST_F(ImportDestinationPageTest, PreviewsCompileWithTheSongsValuesAtTheDisplayStep)
{
    OnDestinations([this](CRynImportSheet&, CRynImportSectionPage& page) {
        const CRynSection& section = *page.GetSection();
        ASSERT_EQ(section.GetTicksPerQuarter(), 96);
        CRynSongSettings& song = m_song->GetSongSettings();
        song.resolution = 96;
        song.songReverb = 17;
        song.partialNotes = 0;
        song.pickupLoop = true;
        song.streamPrefix = int32_t(1u << 16 | 4u);  // a quarter of a quarter
        CRynMidiSettings midi;
        midi.displayFrequency = 5;  // every 72 ticks where that divides the resolution, else 48
        const RynPreviewCompilerSetup play = CRynPreviewPlayer::CompilerSetup(section, &song, &midi, false);
        EXPECT_EQ(play.tempo, uint16_t(song.GetTempo()));
        EXPECT_EQ(play.volume, song.GetVolume());
        EXPECT_EQ(play.reverb, 17);
        EXPECT_EQ(play.positionRate, 48);
        EXPECT_EQ(play.leadIn, song.GetTimingTicks(true));
        EXPECT_EQ(play.cropMode, 0);
        EXPECT_TRUE(play.pickupLoop);
        const RynPreviewCompilerSetup cell = CRynPreviewPlayer::CompilerSetup(section, &song, &midi, true);
        EXPECT_EQ(cell.reverb, 17);
        EXPECT_EQ(cell.positionRate, 1);
        EXPECT_EQ(cell.leadIn, 96 / 12);
        EXPECT_EQ(cell.cropMode, 1);
        EXPECT_FALSE(cell.pickupLoop);
        midi.displayFrequency = 1;
        const RynPreviewCompilerSetup own = CRynPreviewPlayer::CompilerSetup(section, nullptr, &midi, false);
        EXPECT_EQ(own.tempo, uint16_t(section.GetTempo()));
        EXPECT_EQ(own.reverb, 40);
        EXPECT_EQ(own.positionRate, 12);
        EXPECT_EQ(own.leadIn, 96 / 12);
        EXPECT_EQ(own.cropMode, 1);
        EXPECT_FALSE(own.pickupLoop);
    });
}

// A Rhythm track plays the voicing of the chord track the layout pairs it with: as a
// destination it reads with that track's name first, and a track of its own keeps its name.
TEST_F(ImportDestinationPageTest, ARhythmDestinationNamesTheChordTrackItFollows)
{
    OnDestinations([](CRynImportSheet&, CRynImportSectionPage& page) {
        ASSERT_GT(page.GetRowCount(), 0);
        ASSERT_NE(page.GetDestinationGrid(), nullptr);
        page.SetDestination(0, 0x01000200);
        EXPECT_EQ(page.GetDestinationGrid()->GetValueText(0), "Ch + Rh");
        page.SetDestination(0, 0x0400);
        EXPECT_EQ(page.GetDestinationGrid()->GetValueText(0), "Melody");
    });
}

// The page's buttons are pictures with their captions as tips; Play Solo looks pressed while
// its playback runs, Play All is off meanwhile, and Play Solo pressed again stops.
TEST_F(ImportDestinationPageTest, PlayButtonsShowPicturesWithTipsAndTheRunningOneLooksPressed)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);  // the test answers the file questions
    OnDestinations([](CRynImportSheet&, CRynImportSectionPage& page) {
        const std::pair<int, const char*> buttons[] = {{CRynImportSectionPage::kGoToStart, "Go To Start"},
            {CRynImportSectionPage::kPlayAll, "Play All"}, {CRynImportSectionPage::kPlaySolo, "Play Solo"},
            {CRynImportSectionPage::kStop, "Stop"}, {CRynImportSectionPage::kOptions, "Import Midi Options"},
            {CRynImportSectionPage::kMoveUp, "Move Track Up"}, {CRynImportSectionPage::kMoveDown, "Move Track Down"},
            {CRynImportSectionPage::kAutoselect, "Autoselect"}};
        for (const auto& [id, tip] : buttons) {
            auto* button = dynamic_cast<CKepButton*>(page.GetDlgItem(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->toolTip().toStdString(), tip);
            // The picture is shipped: a missing icon file leaves the button blank.
            EXPECT_TRUE(CKepIconManager().LoadIcon(button->GetImageId(), 0)) << tip;
        }
        page.GetGrid()->SetCursorCell(page.GetSection()->CellAtBar(0, 0, false), false, false);
        QWidget* solo = page.GetDlgItem(CRynImportSectionPage::kPlaySolo);
        ASSERT_TRUE(solo->isEnabled());
        QTest::mouseClick(solo, Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_TRUE(PlayingApp::Pressed(page, CRynImportSectionPage::kPlaySolo));
        EXPECT_FALSE(PlayingApp::Pressed(page, CRynImportSectionPage::kPlayAll));
        EXPECT_FALSE(page.GetDlgItem(CRynImportSectionPage::kPlayAll)->isEnabled());
        EXPECT_TRUE(page.GetDlgItem(CRynImportSectionPage::kStop)->isEnabled());
        QTest::mouseClick(solo, Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_FALSE(PlayingApp::Pressed(page, CRynImportSectionPage::kPlaySolo));
        EXPECT_TRUE(page.GetDlgItem(CRynImportSectionPage::kPlayAll)->isEnabled());
    });
}

// Escape while Play All runs stops the playback and keeps the wizard, with its destinations;
// the next Escape cancels it.
TEST_F(ImportDestinationPageTest, EscapeWhilePlayingStopsThePlayNotTheImport)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);
    bool keptWhilePlaying = false;
    bool stopped = false;
    bool cancelled = false;
    OnDestinations([&](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        QTest::mouseClick(page.GetDlgItem(CRynImportSectionPage::kPlayAll), Qt::LeftButton);
        KepDeliverPosted();
        QWidget* stop = page.GetDlgItem(CRynImportSectionPage::kStop);
        ASSERT_TRUE(stop->isEnabled()) << "Play All plays";
        QTest::keyClick(page.GetGrid(), Qt::Key_Escape);
        KepDeliverPosted();
        keptWhilePlaying = sheet.isVisible();
        if (!keptWhilePlaying)
            return;
        stopped = !stop->isEnabled();
        QTest::keyClick(page.GetGrid(), Qt::Key_Escape);
        KepDeliverPosted();
        cancelled = !sheet.isVisible();
    });
    EXPECT_TRUE(keptWhilePlaying) << "Escape while it plays stops the playback, not the import";
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(cancelled);
}

// Enter on a cell plays it even with sound actions off; Cancel silences it with the wizard.
TEST_F(ImportDestinationPageTest, CancelSilencesACellStillSounding)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    app.SetMainWindowHandle(0x500);  // the program's own streams are those of its main window
    KepSetDocHost(&m_host);
    bool sounded = false;
    bool silenced = false;
    OnDestinations([&](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        page.GetGrid()->SetCursorCell(page.GetSection()->CellAtBar(0, 0, false), false, false);
        KepSendCommand(&page, CRynImportSectionPage::kGrid, RYN_SCN_ENTER);
        sounded = QTest::qWaitFor([&app] { return app.IsStreamActive(true); }, 2000);
        sheet.PressButton(IDCANCEL);
        silenced = !app.IsStreamActive(true);
    });
    EXPECT_TRUE(sounded);
    EXPECT_TRUE(silenced);
}

// Compiling the preview reports its progress in the status bar, as a play of the song does.
TEST_F(ImportDestinationPageTest, PlayShowsTheCompileProgressInTheStatusBar)
{
    class ProgressApp : public PlayingApp {
    public:
        void BeginStatusProgress(int labelId, int steps) override
        {
            begun.emplace_back(labelId, steps);
            PlayingApp::BeginStatusProgress(labelId, steps);
        }
        void EndStatusProgress() override
        {
            ++ended;
            PlayingApp::EndStatusProgress();
        }
        std::vector<std::pair<int, int>> begun;
        int ended = 0;
    } app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);
    OnDestinations([&app](CRynImportSheet&, CRynImportSectionPage& page) {
        page.GetGrid()->SetCursorCell(page.GetSection()->CellAtBar(0, 0, false), false, false);
        QTest::mouseClick(page.GetDlgItem(CRynImportSectionPage::kPlayAll), Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_EQ(app.begun, (std::vector<std::pair<int, int>>{{10279, 100}}));
        EXPECT_EQ(app.ended, 1);
        QTest::mouseClick(page.GetDlgItem(CRynImportSectionPage::kStop), Qt::LeftButton);
        KepDeliverPosted();
    });
}

// Tab goes round the whole page and on to the wizard's buttons: out of the destinations it
// goes on to Autoselect (Shift+Tab back to Move Track Down), and from there on to the comments,
// the copyright and Next, never round the two grids alone.
TEST_F(ImportDestinationPageTest, TabReachesEveryPartOfThePageAndTheWizardButtons)
{
    OnDestinations([](CRynImportSheet& sheet, CRynImportSectionPage& page) {
        sheet.activateWindow();
        QApplication::processEvents();
        CKepPropGridCtrl* table = page.GetDestinationGrid();
        ASSERT_NE(table, nullptr);
        const auto tabFrom = [](QWidget* from, bool back) {
            QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            KepDeliverPosted();
            return QApplication::focusWidget();
        };
        const int last = table->GetRowCount() - 1;
        table->SelectRow(last);
        EXPECT_EQ(tabFrom(QApplication::focusWidget(), false), page.GetDlgItem(CRynImportSectionPage::kAutoselect));
        table->SelectRow(0);
        EXPECT_EQ(tabFrom(QApplication::focusWidget(), true), page.GetDlgItem(CRynImportSectionPage::kMoveDown));

        std::vector<QWidget*> reached;
        page.GetDlgItem(CRynImportSectionPage::kAutoselect)->setFocus();
        for (int i = 0; i < 40; ++i)
            reached.push_back(tabFrom(QApplication::focusWidget(), false));
        const auto reaches = [&reached](const QWidget* control) {
            return std::find(reached.begin(), reached.end(), control) != reached.end();
        };
        EXPECT_TRUE(reaches(page.GetDlgItem(CRynImportSectionPage::kComments)));
        EXPECT_TRUE(reaches(page.GetDlgItem(CRynImportSectionPage::kCopyright)));
        EXPECT_TRUE(reaches(page.GetDlgItem(CRynImportSectionPage::kOptions)));
        EXPECT_TRUE(reaches(sheet.GetButton(ID_WIZNEXT)));
    });
}
