/*
 * Plays the user of the options sheet on a running program, then checks what reaches the stored
 * settings and which notices go out. Command 60704 sent to the frame leads to RunSheet, which the
 * test program replaces by a callback that edits the sheet's working copies and may send an apply
 * command while the sheet still exists. The live settings change through such an apply, and the
 * notices that follow are recorded for comparison. Tests that need only the pages build a sheet
 * straight from the configuration manager. Dialogs that block are ended by timers set before they
 * open.
 */
#include "app/product/ConfigManager.h"
#include "app/product/GeneralSettings.h"
#include "app/shell/GeneralPage.h"
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaInstall.h"
#include "app/shell/WorkspaceSheet.h"
#include "framework/controls/KepDisplayPage.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/windows/KepWindowServices.h"
#include "music/optionpages/RynMidiPage.h"
#include "music/optionpages/RynSoundPage.h"
#include "music/songdialogs/RynFormulaPage.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/ui/KepDispatch.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include "framework/windows/KepFoldersDlg.h"
#include <QListWidget>
#include "framework/app/KepFrame.h"
#include "framework/controls/KepButton.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegmentEvent.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynUndoManager.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmConfig.h"

#include "AssertCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include "tests/app/shell/ShellTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <functional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program with its option sheets run by the test and the notifications it sends recorded.
class OptionsApp : public CKestrovaApp {
public:
    // Answers No to every message and keeps its string id, so a question never waits for a user
    // and a test can tell which one was asked.
    int ShowMessage(int stringId, const std::vector<KepMessageField>&, unsigned) override
    {
        shown.push_back(stringId);
        return kKepIdNo;
    }
    bool OnCmdMsg(int id) override
    {
        // Recorded before the base class handles the notice, so one sent during that handling is
        // listed after the one that caused it. The expected lists below depend on this order. Ids
        // outside the range, such as the apply commands, pass through unrecorded.
        if (id >= 0xD000 && id <= 0xD564)
            notices.push_back(id);
        return CKestrovaApp::OnCmdMsg(id);
    }
    // Stands in for the user while a workspace sheet is open. It stays set after a run, so
    // whatever it captures by reference must outlive the last sheet opened with it.
    std::function<void(CWorkspaceSheet&)> whileOpen;
    // Grows until a test clears it, and startup may add to it as well; clear it before a run whose
    // exact list is compared.
    std::vector<int> notices;
    std::vector<int> shown;

protected:
    int RunSheet(CKepPropertySheet& sheet) override
    {
        // Runs the callback in place of a modal loop, while the caller still holds the sheet. A
        // sheet of another type, or a run without a callback, simply returns IDOK.
        if (auto* workspace = dynamic_cast<CWorkspaceSheet*>(&sheet); workspace != nullptr && whileOpen)
            whileOpen(*workspace);
        return IDOK;
    }
};

// Starts a fresh program for each test in a folder of its own, so options stored by one test are
// not met by the next.
class WorkspaceOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.Create("kes-options"));
        folder_ = home_.Path();
        app_ = std::make_unique<OptionsApp>();
        const VrmConfig config = home_.QuietService();
        app_->ConfigureService(config);
        ASSERT_TRUE(app_->InitInstance({folder_.string() + "/none.vrs"}));
    }
    void TearDown() override
    {
        // The program goes first, so that its destructor still finds the folder. If SetUp stopped
        // early the pointer is null and the reset does nothing.
        app_.reset();
        home_.Remove();
    }
    // Runs Workspace Options with the General page applying the change.
    std::vector<int> ApplyGeneral(const std::function<void(CGeneralSettings&)>& change)
    {
        // Leaves only the notices of this run in the list, since startup and earlier runs add to
        // the same one.
        app_->notices.clear();
        // The change is captured by value because the callback stays in the app after this method
        // returns. ASSERT_NE needs a function without a return value, which the lambda is and the
        // method is not; a failed check therefore leaves the lambda alone.
        app_->whileOpen = [this, change](CWorkspaceSheet& sheet) {
            auto* general = dynamic_cast<CGeneralSettings*>(sheet.GetCopy(103));
            ASSERT_NE(general, nullptr);
            change(*general);
            // Must be sent while the sheet is open: the handler takes the edited copy from it, and
            // without a sheet the same command is an internal fault, as a later test shows.
            app_->GetFrame()->OnCmdMsg(0xC006);
        };
        app_->GetFrame()->OnCmdMsg(60704);
        return app_->notices;
    }
    ShellTestFolder home_;
    fs::path folder_;
    std::unique_ptr<OptionsApp> app_;
};

TEST_F(WorkspaceOptionsTest, TheSheetHoldsCopiesAndAnswersFromTheWorkingGeneralOptions)
{
    // Built directly, without the app's command, so nothing here applies or announces anything.
    CWorkspaceSheet sheet(*app_->GetConfigManager());
    ASSERT_NE(sheet.GetGeneralPage(), nullptr);
    ASSERT_EQ(sheet.GetPageCount(), 6);
    EXPECT_NE(dynamic_cast<CRynMidiPage*>(sheet.GetSlotPage(CWorkspaceSheet::MidiPage)), nullptr);
    EXPECT_NE(dynamic_cast<CKepDisplayPage*>(sheet.GetSlotPage(CWorkspaceSheet::DisplayPage)), nullptr);
    EXPECT_NE(dynamic_cast<CRynSoundPage*>(sheet.GetSlotPage(CWorkspaceSheet::SoundsPage)), nullptr);
    auto* scales = dynamic_cast<CRynFormulaPage*>(sheet.GetSlotPage(CWorkspaceSheet::ScaleTypesPage));
    ASSERT_NE(scales, nullptr);
    EXPECT_FALSE(scales->IsChordPage());
    EXPECT_EQ(scales->GetFormulaSet(), sheet.GetCopy(202));
    // These six groups have a working copy. Group 102 has none, and asking for it gives null, so
    // callers must check the result.
    for (uint16_t group : {101, 103, 201, 202, 203, 204})
        EXPECT_NE(sheet.GetCopy(group), nullptr) << group;
    EXPECT_EQ(sheet.GetCopy(102), nullptr);
    auto* general = dynamic_cast<CGeneralSettings*>(sheet.GetCopy(103));
    // Edits the copies behind questions 1011 and 1016. The sheet must answer 1 and 3 from them,
    // while the live item 216 keeps its 1 until an apply.
    general->SetItem(209, 1);
    general->SetItem(216, 3);
    EXPECT_EQ(sheet.Answer(1011, 0), 1) << "seen before it is applied";
    EXPECT_EQ(sheet.Answer(1016, 0), 3);
    EXPECT_EQ(app_->GetConfigManager()->GetGeneralSettings()->GetItem(216), 1);
    EXPECT_EQ(sheet.Answer(1010, 0), 0);
    // A question the sheet does not know is answered with 0, the same value as a plain no.
    EXPECT_EQ(sheet.Answer(4242, 0), 0);
}

TEST_F(WorkspaceOptionsTest, AppliedGeneralOptionsAnnounceWhatChanged)
{
    // One apply and the exact notices it must send, in order. An apply that changes nothing sends
    // none, and two changes in one apply can send two.
    struct Case {
        const char* name;
        std::function<void(CGeneralSettings&)> change;
        std::vector<int> notices;
    };
    const Case cases[] = {
        {"nothing", [](CGeneralSettings&) {}, {}},
        {"bar term", [](CGeneralSettings& g) { g.SetItem(210, 1 - g.GetItem(210)); }, {0xD10E}},
        {"black keys", [](CGeneralSettings& g) { g.SetItem(202, 0); }, {0xD103}},
        {"note order", [](CGeneralSettings& g) { g.SetItem(201, 5); }, {0xD117}},
        {"staff labels", [](CGeneralSettings& g) { g.SetItem(206, 1 - g.GetItem(206)); }, {0xD004}},
        {"MIDI values", [](CGeneralSettings& g) { g.SetItem(209, 1 - g.GetItem(209)); }, {0xD10A}},
        {"colours and undo", [](CGeneralSettings& g) {
             g.SetItem(108, 2);
             g.SetItem(211, 5);
         },
            {0xD112, 0xD005}},
        // The folders notice rescans the styles, and the song says its renderings changed.
        {"a folder", [](CGeneralSettings& g) { g.SetString(201, "/tmp/elsewhere"); }, {0xD115, kRynNoticeRenderings, 0xD10B}},
    };
    // The cases share one program and each apply is kept, so a case starts from the values its
    // predecessors left. Toggles such as 1 - GetItem(210) change whatever they find; a fixed value
    // must differ from the current one, or no notice is sent.
    for (const Case& c : cases)
        EXPECT_EQ(ApplyGeneral(c.change), c.notices) << c.name;
    // Stored and saved, and the song follows the new undo depth.
    EXPECT_EQ(app_->GetConfigManager()->GetGeneralSettings()->GetItem(211), 5);
    EXPECT_EQ(dynamic_cast<CRynSong*>(app_->GetDocument())->GetUndoManager().GetLimit(), 5);
    // A second manager loads what was stored, so these checks fail if the applied values live only
    // in the first one's memory. The undo depth of 5 comes from the case before the last, which
    // also shows that the folder change did not overwrite it.
    CConfigManager reread;
    reread.LoadAll();
    EXPECT_EQ(reread.GetGeneralSettings()->GetItem(211), 5);
    EXPECT_EQ(reread.GetGeneralSettings()->GetString(201), "/tmp/elsewhere");
}

// High Color Icons switched off shows on the button bar at once, not after a restart.
TEST_F(WorkspaceOptionsTest, TheButtonBarTakesItsIconsAnewWhenTheIconOptionsChange)
{
    // Collects the colours of the New Song icon at 16 by 16. Only fully opaque pixels count, as a
    // partly transparent one would add a colour that is not plainly the icon's own. Without a
    // button the image is empty and so is the set.
    const auto colours = [this] {
        const CKepButton* button = app_->GetFrame()->GetButtonBar()->GetButton(57600);  // New Song
        EXPECT_NE(button, nullptr);
        const QImage image = button != nullptr ? button->GetIcon().pixmap(16, 16).toImage() : QImage();
        std::set<KepColor> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    found.insert(KepRgb(qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))));
        return found;
    };
    std::set<KepColor> vga;
    for (int index = 0; index < 16; ++index)
        vga.insert(GetStandardColor(index));
    // True for an empty set too, which is why each use goes with a check that some colour was
    // found.
    const auto allVga = [&](const std::set<KepColor>& found) {
        return std::all_of(found.begin(), found.end(), [&](KepColor c) { return vga.count(c) != 0; });
    };

    const std::set<KepColor> before = colours();
    ASSERT_FALSE(before.empty());
    // The icon must start with a colour outside the sixteen; otherwise the switch below could do
    // nothing and the test would still pass.
    ASSERT_FALSE(allVga(before));
    EXPECT_EQ(ApplyGeneral([](CGeneralSettings& g) { g.SetItem(109, 0); }), std::vector<int>{0xD005});
    const std::set<KepColor> sixteen = colours();
    EXPECT_FALSE(sixteen.empty());
    EXPECT_TRUE(allVga(sixteen));
    // Switching back must restore exactly the first set, so the icon is taken from its source
    // again and not made from the reduced one.
    ApplyGeneral([](CGeneralSettings& g) { g.SetItem(109, 1); });
    EXPECT_EQ(colours(), before);
}

// A folder changed in Options is where the file dialogs start next, in every window; the
// folders used before are forgotten only when a folder changes.
TEST_F(WorkspaceOptionsTest, ChangedFoldersReplaceTheFoldersUsedBefore)
{
    auto& services = KepGetWindowServices();
    const std::string used = (folder_ / "used").string();
    // The folder ids are the same numbers as the general strings that hold the configured folders,
    // 201 and 202 here.
    services.setFolderMRU(201, used);
    services.setFolderMRU(202, used);
    // An apply that touches only the undo depth must leave the remembered folders alone.
    ApplyGeneral([](CGeneralSettings& g) { g.SetItem(211, 7); });
    EXPECT_EQ(services.getFolderMRU(201), used);
    const std::string chosen = (folder_ / "chosen").string();
    // Only folder 201 changes, yet 202 must also drop its remembered path and go back to the
    // configured one: a single change resets more than its own entry.
    ApplyGeneral([&chosen](CGeneralSettings& g) { g.SetString(201, chosen); });
    EXPECT_EQ(services.getFolderMRU(201), chosen);
    std::string styles;
    ASSERT_TRUE(app_->GetGeneralString(202, styles));
    EXPECT_EQ(services.getFolderMRU(202), styles);
}

TEST_F(WorkspaceOptionsTest, EachAppliedPageStoresItsCopyAndAnnouncesIt)
{
    // An apply command, an edit made just before it, and the notices expected. Commands 0xC000,
    // 0xC100 and 0xC101 announce themselves even when nothing was edited, 0xC102 stays silent even
    // after an edit, and 0xC104 speaks only when a value differs.
    struct Case {
        int command;
        std::function<void(CWorkspaceSheet&)> change;
        std::vector<int> notices;
    };
    const Case cases[] = {
        {0xC000, [](CWorkspaceSheet&) {}, {0xD000}},
        {0xC100, [](CWorkspaceSheet&) {}, {0xD100}},
        {0xC101, [](CWorkspaceSheet&) {}, {0xD101}},
        {0xC102, [](CWorkspaceSheet& sheet) { dynamic_cast<CRynSoundSettings&>(*sheet.GetCopy(204)).globalReverb = 77; }, {}},
        {0xC104, [](CWorkspaceSheet&) {}, {}},
        {0xC104, [](CWorkspaceSheet& sheet) { dynamic_cast<CRynMidiSettings&>(*sheet.GetCopy(203)).thruChannel = 3; }, {0xD116}},
    };
    for (const Case& c : cases) {
        app_->notices.clear();
        // Holding the case by reference is fine because the sheet opens and closes within this
        // pass of the loop.
        app_->whileOpen = [this, &c](CWorkspaceSheet& sheet) {
            c.change(sheet);
            app_->GetFrame()->OnCmdMsg(c.command);
        };
        app_->GetFrame()->OnCmdMsg(60704);
        EXPECT_EQ(app_->notices, c.notices) << std::hex << c.command;
    }
    // The sound page sends no notice, so the stored value is the only proof that its apply worked.
    EXPECT_EQ(app_->GetConfigManager()->GetSoundSettings()->globalReverb, 77);
    EXPECT_EQ(app_->GetConfigManager()->GetMidiSettings()->thruChannel, 3);
}

TEST_F(WorkspaceOptionsTest, TheSheetIsHeldAcrossWindowsWhileItIsOpen)
{
    bool greyed = false;
    app_->whileOpen = [this, &greyed](CWorkspaceSheet&) {
        // Starts as the opposite of the expected answer, as does the second flag below, so a
        // handler that leaves the flag alone fails the test.
        bool enabled = true;
        app_->OnUpdateCommand(60704, enabled);
        greyed = !enabled;
    };
    app_->GetFrame()->OnCmdMsg(60704);
    EXPECT_TRUE(greyed);
    bool enabled = false;
    app_->OnUpdateCommand(60704, enabled);
    EXPECT_TRUE(enabled);
    // The app must forget the sheet once it closes, since the pointer would otherwise outlive the
    // object.
    EXPECT_EQ(app_->GetWorkspaceSheet(), nullptr);
}

TEST_F(WorkspaceOptionsTest, AnAppliedPageWithoutItsSheetIsAnInternalFault)
{
    // Collects internal faults so that the test can read them. Each command must raise exactly
    // one, in the order sent; only the code before the @ is compared, because rfind with position
    // 0 tests for a prefix.
    AssertCapture faults;
    app_->OnCmdMsg(0xC006);
    app_->OnCmdMsg(0xC003);
    ASSERT_EQ(faults.Count(), 2u);
    EXPECT_EQ(faults.Faults()[0].rfind("A629@", 0), 0u) << faults.Faults()[0];
    EXPECT_EQ(faults.Faults()[1].rfind("A673@", 0), 0u) << faults.Faults()[1];
}

// Ends the next modal dialog through the command of that button once it shows, after checking
// another button first when asked.
void AnswerNextDialog(int buttonId, int checkFirst = 0)
{
    // Call this before the code that opens the dialog, because that call does not return until the
    // dialog ends. The timer fires inside the dialog's own event loop, and while no dialog of this
    // type is active it sets itself again.
    QTimer::singleShot(0, [buttonId, checkFirst] {
        auto* dialog = dynamic_cast<KepDialogWnd*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            AnswerNextDialog(buttonId, checkFirst);
            return;
        }
        if (checkFirst != 0)
            dialog->CheckDlgButton(checkFirst, true);
        // A WM_COMMAND whose high word is 0 reads as a click on that button, so the dialog closes
        // by its normal path and takes over or drops its values.
        dialog->WindowProc(WM_COMMAND, static_cast<WPARAM>(buttonId), 0);
    });
}

TEST_F(WorkspaceOptionsTest, GeneralPageButtonsEditTheWorkingCopy)
{
    CWorkspaceSheet sheet(*app_->GetConfigManager());
    CGeneralPage* page = sheet.GetGeneralPage();
    auto* general = dynamic_cast<CGeneralSettings*>(sheet.GetCopy(103));
    ASSERT_EQ(general->GetItem(216), 1);

    // Set before OnButton, which blocks until the dialog is answered.
    AnswerNextDialog(IDCANCEL);
    page->OnButton(0);
    EXPECT_FALSE(page->IsModified()) << "a cancelled dialog changes nothing";

    // Drops messages from startup, as the whole list is compared below.
    app_->shown.clear();
    // Choosing 11382 stands for level 3. The question 10326 that follows is answered No by
    // ShowMessage, so the level must change in the working copy without the types being reset.
    AnswerNextDialog(IDOK, 11382);
    page->OnButton(3);
    EXPECT_EQ(app_->shown, std::vector<int>{10326});
    EXPECT_EQ(general->GetItem(216), 3) << "kept although the types are not reset";
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(app_->GetConfigManager()->GetGeneralSettings()->GetItem(216), 1) << "not applied yet";
}

// Reset on the General page resets the options as the group does: the playing level stays and
// the default style goes back to the program's choice.
TEST_F(WorkspaceOptionsTest, GeneralPageResetKeepsThePlayingLevel)
{
    // Proves that the callback ran; without it the test would pass when the sheet never opens,
    // since all other checks are inside.
    bool ran = false;
    app_->whileOpen = [&ran](CWorkspaceSheet& sheet) {
        sheet.SetActivePage(CWorkspaceSheet::GeneralPage);
        auto* general = dynamic_cast<CGeneralSettings*>(sheet.GetCopy(103));
        ASSERT_NE(general, nullptr);
        general->SetItem(216, 3);
        general->SetString(216, "Bossa Nova");
        // Moves item 209 off its default, to 1 if that is 0 and to 0 otherwise, so that the reset
        // has something to put back.
        const int32_t channels = general->GetItemDef(209)->defaultValue;
        general->SetItem(209, channels == 0 ? 1 : 0);
        KepSendMessage(sheet.GetGeneralPage(), WM_COMMAND, MakeWParam(7169, BN_CLICKED), 0);
        EXPECT_EQ(general->GetItem(209), channels);
        EXPECT_EQ(general->GetItem(216), 3);
        EXPECT_EQ(general->GetString(216), "(default)");
        EXPECT_TRUE(sheet.GetGeneralPage()->IsModified());
        ran = true;
    };
    app_->GetFrame()->OnCmdMsg(60704);
    EXPECT_TRUE(ran);
}

TEST_F(WorkspaceOptionsTest, BrowsingAnEmptyFolderStartsInTheProgramFolder)
{
    CWorkspaceSheet sheet(*app_->GetConfigManager());
    CGeneralPage* page = sheet.GetGeneralPage();
    QString start;
    bool browsed = false;
    // Folders dialog: pick its first row, left empty, and browse; the browser is cancelled,
    // then the dialog.
    std::function<void()> answerBrowser = [&] {
        // A null or other active widget gives null here, and the function then tries again on the
        // next turn of the event loop. It refers to itself and to the locals by reference, which
        // holds because OnButton returns only after both dialogs are closed.
        auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (browser == nullptr) {
            QTimer::singleShot(0, answerBrowser);
            return;
        }
        start = browser->directory().absolutePath();
        browsed = true;
        browser->reject();
    };
    std::function<void()> answerFolders = [&] {
        auto* folders = dynamic_cast<CKepFoldersDlg*>(QApplication::activeModalWidget());
        if (folders == nullptr) {
            QTimer::singleShot(0, answerFolders);
            return;
        }
        // Each row is named after its folder.
        EXPECT_EQ(folders->Names(), (std::vector<std::string> {"Songs", "Styles", "Templates", "Defines", "Imports",
                                         "Exports", "Packages", "Help"}));
        folders->paths[0].clear();
        folders->List()->setCurrentRow(0);
        // Set before the click, which opens the browser and blocks until it is rejected. The
        // cancel of the folders dialog below therefore runs only after the browser is gone.
        QTimer::singleShot(0, answerBrowser);
        QTest::mouseClick(folders->GetDlgItem(7176), Qt::LeftButton);
        folders->WindowProc(WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
    };
    // Run from another folder, as a user who starts the program from a launcher does.
    const QString previous = QDir::currentPath();
    // Makes the current folder differ from the program's folder. If both were the same, a browser
    // that merely starts in the current folder would pass too.
    QDir::setCurrent(QString::fromStdString(folder_.string()));
    QTimer::singleShot(0, answerFolders);
    page->OnButton(2);
    // Put back before ASSERT_TRUE, which can leave the test early; TearDown removes the folder,
    // and later tests should not run inside it.
    QDir::setCurrent(previous);
    ASSERT_TRUE(browsed);
    EXPECT_EQ(start, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    EXPECT_FALSE(page->IsModified());
}

TEST_F(WorkspaceOptionsTest, TheDisplayPageAppliesOnlyWhatWasChanged)
{
    const auto* live = dynamic_cast<const CKepDisplaySettings*>(app_->GetConfigManager()->GetGroup(101));
    ASSERT_NE(live, nullptr);
    // A copy, not a reference, so it still holds the old elements after an apply has changed the
    // live ones.
    const auto before = live->Elements();
    // Reset All, then Cancel: nothing reaches the live settings.
    app_->notices.clear();
    app_->whileOpen = [](CWorkspaceSheet& sheet) {
        sheet.SetActivePage(CWorkspaceSheet::DisplayPage);
        auto* copy = dynamic_cast<CKepDisplaySettings*>(sheet.GetCopy(101));
        ASSERT_NE(copy, nullptr);
        ASSERT_FALSE(copy->Elements().empty());
        const uint16_t first = copy->Elements().begin()->first;
        // Gives Reset All a difference to undo in the copy. No apply command follows, and closing
        // the sheet alone must store nothing, although RunSheet returns IDOK.
        copy->GetElement(first)->SetColor(0x010203);
        KepSendMessage(sheet.GetSlotPage(CWorkspaceSheet::DisplayPage), WM_COMMAND,
                       MakeWParam(CKepDisplayPage::kResetAll, BN_CLICKED), 0);
    };
    app_->GetFrame()->OnCmdMsg(60704);
    EXPECT_EQ(live->Elements(), before);
    EXPECT_TRUE(app_->notices.empty());

    // A colour chosen and applied is stored and announced.
    app_->whileOpen = [](CWorkspaceSheet& sheet) {
        sheet.SetActivePage(CWorkspaceSheet::DisplayPage);
        auto* page = dynamic_cast<CKepDisplayPage*>(sheet.GetSlotPage(CWorkspaceSheet::DisplayPage));
        auto* colors = qobject_cast<QComboBox*>(page->GetDlgItem(CKepDisplayPage::kColor));
        ASSERT_TRUE(colors->isEnabled());
        // Avoids the last entry of a list of 16 or more: with 16 entries the last index is 15 and
        // 14 is taken, with 17 it is 16 and 15 is taken.
        colors->setCurrentIndex(colors->count() - 1 == 15 ? 14 : 15);
        // The selection was set from code, so the page is told of it separately; notification code
        // 1 is the selection change of a Win32 combo box.
        KepSendMessage(page, WM_COMMAND, MakeWParam(CKepDisplayPage::kColor, 1), 0);
        sheet.WindowProc(WM_COMMAND, ID_APPLY_NOW, 0);
    };
    app_->GetFrame()->OnCmdMsg(60704);
    EXPECT_NE(live->Elements(), before);
    // Looks for the one notice instead of comparing the list, so further notices from the same
    // apply do not matter.
    EXPECT_NE(std::find(app_->notices.begin(), app_->notices.end(), 0xD000), app_->notices.end());
}

TEST_F(WorkspaceOptionsTest, PreviewsWaitForAnAppliedDeviceChange)
{
    app_->whileOpen = [](CWorkspaceSheet& sheet) {
        EXPECT_EQ(sheet.Answer(1010, 0), 0);
        sheet.SetActivePage(CWorkspaceSheet::MidiPage);
        KepPageWnd* page = sheet.GetSlotPage(CWorkspaceSheet::MidiPage);
        auto* timer = qobject_cast<QComboBox*>(page->GetDlgItem(CRynMidiPage::kTimer));
        // Picks an index other than the current one, 1 from 0 and 0 from anything else, so the
        // page always sees a real change.
        timer->setCurrentIndex(timer->currentIndex() == 0 ? 1 : 0);
        KepSendMessage(page, WM_COMMAND, MakeWParam(CRynMidiPage::kTimer, 1), 0);
        // Question 1010 turns to 1 while a device change waits to be applied and returns to 0
        // after the apply below.
        EXPECT_EQ(sheet.Answer(1010, 0), 1);
        std::string voices;
        // This question writes its answer through the pointer passed as LPARAM, so the string must
        // exist until the call returns.
        sheet.Answer(1013, reinterpret_cast<LPARAM>(&voices));
        EXPECT_FALSE(voices.empty());
        sheet.WindowProc(WM_COMMAND, ID_APPLY_NOW, 0);
        EXPECT_EQ(sheet.Answer(1010, 0), 0);
    };
    app_->GetFrame()->OnCmdMsg(60704);
}

TEST_F(WorkspaceOptionsTest, ANewPlayingLevelResetsTheTypeActivations)
{
    app_->whileOpen = [](CWorkspaceSheet& sheet) {
        auto* chords = dynamic_cast<CRynFormulaSettings*>(sheet.GetCopy(201));
        // With every chord type active, any reset to a level that leaves some out shows as a
        // smaller active count.
        for (int i = 0; i < chords->GetCount(); ++i)
            chords->SetActive(i, true);
        // Passes the new level, 1, to the sheet, which changes the working copy and marks the
        // chord page as modified, so the reset still needs an apply.
        sheet.Answer(1018, 1);
        EXPECT_LT(chords->GetActiveCount(), chords->GetCount());
        EXPECT_TRUE(sheet.GetSlotPage(CWorkspaceSheet::ChordTypesPage)->IsModified());
    };
    app_->GetFrame()->OnCmdMsg(60704);
}

TEST_F(WorkspaceOptionsTest, GeneralPageRowsAndButtons)
{
    // Overwritten by each GetRow call. A heading returns 0 and a text with a leading space, an
    // option row returns its item id, so 0 can never serve as an item id here.
    std::string text;
    EXPECT_EQ(CGeneralPage::GetRow(0, text), 0);
    EXPECT_EQ(text, " Startup");
    EXPECT_EQ(CGeneralPage::GetRow(1, text), 213);
    EXPECT_EQ(text, "Show Welcome Box");
    EXPECT_EQ(CGeneralPage::GetRow(25, text), 0);
    EXPECT_EQ(text, " Other");
    EXPECT_EQ(CGeneralPage::GetRow(30, text), 209);
    EXPECT_EQ(text, "Midi Channels/Voices");
    int headings = 0;
    for (int row = 0; row < CGeneralPage::kRowCount; ++row)
        headings += CGeneralPage::GetRow(row, text) == 0 ? 1 : 0;
    EXPECT_EQ(headings, 5);
}

// The ten track elements of the Display page preview the lyric text, or a note sample drawn as
// the segment editor draws a note, in shades of the data colour, over their background.
// The preview shows an element's colour as it is, not shaded by the group box around it.
TEST_F(WorkspaceOptionsTest, TheDisplayPreviewShowsTheElementsExactColour)
{
    app_->whileOpen = [](CWorkspaceSheet& sheet) {
        sheet.SetActivePage(CWorkspaceSheet::DisplayPage);
        auto* page = dynamic_cast<CKepDisplayPage*>(sheet.GetSlotPage(CWorkspaceSheet::DisplayPage));
        ASSERT_NE(page, nullptr);
        auto* display = dynamic_cast<CKepDisplaySettings*>(sheet.GetCopy(101));
        auto* list = qobject_cast<QListWidget*>(page->GetDlgItem(CKepDisplayPage::kElements));
        ASSERT_TRUE(display != nullptr && list != nullptr);
        // Colours here are stored as 0x00BBGGRR, so 0x00FFFF has full green and red. QImage gives
        // 0xAARRGGBB, hence the 0xFFFF00 expected below.
        display->GetElement(202)->SetColor(0x00FFFF);  // yellow, Chords/Rhythm Back
        int row = 0;
        // Finds the row by the element id in its user data, not by position. If the id is absent,
        // row ends at count and the check of the current element stops the test.
        while (row < list->count() && list->item(row)->data(Qt::UserRole).toInt() != 202)
            ++row;
        list->setCurrentRow(row);
        ASSERT_EQ(page->GetCurrentElement(), 202);
        const QImage face = page->grab().toImage();
        const KepRect r = page->GetPreviewRect();
        // Both points lie two pixels inside the preview. The right and bottom edges are exclusive,
        // so the last pixel is right - 1 and two further in is right - 3.
        for (const QPoint at : {QPoint(r.left + 2, r.top + 2), QPoint(r.right - 3, r.bottom - 3)})
            EXPECT_EQ(face.pixel(at) & 0xFFFFFF, 0xFFFF00u) << at.x() << "," << at.y();
    };
    app_->GetFrame()->OnCmdMsg(60704);
}

TEST_F(WorkspaceOptionsTest, TheTrackElementsPreviewTheirLyricOrNoteSample)
{
    app_->whileOpen = [](CWorkspaceSheet& sheet) {
        sheet.SetActivePage(CWorkspaceSheet::DisplayPage);
        auto* page = dynamic_cast<CKepDisplayPage*>(sheet.GetSlotPage(CWorkspaceSheet::DisplayPage));
        ASSERT_NE(page, nullptr);
        const auto* display = dynamic_cast<const CKepDisplaySettings*>(sheet.GetCopy(101));
        auto* list = qobject_cast<QListWidget*>(page->GetDlgItem(CKepDisplayPage::kElements));
        ASSERT_TRUE(display != nullptr && list != nullptr);
        // Compares a Qt pixel with a 0x00BBGGRR colour, channel by channel. A difference of up to
        // 23 counts as equal, so slightly blended pixels are included.
        const auto near = [](QRgb pixel, uint32_t colour) {
            return std::abs(qRed(pixel) - int(colour & 0xFF)) < 24 &&
                   std::abs(qGreen(pixel) - int((colour >> 8) & 0xFF)) < 24 &&
                   std::abs(qBlue(pixel) - int((colour >> 16) & 0xFF)) < 24;
        };
        for (uint16_t id = 401; id <= 410; ++id) {
            int row = 0;
            while (row < list->count() && list->item(row)->data(Qt::UserRole).toInt() != id)
                ++row;
            list->setCurrentRow(row);
            ASSERT_EQ(page->GetCurrentElement(), id);
            // The elements come in pairs whose even member holds the data colour: 401 and 402 both
            // use 402, 409 and 410 both use 410. Selecting either must preview the same ink.
            const uint16_t data = id % 2 == 0 ? id : uint16_t(id + 1);
            const uint32_t ink = display->GetColor(data);
            // A note of velocity 100 in the data colour's hue and saturation.
            KepColor body = 0, light = 0, dark = 0;
            CRynSegmentEvent::GetSymbolColors(body, light, dark, uint16_t(ColorToHls(ink) & 0xFFFF), 100, false, 16);
            const QImage face = page->grab().toImage();
            const KepRect r = page->GetPreviewRect();
            int inked = 0;
            int noted = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const QRgb pixel = face.pixel(x, y);
                    inked += near(pixel, ink) ? 1 : 0;
                    noted += near(pixel, body) ? 1 : 0;
                }
            EXPECT_GT(inked, 30) << "the sample text of element " << data;
            // The pair 401 and 402 shows lyric text and no note, so only its ink is checked; the
            // other four pairs must show both.
            if (data != 402) {
                EXPECT_GT(noted, 30) << "the note sample of element " << data;
            }
        }
    };
    app_->GetFrame()->OnCmdMsg(60704);
}

} // namespace
