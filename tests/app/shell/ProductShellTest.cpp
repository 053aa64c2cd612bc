// The product's song document and application in the running program: files it does not
// keep, Song Protection on an unprotected song, print protection, the print commands of each
// view, the Printing Options sheet shared by all windows, and the community session the
// windows tell each other about.
#include "tests/app/shell/SongViewHarness.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "app/shell/KestrovaSongCommands.h"
#include "app/shell/PrintingSheet.h"
#include "framework/printpages/KepReportModeDlg.h"
#include "framework/reports/KepReportManager.h"
#include "music/network/KepBrowserCtrl.h"
#include "music/network/KepUploadDlg.h"
#include "music/network/RynNetworkZone.h"
#include "music/songdialogs/RynPackageSheet.h"
#include "platform/vrmulti/VrmMessageSink.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmOps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace productshell {

constexpr int kPrint = 57607;
constexpr int kPrintPreview = 57609;
constexpr int kPrintingOptions = 60706;
constexpr int kShowMixer = 60672;
constexpr int kShowNetwork = 60675;
constexpr int kShowTutorials = 60676;
constexpr int kMsgReadError = 6236;
constexpr int kMsgBadLayout = 6283;
constexpr int kMsgOfferPackage = 26634;
constexpr int kMsgProtectedDetails = 10591;
constexpr uint32_t kFlagPrinting = 103;

class ProductShellTest : public songview::SongViewTest {
protected:
    // The program started, with the welcome box of a start without a file closed.
    void StartQuiet()
    {
        // The service of an earlier test in this process served a folder that is gone: this
        // test's program serves its own, where another window can find it.
        Vrm_Session().Close();
        Start();
        if (auto* welcome = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            welcome->reject();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    }
    // Another window of the program on the same service.
    std::unique_ptr<VrmSession> OtherWindow(VrmMessageQueue& queue)
    {
        VrmConfig config = folder_.QuietService();
        auto session = std::make_unique<VrmSession>(config, &queue);
        EXPECT_EQ(session->Call(VrmOp::RegisterProcess), 1);
        session->Call(VrmOp::RegisterMainWnd, {0x900});
        return session;
    }
    // Runs the command while answering each modal window that opens with the handler; true
    // when the handler saw one.
    bool WithModal(int command, const std::function<void(QWidget*)>& handle)
    {
        bool seen = false;
        // A timer of this scope: it cannot fire once the command is over.
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = true;
                handle(modal);
            }
        });
        look.start();
        Command(command);
        // What the command posted runs too.
        for (int pass = 0; pass < 3; ++pass) {
            KepDeliverPosted();
            QCoreApplication::processEvents();
        }
        return seen;
    }
};

TEST_F(ProductShellTest, AFileDescribingTwoSectionsIsRefusedAndTheOpenSongStays)
{
    StartQuiet();
    OpenFixtureSong();
    const std::string path = Song().GetPath();
    const std::string before = songview::SectionText(Section());
    // A song of two sections, as the family's other products write them.
    const std::string twoSections = Path("Two Parts.vrs");
    {
        CRynSong other(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        ASSERT_TRUE(other.OnNewDocument());
        other.GetSongSettings().GetSections().AddNew(2, "Bridge", 0, 0);
        other.GetSections().Rebuild(other.GetSongSettings());
        ASSERT_EQ(other.GetSections().GetCount(), 2);
        ASSERT_TRUE(other.DoSaveAs(twoSections));
    }
    app_->shown.clear();
    app_->quoted.clear();
    app_->dialogPath = twoSections;
    Command(kKepCmdFileOpen);
    KepDeliverPosted();
    EXPECT_EQ(app_->shown, std::vector<int>{kMsgReadError});
    EXPECT_EQ(app_->quoted, std::vector<int>{kMsgBadLayout});
    EXPECT_EQ(Song().GetPath(), path);
    EXPECT_EQ(Song().GetSections().GetCount(), 1);
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_FALSE(Song().IsModified());
}

TEST_F(ProductShellTest, SongProtectionOnAnUnprotectedSongOffersToPackageIt)
{
    StartQuiet();
    ASSERT_FALSE(Song().IsProtected());
    // No: nothing else opens.
    app_->answers = {kKepIdNo};
    EXPECT_FALSE(WithModal(kKesCmdSongProtection, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }));
    EXPECT_EQ(app_->shown, std::vector<int>{kMsgOfferPackage});
    // Yes: the Package Song wizard.
    app_->shown.clear();
    app_->answers = {kKepIdYes};
    std::string opened;
    EXPECT_TRUE(WithModal(kKesCmdSongProtection, [&opened](QWidget* modal) {
        if (auto* sheet = dynamic_cast<CRynPackageSheet*>(modal))
            opened = sheet->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    }));
    EXPECT_EQ(app_->shown, std::vector<int>{kMsgOfferPackage});
    EXPECT_EQ(opened.rfind("Package Song", 0), 0u) << opened;
}

TEST_F(ProductShellTest, ASongProtectedAgainstPrintingIsNeitherPrintedNorPreviewed)
{
    StartQuiet();
    Song().GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_PRINTING;
    for (const int command : {kPrint, kPrintPreview}) {
        app_->shown.clear();
        app_->answers = {kKepIdNo};  // no details
        EXPECT_FALSE(WithModal(command, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); })) << command;
        EXPECT_EQ(app_->shown, std::vector<int>{kMsgProtectedDetails}) << command;
        EXPECT_EQ(app_->GetReportManager()->GetActiveReportType(), 0);
    }
    // Other protection leaves printing alone: the report is asked for.
    Song().GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_EXPORT;
    app_->shown.clear();
    EXPECT_TRUE(WithModal(kPrint, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }));
    EXPECT_TRUE(app_->shown.empty());
}

TEST_F(ProductShellTest, ThePrintCommandsFollowTheReportsOfTheActiveView)
{
    StartQuiet();
    struct Case {
        int view;
        bool reports;
    };
    // The song's sheets, the tutorials; the network page only while a browser shows it.
    const bool browser = View().GetNetworkZone()->GetBrowser()->IsReady();
    const Case cases[] = {{kShowMixer, true}, {kShowTutorials, true}, {kShowNetwork, browser}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Command(c.view));
        KepDeliverPosted();
        EXPECT_EQ(Enabled(kPrint), c.reports) << c.view;
        EXPECT_EQ(Enabled(kPrintPreview), c.reports) << c.view;
        EXPECT_EQ(Enabled(kPrintingOptions), c.reports) << c.view;
    }
    ASSERT_TRUE(Command(kShowMixer));
    // The Mixer view offers the song's three sheets.
    std::vector<std::string> offered;
    WithModal(kPrint, [&offered](QWidget* modal) {
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            auto* list = qobject_cast<QListWidget*>(mode->GetDlgItem(7296));
            for (int i = 0; list != nullptr && i < list->count(); ++i)
                offered.push_back(list->item(i)->text().toStdString());
        }
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"Staff Sheet", "Lyric Sheet", "Chord Sheet"}));
}

// The music tools need no song zone: with the Tutorials or the Network view in front the Tools
// menu's commands stay available and open their dialogs.
TEST_F(ProductShellTest, TheToolsStayAvailableOutsideTheSongViews)
{
    StartQuiet();
    for (const int view : {kShowTutorials, kShowNetwork}) {
        ASSERT_TRUE(Command(view));
        KepDeliverPosted();
        for (int tool = 60032; tool <= 60041; ++tool)
            EXPECT_TRUE(Enabled(tool)) << view << " " << tool;
    }
    std::string opened;
    EXPECT_TRUE(WithModal(60037, [&opened](QWidget* modal) {
        opened = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    }));
    EXPECT_EQ(opened, "Guitar Chord");
    // The chord calculator at the end of the menu as well.
    opened.clear();
    EXPECT_TRUE(WithModal(60041, [&opened](QWidget* modal) {
        opened = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    }));
    EXPECT_EQ(opened, "Transpose Chords");
}

TEST_F(ProductShellTest, OnePrintingOptionsSheetAtATimeAcrossTheWindows)
{
    StartQuiet();
    VrmMessageQueue queue;
    auto other = OtherWindow(queue);
    // Another window shows its sheet: the command is grey here and does nothing.
    ASSERT_EQ(other->Call(VrmOp::SetMutexEngaged, {kFlagPrinting, 1}), 1);
    EXPECT_FALSE(Enabled(kPrintingOptions));
    EXPECT_FALSE(WithModal(kPrintingOptions, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }));
    other->Call(VrmOp::SetMutexEngaged, {kFlagPrinting, 0});
    EXPECT_TRUE(Enabled(kPrintingOptions));

    // This window's sheet holds the flag while it is open, and lets it go after.
    app_->GetSettingsStore()->SetHiddenItem(107, 0);
    int heldWhileOpen = -1;
    EXPECT_TRUE(WithModal(kPrintingOptions, [&](QWidget* modal) {
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* sheet = dynamic_cast<CPrintingSheet*>(modal)) {
            heldWhileOpen = int(other->Call(VrmOp::IsMutexEngaged, {kFlagPrinting}));
            sheet->PressButton(IDCANCEL);
        }
    }));
    EXPECT_EQ(heldWhileOpen, 1);
    EXPECT_EQ(other->Call(VrmOp::IsMutexEngaged, {kFlagPrinting}), 0);
}

TEST_F(ProductShellTest, TheOtherWindowsKnowOfTheSessionAndCanHandItOver)
{
    StartQuiet();
    VrmMessageQueue queue;
    auto other = OtherWindow(queue);
    CRynNetworkZone& zone = *View().GetNetworkZone();
    CKepBrowserCtrl* browser = zone.GetBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(other->Call(VrmOp::HandleOtherNetworkLogin, {0}), 0);

    // The member home page completes the login here.
    KepBrowserNotify complete;
    complete.code = 2;
    complete.address = zone.GetBaseAddress() + "Member/Home";
    browser->Report(complete);
    ASSERT_TRUE(zone.IsLoggedIn());
    EXPECT_EQ(app_->GetNetworkState(), 1);
    EXPECT_EQ(other->Call(VrmOp::HandleOtherNetworkLogin, {0}), 1);

    // The other window hands over: this one shows its Network view.
    EXPECT_EQ(View().GetCurrentZone(), 201);
    EXPECT_EQ(other->Call(VrmOp::HandleOtherNetworkLogin, {1}), 1);
    EXPECT_TRUE(WaitFor([this] {
        KepDeliverPosted();
        return View().GetCurrentZone() == 204;
    }));

    // The site ends the session: the other windows hear of that too.
    zone.ResetSession();
    EXPECT_EQ(app_->GetNetworkState(), 0);
    EXPECT_EQ(other->Call(VrmOp::HandleOtherNetworkLogin, {0}), 0);
}

TEST_F(ProductShellTest, AnUploadCanBeCancelledWhileTheMainWindowWaits)
{
    StartQuiet();
    ASSERT_TRUE(Command(kShowNetwork));
    CKepUploadDlg& upload = View().GetNetworkZone()->GetUploadDialog();
    // As the upload opens it: over the view, the main window disabled meanwhile.
    ASSERT_TRUE(upload.Open("Song", "Tune", "Vorlane Network", 25, 75, &View()));
    EXPECT_FALSE(app_->GetFrame()->isEnabled());
    auto* cancel = qobject_cast<QPushButton*>(upload.GetDlgItem(IDCANCEL));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&upload] {
        KepDeliverPosted();
        return !upload.IsOpen();
    }));
    EXPECT_TRUE(app_->GetFrame()->isEnabled());
}

} // namespace productshell
