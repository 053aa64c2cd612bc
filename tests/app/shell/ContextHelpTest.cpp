/*
 * Runs the real application against a temporary folder and checks which help topic each kind of
 * window asks for. The fixture starts the app, then installs a recorder as the help viewer, so a
 * request ends as a command and data pair in a list instead of opening a window. Tests bring a
 * window to the front, send the help command, a key press or a button click, and compare the whole
 * list, so a missing, extra or misordered request fails. The last test uses the app's log of wait
 * cursor calls instead.
 */
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaInstall.h"
#include "app/shell/KestrovaView.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/preview/KepPreviewWindow.h"
#include "framework/windows/KepDialog.h"
#include "music/recording/dialogs/RynDeviceCapsDlg.h"
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/songdialogs/RynTempoVolumeDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"
#include "music/tools/dialogs/RynPatrelPage.h"
#include "music/tools/dialogs/RynPatternPage.h"
#include "music/tools/dialogs/RynPatternRecordDlg.h"
#include "music/tracks/RynControlArray.h"
#include "music/views/RynTransportBar.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include "tests/app/shell/ShellTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stands in for the application so that a message box can't stall a test. Messages and wait cursor
// calls are logged in the order they come.
class QuietApp : public CKestrovaApp {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>&, unsigned) override
    {
        // The id is kept so that a test can prove no message came up; the caller is answered as if
        // the user had cancelled.
        shown.push_back(stringId);
        return kKepIdCancel;
    }
    void BeginWaitCursor() override
    {
        // Logged and then passed on, so the real override cursor still changes and a test can
        // check that it was restored.
        waits.push_back("begin");
        CKestrovaApp::BeginWaitCursor();
    }
    void EndWaitCursor() override
    {
        waits.push_back("end");
        CKestrovaApp::EndWaitCursor();
    }
    std::vector<int> shown;
    std::vector<std::string> waits;
};

// Takes the place of the help window. Returning true reports the request as shown, and only the
// last window name is kept, while the command and data pairs pile up until a test clears them.
struct Recorder : VrmHelpViewer {
    bool ShowHelp(const std::string&, const std::string& window, uint32_t command, uint64_t data, uint64_t,
        uint32_t) override
    {
        asked.emplace_back(command, data);
        windowName = window;
        return true;
    }
    std::vector<std::pair<uint32_t, uint64_t>> asked;
    std::string windowName;
};

// F1 in the running program: the topic of the active dialog, else of the zone shown.
class ContextHelpTest : public ::testing::Test {
protected:
    // The service configuration has to be in place before InitInstance. The recorder goes in last,
    // so the list holds only what was asked after the start. If an assertion fails here the test
    // body is skipped, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(home_.Create("kes-context-help"));
        folder_ = home_.Path();
        const VrmConfig config = home_.QuietService();
        app_ = std::make_unique<QuietApp>();
        app_->ConfigureService(config);
        ASSERT_TRUE(app_->InitInstance({}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->GetFrame()));
        Vrm_SetHelpViewer(&recorder_);
    }
    void TearDown() override
    {
        // The viewer is a pointer to a member of this fixture, so it is withdrawn before the app
        // shuts down. The app goes before the folder it was started on is removed.
        Vrm_SetHelpViewer(nullptr);
        app_.reset();
        home_.Remove();
    }
    void Activate(QWidget& window)
    {
        // Only the window under test is open (the start-up's welcome box goes).
        for (QWidget* other : QApplication::topLevelWidgets()) {
            // The main frame is spared even when another window is under test, because the tests
            // go on sending commands through it.
            if (other->isVisible() && other != &window && other != app_->GetFrame())
                other->close();
        }
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        // Activation comes through the window system's events, so it has to be waited for. A
        // failure here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ShellTestFolder home_;
    fs::path folder_;
    std::unique_ptr<QuietApp> app_;
    // Members are destroyed in reverse order, so the recorder would go before the app if TearDown
    // did not release both explicitly.
    Recorder recorder_;
};

TEST_F(ContextHelpTest, MainWindowShowsTheTopicOfTheZoneShown)
{
    CKepFrame& frame = *app_->GetFrame();
    Activate(frame);
    EXPECT_TRUE(frame.OnCmdMsg(ID_HELP));
    ASSERT_TRUE(frame.OnCmdMsg(60674));
    EXPECT_TRUE(frame.OnCmdMsg(ID_HELP));
    // The first pair is the zone shown at the start, the second the zone that command 60674
    // switched to. These are help topics, not zone keys: the start zone has key 201 but topic 202.
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 202}, {15, 204}}));
    EXPECT_EQ(recorder_.windowName, "Main");
}

// With the focus in a bar of the main window, F1 shows the bar's topic, not the zone's.
TEST_F(ContextHelpTest, FocusInABarShowsTheBarsTopic)
{
    CKepFrame& frame = *app_->GetFrame();
    Activate(frame);
    auto* view = dynamic_cast<CKestrovaView*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    CRynTransportBar* bar = view->GetTransportBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QWidget* styles = bar->GetStyleList();
    ASSERT_NE(styles, nullptr);
    styles->setFocus(Qt::OtherFocusReason);
    // Focus moves by events too. If F1 were sent before the list had it, the zone's topic 202
    // could be recorded instead of 2061.
    ASSERT_TRUE(QTest::qWaitFor([styles] { return QApplication::focusWidget() == styles; }));
    EXPECT_TRUE(frame.OnCmdMsg(ID_HELP));
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 2061}}));
}

TEST_F(ContextHelpTest, ActiveZoneIsTheViewsCurrentEntry)
{
    CKepFrame& frame = *app_->GetFrame();
    // The key is an output of GetActiveZone. Starting from 0 shows that the call wrote 201.
    uint16_t key = 0;
    CKepViewZone* mixer = app_->GetActiveZone(key);
    EXPECT_EQ(key, 201);
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(frame.OnCmdMsg(60675));
    CKepViewZone* network = app_->GetActiveZone(key);
    EXPECT_EQ(key, 204);
    EXPECT_NE(network, mixer);
    // The active zone must be the very object the view holds under that key, not merely a
    // different one from before.
    EXPECT_EQ(network, frame.GetView()->GetZone(204));
}

TEST_F(ContextHelpTest, ADialogAnswersWithItsTopicAndOneWithoutShowsNothing)
{
    CKepFrame& frame = *app_->GetFrame();
    {
        // The scope destroys this dialog before the plain one is opened, so the second request
        // can't be answered by the first window.
        CKepDialog dialog(8453, &frame);
        ASSERT_TRUE(dialog.Create());
        Activate(dialog);
        EXPECT_TRUE(frame.OnCmdMsg(ID_HELP));
    }
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 2079}}));
    recorder_.asked.clear();
    {
        QDialog plain(&frame);
        Activate(plain);
        EXPECT_TRUE(frame.OnCmdMsg(ID_HELP));
    }
    // A dialog without a topic doesn't fall back to the topic of the zone behind it.
    EXPECT_TRUE(recorder_.asked.empty());
    // The Help menu's topics.
    EXPECT_TRUE(frame.OnCmdMsg(58547));
    EXPECT_TRUE(frame.OnCmdMsg(58546));
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 102}, {3, 0}}));
    EXPECT_TRUE(app_->shown.empty());
}

// Dialogs and pages that serve two uses open the topic of the use they were set up for.
TEST_F(ContextHelpTest, DialogsWithTwoUsesShowTheTopicOfTheirUse)
{
    CKepFrame& frame = *app_->GetFrame();
    const CRynControlArray bars;
    // Sends the help message straight to a dialog that was set up but never created. Anything
    // other than exactly one request gives 0, which matches no expected topic, so silence and a
    // double answer both fail.
    const auto dialogTopic = [this](CKepDialog& dialog) {
        recorder_.asked.clear();
        dialog.WindowProc(WM_COMMANDHELP, 0, 0);
        return recorder_.asked.size() == 1 ? uint32_t(recorder_.asked[0].second) : 0u;
    };
    // Each case builds its own dialog or page, so no setup carries over. The import dialog's use
    // is chosen by the constructor overload, which is why the null pointers are cast to a type;
    // the pages are asked for their topic directly, without the recorder.
    const struct {
        const char* use;
        std::function<uint32_t()> topic;
        uint32_t expected;
    } cases[] = {
        {"Tempo Change", [&] { CRynTempoVolumeDlg d(&frame); d.Setup(true, 0, 0, 0, 120, bars); return dialogTopic(d); }, 2059},
        {"Volume Change", [&] { CRynTempoVolumeDlg d(&frame); d.Setup(false, 0, 0, 0, 100, bars); return dialogTopic(d); }, 2060},
        {"Notes To Chords", [&] { CRynNotesToPatternsDlg d(&frame); d.Setup(true, 0x100, 0x91, true); return dialogTopic(d); }, 2080},
        {"Notes To Scales", [&] { CRynNotesToPatternsDlg d(&frame); d.Setup(false, 0x300, 0x91, true); return dialogTopic(d); }, 2081},
        {"Import Midi Options", [&] { CRynImportOptionsDlg d(static_cast<const MidiImportOptions*>(nullptr), &frame); return dialogTopic(d); }, 2076},
        {"Extract Chord Options", [&] { CRynImportOptionsDlg d(static_cast<const ChordExtractOptions*>(nullptr), &frame); return dialogTopic(d); }, 2077},
        {"Midi Output Details", [&] { CRynDeviceCapsDlg d(&frame); d.SetupOutput(0, "Out", false, {}); return dialogTopic(d); }, 2067},
        {"Midi Input Details", [&] { CRynDeviceCapsDlg d(&frame); d.SetupInput(0, "In", false, {}); return dialogTopic(d); }, 2068},
        {"Record Chord", [&] { CRynPatternRecordDlg d(&frame); d.Setup(0x100, 4, 0); return dialogTopic(d); }, 2046},
        {"Record Scale", [&] { CRynPatternRecordDlg d(&frame); d.Setup(0x300, 4, 0); return dialogTopic(d); }, 2047},
        {"chord pattern page", [] { return CRynPatternPage(false, 0x100, 0x300, nullptr, nullptr, nullptr, nullptr).GetHelpTopic(); }, 2044},
        {"scale pattern page", [] { return CRynPatternPage(true, 0x100, 0x300, nullptr, nullptr, nullptr, nullptr).GetHelpTopic(); }, 2045},
        {"chord relations page", [] { return CRynPatrelPage(false, true, 0x100, nullptr).GetHelpTopic(); }, 2084},
        {"scale relations page", [] { return CRynPatrelPage(true, true, 0x100, nullptr).GetHelpTopic(); }, 2085},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the use names the one that failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.topic(), c.expected) << c.use;
}

// F1 reaches a modal dialog's topic, and a window of its own, as the help window is, takes clicks
// while the dialog waits. The clicks go through the window system, which holds them back from
// the windows a modal dialog blocks.
TEST_F(ContextHelpTest, F1InAModalDialogShowsItsTopicAndTheHelpWindowStillTakesInput)
{
    CKepFrame& frame = *app_->GetFrame();
    Activate(frame);
    // Has no parent, so it is a separate top-level window rather than part of the frame or the
    // dialog.
    QPushButton helpLike(QStringLiteral("Contents"));
    int clicks = 0;
    QObject::connect(&helpLike, &QPushButton::clicked, [&clicks] { ++clicks; });
    helpLike.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&helpLike));
    const auto click = [&helpLike] {
        QTest::mouseClick(helpLike.windowHandle(), Qt::LeftButton, {}, helpLike.rect().center());
    };
    // The start's welcome box goes first.
    for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr; modal = QApplication::activeModalWidget())
        modal->close();
    // Proves that a click gets through before any dialog is open. Without this a count that stayed
    // put later could not be blamed on the dialog.
    click();
    ASSERT_EQ(clicks, 1);
    CKepDialog dialog(8453, &frame);
    bool ran = false;
    // DoModal doesn't return until the dialog ends, so the steps are queued first and run from the
    // dialog's own event loop. EndDialog as the last step is what lets DoModal return.
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
        click();
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    // The checks in the timer count only if it fired while the dialog was up.
    ASSERT_TRUE(ran);
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 2079}}));
    EXPECT_EQ(clicks, 2) << "the help window is not blocked by the dialog";
}

// Transpose Chords from the Tools menu: F1 and its Help button show its own topic.
TEST_F(ContextHelpTest, TransposeChordsHelpShowsItsTopic)
{
    CKepFrame& frame = *app_->GetFrame();
    Activate(frame);
    bool ran = false;
    QTimer poll;
    // The menu command blocks while its dialog is open, so a repeating timer does the work. Each
    // tick either finds no dialog and waits, cancels one that isn't 8534, or handles the one
    // wanted.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CKepDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // The start's welcome box goes first.
        if (dialog->GetDialogId32() != 8534) {
            dialog->EndDialog(IDCANCEL);
            return;
        }
        // Stopped before any input is sent, so that a tick can't enter this handler again while
        // the same dialog is still open.
        poll.stop();
        ran = true;
        QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
        if (QWidget* help = dialog->GetDlgItem(57670); help != nullptr)
            QTest::mouseClick(help, Qt::LeftButton);
        else
            ADD_FAILURE() << "no Help button";
        dialog->EndDialog(IDCANCEL);
    });
    poll.start(10);
    EXPECT_TRUE(frame.OnCmdMsg(60041));
    // Ends the polling if the command returned without the wanted dialog ever showing; the next
    // check then fails.
    poll.stop();
    ASSERT_TRUE(ran);
    // One request from the key and one from the button, in that order, both for the same topic.
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 2106}, {15, 2106}}));
}

// The print preview stands for the main window's preview: F1 and its Help button show its topic.
TEST_F(ContextHelpTest, PrintPreviewShowsThePreviewTopic)
{
    CKepFrame& frame = *app_->GetFrame();
    EXPECT_FALSE(app_->IsPreviewActive());
    {
        // The scope sets the preview's lifetime: the app must report it active only while this
        // object exists.
        CKepPreviewWindow preview(&frame);
        Activate(preview);
        EXPECT_TRUE(app_->IsPreviewActive());
        EXPECT_TRUE(frame.OnCmdMsg(ID_HELP));
        CKepButton* help = preview.Button(CKepPreviewWindow::kCmdHelp);
        ASSERT_NE(help, nullptr);
        // A click on a disabled button would do nothing, and the missing second request would be
        // harder to trace.
        ASSERT_TRUE(help->isEnabled());
        QTest::mouseClick(help, Qt::LeftButton);
    }
    EXPECT_FALSE(app_->IsPreviewActive());
    EXPECT_EQ(recorder_.asked, (std::vector<std::pair<uint32_t, uint64_t>>{{15, 299}, {15, 299}}));
}

// A device's details are read from the sound service under the wait cursor.
TEST_F(ContextHelpTest, DeviceDetailsAreReadUnderTheWaitCursor)
{
    CRynDeviceCapsDlg dialog(app_->GetFrame());
    dialog.SetupOutput(0x8003FFFF, "Software synthesizer", false, {});
    // Cleared after the setup, so the log holds only what Create causes: one begin with its
    // matching end.
    app_->waits.clear();
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(app_->waits, (std::vector<std::string>{"begin", "end"}));
    // A null override cursor shows that the end undid the begin.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const auto* caps = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynDeviceCapsDlg::kCaps));
    ASSERT_NE(caps, nullptr);
    EXPECT_GT(caps->count(), 0);
}

} // namespace
