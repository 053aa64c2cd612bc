#pragma once
// The running program driven through everything a user can reach: each item of the menu bar
// and each button of the bars, in every zone, with every modal window walked by keys and then
// cancelled, and every address the program would hand to the desktop refused. The sample songs are
// opened from copies in the test's folder, so that what the commands save stays there.
#include "tests/app/shell/ImportMidiFile.h"
#include "tests/app/shell/SongViewHarness.h"
#include "tests/support/ChildrenOf.h"

#include "framework/frame/KepDialogBar.h"
#include "framework/controls/KepButton.h"
#include "framework/devices/KepInstanceGateway.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/UiDefs.h"

#include <QDesktopServices>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace commandsweep {

// The zones of the main window, by their keys: Mixer, Track, Staff, Network, Tutorials.
inline constexpr uint16_t kZones[] = {201, 202, 203, 204, 101};
inline constexpr int kCmdPlay = 59904;

// Walks a modal window by keys, as a user without a mouse does: on every step of a wizard and
// every tab of a property sheet, the arrows and Space on what has the focus when the page
// opens, then Tab and Space from control to control; Enter on each wizard step as it opens.
// Escape at the end must reach the window (a control may keep the first for itself, as an
// editor does to drop its edit); a window that never gets it traps its user.
class KeyWalker {
public:
    static constexpr int kTabStops = 10;
    static constexpr int kWizardSteps = 8;
    static constexpr int kEscapeRounds = 3;

    // Random keys and clicks in place of the walk, the same ones from the same seed; 0 presses
    // walks as above.
    void SetRandom(uint32_t seed, int presses)
    {
        random_ = seed != 0 ? seed : 1;
        presses_ = presses;
    }

    void Walk(const QPointer<QWidget>& window)
    {
        if (!Open(window))
            return;
        const QPointer<QWidget> first = window->focusWidget();
        if (presses_ > 0 && QApplication::activeModalWidget() != window.data())
            return;
        if (presses_ > 0)
            WalkAtRandom(window);
        else if (auto* sheet = dynamic_cast<KepSheetWnd*>(window.data()); sheet != nullptr && sheet->IsWizardMode())
            WalkWizard(window, *sheet);
        else if (sheet != nullptr)
            WalkSheet(window, *sheet);
        else
            WalkPage(window);
        // Escape goes where the focus was when the window opened, as it does for a user who
        // changes their mind at once.
        if (first != nullptr && first->isVisible() && first->isEnabled())
            first->setFocus();
        Leave(window);
    }

private:
    static bool Open(const QPointer<QWidget>& window) { return window != nullptr && window->isVisible(); }

    static QWidget* Focus(QWidget& window)
    {
        QWidget* focus = window.focusWidget();
        return focus != nullptr && focus->isVisible() ? focus : &window;
    }

    // The key goes to what has the focus, and what it posted is delivered.
    static void Press(const QPointer<QWidget>& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        if (!Open(window))
            return;
        QTest::keyClick(Focus(*window), key, modifiers);
        KepDeliverPosted();
        QCoreApplication::processEvents();
        KepDeliverPosted();
    }

    // The buttons that end the window or step a wizard are left to Enter and Escape; Help
    // only opens the help window.
    static bool LeftAlone(QWidget* widget)
    {
        if (qobject_cast<QPushButton*>(widget) == nullptr)
            return false;
        const int id = KepControlId(widget);
        return id == IDOK || id == IDCANCEL || id == IDHELP || id == 57670 || id == ID_APPLY_NOW ||
               id == ID_WIZBACK || id == ID_WIZNEXT || id == ID_WIZFINISH;
    }

    static void WalkPage(const QPointer<QWidget>& window)
    {
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Space})
            Press(window, key);
        for (int stop = 0; stop < kTabStops && Open(window); ++stop) {
            Press(window, Qt::Key_Tab);
            if (!Open(window))
                return;
            QWidget* focus = Focus(*window);
            if (LeftAlone(focus))
                continue;
            // A list box opens its list on Space; Down chooses in it as well.
            const bool list = qobject_cast<QComboBox*>(focus) != nullptr || qobject_cast<QAbstractSpinBox*>(focus) != nullptr;
            Press(window, list ? Qt::Key_Down : Qt::Key_Space);
        }
    }

    static void WalkSheet(const QPointer<QWidget>& window, KepSheetWnd& sheet)
    {
        auto* tabs = window->findChild<QTabBar*>();
        for (int page = 0; Open(window) && page < sheet.GetPageCount(); ++page) {
            if (page > 0 && tabs != nullptr) {
                tabs->setFocus();
                Press(window, Qt::Key_Right);
                if (Open(window))
                    Press(window, Qt::Key_Tab);
            }
            WalkPage(window);
        }
        if (Open(window))
            sheet.SetActivePage(0);
    }

    static void WalkWizard(const QPointer<QWidget>& window, KepSheetWnd& wizard)
    {
        for (int step = 0; step < kWizardSteps && Open(window); ++step) {
            // What a page runs as soon as it shows (a timer) runs before the keys.
            RunTimersDueWithin(5);
            KepDeliverPosted();
            const int index = wizard.GetActiveIndex();
            Press(window, Qt::Key_Return);
            if (!Open(window))
                return;
            if (wizard.GetActiveIndex() != index)
                continue;
            WalkPage(window);
            if (!Open(window) || wizard.GetActiveIndex() != index)
                continue;
            if (!wizard.PressButton(ID_WIZNEXT))
                return;
            KepDeliverPosted();
            if (!Open(window) || wizard.GetActiveIndex() == index)
                return;
        }
    }

    uint32_t Next()
    {
        // xorshift32, as the random walk steps.
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        return random_;
    }

    // Keys to whatever has the focus and clicks at any point of the window, a wizard's page
    // timers run between them; the buttons left to Enter and Escape are not clicked.
    void WalkAtRandom(const QPointer<QWidget>& window)
    {
        static constexpr Qt::Key kKeys[] = {
            Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,     Qt::Key_Down,
            Qt::Key_Home, Qt::Key_End,     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Space,  Qt::Key_Return,
            Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_A,    Qt::Key_M,      Qt::Key_7,
            Qt::Key_0,    Qt::Key_Minus};
        for (int press = 0; press < presses_ && Open(window); ++press) {
            RunTimersDueWithin(5);
            KepDeliverPosted();
            // A window opened over this one holds the keyboard and the mouse until it goes.
            if (!Open(window) || QApplication::activeModalWidget() != window.data())
                return;
            if (Next() % 4 != 0) {
                const Qt::Key key = kKeys[Next() % std::size(kKeys)];
                const Qt::KeyboardModifiers modifiers = Next() % 6 == 0 ? Qt::ShiftModifier : Qt::NoModifier;
                // The release goes where the press went unless a window opened over it meanwhile.
                QPointer<QWidget> focus(Focus(*window));
                QTest::keyPress(focus.data(), key, modifiers);
                KepDeliverPosted();
                QCoreApplication::processEvents();
                if (focus != nullptr && Open(window) && QApplication::activeModalWidget() == window.data())
                    QTest::keyRelease(focus.data(), key, modifiers);
                KepDeliverPosted();
                QCoreApplication::processEvents();
                KepDeliverPosted();
                continue;
            }
            const QPoint at(int(Next() % uint32_t(std::max(1, window->width()))),
                            int(Next() % uint32_t(std::max(1, window->height()))));
            QWidget* target = window->childAt(at);
            if (target == nullptr)
                target = window.data();
            if (LeftAlone(target) || !target->isEnabled())
                continue;
            // Press and release as two events, as a hand gives them: a window that opened
            // over this one in between takes the release, which never reaches a blocked window.
            const QPoint local = target->mapFrom(window.data(), at);
            QPointer<QWidget> clicked(target);
            QTest::mousePress(target, Qt::LeftButton, {}, local);
            KepDeliverPosted();
            QCoreApplication::processEvents();
            if (clicked != nullptr && Open(window) && QApplication::activeModalWidget() == window.data())
                QTest::mouseRelease(clicked.data(), Qt::LeftButton, {}, local);
            KepDeliverPosted();
            QCoreApplication::processEvents();
            KepDeliverPosted();
        }
    }

    // Escape, pressed up to three times, must reach the window. Where a field keeps Escape for
    // itself (a grid's list row), a keyboard user Tabs out of it and presses Escape again.
    // Enter is tried where Escape does not end it (a sheet whose Cancel became Close).
    void Leave(const QPointer<QWidget>& window)
    {
        if (!Open(window))
            return;
        reached_ = false;
        const QString title = window->windowTitle();
        std::string keeper;
        QPointer<QWidget> kept;
        window->installEventFilter(&watch_);
        for (int round = 0; round < kEscapeRounds && Open(window) && !reached_; ++round) {
            if (round > 0)
                TabAway(window, kept);
            for (int i = 0; i < 3 && Open(window) && !reached_; ++i) {
                QWidget* focus = Focus(*window);
                kept = focus;
                keeper = std::string(focus->metaObject()->className()) + " " + std::to_string(KepControlId(focus));
                Press(window, Qt::Key_Escape);
            }
        }
        if (window != nullptr)
            window->removeEventFilter(&watch_);
        if (Open(window) && !reached_)
            ADD_FAILURE() << "Escape never reaches the window \"" << title.toStdString() << "\": " << keeper
                          << " keeps it";
        if (Open(window))
            Press(window, Qt::Key_Return);
    }

    // Tabs until the focus has left the field that kept Escape and the control it edits for
    // (a grid's in-place row fields are its children).
    static void TabAway(const QPointer<QWidget>& window, const QPointer<QWidget>& kept)
    {
        QWidget* control = kept != nullptr ? kept->parentWidget() : nullptr;
        if (control == window.data())
            control = nullptr;
        for (int tab = 0; tab < kTabStops * 4 && Open(window); ++tab) {
            Press(window, Qt::Key_Tab);
            QWidget* focus = Focus(*window);
            if (focus != kept.data() && (control == nullptr || !control->isAncestorOf(focus)))
                return;
        }
    }

    // Notes an Escape that reached the window itself.
    class EscapeWatch : public QObject {
    public:
        explicit EscapeWatch(bool& reached) : reached_(reached) { }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                reached_ = true;
            return false;
        }

    private:
        bool& reached_;
    };

    bool reached_ = false;
    EscapeWatch watch_{reached_};
    uint32_t random_ = 1;
    int presses_ = 0;
};

// Walks each modal window by keys as soon as it shows and then cancels it, the way Escape or
// Cancel does, and closes each context menu unchosen. A window that will not go is ended
// after a while and reported.
class ModalCanceller : public QObject {
public:
    ModalCanceller()
    {
        qApp->installEventFilter(this);
        // The fallback for a window that refused its first Cancel.
        QObject::connect(&stuck_, &QTimer::timeout, this, [this] { Retry(); });
        stuck_.start(100);
    }
    ~ModalCanceller() override { qApp->removeEventFilter(this); }
    ModalCanceller(const ModalCanceller&) = delete;
    ModalCanceller& operator=(const ModalCanceller&) = delete;

    // Whether each modal window is walked by keys before it is cancelled.
    void SetPressKeys(bool press) { pressKeys_ = press; }
    // Random keys and clicks in the next windows, from the seed; every window is walked again.
    void SetRandomKeys(uint32_t seed, int presses)
    {
        keys_.SetRandom(seed, presses);
        walks_.clear();
    }
    // The titles of the modal windows cancelled so far.
    const std::vector<std::string>& Cancelled() const { return cancelled_; }
    // Texts shown as the form holds them, never filled in: "window: text".
    const std::set<std::string>& Unfilled() const { return unfilled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        QPointer<QWidget> window(widget);
        if (qobject_cast<QMenu*>(widget) != nullptr) {
            QTimer::singleShot(0, widget, [window] {
                if (window != nullptr)
                    window->close();
            });
        } else if (widget->isModal()) {
            cancelled_.push_back(widget->windowTitle().toStdString());
            QTimer::singleShot(0, widget, [this, window] {
                Inspect(window);
                // Windows that the walk's keys open are only cancelled, and a window is walked
                // a few times a test, which keeps the sweep's time within bounds.
                if (pressKeys_ && depth_ == 0 && window != nullptr &&
                    ++walks_[window->windowTitle().toStdString()] <= kWalksPerWindow) {
                    ++depth_;
                    walking_ = window;
                    keys_.Walk(window);
                    walking_ = nullptr;
                    --depth_;
                }
                Cancel(window);
            });
        }
        return false;
    }

private:
    // A caption, label or frame title still showing a format's "%s" or "%d", or a placeholder's
    // own word, is text the window forgot to fill in.
    void Inspect(QWidget* window)
    {
        if (window == nullptr || !window->isVisible())
            return;
        static const QRegularExpression unfilled(QStringLiteral("%[0-9.]*[sdu]|^Icon$"));
        const auto note = [&](const QString& text) {
            if (unfilled.match(text).hasMatch())
                unfilled_.insert(window->windowTitle().toStdString() + ": " + text.toStdString());
        };
        note(window->windowTitle());
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(window))
                continue;
            if (auto* label = qobject_cast<QLabel*>(child))
                note(label->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                note(button->text());
            else if (auto* group = qobject_cast<QGroupBox*>(child))
                note(group->title());
        }
    }
    static void Cancel(QWidget* window)
    {
        if (window == nullptr || !window->isVisible())
            return;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }
    void Retry()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The window the keys walk goes when they are done.
        if (modal == nullptr || modal != lastModal_ || modal == walking_) {
            lastModal_ = modal;
            tries_ = 0;
            return;
        }
        Cancel(modal);
        if (++tries_ < 50)
            return;
        ADD_FAILURE() << "the modal window \"" << modal->windowTitle().toStdString() << "\" does not close on Cancel";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->QDialog::done(QDialog::Rejected);
        else
            modal->hide();
        tries_ = 0;
    }

    static constexpr int kWalksPerWindow = 3;

    QTimer stuck_;
    KeyWalker keys_;
    std::map<std::string, int> walks_;
    bool pressKeys_ = true;
    int depth_ = 0;
    QPointer<QWidget> walking_;
    QPointer<QWidget> lastModal_;
    int tries_ = 0;
    std::vector<std::string> cancelled_;
    std::set<std::string> unfilled_;
};

// Keeps the program from starting the desktop's browser or mail program: every address it
// opens is refused, as on a desktop without a handler for it.
class NoDesktopHandlers {
public:
    NoDesktopHandlers()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &refuser_, "refuse");
    }
    ~NoDesktopHandlers()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    NoDesktopHandlers(const NoDesktopHandlers&) = delete;
    NoDesktopHandlers& operator=(const NoDesktopHandlers&) = delete;

private:
    static constexpr const char* kSchemes[] = {"http", "https", "file", "mailto", "ftp"};
    // Has no method of that name: the desktop's answer is "not opened".
    QObject refuser_;
};

// Window > New Window starts another copy of the program, which in a test is the test program
// itself: the sweep leaves it out.
inline bool StartsAnotherProgram(int command)
{
    return command == kKepCmdNewWindow;
}

// The sample songs the build writes, sorted by name.
inline std::vector<std::string> SampleSongs()
{
    std::vector<std::string> songs;
    for (const auto& entry : std::filesystem::directory_iterator(KES_SONGS_DIR))
        if (entry.path().extension() == ".vrs")
            songs.push_back(entry.path().string());
    std::sort(songs.begin(), songs.end());
    return songs;
}

// The menu bar's item of that command with the popups that lead to it; null when the
// current menus have none.
inline QAction* FindMenuItem(QMenu* menu, int command, std::vector<QMenu*>& path)
{
    path.push_back(menu);
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindMenuItem(sub, command, path))
                return found;
        } else if (!action->isSeparator() && KepMenuCommandId(action) == command) {
            return action;
        }
    }
    path.pop_back();
    return nullptr;
}

// Every command of a popup and its submenus, each popup brought up to date first as
// opening it does (which also fills the popups that take their items as they open).
inline void CollectCommands(QMenu* menu, std::vector<int>& commands)
{
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            CollectCommands(sub, commands);
        else if (!action->isSeparator() && KepMenuCommandId(action) != 0)
            commands.push_back(KepMenuCommandId(action));
    }
}

// The buttons of the bars the main window shows now.
inline std::vector<QPointer<CKepButton>> BarButtons(QWidget& frame)
{
    std::vector<QPointer<CKepButton>> buttons;
    for (CKepDialogBar* bar : ChildrenOf<CKepDialogBar>(frame)) {
        if (!bar->isVisible())
            continue;
        for (CKepButton* button : ChildrenOf<CKepButton>(*bar))
            if (button->isVisible())
                buttons.emplace_back(button);
    }
    return buttons;
}

class CommandSweepTest : public songview::SongViewTest {
protected:
    void SetUp() override
    {
        SongViewTest::SetUp();
        std::filesystem::create_directories(folder_.Path() / "songs");
        importMidi_ = (folder_.Path() / "Four Chords.mid").string();
        std::ofstream(importMidi_, std::ios::binary) << BlockChordMidi();
    }

    // A copy of the sample song in the test's folder, opened through File > Open.
    void OpenSample(const std::string& sample)
    {
        const std::filesystem::path copy = folder_.Path() / "songs" / std::filesystem::path(sample).filename();
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file(sample, copy);
        OpenSong(copy.string());
    }
    void OpenSong(const std::string& path)
    {
        app_->dialogPath = path;
        ASSERT_TRUE(Command(kKepCmdFileOpen));
        app_->dialogPath.clear();
        KepDeliverPosted();
        ASSERT_EQ(Song().GetPath(), path);
    }

    // Puts the zone in front, as the View menu does.
    void ShowZone(uint16_t zone)
    {
        if (View().GetCurrentKey() != zone)
            View().SelectEntryByKey(zone, true);
        KepDeliverPosted();
    }

    // Brings every item of the menu bar and every bar up to date, as opening the menus and
    // the idle time do; answers the commands of the menu bar in order.
    std::vector<int> UpdateEverything()
    {
        std::vector<int> commands;
        for (QAction* action : app_->GetFrame()->menuBar()->actions())
            if (QMenu* menu = action->menu())
                CollectCommands(menu, commands);
        app_->OnIdle(0);
        return commands;
    }

    // Opens the menus that lead to the command, as the user does, and chooses it when it is
    // enabled there. True when it ran.
    bool ChooseMenuItem(int command)
    {
        for (QAction* top : app_->GetFrame()->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (menu == nullptr)
                continue;
            std::vector<QMenu*> path;
            if (FindMenuItem(menu, command, path) == nullptr)
                continue;
            for (QMenu* popup : path)
                emit popup->aboutToShow();
            // Opening may have filled the popup afresh.
            path.clear();
            QAction* item = FindMenuItem(menu, command, path);
            if (item == nullptr || !item->isEnabled() || !item->isVisible())
                return false;
            // Import Midi reads a file of chords; every other file name asked for is cancelled.
            const bool import = command == kCmdImportMidi && app_->dialogPath.empty();
            if (import)
                app_->dialogPath = importMidi_;
            item->trigger();
            if (import)
                app_->dialogPath.clear();
            Settle();
            return true;
        }
        return false;
    }

    // Clicks the button as the user does, when it is still there and enabled.
    bool ClickButton(const QPointer<CKepButton>& button)
    {
        if (button == nullptr || !button->isVisible() || !button->isEnabled())
            return false;
        QTest::mouseClick(button.data(), Qt::LeftButton, {}, button->rect().center());
        Settle();
        return true;
    }

    // Delivers what the last action posted, and closes the windows it left open beside the
    // main window (a modeless window such as the help window), as the user would.
    void Settle()
    {
        KepDeliverPosted();
        QCoreApplication::processEvents();
        KepDeliverPosted();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == app_->GetFrame() || !window->isVisible() || qobject_cast<QMenu*>(window) != nullptr ||
                window->windowType() == Qt::ToolTip)
                continue;
            if (!startWindows_.contains(window))
                window->close();
        }
    }
    // The windows open once the program has started, which the sweep leaves alone.
    void NoteStartWindows()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                startWindows_.insert(window);
    }

    // Saves the song, opens what was saved and saves it again: both files hold the same bytes.
    void ExpectSavedSongReopensEqual(const std::string& name)
    {
        const std::string first = Path((name + "-saved.vrs").c_str());
        const std::string second = Path((name + "-reopened.vrs").c_str());
        ASSERT_TRUE(Song().DoSaveAs(first)) << name;
        OpenSong(first);
        ASSERT_TRUE(Song().DoSaveAs(second)) << name;
        EXPECT_TRUE(songview::FileBytes(first) == songview::FileBytes(second))
            << name << ": the song saved after reopening differs from the song saved";
    }

    // Plays the song from the cursor when it is not playing and Play is enabled; waits until
    // it plays.
    void KeepPlaying()
    {
        if (View().IsPlaying() || !Enabled(kCmdPlay))
            return;
        Command(kCmdPlay);
        WaitFor([this] { return View().IsPlaying(); }, 30000);
    }

    std::string importMidi_;
    ModalCanceller canceller_;
    NoDesktopHandlers noDesktop_;
    QSet<QWidget*> startWindows_;
};

} // namespace commandsweep
