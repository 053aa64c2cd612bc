// The Tutorials zone in the running program: the tree and page, the status panes, the
// Tutorials commands, the bookmark, and a hot spot's sound reaching the MIDI output.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/printpages/KepReportModeDlg.h"
#include "app/shell/PrintingSheet.h"
#include "framework/preview/KepPreviewWindow.h"
#include "framework/reports/KepReportManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepTitleSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/tutorials/controls/KepPrintTopicPage.h"
#include "music/tutorials/controls/KepTopicReport.h"
#include "music/tutorials/controls/KepTopicCtrl.h"
#include "music/tutorials/controls/KepTopicTreeCtrl.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "music/views/KepTopicBar.h"
#include "music/views/KepTutorialsZone.h"
#include "framework/controls/KepButton.h"
#include "framework/frame/KepButtonBar.h"
#include "platform/audio/WavePlayer.h"
#include "platform/vrtheory/KepTheoryLibrary.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

namespace {
constexpr int kShowTutorials = 60676;
constexpr int kPriorTopic = 58464;
constexpr int kNextTopic = 58465;
constexpr int kCollapseAll = 58468;
constexpr int kExpandAll = 58469;
constexpr int kCancelSound = 58470;
constexpr int kBookmark = 58471;
constexpr uint16_t kBookmarkSwitch = 109;
constexpr uint16_t kBookmarkTopic = 110;
constexpr int kNoMidiOutput = 6263;

std::vector<std::vector<uint8_t>> TutorialNotesOn(const std::vector<songview::Timed>& messages)
{
    std::vector<std::vector<uint8_t>> notes;
    for (const songview::Timed& m : messages) {
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
            notes.push_back(m.bytes);
    }
    return notes;
}

// The program reads its tutorials once, whichever test of the binary shows the zone first:
// the built library is made findable before any test runs.
[[maybe_unused]] const bool kLibraryFolderSet = [] {
    KepSetTheoryLibraryFolder(KES_THEORY_FOLDER);
    return true;
}();

class TutorialsZoneTest : public songview::SongViewTest {
protected:
    CKepTutorialsZone& Zone() const { return *View().GetTutorialsZone(); }
    int32_t Hidden(uint16_t item) const { return app_->GetSettingsStore()->GetHiddenSettings()->GetItem(item); }
    std::vector<std::string> Panes() const
    {
        std::vector<std::string> texts;
        std::vector<uint32_t> ids;
        Zone().GetStatusPanes(texts, ids);
        return texts;
    }
};
} // namespace

TEST_F(TutorialsZoneTest, OpensOnTheCoverAndStepsThroughTheTopics)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    const CKepTopicManager& topics = *CKepTutorialsZone::GetTopicManager();
    ASSERT_GT(topics.GetTopicCount(), 40);
    EXPECT_EQ(Zone().GetTree()->GetSelectedTopic(), 0);
    EXPECT_TRUE(Zone().GetTopicDrawer()->IsCoverTopic());
    EXPECT_EQ(Panes()[1], "Topic 1 of " + std::to_string(topics.GetTopicCount()));
    ASSERT_TRUE(Command(kNextTopic));
    KepDeliverPosted();
    EXPECT_EQ(Zone().GetTopicDrawer()->GetTopicNumber(), 1);
    EXPECT_EQ(Panes()[0], "Using the Tutorials");
    EXPECT_EQ(Panes()[1], "Topic 2 of " + std::to_string(topics.GetTopicCount()));
    // Every selection is stored, whether the bookmark is on or not.
    EXPECT_EQ(Hidden(kBookmarkTopic), 1);
    ASSERT_TRUE(Command(kPriorTopic));
    KepDeliverPosted();
    EXPECT_EQ(Zone().GetTopicDrawer()->GetTopicNumber(), 0);
    EXPECT_TRUE(Enabled(kExpandAll));
    EXPECT_FALSE(Enabled(kCollapseAll));
    ASSERT_TRUE(Command(kExpandAll));
    EXPECT_TRUE(Enabled(kCollapseAll));
    // Nothing plays: Cancel Sound is off.
    EXPECT_FALSE(Enabled(kCancelSound));
}

// The tutorials are read once, at start-up: the zone and the sounds page use the application's
// manager, which is there before the Tutorials view is first shown.
TEST_F(TutorialsZoneTest, TheApplicationOwnsTheOneTopicManagerFromStartUp)
{
    Start();
    const CKepTopicManager* owned = app_->GetTopicManager();
    ASSERT_NE(owned, nullptr);
    EXPECT_GT(owned->GetTopicCount(), 40);
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    EXPECT_EQ(CKepTutorialsZone::GetTopicManager(), owned);
}

// The next-topic button below a topic is the program's button picture, green arrow and all.
TEST_F(TutorialsZoneTest, TheNextTopicButtonShowsItsPicture)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    ASSERT_TRUE(Command(kNextTopic));
    KepDeliverPosted();
    CKepTopicCtrl& page = *Zone().GetPage();
    page.resize(600, 4000); // the whole topic and its button in view
    const KepRect button = page.GetNextButton();
    ASSERT_GT(button.Width(), 0);
    const QImage image = page.Render();
    int green = 0;
    for (int y = button.top; y < button.bottom && y < image.height(); ++y)
        for (int x = std::max(0, button.left); x < button.right && x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.green() > 120 && c.red() < 100 && c.blue() < 100)
                ++green;
    EXPECT_GT(green, 10);
}

TEST_F(TutorialsZoneTest, TheBookmarkSwitchDecidesWhereTheNextStartOpens)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    Zone().ShowTopic(304);
    KepDeliverPosted();
    EXPECT_EQ(Hidden(kBookmarkTopic), 304);
    const int32_t before = Hidden(kBookmarkSwitch);
    ASSERT_TRUE(Command(kBookmark));
    EXPECT_EQ(Hidden(kBookmarkSwitch), before == 0 ? 1 : 0);
    if (Hidden(kBookmarkSwitch) == 0) {
        ASSERT_TRUE(Command(kBookmark));
    }
    // With the switch on, the next start opens at the stored topic; off, at the cover.
    EXPECT_EQ(app_->TutorialBookmark(KEP_NONE), 304);
    Zone().Setup(false, app_->TutorialBookmark(KEP_NONE));
    EXPECT_EQ(Zone().GetTree()->GetSelectedTopic(), 304);
    ASSERT_TRUE(Command(kBookmark));
    EXPECT_EQ(app_->TutorialBookmark(KEP_NONE), KEP_NONE);
    Zone().Setup(false, app_->TutorialBookmark(KEP_NONE));
    EXPECT_EQ(Zone().GetTree()->GetSelectedTopic(), 0);
}

TEST_F(TutorialsZoneTest, TheContentsShowPagesForTopicsAndClosedOrOpenBooksForTutorials)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    QIcon page, closed, open, unused;
    ASSERT_TRUE(KepLoadIconResource(5377, page, unused));
    ASSERT_TRUE(KepLoadIconResource(5376, closed, unused));
    ASSERT_TRUE(KepLoadIconResource(5378, open, unused));
    EXPECT_NE(picture(page), picture(closed));
    EXPECT_NE(picture(closed), picture(open));
    CKepTopicTreeCtrl& tree = *Zone().GetTree();
    const CKepTopicManager& topics = *CKepTutorialsZone::GetTopicManager();
    QTreeWidgetItem* chords = tree.GetItem(topics.FindTopic(200));
    ASSERT_NE(chords, nullptr);
    ASSERT_FALSE(chords->isExpanded());
    EXPECT_EQ(picture(chords->icon(0)), picture(closed));
    EXPECT_EQ(picture(tree.GetItem(topics.FindTopic(1))->icon(0)), picture(page));
    tree.SelectTopic(200);
    KepDeliverPosted();
    ASSERT_TRUE(chords->isExpanded());
    EXPECT_EQ(picture(chords->icon(0)), picture(open));
    EXPECT_EQ(picture(tree.GetItem(topics.FindTopic(201))->icon(0)), picture(page));
}

TEST_F(TutorialsZoneTest, AHelpRequestForATopicShowsItInTheTutorialsView)
{
    Start();
    // The welcome box of a start without a file is closed first: a help request over it is refused.
    if (auto* welcome = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        welcome->reject();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    ASSERT_NE(View().GetCurrentZone(), 101);
    EXPECT_TRUE(app_->ShowHelpTopicRequest(304));
    EXPECT_TRUE(WaitFor([this] { return View().GetCurrentZone() == 101; }));
    EXPECT_TRUE(app_->shown.empty());
    EXPECT_EQ(Zone().GetTree()->GetSelectedTopic(), 304);
    EXPECT_EQ(Zone().GetTopicDrawer()->GetTopicNumber(), 304);
}

TEST_F(TutorialsZoneTest, TheBookmarkButtonShowsTheSwitchAfterTheIdlePass)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    CKepButton* button = Zone().GetBar()->GetButton(kBookmark);
    ASSERT_NE(button, nullptr);
    for (const bool on : {true, false}) {
        if ((Hidden(kBookmarkSwitch) != 0) != on) {
            ASSERT_TRUE(Command(kBookmark));
        }
        ASSERT_EQ(Hidden(kBookmarkSwitch) != 0, on);
        app_->OnIdle(0);
        EXPECT_EQ(button->GetCheck(), on);
        EXPECT_TRUE(button->isEnabled());
    }
    // Nothing plays, so the bar shows Cancel Sound greyed.
    EXPECT_FALSE(Zone().GetBar()->GetButton(kCancelSound)->isEnabled());
}

TEST_F(TutorialsZoneTest, AHotSpotPlaysItsNotesThroughTheMidiOutput)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    RecordOutput();
    output_->Clear();
    // The C major chord of "Major and Minor Chords": struck together, then broken upwards.
    Zone().PlaySound(2021);
    ASSERT_TRUE(WaitFor([this] { return TutorialNotesOn(Received()).size() >= 6; }, 30000));
    std::vector<uint8_t> pitches;
    for (const auto& note : TutorialNotesOn(Received()))
        pitches.push_back(note[1]);
    EXPECT_EQ(pitches, (std::vector<uint8_t>{60, 64, 67, 60, 64, 67}));
    ASSERT_TRUE(Command(kCancelSound));
    EXPECT_FALSE(Enabled(kCancelSound));
}

namespace {
// The wave files the tutorials hand to the sound output.
std::vector<std::string>& HeardWaves()
{
    static std::vector<std::string> heard;
    return heard;
}
} // namespace

TEST_F(TutorialsZoneTest, TheMetronomeOfTheCountingTopicIsARecordingForTheSoundOutput)
{
    Start();
    // The program plays recorded sounds from the start; the test listens in its place.
    const CKepTopicManager::WavePlayer program = CKepTopicManager::GetWavePlayer();
    EXPECT_NE(program, nullptr);
    CKepTopicManager::SetWavePlayer([](std::string_view wave) { HeardWaves().emplace_back(wave); });
    HeardWaves().clear();
    ASSERT_TRUE(Command(kShowTutorials));
    Zone().ShowTopic(504);
    KepDeliverPosted();
    const CKepTopicManager& topics = *CKepTutorialsZone::GetTopicManager();
    EXPECT_FALSE(topics.IsNoteListSound(5041));
    Zone().PlaySound(5041);
    CKepTopicManager::SetWavePlayer(program);
    ASSERT_EQ(HeardWaves().size(), 1u);
    // Two bars of 4/4 at 120 beats a minute: four seconds of clicks that the output decodes.
    std::string samples;
    int rate = 0;
    int channels = 0;
    ASSERT_TRUE(WavePlayer::Decode(HeardWaves()[0].data(), HeardWaves()[0].size(), samples, rate, channels));
    EXPECT_EQ(rate, 11025);
    EXPECT_EQ(channels, 1);
    EXPECT_GE(samples.size() / 2, size_t(4 * rate));
    // A note-list sound goes to the MIDI output instead.
    HeardWaves().clear();
    CKepTopicManager::SetWavePlayer([](std::string_view wave) { HeardWaves().emplace_back(wave); });
    topics.PlayWaveSound(2021);
    CKepTopicManager::SetWavePlayer(program);
    EXPECT_TRUE(HeardWaves().empty());
}

TEST_F(TutorialsZoneTest, WithoutAMidiOutputAHotSpotSaysSo)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    Midi().outputDevice.clear();
    Vrm_SetMidiOut(0, 0, 0);
    app_->OpenMidiDevicesFromSettings();
    if (app_->HasMidiOut(false))
        GTEST_SKIP() << "a MIDI output opened by itself";
    app_->shown.clear();
    app_->boxes.clear();
    Zone().PlaySound(2021);
    const bool told = std::find(app_->shown.begin(), app_->shown.end(), kNoMidiOutput) != app_->shown.end()
                   || (!app_->boxes.empty() && app_->boxes.back().rfind("Cannot play sounds", 0) == 0);
    EXPECT_TRUE(told);
}

TEST_F(TutorialsZoneTest, PrintPreviewOffersTheTutorialsReportAndShowsItsPages)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    EXPECT_TRUE(Enabled(57607));
    app_->GetSettingsStore()->SetHiddenItem(108, 0);
    std::string offered;
    int pages = 0;
    bool done = false;
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            auto* list = qobject_cast<QListWidget*>(mode->GetDlgItem(7296));
            offered = list->count() == 1 ? list->item(0)->text().toStdString() : "";
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* preview = dynamic_cast<CKepPreviewWindow*>(modal)) {
            pages = preview->View().GetPageCount();
            preview->Command(CKepPreviewWindow::kCmdClose);
            done = true;
            return;
        }
        if (!done)
            QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(0, drive);
    ASSERT_TRUE(Command(57609));
    done = true;
    EXPECT_EQ(offered, "Tutorials");
    EXPECT_GE(pages, 1);
    EXPECT_EQ(app_->GetReportManager()->GetActiveReportType(), 0);
}

TEST_F(TutorialsZoneTest, PrintingOptionsAskForTheReportThenOpenTheTutorialsSheet)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    app_->GetSettingsStore()->SetHiddenItem(107, 0);
    bool asked = false;
    int sheetPages = 0;
    bool done = false;
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            asked = true;
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* sheet = dynamic_cast<CPrintingSheet*>(modal)) {
            sheetPages = sheet->GetPageCount();
            sheet->PressButton(IDCANCEL);
            done = true;
            return;
        }
        if (!done)
            QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(0, drive);
    ASSERT_TRUE(Command(60706));
    done = true;
    EXPECT_TRUE(asked);
    EXPECT_EQ(sheetPages, 3) << "topic, formatting and page set-up";
    EXPECT_EQ(app_->GetReportManager()->GetActiveReportType(), 0);
}

// The preview starts from the topic on screen; All Tutorials chosen in its printing options
// lays out every tutorial, and the choice is kept in the print settings.
TEST_F(TutorialsZoneTest, TheScopeChosenInThePreviewsOptionsIsTheOnePrinted)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    ASSERT_TRUE(Command(kExpandAll));
    for (int step = 0; step < 8 && CKepTopicReport::ScopeFor(*Zone().GetTopicDrawer()) != 0; ++step) {
        ASSERT_TRUE(Command(kNextTopic));
        KepDeliverPosted();
    }
    ASSERT_EQ(CKepTopicReport::ScopeFor(*Zone().GetTopicDrawer()), 0) << "a topic inside a tutorial";
    CKepConfigManager* store = app_->GetSettingsStore();
    store->SetHiddenItem(108, 0);
    std::unique_ptr<CKepSettings> stale = store->GetTopicSettings()->CreateCopy();
    static_cast<CKepTopicSettings*>(stale.get())->scope = 1;
    store->SetTopicSettings(*static_cast<CKepTopicSettings*>(stale.get()));

    int topicPages = 0;
    int allPages = 0;
    int storedAtStart = -1;
    bool optionsAsked = false;
    bool done = false;
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* sheet = dynamic_cast<CPrintingSheet*>(modal)) {
            QWidget* all = sheet->GetPage(0)->GetDlgItem(CKepPrintTopicPage::kAllButton);
            if (all == nullptr) {
                sheet->PressButton(IDCANCEL);
                done = true;
                return;
            }
            QTest::mouseClick(all, Qt::LeftButton);
            KepDeliverPosted();
            sheet->PressButton(IDOK);
        } else if (auto* preview = dynamic_cast<CKepPreviewWindow*>(modal)) {
            if (!optionsAsked) {
                topicPages = preview->View().GetPageCount();
                storedAtStart = store->GetTopicSettings()->scope;
                optionsAsked = true;
                // The options sheet runs inside this call: the next look is queued first.
                QTimer::singleShot(20, drive);
                preview->Command(CKepPreviewWindow::kCmdOptions);
                return;
            } else {
                allPages = preview->View().GetPageCount();
                preview->Command(CKepPreviewWindow::kCmdClose);
                done = true;
                return;
            }
        }
        if (!done)
            QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(0, drive);
    ASSERT_TRUE(Command(57609));
    done = true;
    EXPECT_EQ(storedAtStart, 0) << "the scope of the topic on screen";
    EXPECT_GE(topicPages, 1);
    EXPECT_GT(allPages, topicPages);
    EXPECT_EQ(store->GetTopicSettings()->scope, 2);
}

// With High Color Icons off the tree's books and pages are drawn in the 16 VGA colours; the
// option is taken when it changes, and turning it on again brings back the full colours.
TEST_F(TutorialsZoneTest, TheTreeIconsFollowTheHighColourOption)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    static const std::set<QRgb> kVga = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
        0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF,
        0xFFFFFFFF};
    CKepTopicTreeCtrl& tree = *Zone().GetTree();
    const int cover = CKepTutorialsZone::GetTopicManager()->FindTopic(1);
    const auto offPalette = [&] {
        const QImage image = tree.GetItemIcon(cover).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) >= 128 && kVga.count(image.pixel(x, y) | 0xFF000000u) == 0)
                    ++count;
        return count;
    };
    const auto setHighColour = [&](int on) {
        app_->GetSettingsStore()->SetGeneralItem(109, on);
        app_->GetFrame()->OnCmdMsg(0xD005);
        KepDeliverPosted();
    };
    setHighColour(1);
    ASSERT_TRUE(tree.IsHighColour());
    ASSERT_GT(offPalette(), 0) << "the full-colour page icon has colours beyond the 16";
    setHighColour(0);
    EXPECT_FALSE(tree.IsHighColour());
    EXPECT_EQ(offPalette(), 0);
    setHighColour(1);
    EXPECT_GT(offPalette(), 0);
}

// New display colours, fonts or scheme lay the page out again where the reader was, instead of
// sending the reader back to the top of the topic.
TEST_F(TutorialsZoneTest, ADisplayChangeKeepsTheReadersPlaceInTheTopic)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    CKepTopicCtrl& page = *Zone().GetPage();
    for (int step = 0; step < 40 && page.GetVerticalRange() < 4; ++step) {
        ASSERT_TRUE(Command(kNextTopic));
        KepDeliverPosted();
    }
    ASSERT_GE(page.GetVerticalRange(), 4) << "a topic longer than the page";
    const int32_t topic = Zone().GetTopicDrawer()->GetTopicNumber();
    page.ScrollBy(0, -3);
    ASSERT_EQ(page.GetVerticalPosition(), 3);
    // The line at the top of the view comes back to the top: its first unit.
    const CKepTopicDrawer& drawer = *Zone().GetTopicDrawer();
    const int32_t place = drawer.GetLineY(drawer.GetLinePos(3 * page.GetUnit())) / page.GetUnit();
    ASSERT_GT(place, 0);
    // The Topic Title element loses its bold: the title on the page loses it too.
    ASSERT_TRUE(drawer.GetLines().front()->kind == 1 && drawer.GetLines().front()->boldStart);
    app_->GetSettingsStore()->GetDisplaySettings()->GetElement(106)->SetBold(false);
    for (const int notice : {0xD000, 0xD005}) {
        app_->GetFrame()->OnCmdMsg(notice);
        KepDeliverPosted();
        EXPECT_EQ(Zone().GetTopicDrawer()->GetTopicNumber(), topic) << std::hex << notice;
        EXPECT_EQ(page.GetVerticalPosition(), place) << std::hex << notice;
        EXPECT_FALSE(drawer.GetLines().front()->boldStart) << std::hex << notice;
    }
}

// Coming back to the Tutorials view shows the settings as they are now (here the numbering,
// changed while another view was shown and no notice reached the zone), and the reader stays at
// the line they had scrolled to.
TEST_F(TutorialsZoneTest, ShowingTheViewAgainReadsTheSettingsAndKeepsTheReadersPlace)
{
    constexpr int kShowMixer = 60672;
    constexpr uint16_t kNumbering = 101;
    Start();
    ASSERT_TRUE(app_->GetSettingsStore()->SetGeneralItem(kNumbering, 2));
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    CKepTopicCtrl& page = *Zone().GetPage();
    const CKepTopicManager& topics = *CKepTutorialsZone::GetTopicManager();
    for (int step = 0; step < 40; ++step) {
        const int32_t number = Zone().GetTopicDrawer()->GetTopicNumber();
        if (page.GetVerticalRange() >= 4 && number % 100 != 0 && number >= 100)
            break;
        ASSERT_TRUE(Command(kNextTopic));
        KepDeliverPosted();
    }
    ASSERT_GE(page.GetVerticalRange(), 4) << "a numbered topic longer than the page";
    const int32_t topic = Zone().GetTopicDrawer()->GetTopicNumber();
    page.ScrollBy(0, -3);
    const CKepTopicDrawer& drawer = *Zone().GetTopicDrawer();
    const int32_t place = drawer.GetLineY(drawer.GetLinePos(3 * page.GetUnit())) / page.GetUnit();
    ASSERT_GT(place, 0);
    std::string numbered;
    ASSERT_TRUE(topics.FormatTopicTitle(numbered, topic, 2));
    EXPECT_EQ(Zone().GetTopicDrawer()->GetTitleText(), numbered);

    ASSERT_TRUE(Command(kShowMixer));
    KepDeliverPosted();
    ASSERT_TRUE(app_->GetSettingsStore()->SetGeneralItem(kNumbering, 0));
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    std::string plain;
    ASSERT_TRUE(topics.FormatTopicTitle(plain, topic, 0));
    ASSERT_NE(plain, numbered);
    EXPECT_EQ(Zone().GetTopicDrawer()->GetTopicNumber(), topic);
    EXPECT_EQ(Zone().GetTopicDrawer()->GetTitleText(), plain);
    EXPECT_EQ(Zone().GetTree()->GetSelectedText(), plain);
    EXPECT_GT(page.GetVerticalPosition(), 0) << "the reader's place";
}

// The Tutorials menu names its items with their mnemonics and keys.
TEST_F(TutorialsZoneTest, TheTutorialsMenuShowsItsItemsWithTheirKeys)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    QMenu* tutorials = nullptr;
    for (QAction* top : app_->GetFrame()->menuBar()->actions()) {
        if (top->menu() != nullptr && top->text() == QStringLiteral("T&utorials"))
            tutorials = top->menu();
    }
    ASSERT_NE(tutorials, nullptr);
    QStringList texts;
    for (QAction* action : tutorials->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"&Prior Topic\tUp", "&Next Topic\tDown", "-", "&Collapse Tutorial",
                                  "&Expand Tutorial", "C&ollapse All Tutorials", "E&xpand All Tutorials", "-",
                                  "C&ancel Sound\tEsc", "&Bookmark Topic", "&Search Topics..."}));
}

// Up and Down step through the topics wherever the focus is in the view, as the menu shows: also
// after a click on the page, and also into a tutorial the reader has closed.
TEST_F(TutorialsZoneTest, UpAndDownStepThroughTheTopicsFromThePageAndTheContents)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    ASSERT_TRUE(BringToFront(frame));
    const auto shown = [this] { return Zone().GetTopicDrawer()->GetTopicNumber(); };
    const auto press = [](QWidget* widget, Qt::Key key) {
        widget->setFocus();
        QTest::keyClick(widget, key);
        KepDeliverPosted();
    };
    press(Zone().GetPage(), Qt::Key_Down);
    EXPECT_EQ(shown(), 1);
    press(Zone().GetPage(), Qt::Key_Up);
    EXPECT_EQ(shown(), 0);
    // On a tutorial's heading that the reader closed, Next Topic opens it at its first topic.
    press(Zone().GetTree(), Qt::Key_Down);
    press(Zone().GetTree(), Qt::Key_Down);
    const int32_t heading = shown();
    ASSERT_TRUE(Zone().GetTopicDrawer()->IsTutorialHeading());
    ASSERT_TRUE(Command(58466)); // Collapse Tutorial
    press(Zone().GetTree(), Qt::Key_Down);
    const CKepTopicManager& topics = *CKepTutorialsZone::GetTopicManager();
    EXPECT_EQ(topics.FindTopic(shown()), topics.FindTopic(heading) + 1);
}

// The print job is named before the report is laid out: all tutorials by the title pages'
// title.
TEST_F(TutorialsZoneTest, TheTutorialsReportIsTitledBeforeItsLayout)
{
    Start();
    ASSERT_TRUE(Command(kShowTutorials));
    KepDeliverPosted();
    CKepConfigManager* store = app_->GetSettingsStore();
    const std::unique_ptr<CKepSettings> copy = store->GetTopicSettings()->CreateCopy();
    static_cast<CKepTopicSettings&>(*copy).scope = 2;
    store->SetTopicSettings(static_cast<CKepTopicSettings&>(*copy));
    store->GetTitleSettings(CKepTopicReport::kReportType)->title = "Evening Course";
    CKepReportManager* reports = app_->GetReportManager();
    reports->BeginReport(CKepTopicReport::kReportType, false, false);
    EXPECT_EQ(reports->GetReportTitle(), "Evening Course");
    reports->EndReport();
    store->GetTitleSettings(CKepTopicReport::kReportType)->title.clear();
}
