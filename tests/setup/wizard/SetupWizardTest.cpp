// Steps through Setup's wizard offscreen, as a user would, with the message boxes answered
// by the test.
#include "SetupTestFiles.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxMessageBox.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Records every message box and answers it from a queue (Yes or OK when empty).
class TestSetupApp : public CSetupApp {
public:
    int DoMessageBox(const std::string&, uint32_t type, uint32_t promptId) override
    {
        // A box without a prompt id is recorded as 1, so it still shows up in the list.
        boxes.push_back(promptId != 0 ? promptId : 1);
        // The low four bits of the type say which buttons the box has. With no answer queued, the
        // box is answered so that Setup goes on.
        if (answers.empty())
            return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Ids in the order the boxes appeared, which the tests compare as a whole.
    std::vector<uint32_t> boxes;
    std::deque<int> answers;
};

// Holds what outlasts a single start of Setup: the payload, the shell folders and the target
// folder. Each MakeApp stands for a new start over the same files, so a test can install and then
// run Setup again.
class SetupWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = SetupTestFiles::MakeTempFolder();
        payload_ = SetupTestFiles::MakePayload(work_, { { "bin/kestrova", "program" }, { "Styles/Waltz 1.vry", "waltz" },
                                                        { "share/kestrova/dialogs/1.ui", "<ui/>" } });
        shell_ = SetupTestFiles::ShellIn(work_ + "/shell");
        folder_ = work_ + "/apps/Kestrova";
    }
    void TearDown() override { RegSetStoreFile(RegRoot::LocalMachine, {}); }

    // The shell folders and the payload must be set before the configuration is loaded and an
    // earlier installation is looked for. Failures are noted with EXPECT, since ASSERT cannot be
    // used in a function that returns a value.
    std::unique_ptr<TestSetupApp> MakeApp()
    {
        auto app = std::make_unique<TestSetupApp>();
        EXPECT_TRUE(app->LoadResources());
        app->SetShellFolders(shell_);
        app->SetPayloadFile(payload_);
        EXPECT_TRUE(app->LoadSetupConfig());
        app->FindEarlierInstallation();
        return app;
    }

    // Runs the wizard modally with the script driving it from inside its loop.
    int RunWizard(CSetupApp& app, const std::function<void(CSetupSheet&)>& script)
    {
        CSetupSheet* sheet = app.CreateSheet();
        // DoModal blocks, so the script is queued first and starts once the dialog's own loop
        // runs. It is tied to the sheet and dropped if the sheet goes away before that.
        QTimer::singleShot(0, sheet, [sheet, script] {
            script(*sheet);
            // A script may stop with the sheet still open, either on purpose or because an ASSERT
            // returned from it. Closing it here with -2 lets DoModal return instead of waiting
            // forever.
            if (sheet->isVisible())
                sheet->EndDialog(-2);
        });
        const int result = sheet->DoModal();
        // The sheet pointer is dead after this, so the result is taken before.
        app.DeleteSheet();
        return result;
    }

    static std::string Caption(CSetupSheet& sheet)
    {
        // Messages posted before the script started wait for it in Qt's queue.
        KepDeliverPosted();
        // Pending events are worked off before the title is read, so that it belongs to the page
        // now showing.
        QCoreApplication::processEvents();
        return sheet.windowTitle().toStdString();
    }

    static void Click(CSetupSheet& sheet, int id) { sheet.PressButton(id); }

    // Keeps the event loop turning until the page with this id is active. It also returns, without
    // a failure, when the sheet closes or 20 seconds have passed, so callers check the page they
    // got.
    static void WaitForPage(CSetupSheet& sheet, int formId)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && sheet.isVisible()
            && (sheet.GetActivePage() == nullptr || sheet.GetActivePage()->GetDialogId() != formId))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::string work_;
    std::string payload_;
    SetupShellFolders shell_;
    std::string folder_;
};

std::string Product()
{
    return VrxGetProductName(VrxGetProductCode(), false);
}

} // namespace

// On a system Setup cannot name it asks before anything else; No ends it there, Yes goes on to
// the carried files (missing here, so their error box ends it). A named system is not asked.
TEST_F(SetupWizard, AnUnknownSystemIsAskedAbout)
{
    const std::string named = work_ + "/os-release";
    SetupTestFiles::WriteFile(named, "NAME=\"Debian GNU/Linux\"\nID=debian\n");
    // This file exists but holds no name, which is not the same case as a missing file.
    const std::string unnamed = work_ + "/empty-release";
    SetupTestFiles::WriteFile(unnamed, "VERSION_ID=12\n");
    struct Case {
        std::vector<std::string> releaseFiles;
        int answer;
        std::vector<uint32_t> boxes;
    };
    // The first release file that exists decides. The nameless file in the third case is not made
    // up for by the named one after it, while the missing file in the fourth case is passed over.
    // Box 1 is the error about the carried files, which has no prompt id.
    const Case cases[] = {
        { { work_ + "/missing" }, IDNO, { 26626 } },
        { { work_ + "/missing" }, IDYES, { 26626, 1 } },
        { { unnamed, named }, IDNO, { 26626 } },
        { { work_ + "/missing", named }, IDNO, { 1 } },
    };
    for (const Case& c : cases) {
        TestSetupApp app;
        ASSERT_TRUE(app.LoadResources());
        app.SetShellFolders(shell_);
        // The payload does not exist, so a start that gets past the question still ends before any
        // page is shown.
        app.SetPayloadFile(work_ + "/no-payload");
        app.SetReleaseFiles(c.releaseFiles);
        // The second answer is for the error box after a Yes. In the cases with a single box it is
        // left over.
        app.answers = { c.answer, IDOK };
        EXPECT_EQ(app.InitInstance(), 0);
        EXPECT_EQ(app.boxes, c.boxes) << c.releaseFiles.front() << " answered " << c.answer;
        EXPECT_EQ(app.Sheet(), nullptr);
    }
}

TEST_F(SetupWizard, AFirstInstallGoesThroughEveryPage)
{
    auto app = MakeApp();
    ASSERT_FALSE(app->InstalledBefore());
    std::vector<std::string> titles;
    const int result = RunWizard(*app, [&](CSetupSheet& sheet) {
        // Welcome, license, folder, level, MIDI, progress and finish.
        EXPECT_EQ(sheet.GetPageCount(), 7);
        titles.push_back(Caption(sheet));
        EXPECT_EQ(sheet.GetButton(ID_WIZNEXT)->text().toStdString(), "Start");
        EXPECT_FALSE(sheet.GetButton(ID_WIZBACK)->isVisible());
        Click(sheet, ID_WIZNEXT);

        titles.push_back(Caption(sheet));
        // The agreement, carried scrambled, reads plainly with the product's names in it.
        const auto* agreement = qobject_cast<QPlainTextEdit*>(sheet.GetActivePage()->GetDlgItem(27689));
        // ASSERT leaves only the script here. RunWizard then closes the sheet and the test goes on
        // to its later checks.
        ASSERT_NE(agreement, nullptr);
        const std::string text = agreement->toPlainText().toStdString();
        EXPECT_EQ(text.rfind("LICENSE AGREEMENT FOR ", 0), 0u) << text.substr(0, 40);
        EXPECT_EQ(text.find('#'), std::string::npos);
        EXPECT_NE(text.find(VrxGetMakerName() + " does not warrant"), std::string::npos);
        Click(sheet, ID_WIZNEXT); // not accepted yet
        // The license page stays active, and box 26630 tells the user why.
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(app->boxes, std::vector<uint32_t> { 26630 });
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27709))->setChecked(true);
        Click(sheet, ID_WIZNEXT);

        titles.push_back(Caption(sheet));
        auto* edit = qobject_cast<QLineEdit*>(sheet.GetActivePage()->GetDlgItem(27675));
        // The suggested folder has to end in the product's name. Its parent depends on the
        // machine, so it is taken from the suggestion itself.
        EXPECT_EQ(edit->text().toStdString(), fs::path(edit->text().toStdString()).parent_path().string() + "/" + Product());
        // Replaces the suggestion, so that the installation lands in the test's own folder.
        edit->setText(QString::fromStdString(folder_));
        Click(sheet, ID_WIZNEXT);

        titles.push_back(Caption(sheet)); // level
        // The level and MIDI pages are left as they come up. The values read at the end are
        // therefore Setup's own defaults.
        Click(sheet, ID_WIZNEXT);
        titles.push_back(Caption(sheet)); // MIDI
        Click(sheet, ID_WIZNEXT);
        titles.push_back(Caption(sheet)); // progress
        // The progress page moves on by itself when the run is done. No button is pressed for it.
        WaitForPage(sheet, 24839);
        titles.push_back(Caption(sheet));
        // The installation is complete at this point, so there is no way back and nothing left to
        // cancel.
        EXPECT_FALSE(sheet.GetButton(ID_WIZBACK)->isVisible());
        EXPECT_FALSE(sheet.GetButton(IDCANCEL)->isEnabled());
        auto* run = qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27685));
        EXPECT_TRUE(run->isChecked());
        EXPECT_FALSE(sheet.GetActivePage()->GetDlgItem(27699)->isVisible()); // the desktop shortcut was made
        run->setChecked(false); // the test does not start the program
        Click(sheet, ID_WIZFINISH);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    const std::string setup = Product() + " Setup";
    // Only the level and MIDI pages are numbered as steps here. The folder page has no number in a
    // first installation.
    EXPECT_EQ(titles, (std::vector<std::string> { setup, setup + " - License Agreement", setup + " - Installation Folder",
                          setup + " - Step 1 of 2 - Playing Level", setup + " - Step 2 of 2 - Midi Devices",
                          setup + " - Installing", setup + " - Completed" }));

    EXPECT_EQ(SetupTestFiles::ReadFile(folder_ + "/bin/kestrova"), "program");
    // The values lie in the store of the new folder, so it has to be selected before the key is
    // opened.
    RegSetStoreFile(RegRoot::LocalMachine, CSetupInstaller::MachineStoreOf(folder_));
    const auto key = VrxOpenInstallKey(Product(), false);
    ASSERT_TRUE(key);
    std::string value;
    EXPECT_TRUE(key->QueryString("Level", value) && value == "2");
    EXPECT_TRUE(key->QueryString("MidiIn", value) && value == "Qwerty Keyboard");
    // The device's name depends on the machine, so the test only asks that there is one.
    EXPECT_TRUE(key->QueryString("MidiOut", value));
    EXPECT_FALSE(value.empty()) << "the first device is chosen";
}

// Installs once, then starts Setup again and walks back and forth on the page about the existing
// installation. The second script stops at the level page without installing, and RunWizard closes
// the sheet.
TEST_F(SetupWizard, AnEarlierInstallationDecidesTheRestOfThePages)
{
    // A folder spelled with a letter above 127 is shown on both pages as the file system spells it.
    folder_ = work_ + "/M\xC3\xA4 Apps/Kestrova";
    {
        // The block ends the first app before the second is made, as two separate starts of Setup
        // would.
        auto first = MakeApp();
        RunWizard(*first, [&](CSetupSheet& sheet) {
            Click(sheet, ID_WIZNEXT);
            qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27709))->setChecked(true);
            Click(sheet, ID_WIZNEXT);
            qobject_cast<QLineEdit*>(sheet.GetActivePage()->GetDlgItem(27675))->setText(QString::fromStdString(folder_));
            Click(sheet, ID_WIZNEXT);
            Click(sheet, ID_WIZNEXT);
            Click(sheet, ID_WIZNEXT);
            WaitForPage(sheet, 24839);
            qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27685))->setChecked(false);
            Click(sheet, ID_WIZFINISH);
        });
    }
    auto app = MakeApp();
    ASSERT_TRUE(app->InstalledBefore());
    RunWizard(*app, [&](CSetupSheet& sheet) {
        // Welcome, license and existing installation. The pages after them depend on the answers
        // given here, so they are added only on Next.
        EXPECT_EQ(sheet.GetPageCount(), 3);
        Click(sheet, ID_WIZNEXT);
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27709))->setChecked(true);
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(Caption(sheet), Product() + " Setup - Existing Installation");
        // The label puts a blank before the path. Reading it as a property works without knowing
        // the widget's class.
        EXPECT_EQ(sheet.GetActivePage()->GetDlgItem(27668)->property("text").toString().toStdString(), " " + folder_);
        // Keeping the workspace options leaves out the level and MIDI pages.
        Click(sheet, ID_WIZNEXT);
        // The three pages so far plus folder, progress and finish.
        EXPECT_EQ(sheet.GetPageCount(), 6);
        EXPECT_EQ(Caption(sheet), Product() + " Setup - Step 1 of 1 - Installation Folder");
        Click(sheet, ID_WIZBACK);
        Click(sheet, ID_WIZNEXT);
        // Next adds its pages again after Back, so the earlier ones must have been taken out
        // first. Otherwise there would be nine.
        EXPECT_EQ(sheet.GetPageCount(), 6) << "no page twice";
        // Keeping the sample files locks the folder.
        Click(sheet, ID_WIZBACK);
        // Giving up the workspace options brings the level and MIDI pages back, which makes eight
        // pages and three numbered steps. The second box keeps the sample files.
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27667))->setChecked(false);
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27666))->setChecked(true);
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetPageCount(), 8);
        EXPECT_EQ(Caption(sheet), Product() + " Setup - Step 1 of 3 - Installation Folder");
        // Kept samples lie in the old folder, so the new installation has to go to the same place
        // and the field only shows it.
        EXPECT_FALSE(sheet.GetActivePage()->GetDlgItem(27675)->isEnabled());
        EXPECT_EQ(sheet.GetSetupFolder(), folder_);
        EXPECT_EQ(qobject_cast<QLineEdit*>(sheet.GetActivePage()->GetDlgItem(27675))->text().toStdString(), folder_);
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(Caption(sheet), Product() + " Setup - Step 2 of 3 - Playing Level");
    });
}

TEST_F(SetupWizard, CancelAsksFirstAndWritesNothing)
{
    auto app = MakeApp();
    // Taken after the app is made, so that only what the wizard itself does can make a difference.
    const auto before = SetupTestFiles::Tree(work_);
    const int result = RunWizard(*app, [&](CSetupSheet& sheet) {
        Click(sheet, ID_WIZNEXT);
        // One No is queued for the first Cancel. The second finds the queue empty and gets the
        // default Yes, which closes the sheet.
        app->answers = { IDNO };
        Click(sheet, IDCANCEL);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(app->boxes, (std::vector<uint32_t> { 26624, 26624 }));
    EXPECT_EQ(SetupTestFiles::Tree(work_), before);
}

TEST_F(SetupWizard, AFolderThatFailsItsCheckKeepsThePage)
{
    auto app = MakeApp();
    RunWizard(*app, [&](CSetupSheet& sheet) {
        Click(sheet, ID_WIZNEXT);
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27709))->setChecked(true);
        Click(sheet, ID_WIZNEXT);
        // A relative path, which the page refuses with box 26633.
        qobject_cast<QLineEdit*>(sheet.GetActivePage()->GetDlgItem(27675))->setText(QStringLiteral("apps/Kestrova"));
        Click(sheet, ID_WIZNEXT);
        // Next was pressed, yet the folder page is still the active one.
        EXPECT_EQ(sheet.GetActivePage()->GetDialogId(), 24835);
        EXPECT_EQ(app->boxes.back(), 26633u);
    });
}

TEST_F(SetupWizard, WithoutADesktopFolderTheInstallFinishesAndTheLastPageSaysSo)
{
    // ShellIn made this folder, so it has to be removed before Setup looks for it.
    fs::remove_all(shell_.desktop);
    auto app = MakeApp();
    const int result = RunWizard(*app, [&](CSetupSheet& sheet) {
        Click(sheet, ID_WIZNEXT);
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27709))->setChecked(true);
        Click(sheet, ID_WIZNEXT);
        qobject_cast<QLineEdit*>(sheet.GetActivePage()->GetDlgItem(27675))->setText(QString::fromStdString(folder_));
        Click(sheet, ID_WIZNEXT);
        Click(sheet, ID_WIZNEXT);
        Click(sheet, ID_WIZNEXT);
        WaitForPage(sheet, 24839);
        // The wait may have ended on its time limit, and the controls read below exist only on the
        // last page, so the script stops here if it is another one.
        ASSERT_EQ(sheet.GetActivePage()->GetDialogId(), 24839);
        const QWidget* note = sheet.GetActivePage()->GetDlgItem(27699);
        // The same note is hidden in the first installation test, where the shortcut could be
        // made.
        EXPECT_TRUE(note->isVisible());
        const auto* label = qobject_cast<const QLabel*>(note);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("No Desktop folder was found"))) << label->text().toStdString();
        qobject_cast<QAbstractButton*>(sheet.GetActivePage()->GetDlgItem(27685))->setChecked(false);
        Click(sheet, ID_WIZFINISH);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    // A missing desktop is told only on the last page. It neither raises a box nor stops the run,
    // and the program is installed all the same.
    EXPECT_TRUE(app->boxes.empty()) << "an error box was shown";
    EXPECT_EQ(SetupTestFiles::ReadFile(folder_ + "/bin/kestrova"), "program");
}
