// The song in the main window: the Mixer view's grid, mixer and transport bar, chords typed
// into cells, and undo and redo of those edits.
#include "tests/app/shell/SongViewHarness.h"

#include "GoldenImage.h"
#include "framework/controls/KepKnobCtrl.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/grid/drawer/RynSectionDrawer.h"
#include "music/services/RynStyleManager.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynSectionMixerZone.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynTransportBar.h"
#include "platform/ui/VrxApp.h"
#include "tests/app/shell/ModalDialogWatch.h"

#include <QClipboard>
#include <QComboBox>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>

#include <filesystem>
#include <functional>

namespace {

using songview::SongViewTest;

uint32_t PatternAt(const CRynSection& section, int track, int bar)
{
    const RynCell cell = section.CellAtBar(track, bar, false);
    const CRynSegment* segment = section.GetSegment(track, cell.segment);
    return segment != nullptr ? segment->GetPattern() : 0;
}

int BassAt(const CRynSection& section, int track, int bar)
{
    const RynCell cell = section.CellAtBar(track, bar, false);
    const auto* chord = dynamic_cast<const CRynChordSegment*>(section.GetSegment(track, cell.segment));
    return chord != nullptr ? chord->GetBass() : -1;
}

// A song-view test leaves the sound service as the program sets it up, not pointing at its
// own SoundFont, which goes with its folder: a later test in the process renders and plays
// with the program's own.
TEST(SongViewHarnessTest, LeavesTheProgramsOwnSoundServiceSetUp)
{
    struct Run : SongViewTest {
        void TestBody() override {}
        void Once()
        {
            SetUp();
            Start();
            EXPECT_EQ(Vrm_Session().Config().soundFont, soundFont_);
            TearDown();
        }
    } run;
    run.Once();
    EXPECT_EQ(Vrm_Session().Config().soundFont, VrmConfig{}.soundFont);
    EXPECT_TRUE(Vrm_Session().Config() == VrmConfig{});
}

TEST_F(SongViewTest, TheMixerViewShowsTheOpenedSongInTheGridBesideTheMixer)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    EXPECT_EQ(view.GetCurrentKey(), 201);
    EXPECT_EQ(view.GetCurrentZoneObject(), view.GetMixerZone());
    ASSERT_TRUE(Grid().HasSection());
    EXPECT_EQ(Grid().GetSectionId(), Section().GetDescriptor().id);
    EXPECT_EQ(Section().GetTrackCount(), 8);
    EXPECT_EQ(Section().GetBarCount(), 10);
    EXPECT_EQ(Section().GetBarArray().GetTimeSig(4), 0x0304);
    EXPECT_TRUE(Grid().isVisible());
    EXPECT_TRUE(view.GetMixerPanel()->isVisible());
    EXPECT_TRUE(view.GetTransportBar()->isVisible());
    // The children keep the ids other windows address them by.
    EXPECT_EQ(Grid().GetDlgCtrlID(), 1);
    EXPECT_EQ(view.GetMixerPanel()->GetDlgCtrlID(), 14);
    EXPECT_EQ(view.GetTransportBar()->GetDlgCtrlID(), 15);
    // One strip for each track that makes notes, in the song's order.
    std::vector<std::string> strips;
    for (int i = 0; i < view.GetMixerPanel()->GetStripCount(); ++i)
        strips.push_back(view.GetMixerPanel()->GetStrip(i).name);
    EXPECT_EQ(strips, (std::vector<std::string>{"Melody", "Riff", "Rhythm", "Bass", "Drums"}));
    // The transport bar shows the cursor's place once the window is idle.
    view.GetTransportBar()->OnUpdateControls();
    EXPECT_EQ(view.GetTransportBar()->GetLocationText(), "1|B|1|B|000");
    // The status bar: the zone, the bar, the marker in force (its text as it stands) and the resolution.
    std::vector<std::string> texts;
    std::vector<uint32_t> commands;
    view.GetStatusPanes(texts, commands);
    EXPECT_EQ(texts, (std::vector<std::string>{"Mixer", "Bar 1", "Verse", "Tpq=144"}));
    EXPECT_EQ(commands, (std::vector<uint32_t>{0, 59816, 59817, 0}));
    Grid().SetSelection(Section().CellAtBar(0, 5, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    view.GetStatusPanes(texts, commands);
    EXPECT_EQ(texts[1], "Bar 6");
    EXPECT_EQ(texts[2], "Chorus <b>&&amp;</b>");
    EXPECT_EQ(view.GetTransportBar()->GetLocationText(), "6|B|1|B|000");
}

// The bars' controls take the small interface font; one a bar gives its own font keeps it.
TEST_F(SongViewTest, BarControlsTakeTheSmallInterfaceFont)
{
    Start();
    const qreal small = VrxGetAppFont(false, false).pointSizeF();
    ASSERT_EQ(small, 8.5);
    CRynSegmentBar* segment = View().GetSegmentBar();
    ASSERT_NE(segment, nullptr);
    for (const int id : {CRynSegmentBar::kHZoomListId, CRynSegmentBar::kVZoomListId, CRynSegmentBar::kGridListId}) {
        const QWidget* list = segment->GetList(id);
        ASSERT_NE(list, nullptr) << id;
        EXPECT_EQ(list->font().pointSizeF(), small) << id;
    }
    EXPECT_EQ(View().GetTransportBar()->GetStyleList()->font().pointSizeF(), VrxGetAppFont(true, false).pointSizeF());
}

TEST_F(SongViewTest, TheGridButtonsWearTheColourSchemeFromTheStart)
{
    Start();
    const int scheme = app_->GetGeneralItem(108, 0);
    ASSERT_NE(scheme, 0) << "the default scheme is a coloured one";
    const CRynSectionCtrl* grid = View().GetGrid();
    for (int id : {CRynSectionCtrl::kChooserId, CRynSectionCtrl::kEditButtonId}) {
        const auto* button = dynamic_cast<const CKepCtrl*>(KepGetDlgItem(grid, id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetColorScheme(), scheme) << id;
    }
}

TEST_F(SongViewTest, MixerViewPictureAt100And200Percent)
{
    Start();
    OpenFixtureSong();
    View().GetTransportBar()->OnUpdateControls();
    (void)WaitFor([&] { return View().size() == GoldenSize("../app/song_view"); }, 10000);
    EXPECT_TRUE(MatchesGolden(View().grab().toImage(), "../app/song_view", 24, 900));
    const QImage doubled = Grid().RenderImage(2.0);
    EXPECT_EQ(doubled.size(), Grid().size() * 2);
    EXPECT_TRUE(MatchesGolden(doubled, "../app/song_view_grid_2x", 24, 3600));
}

TEST_F(SongViewTest, TypedChordsChangeTheirCellsAndUndoGivesTheSongBackByteForByte)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const std::string textBefore = songview::SectionText(section);
    ASSERT_TRUE(Song().DoSaveAs(Path("before.vrs")));
    const std::vector<char> bytesBefore = songview::FileBytes(Path("before.vrs"));

    Grid().SetSelection(section.CellAtBar(chords, 4, false), kRynNoneCellRange, false);
    for (const char* name : {"C", "Am7", "F/A", "G7sus4"}) {
        QTest::keyClicks(&Grid(), name);
        QTest::keyClick(&Grid(), Qt::Key_Return);
        KepDeliverPosted();
        QTest::keyClick(&Grid(), Qt::Key_Right);
        KepDeliverPosted();
    }
    EXPECT_EQ(PatternAt(section, chords, 4), 0x89000001u);
    EXPECT_EQ(PatternAt(section, chords, 5), 0x9120000Au);
    EXPECT_EQ(PatternAt(section, chords, 6), 0x89000006u);
    EXPECT_EQ(BassAt(section, chords, 6), 57);
    EXPECT_EQ(PatternAt(section, chords, 7), 0x85200008u);
    EXPECT_TRUE(Song().IsModified());
    const std::string textAfter = songview::SectionText(section);

    // A name that names nothing says so and changes nothing.
    app_->boxes.clear();
    QTest::keyClicks(&Grid(), "H7");
    QTest::keyClick(&Grid(), Qt::Key_Return);
    KepDeliverPosted();
    ASSERT_EQ(app_->boxes.size(), 1u);
    EXPECT_NE(app_->boxes[0].find("\"H7\""), std::string::npos) << app_->boxes[0];
    QTest::keyClick(&Grid(), Qt::Key_Escape);
    EXPECT_EQ(songview::SectionText(section), textAfter);

    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(Enabled(57643)) << step;
        EXPECT_TRUE(Command(57643));
    }
    EXPECT_FALSE(Enabled(57643));
    EXPECT_EQ(songview::SectionText(Section()), textBefore);
    ASSERT_TRUE(Song().DoSaveAs(Path("undone.vrs")));
    EXPECT_EQ(songview::FileBytes(Path("undone.vrs")), bytesBefore);

    for (int step = 0; step < 4; ++step)
        EXPECT_TRUE(Command(57644));
    EXPECT_EQ(songview::SectionText(Section()), textAfter);
}

// However the cursor leaves a cell a chord was typed into (Tab, an arrow, Home, a click on
// another cell, or the focus going elsewhere), the chord goes into that cell, also when the
// program takes its notifications only after the whole run was typed.
TEST_F(SongViewTest, ATypedChordGoesIntoTheCellItWasTypedInWhicheverWayTheCursorLeaves)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const auto clickBar = [&](int bar) {
        const KepRect cell = Grid().GetDrawer().GetSegmentCellRect(section.CellAtBar(chords, bar, false));
        QTest::mouseClick(&Grid(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left + 4 - Grid().GetScrollX(), cell.top + 4 - Grid().GetScrollY()));
    };
    struct Leave {
        const char* name;
        uint32_t pattern;
        std::function<void()> leave;
    };
    const std::vector<Leave> run{
        {"C", 0x89000001, [&] { QTest::keyClick(&Grid(), Qt::Key_Tab); }},
        {"Am7", 0x9120000A, [&] { QTest::keyClick(&Grid(), Qt::Key_Right); }},
        {"G7sus4", 0x85200008, [&] { clickBar(7); }},
        {"F", 0x89000006, [&] { QTest::keyClick(&Grid(), Qt::Key_Home); }},
    };
    for (const bool deliverEach : {true, false}) {
        SCOPED_TRACE(deliverEach ? "notifications handled after each key" : "notifications handled after the run");
        Grid().SetSelection(section.CellAtBar(chords, 4, false), kRynNoneCellRange, false);
        KepDeliverPosted();
        for (const Leave& step : run) {
            QTest::keyClicks(&Grid(), step.name);
            step.leave();
            if (deliverEach)
                KepDeliverPosted();
        }
        KepDeliverPosted();
        EXPECT_EQ(PatternAt(section, chords, 4), 0x89000001u);
        EXPECT_EQ(PatternAt(section, chords, 5), 0x9120000Au);
        EXPECT_EQ(PatternAt(section, chords, 6), 0x85200008u);
        EXPECT_EQ(PatternAt(section, chords, 7), 0x89000006u);

        // The focus leaving the grid takes the name typed last.
        Grid().SetSelection(section.CellAtBar(chords, 0, false), kRynNoneCellRange, false);
        QTest::keyClicks(&Grid(), "Bbm");
        QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&Grid(), &away);
        KepDeliverPosted();
        EXPECT_EQ(PatternAt(section, chords, 0), 0x9100000Bu);
        for (int step = 0; step < 5; ++step)
            ASSERT_TRUE(Command(57643)) << "one undo step per chord";
    }
}

TEST_F(SongViewTest, TheMixerLevelAndPanAreOneUndoStepEach)
{
    Start();
    OpenFixtureSong();
    CRynMixerPanel& panel = *View().GetMixerPanel();
    const auto partValue = [this](uint16_t trackId, uint32_t kind) {
        const RynPartRecord* part = Song().GetSongSettings().GetParts().Lookup(trackId);
        const CKepEventKernel* event = part != nullptr ? part->controllerState.Find(kind) : nullptr;
        return event != nullptr ? int(event->GetWord(0)) : -1;
    };
    const uint16_t melody = panel.GetStrip(0).trackId;
    ASSERT_EQ(melody, 0x0400);
    const int level = partValue(melody, 0x20010B07);
    const int pan = partValue(melody, 0x20010B0A);
    auto* slider = dynamic_cast<CKepSliderCtrl*>(KepGetDlgItem(&panel, CRynMixerPanel::kLevelId));
    auto* knob = dynamic_cast<CKepKnobCtrl*>(KepGetDlgItem(&panel, CRynMixerPanel::kPanId));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(knob, nullptr);
    // A drag: several moves, gathered into one change.
    for (int position : {90, 100, 127}) {
        slider->SetPos(position);
        KepPostNotify(slider, KEP_SN_CHANGING);
        KepDeliverPosted();
    }
    knob->SetPos(20);
    KepPostNotify(knob, KEP_KN_CHANGED);
    KepDeliverPosted();
    ASSERT_TRUE(WaitFor([&] { return partValue(melody, 0x20010B0A) == 20 * 129; }, 30000));
    EXPECT_EQ(partValue(melody, 0x20010B07), 16383);
    EXPECT_TRUE(Enabled(57643));
    EXPECT_TRUE(Command(57643));
    EXPECT_EQ(partValue(melody, 0x20010B0A), pan) << "the pan is one step";
    EXPECT_EQ(partValue(melody, 0x20010B07), 16383);
    EXPECT_TRUE(Command(57643));
    EXPECT_EQ(partValue(melody, 0x20010B07), level) << "the level is one step";
    EXPECT_FALSE(Enabled(57643));
    // The panel shows the values undo gave back.
    KepDeliverPosted();
    EXPECT_EQ(panel.GetStrip(0).level, level);
    EXPECT_EQ(slider->GetPos(), CRynMixerPanel::ValueToPosition(uint16_t(level)));
}

// A strip's Setup button opens the track's sheet ready to test the bar under the grid's cursor.
TEST_F(SongViewTest, TheMixerStripSetupSheetTestsTheCursorBar)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    CRynMixerPanel& panel = *View().GetMixerPanel();
    ASSERT_EQ(panel.GetStrip(0).trackId, 0x0400);
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 2, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    QWidget* setup = KepGetDlgItem(&panel, CRynMixerPanel::kSetupId);
    ASSERT_NE(setup, nullptr);
    bool reached = false;
    std::vector<bool> enabled;
    songview::WhenShown<CRynPartSetupSheet>([&](CRynPartSetupSheet& sheet) {
        CRynPartSetupPage* page = sheet.GetSetupPage();
        for (int i = 0; page != nullptr && i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i) == page)
                sheet.SetActivePage(i);
        KepDeliverPosted();
        if (page != nullptr)
            for (int id : {CRynPartSetupPage::kTestBar, CRynPartSetupPage::kTestBarSolo})
                enabled.push_back(page->GetDlgItem(id) != nullptr && page->GetDlgItem(id)->isEnabled());
        sheet.PressButton(IDCANCEL);
    }, reached);
    QTest::mouseClick(setup, Qt::LeftButton, {}, setup->rect().center());
    ASSERT_TRUE(reached);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true})) << "Test Bar and Test Bar Solo";
}

TEST_F(SongViewTest, ClearMuteAndMetronomeAreUndoableSteps)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const int melody = section.FindTrack(0x0400);
    const std::string text = songview::SectionText(section);

    Grid().SetSelection(section.CellAtBar(chords, 1, false), kRynNoneCellRange, false);
    EXPECT_TRUE(Command(57632));
    EXPECT_NE(PatternAt(section, chords, 1), 0x89000006u);
    EXPECT_TRUE(Command(57643));
    EXPECT_EQ(songview::SectionText(section), text);

    Grid().SetSelection(section.CellAtBar(melody, 0, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    ASSERT_TRUE(Enabled(59937));
    EXPECT_TRUE(Command(59937));
    EXPECT_TRUE(Song().IsPartMuted(0x0400));
    EXPECT_TRUE(View().GetMixerPanel()->GetStrip(0).muted) << "the mixer shows the mute";
    const bool metronome = Song().GetSongSettings().metronome;
    EXPECT_TRUE(Command(59912));
    EXPECT_NE(Song().GetSongSettings().metronome, metronome);
    EXPECT_TRUE(Command(57643));
    EXPECT_EQ(Song().GetSongSettings().metronome, metronome);
    EXPECT_TRUE(Command(57643));
    EXPECT_FALSE(Song().IsPartMuted(0x0400));
    EXPECT_FALSE(View().GetMixerPanel()->GetStrip(0).muted);
    // The lyrics make no notes: nothing to mute there.
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0600), 0, false), kRynNoneCellRange, false);
    EXPECT_FALSE(Enabled(59937));
}

TEST_F(SongViewTest, SongCommandsWithoutTheirDialogsAreDisabled)
{
    Start();
    OpenFixtureSong();
    QGuiApplication::clipboard()->clear();
    for (int id : {57637, 57639, 59818, 59948, 59969})
        EXPECT_FALSE(Enabled(id)) << id;
    // Paste and its choices wait for cells on the clipboard.
    ASSERT_TRUE(Command(57634));
    for (int id : {57637, 57639})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {57632, 57634, 57642, 59808, 59812, 59900, 59904, 59912, 59916, 60032, 60037, 60040, 59811, 59815,
                   59816, 59817, 59907, 59908, 59909, 59910, 59911, 59913, 59914, 59920, 59939, 59940, 59941, 59942, 59943,
                   59944, 59945, 59947, 59968})
        EXPECT_TRUE(Enabled(id)) << id;
    // Idle: nothing to pause or stop.
    EXPECT_FALSE(Enabled(59905));
    EXPECT_FALSE(Enabled(59906));
}

// A range taken along when the user leaves the song's zones belongs to that song: after another
// song with fewer tracks is opened, coming back keeps no range outside the new song.
TEST_F(SongViewTest, ARangeKeptWhileAnotherSongOpensIsGivenUpWhenItDoesNotFit)
{
    Start();
    OpenFixtureSong();
    CRynSection& before = Section();
    ASSERT_EQ(before.GetTrackCount(), 8);
    Grid().SetSelection(before.CellAtBar(0, 0, false), before.MakeCellRange(KEP_NONE, 0, 3), true);
    ASSERT_EQ(Grid().GetSelection().lastTrack, 7);
    View().SelectEntryByKey(101, true);
    KepDeliverPosted();
    ASSERT_TRUE(Command(kKepCmdFileNew));
    KepDeliverPosted();
    const CRynSection& after = Section();
    ASSERT_LT(after.GetTrackCount(), 8);
    View().SelectEntryByKey(201, true);
    KepDeliverPosted();

    const RynCellRange range = Grid().GetSelection();
    EXPECT_GE(range.firstTrack, 0);
    EXPECT_LT(range.lastTrack, after.GetTrackCount());
    EXPECT_LE(range.lastPosition, after.GetLength());
    // Join and Split test the selection as their menu items are brought up to date.
    for (int id : {59970, 59971})
        (void)Enabled(id);
}

} // namespace

// The song grid's section markers show a substyle that none of the song's styles offers in
// grey, and one that every style offers in the substyle colour.
namespace gridsubstyles {

using songview::SongViewTest;

constexpr uint16_t kSubstyleElement = 224;

// The colour of the frame of the substyle box at the start of the bar's marker strip.
QColor SubstyleFrameColour(const CRynSectionCtrl& grid, const QImage& picture, int bar)
{
    const KepRect strip = grid.GetDrawer().GetMarkerRect(bar);
    const int32_t h = strip.Height();
    const int x = strip.left + h / 8 - grid.GetScrollX();
    const int y = strip.top + h / 8 + 1 - grid.GetScrollY();
    EXPECT_TRUE(picture.rect().contains(x, y)) << "bar " << bar << " is in sight";
    return picture.pixelColor(x, y);
}

QColor ToQColor(KepColor colour)
{
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

TEST_F(SongViewTest, SubstylesNoStyleOfTheSongOffersAreGreyInTheGrid)
{
    Start();
    // A library of one style, which has substyles A and B.
    const std::filesystem::path styles = Path("Styles");
    std::filesystem::create_directories(styles);
    std::filesystem::copy_file(std::string(KES_TEST_DATA) + "/compiler/Beat.vry", styles / "Beat.vry");
    CRynStyleManager& library = *app_->GetStyleManager();
    library.SetFolder(styles.string());
    library.Refresh();
    ASSERT_NE(library.GetStyle("Beat"), nullptr);
    OpenFixtureSong();

    CRynSongSettings& settings = Song().GetSongSettings();
    const_cast<RynPartRecord*>(settings.GetParts().Lookup(0x0200))->styleName = "Beat";
    CRynSection& section = Section();
    const_cast<RynPartRecord*>(section.GetParts().Lookup(0x0200))->styleName = "Beat";
    CRynSegmentEvent marker;
    section.SetBarControl(0, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(2, 0, 0, "Verse"));
    section.SetBarControl(2, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(3, 0, 0, "Bridge"));
    section.SetBarControl(4, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(16, 0, 0, "Chorus"));
    View().ShowSongSection(false);
    KepDeliverPosted();

    CRynSectionCtrl& grid = Grid();
    const QImage picture = grid.grab().toImage();
    const KepColor colour = app_->GetSettingsStore()->GetDisplaySettings()->GetColor(kSubstyleElement);
    EXPECT_EQ(SubstyleFrameColour(grid, picture, 0), ToQColor(colour)) << "B is offered";
    EXPECT_EQ(SubstyleFrameColour(grid, picture, 2), ToQColor(GrayColor(colour))) << "C is not";
    EXPECT_EQ(SubstyleFrameColour(grid, picture, 4), ToQColor(colour)) << "X is never grey";
}

} // namespace gridsubstyles
