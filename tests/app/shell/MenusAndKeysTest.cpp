// The main window's menus and keys: every item of the zone menus is run by the zone, and the
// function keys and shortcuts that the items show do what the items do.
#include "tests/app/shell/SongViewHarness.h"

#include "app/shell/KestrovaMenus.h"
#include "framework/app/KepStatusBar.h"
#include "framework/frame/KepCmdUI.h"
#include "music/grid/drawer/RynHarmonyName.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/views/RynStaffCtrl.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepMenuUtility.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {

using songview::SongViewTest;

constexpr uint16_t kMenuMixerZone = 201;
constexpr uint16_t kMenuTrackZone = 202;
constexpr uint16_t kMenuStaffZone = 203;

std::vector<std::string> MenuTitles(const CKepFrame& frame)
{
    std::vector<std::string> texts;
    for (QAction* action : frame.menuBar()->actions())
        texts.push_back(action->text().toStdString());
    return texts;
}

QMenu* MenuByTitle(const CKepFrame& frame, const char* title)
{
    for (QAction* action : frame.menuBar()->actions())
        if (action->text() == QLatin1String(title))
            return action->menu();
    return nullptr;
}

// The command items of a menu and its submenus, with their texts.
void CollectItems(QMenu* menu, std::vector<std::pair<int, std::string>>& items)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            CollectItems(sub, items);
        else if (!action->isSeparator())
            items.emplace_back(KepMenuCommandId(action), action->text().toStdString());
    }
}

std::string ItemText(QMenu* menu, int command)
{
    std::vector<std::pair<int, std::string>> items;
    CollectItems(menu, items);
    for (const auto& [id, text] : items)
        if (id == command)
            return text;
    return {};
}

TEST_F(SongViewTest, TheZoneMenusHoldTheSongTrackAndSegmentCommandsAndTheZoneAnswersEveryItem)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    const std::vector<std::string> tail{"&Tools", "&Options", "&Window", "&Help"};
    const auto expected = [&tail](std::vector<std::string> zone) {
        std::vector<std::string> all{"&File", "&Edit", "&View"};
        all.insert(all.end(), zone.begin(), zone.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        uint16_t zone;
        std::vector<std::string> menus;
    };
    for (const Case& c : {Case{kMenuMixerZone, {"&Song", "Tr&ack", "Segme&nt"}}, Case{kMenuTrackZone, {"&Song", "Tr&ack", "Segme&nt"}},
                          Case{kMenuStaffZone, {"&Song", "Tr&ack"}}}) {
        SCOPED_TRACE(c.zone);
        ASSERT_TRUE(View().SelectEntryByKey(c.zone, true));
        KepDeliverPosted();
        EXPECT_EQ(MenuTitles(frame), expected(c.menus));
        for (const char* title : {"&Edit", "&View", "&Song", "Tr&ack", "Segme&nt"}) {
            QMenu* menu = MenuByTitle(frame, title);
            if (menu == nullptr)
                continue;
            std::vector<std::pair<int, std::string>> items;
            CollectItems(menu, items);
            for (const auto& [id, text] : items) {
                EXPECT_NE(id, 0) << title << " " << text;
                EXPECT_NE(text, "DYNMENU") << title;
                CKepCmdUI ui(id);
                EXPECT_TRUE(ui.DoUpdate(frame, true)) << title << " " << text << " (" << id << ") has no handler";
            }
        }
    }
    // The items read as the song commands name them, the bar term expanded.
    ASSERT_TRUE(View().SelectEntryByKey(kMenuMixerZone, true));
    QMenu* song = MenuByTitle(frame, "&Song");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(ItemText(song, 59904), "&Play\tF5");
    EXPECT_EQ(ItemText(song, 59905), "P&ause\tF9");
    EXPECT_EQ(ItemText(song, 59906), "&Stop\tF10");
    EXPECT_EQ(ItemText(song, 59916), "&Play Bar\tF7");
    EXPECT_EQ(ItemText(song, 59920), "C&hange Style...");
    EXPECT_EQ(ItemText(song, 59816), "Go To Bar");
    EXPECT_EQ(ItemText(MenuByTitle(frame, "Tr&ack"), 59939), "&Transpose...");
    EXPECT_EQ(ItemText(MenuByTitle(frame, "Segme&nt"), 59968), "&Edit...\tCtrl+E");
    EXPECT_EQ(ItemText(MenuByTitle(frame, "&Edit"), 59810), "&Bars");
    // The View menu ends with the zone's Time Location.
    EXPECT_EQ(ItemText(MenuByTitle(frame, "&View"), 59900), "Time &Location\tF11");
}

// Alt and a letter opens one menu: two titles on the same letter would take turns.
TEST_F(SongViewTest, EveryZonesMenuBarGivesEachMenuItsOwnAltLetter)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    for (int command = 60672; command <= 60676; ++command) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(frame.OnCmdMsg(command));
        KepDeliverPosted();
        std::map<QChar, std::string> owners;
        for (const std::string& title : MenuTitles(frame)) {
            const QString text = QString::fromStdString(title);
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << title << " has no Alt letter";
            const QChar letter = text.at(amp + 1).toLower();
            const auto [it, added] = owners.emplace(letter, title);
            EXPECT_TRUE(added) << title << " and " << it->second << " share Alt+" << letter.toLatin1();
        }
    }
}

// The Network menu shows its own texts with their letters; the commands' prompts name them for
// the tips and the status bar without the letters.
TEST_F(SongViewTest, TheNetworkMenuShowsItsTextsAndThePromptsNameTheCommands)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(frame.OnCmdMsg(60675));
    KepDeliverPosted();
    QMenu* network = MenuByTitle(frame, "&Network");
    ASSERT_NE(network, nullptr);
    const std::tuple<int, const char*, const char*> commands[] = {
        {60064, "&Login", "Login"}, {60065, "&Back", "Back"}, {60066, "&Forward", "Forward"},
        {60067, "&Home", "Home"}, {60068, "Fo&rums", "Forums"}, {60069, "L&ogout", "Logout"},
        {60070, "&Refresh", "Refresh"}, {60071, "&Upload...", "Upload Song"}, {60072, "&Songs", "Songs"},
        {60073, "S&earch", "Search"},
    };
    for (const auto& [command, item, name] : commands) {
        EXPECT_EQ(ItemText(network, command), item) << command;
        const std::string prompt = KepLoadString(uint32_t(command));
        EXPECT_EQ(prompt.substr(prompt.find('\n') + 1), name) << command;
    }
}

// Walked by keys, the Tools menu chooses each tool by a letter of its own.
TEST_F(SongViewTest, EveryItemOfTheToolsMenuHasItsOwnLetter)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    QMenu* tools = MenuByTitle(frame, "&Tools");
    ASSERT_NE(tools, nullptr);
    std::vector<std::pair<int, std::string>> items;
    CollectItems(tools, items);
    ASSERT_EQ(items.size(), 10u);
    std::map<QChar, std::string> owners;
    for (const auto& [command, title] : items) {
        const QString text = QString::fromStdString(title);
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << title << " has no letter";
        const auto [it, added] = owners.emplace(text.at(amp + 1).toLower(), title);
        EXPECT_TRUE(added) << title << " and " << it->second << " share a letter";
    }
    EXPECT_EQ(ItemText(tools, 60035), "&Relations...");
    EXPECT_EQ(ItemText(tools, 60040), "Ne&xt Chord...");
}

TEST_F(SongViewTest, TheSegmentMenuOfTheTrackViewOffersTheEditorsToolsAndSelectEvents)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    ASSERT_TRUE(View().SelectEntryByKey(kMenuTrackZone, true));
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    QMenu* segment = MenuByTitle(frame, "Segme&nt");
    ASSERT_NE(segment, nullptr);
    QMenu* events = nullptr;
    QMenu* tools = nullptr;
    for (QAction* action : segment->actions()) {
        if (action->text() == QLatin1String("&Events"))
            events = action->menu();
        if (action->text() == QLatin1String("&Tools"))
            tools = action->menu();
    }
    ASSERT_NE(events, nullptr);
    ASSERT_NE(tools, nullptr);
    // Opening a popup fills it from the melody editor.
    emit events->aboutToShow();
    emit tools->aboutToShow();
    EXPECT_EQ(ItemText(events, 60007), "Select...");
    EXPECT_EQ(ItemText(tools, 60016), "Selection Tool");
    EXPECT_GT(tools->actions().size(), 1);
    // Pointing at a tool says on the status bar what it is for, creation tools included.
    for (QAction* action : tools->actions()) {
        const int command = KepMenuCommandId(action);
        emit tools->hovered(action);
        EXPECT_EQ(frame.GetStatusBar()->GetPaneText(0),
                  command == 60016 ? "Choose the tool for selecting events" : "Choose a tool for creating new events")
            << command;
    }
    emit tools->aboutToHide();
    // Edit Segment stays with the Mixer view: the Track view edits the cell in place.
    EXPECT_FALSE(Enabled(59968));

    // Select All of the events menu reaches the editor through the main window.
    CRynSegmentCtrl* editor = View().GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    QAction* selectAll = nullptr;
    for (QAction* action : events->actions())
        if (KepMenuCommandId(action) == 60000)
            selectAll = action;
    ASSERT_NE(selectAll, nullptr);
    EXPECT_FALSE(editor->HasSelection());
    selectAll->trigger();
    KepDeliverPosted();
    EXPECT_TRUE(editor->HasSelection());
}

// The Segment menu of the Track view offers the editor's Tools and Events beside a segment
// editor only: on a chord cell, whose panel is the chooser, they are not there, and the menu
// gets them as soon as a melody cell is chosen.
// The zoom and grid popups the Track view adds to the View menu say on the status bar what
// each item does, the snap switch at their end included.
TEST_F(SongViewTest, EveryItemOfTheTrackViewsZoomAndGridPopupsHasAPrompt)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    ASSERT_TRUE(View().SelectEntryByKey(kMenuTrackZone, true));
    KepDeliverPosted();
    QMenu* viewMenu = MenuByTitle(frame, "&View");
    ASSERT_NE(viewMenu, nullptr);
    int popups = 0;
    for (QAction* entry : viewMenu->actions()) {
        QMenu* popup = entry->menu();
        if (popup == nullptr)
            continue;
        ++popups;
        for (QAction* action : popup->actions()) {
            if (action->isSeparator())
                continue;
            emit popup->hovered(action);
            EXPECT_FALSE(frame.GetStatusBar()->GetPaneText(0).empty())
                << entry->text().toStdString() << " " << action->text().toStdString();
        }
        emit popup->aboutToHide();
    }
    EXPECT_EQ(popups, 3);
}

TEST_F(SongViewTest, TheSegmentMenuOffersTheEditorsToolsOnlyBesideASegmentEditor)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    const int chords = Section().FindTrack(0x0100);
    Grid().SetSelection(Section().CellAtBar(chords, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    ASSERT_TRUE(View().SelectEntryByKey(kMenuTrackZone, true));
    KepDeliverPosted();
    const auto popup = [&frame](const char* title) -> QMenu* {
        QMenu* segment = MenuByTitle(frame, "Segme&nt");
        if (segment == nullptr)
            return nullptr;
        for (QAction* action : segment->actions())
            if (action->text() == QLatin1String(title))
                return action->menu();
        return nullptr;
    };
    ASSERT_NE(MenuByTitle(frame, "Segme&nt"), nullptr);
    EXPECT_EQ(popup("&Tools"), nullptr) << "no editor's tools on a chord cell";
    EXPECT_EQ(popup("&Events"), nullptr);

    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    emit MenuByTitle(frame, "Segme&nt")->aboutToShow();
    QMenu* tools = popup("&Tools");
    QMenu* events = popup("&Events");
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(tools->menuAction()->isEnabled());
    emit tools->aboutToShow();
    emit events->aboutToShow();
    EXPECT_EQ(ItemText(tools, 60016), "Selection Tool");
    EXPECT_EQ(ItemText(events, 60007), "Select...");
}

// While a name is typed into a cell, Space belongs to it: scale names have spaces, and "Gm7 C7"
// keeps its second chord. Only with no name being typed does Space play. The Mixer and the
// Track view type into the same grid.
TEST_F(SongViewTest, SpaceIsTextWhileANameIsTypedIntoACellAndPlaysOtherwise)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    ASSERT_TRUE(BringToFront(frame));
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const int scales = section.FindTrack(0x0300);
    ASSERT_GE(chords, 0);
    ASSERT_GE(scales, 0);
    RynHarmonyName harmonicMinor;
    ASSERT_TRUE(RynParseHarmonyName("C Harmonic Minor", *app_->GetMusicConfig()->GetFormulaSettings(false), harmonicMinor));
    const auto idle = [&] { return WaitFor([&] { return !view.IsPlaying() && view.GetPlayCommand() == 0; }, 30000); };
    for (const uint16_t zone : {kMenuMixerZone, kMenuTrackZone}) {
        SCOPED_TRACE(zone);
        ASSERT_TRUE(view.SelectEntryByKey(zone, true));
        KepDeliverPosted();
        Grid().SetSelection(section.CellAtBar(chords, 2, false), kRynNoneCellRange, false);
        Grid().setFocus();
        QTest::keyClicks(&Grid(), "Gm7 C7");
        KepDeliverPosted();
        EXPECT_EQ(Grid().GetTypedText(), "Gm7 C7");
        EXPECT_EQ(view.GetPlayCommand(), 0);
        EXPECT_FALSE(view.IsPlaying());
        QTest::keyClick(&Grid(), Qt::Key_Escape);

        Grid().SetSelection(section.CellAtBar(scales, 3, false), kRynNoneCellRange, false);
        QTest::keyClicks(&Grid(), "C Harmonic Minor");
        QTest::keyClick(&Grid(), Qt::Key_Return);
        KepDeliverPosted();
        EXPECT_TRUE(Grid().GetTypedText().empty());
        EXPECT_EQ(songview::PatternAtBar(section, scales, 3), harmonicMinor.pattern);
        // The new scale's bar sounds once; then Space plays the song.
        ASSERT_TRUE(idle());
        QTest::keyClick(&Grid(), Qt::Key_Space);
        EXPECT_TRUE(WaitFor([&] { return view.GetPlayCommand() == 59904; }, 30000));
        EXPECT_TRUE(Command(59906));
        ASSERT_TRUE(idle());
        EXPECT_TRUE(Command(57643)) << "the scale is one undo step";
    }
}

TEST_F(SongViewTest, FunctionKeysPlayPauseStopAndPlayTheBarAsTheSongMenuShows)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    // Every key of the table is a shortcut of the main window.
    int shortcuts = 0;
    for (QShortcut* shortcut : frame.findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        shortcuts += shortcut->key().isEmpty() ? 0 : 1;
    EXPECT_GE(shortcuts, int(CKestrovaMenus::Accelerators().size()));

    // Keys reach the window's shortcuts only while it is the active window: the welcome box
    // of a first start goes first.
    ASSERT_TRUE(BringToFront(frame));
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return view.IsPlaying(); }, 30000));
    EXPECT_EQ(view.GetPlayCommand(), 59904);
    QTest::keyClick(&Grid(), Qt::Key_F9);
    EXPECT_TRUE(view.IsPaused());
    QTest::keyClick(&Grid(), Qt::Key_F9);
    EXPECT_FALSE(view.IsPaused());
    QTest::keyClick(&Grid(), Qt::Key_F10);
    ASSERT_TRUE(WaitFor([&] { return !view.IsPlaying() && view.GetPlayCommand() == 0; }, 30000));

    // F7 plays the cursor's bar; the menu item does the same.
    QTest::keyClick(&Grid(), Qt::Key_F7);
    ASSERT_TRUE(WaitFor([&] { return view.GetPlayCommand() == 59916; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return !view.IsPlaying() && view.GetPlayCommand() == 0; }, 30000));

    // F12 switches the metronome, F4 takes the cursor to the start.
    const bool metronome = Song().GetSongSettings().metronome;
    QTest::keyClick(&Grid(), Qt::Key_F12);
    EXPECT_NE(Song().GetSongSettings().metronome, metronome);
    // The Song menu shows the metronome's state.
    QMenu* songMenu = MenuByTitle(frame, "&Song");
    ASSERT_NE(songMenu, nullptr);
    emit songMenu->aboutToShow();
    for (QAction* action : songMenu->actions()) {
        if (KepMenuCommandId(action) == 59912) {
            EXPECT_EQ(action->isChecked(), Song().GetSongSettings().metronome);
        }
    }
    // The Edit menu's Undo names the step it takes back.
    QMenu* edit = MenuByTitle(frame, "&Edit");
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    const std::string undo = ItemText(edit, 57643);
    EXPECT_NE(undo, "&Undo\tCtrl+Z");
    EXPECT_EQ(undo.rfind("&Undo ", 0), 0u) << undo;
    EXPECT_NE(undo.find("\tCtrl+Z"), std::string::npos) << undo;
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 3, true), kRynNoneCellRange, true);
    QTest::keyClick(&Grid(), Qt::Key_F4);
    EXPECT_EQ(Grid().GetCursor().bar, 0);

    // Play from the menu item.
    QMenu* song = MenuByTitle(frame, "&Song");
    ASSERT_NE(song, nullptr);
    for (QAction* action : song->actions())
        if (KepMenuCommandId(action) == 59904)
            action->trigger();
    ASSERT_TRUE(WaitFor([&] { return view.IsPlaying(); }, 30000));
    QTest::keyClick(&Grid(), Qt::Key_F10);
    ASSERT_TRUE(WaitFor([&] { return !view.IsPlaying(); }, 30000));
}

} // namespace


namespace {
// Pairs of items on one letter whose texts are fixed as they stand; every other pair is ours to
// keep apart.
const std::set<std::string> kFixedPairs{
    "&Search | Check &Sound...", "&Refresh | Fo&rums", "&Play\tF5 | &Play Bar\tF7",
    "&Play\tF5 | &Protection...", "&Edit...\tCtrl+E | &Events", "Re&nder | &Next Cell",
    "Q&uantize... | H&umanize...",
};

void CollectSharedLetters(QMenu* menu, const std::string& path, std::set<std::string>& shared)
{
    std::map<QChar, std::string> owners;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString text = action->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size()) {
            const auto [it, added] = owners.emplace(text.at(amp + 1).toLower(), text.toStdString());
            const std::string pair = it->second + " | " + text.toStdString();
            if (!added && kFixedPairs.count(pair) == 0)
                shared.insert(path + ": " + pair);
        }
        if (QMenu* sub = action->menu())
            CollectSharedLetters(sub, path + " > " + text.toStdString(), shared);
    }
}
}  // namespace

// Presses each letter that an item of the menu (and of its submenus) underlines, with the
// items' states as the menu shows them, and notes each letter that does not do what a user
// expects: the one item not greyed that holds it is chosen (Enter on it: it runs, or its submenu
// opens), several such items take the highlight in turn, a greyed or hidden item is passed over,
// and a letter no available item holds changes nothing. Enter is caught here: nothing runs.
void CheckLetters(QMenu* menu, const std::string& path, std::set<std::string>& faults)
{
    struct CatchEnter : QObject {
        QAction* chosen = nullptr;
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
                return false;
            chosen = static_cast<QMenu*>(watched)->activeAction();
            ++count;
            return true;
        }
    } enter;
    menu->installEventFilter(&enter);
    const auto letterOf = [](const QAction* action) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        return mnemonic.isEmpty() ? QChar() : QChar(mnemonic[0].key()).toLower();
    };
    std::set<QChar> letters;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !letterOf(action).isNull())
            letters.insert(letterOf(action));
    for (const QChar letter : letters) {
        std::vector<QAction*> holders;
        std::string texts;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || letterOf(action) != letter)
                continue;
            texts += (texts.empty() ? "" : ", ") + action->text().toStdString() + (action->isEnabled() ? "" : " (greyed)");
            if (action->isEnabled() && action->isVisible())
                holders.push_back(action);
        }
        const std::string where = path + " '" + std::string(1, char(letter.unicode())) + "' [" + texts + "]: ";
        menu->setActiveAction(nullptr);
        enter.count = 0;
        QTest::keyClick(menu, char(letter.unicode()));
        if (holders.empty()) {
            if (enter.count != 0 || menu->activeAction() != nullptr)
                faults.insert(where + "no available item, yet the menu moved or chose");
        } else if (holders.size() == 1) {
            if (enter.count != 1 || enter.chosen != holders.front())
                faults.insert(where + "its one available item is not chosen");
        } else {
            for (size_t press = 0; press <= holders.size(); ++press) {
                if (press > 0)
                    QTest::keyClick(menu, char(letter.unicode()));
                if (enter.count != 0 || menu->activeAction() != holders[press % holders.size()]) {
                    faults.insert(where + "the highlight does not go round the available items");
                    break;
                }
            }
        }
    }
    menu->setActiveAction(nullptr);
    menu->removeEventFilter(&enter);
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            emit sub->aboutToShow();
            KepDeliverPosted();
            CheckLetters(sub, path + " > " + action->text().toStdString(), faults);
        }
    }
}

// Checks the letters of the context menu that the call opens, while it is open, then closes it.
void CheckContextMenuLetters(const std::string& name, const std::function<void()>& open, std::set<std::string>& faults)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        seen = true;
        CheckLetters(menu, name, faults);
        menu->close();
    });
    open();
    if (!seen)
        faults.insert(name + ": no menu opened");
}

// A letter pressed in an open menu chooses its item at once only when no other item takes it,
// in every menu of every view and in the context menus of the grid, the staff and the tracks;
// greyed items are passed over.
TEST_F(SongViewTest, TheProgramsOwnMenuItemsTakeALetterOfTheirOwn)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    std::set<std::string> shared;
    std::set<std::string> faults;
    // The items run into nothing here, should a letter choose one.
    QObject nowhere;
    for (int command = 60672; command <= 60676; ++command) {
        ASSERT_TRUE(frame.OnCmdMsg(command));
        KepDeliverPosted();
        for (QAction* action : frame.menuBar()->actions()) {
            if (QMenu* menu = action->menu()) {
                emit menu->aboutToShow();
                KepDeliverPosted();
                CollectSharedLetters(menu, action->text().toStdString(), shared);
                KepSetMenuTarget(menu, &nowhere);
                CheckLetters(menu, std::to_string(command) + " " + action->text().toStdString(), faults);
                KepSetMenuTarget(menu, &frame);
            }
        }
    }
    EXPECT_TRUE(shared.empty()) << *shared.begin();

    // The context menus, with the items' states of the moment (Paste greyed with nothing to paste).
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(frame.OnCmdMsg(60672));
    KepDeliverPosted();
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 1, true), kRynNoneCellRange, true);
    CheckContextMenuLetters("grid", [&] {
        const QRect cell = Grid().rect();
        QTest::mousePress(&Grid(), Qt::RightButton, {}, cell.center());
        QTest::mouseRelease(&Grid(), Qt::RightButton, {}, cell.center());
    }, faults);
    ASSERT_TRUE(frame.OnCmdMsg(60674));
    KepDeliverPosted();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    staff.SetCurrentCell({melody, 1}, false, false);
    CheckContextMenuLetters("staff", [&] {
        const QPoint at(staff.width() / 2, staff.height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, staff.mapToGlobal(at));
        QApplication::sendEvent(&staff, &event);
    }, faults);
    ASSERT_TRUE(View().SelectEntryByKey(kMenuTrackZone, true));
    Grid().SetSelection(Section().CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl* editor = View().GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    CheckContextMenuLetters("tracks", [&] { QTest::mousePress(editor, Qt::RightButton, {}, QPoint(1, 1)); }, faults);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}
