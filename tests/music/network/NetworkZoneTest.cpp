/*
 * Runs the network zone against the loopback server with the program around it replaced: a browser
 * that records, a widget that collects posted notices, and a zone subclass whose dialogs are
 * answered from test fields. Requests the zone makes itself reach the server, while page loads are
 * just recorded, so a test plays the engine by reporting notifications such as a completed page.
 * Links the zone takes over come back as posted codes; the action happens when a code is handed to
 * OnControlCommand. Other tests cover the button bar and the browser control without an engine.
 */
#include "music/network/KepBrowserCtrl.h"
#include "music/network/KepBrowserEngine.h"
#include "music/network/KepDownloadDlg.h"
#include "music/network/KepUploadDlg.h"
#include "music/network/RynDownloadActDlg.h"
#include "music/network/RynNetworkBar.h"
#include "music/network/RynNetworkJoinDlg.h"
#include "music/network/RynNetworkLoginDlg.h"
#include "music/network/RynNetworkZone.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/app/KepZoneReport.h"
#include "framework/controls/KepButton.h"
#include "framework/frame/KepCmdUI.h"
#include "music/document/RynSong.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/views/RynSongView.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMessageTarget.h"
#include "platform/net/VrxHttpSocket.h"

#include "NetworkFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>

using nettest::NetworkTest;

namespace {

// The browser without an engine, recording what the zone asks of it.
class RecordingBrowser : public CKepBrowserCtrl {
public:
    RecordingBrowser()
        : CKepBrowserCtrl(26628)
    {
    }
    bool IsReady() const override { return ready; }
    // Addresses pile up in order, but the post and headers are those of the latest call, so a test
    // has to read them before the next navigation.
    void Navigate(const std::string& address, const std::string&, const std::string& post,
                  const std::string& headers) override
    {
        addresses.push_back(address);
        lastPost = post;
        lastHeaders = headers;
    }
    void ShowHtml(const std::string& html) override { pages.push_back(html); }
    void Stop() override { ++stops; }
    void Print() override { printed.push_back("print"); }
    void PrintPreview() override { printed.push_back("preview"); }
    void PageSetup() override { printed.push_back("page setup"); }

    // Cleared by a test to play a browser that cannot show pages.
    bool ready = true;
    std::vector<std::string> printed;
    std::vector<std::string> addresses;
    std::vector<std::string> pages;
    std::string lastPost;
    std::string lastHeaders;
    int stops = 0;
};

// The view's place for the bar's posted notifications.
class Parent : public QWidget, public KepMessageTarget {
public:
    // Keeps wParam whole: the control's id in the low word, the notification code in the high
    // word.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_COMMAND)
            notices.push_back(wParam);
        return 0;
    }
    std::vector<WPARAM> notices;
};

// The zone with the program around it answered by the test.
class TestZone : public CRynNetworkZone {
public:
    using CRynNetworkZone::CRynNetworkZone;

    // The zone gets a copy and hands a copy back through SetSettings, so a test reads here what
    // the zone has really stored.
    void GetSettings(CRynNetworkSettings& out) const override { out.CopyFrom(settings, false); }
    void SetSettings(const CRynNetworkSettings& in) override
    {
        settings.CopyFrom(in, false);
        ++stores;
    }
    int OtherSession(int) override { return 0; }
    void ReportSession() override { sessions.push_back(IsLoggedIn()); }
    std::string GetInstallationId() const override { return "1234-5678"; }
    // Replaces the modal loop. The callback works on the created dialog and has to end it, by IDOK
    // or EndDialog, before GetResult is read. Without a callback the dialog counts as cancelled.
    int RunLoginDialog(CRynNetworkLoginDlg& dialog) override
    {
        ++loginDialogs;
        if (!login)
            return IDCANCEL;
        dialog.Create();
        login(dialog);
        return dialog.GetResult();
    }
    int RunJoinDialog(CRynNetworkJoinDlg&) override { return IDCANCEL; }
    // Notes the preset choice before changing it, so a cancelled dialog still shows what was
    // offered. A choice of 3 clicks button 11739; 0 cancels.
    int RunActionDialog(CRynDownloadActDlg& dialog) override
    {
        offeredChoice = dialog.GetChoice();
        if (choice == 0)
            return IDCANCEL;
        dialog.Create();
        dialog.WindowProc(WM_COMMAND, static_cast<WPARAM>(11736 + choice), 0);
        dialog.EndDialog(IDOK);
        return IDOK;
    }
    // An empty title plays the user who cancels. The member is noted either way, so packagedFor
    // staying 0 proves that packaging was never reached.
    bool RunPackage(const RynPackageState&, uint32_t member, RynPackageOptions& options) override
    {
        packagedFor = member;
        options.title = packageTitle;
        return !packageTitle.empty();
    }
    std::string GetStylesFolder() const override { return stylesFolder; }
    void StylesInstalled() override { ++styleRefreshes; }
    // Returns at once, so the zone's pauses cost the tests no time.
    void Pause(int) override {}

    CRynNetworkSettings settings;
    int stores = 0;
    int loginDialogs = 0;
    std::function<void(CRynNetworkLoginDlg&)> login;
    int choice = 0;
    int offeredChoice = 0;
    std::string packageTitle;
    uint32_t packagedFor = 0;
    std::string stylesFolder;
    int styleRefreshes = 0;
    std::vector<bool> sessions;
};

class NetworkZone : public NetworkTest {
protected:
    // The order follows the dependencies: the view needs the song, and the zone needs the view,
    // the browser and the bar. The base address comes last and points the zone at the loopback
    // server, whose port is known once the base SetUp has run.
    void SetUp() override
    {
        NetworkTest::SetUp();
        song_ = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        song_->OnNewDocument();
        view_ = std::make_unique<CRynSongView>(song_.get());
        bar_ = new CRynNetworkBar(&parent_);
        bar_->Create(&parent_, CRynNetworkBar::kBarId);
        zone_ = std::make_unique<TestZone>(view_.get(), &browser_, bar_);
        zone_->settings.ResetDefaults();
        zone_->settings.multiUser = false;
        zone_->SetBaseAddress(Base());
    }
    // The zone goes first because it works with the view, browser and bar that are still alive
    // here. The socket limits hold for the whole program and some tests shorten them, so they are
    // put back for the next test.
    void TearDown() override
    {
        zone_.reset();
        CVrxHttpSocket::SetLimits(30000, 16 * 1024 * 1024);
        NetworkTest::TearDown();
    }
    // Delivers what is still queued, then answers the codes and empties the list, so each call
    // covers what came since the last one. A value of 19 | (1368 << 16) gives 1368.
    std::vector<uint16_t> Notices()
    {
        KepDeliverPosted();
        std::vector<uint16_t> codes;
        for (WPARAM value : parent_.notices) {
            EXPECT_EQ(value & 0xFFFF, 19u);
            codes.push_back(static_cast<uint16_t>(value >> 16));
        }
        parent_.notices.clear();
        return codes;
    }
    void StoreLogin(const char* email, const char* password)
    {
        zone_->settings.loginEmail = email;
        zone_->settings.password = password;
        zone_->settings.storePassword = true;
    }
    // Code 2 tells the zone that the page at this address has finished loading. The recording
    // browser loads nothing, so page loads end when a test says so.
    void Complete(const std::string& address)
    {
        KepBrowserNotify notify;
        notify.code = 2;
        notify.address = address;
        browser_.Report(notify);
    }

    std::unique_ptr<CRynSong> song_;
    std::unique_ptr<CRynSongView> view_;
    Parent parent_;
    // Owned by parent_ as its Qt child, so it is not deleted here.
    CRynNetworkBar* bar_ = nullptr;
    RecordingBrowser browser_;
    std::unique_ptr<TestZone> zone_;
};

} // namespace

TEST_F(NetworkZone, NavigationsAreAllowedTakenOverOrSentOutside)
{
    struct Case {
        std::string address;
        std::string post;
        bool cancel;
        std::vector<uint16_t> notices;
    };
    const std::string base = Base();
    // Commands and site paths match in any case. A song's extension makes a link a download even
    // on another host, and other links to foreign hosts go outside. A taken-over link is cancelled
    // in the browser and posts one code; an allowed one posts nothing.
    const Case cases[] = {
        {"about:blank", "", false, {}},
        {"about:Login", "", true, {1370}},
        {"ABOUT:JOIN", "", true, {1367}},
        {base + "Publication/Songs", "", false, {}},
        {base + "Member/Download/7", "", true, {1368}},
        {base + "publication/download/Song", "", true, {1368}},
        {"https://elsewhere.example/Tune.VRS", "", true, {1368}},
        {"https://elsewhere.example/", "", true, {1371}},
        {base + "Welcome/Network", "", true, {1369}},
    };
    for (const Case& c : cases) {
        KepBrowserNotify notify;
        // Code 1 asks before a navigation; an answer other than 0 cancels it.
        notify.code = 1;
        notify.address = c.address;
        notify.post = c.post;
        intptr_t answer = -1;
        EXPECT_TRUE(zone_->OnBrowserNotify(notify, answer));
        EXPECT_EQ(answer != 0, c.cancel) << c.address;
        EXPECT_EQ(Notices(), c.notices) << c.address;
    }
    // The Welcome/Network row came after this link and left it pending.
    EXPECT_EQ(zone_->GetPendingLink(), "https://elsewhere.example/");

    // The deferred actions: a link that leaves the site opens outside, once.
    EXPECT_TRUE(zone_->OnControlCommand(19, 1371));
    EXPECT_EQ(outside_, std::vector<std::string>{"https://elsewhere.example/"});
    EXPECT_EQ(zone_->GetPendingLink(), "");
    // A code the zone does not know is left for others to handle.
    EXPECT_FALSE(zone_->OnControlCommand(19, 1234));
}

TEST_F(NetworkZone, AGoodLoginOpensTheSiteLoginPageAndCompletesAtTheMemberHome)
{
    StoreLogin("ann@example.org", "secret");
    ASSERT_TRUE(zone_->Login(false));
    EXPECT_EQ(zone_->loginDialogs, 0);  // a complete stored login asks nothing
    const auto& ann = server_.Members()[0];
    // The credential check has supplied the member's id and token, though the session begins
    // later, when the member home has loaded.
    EXPECT_EQ(zone_->GetMemberId(), ann.id);
    EXPECT_EQ(zone_->GetUserToken(), ann.token.toStdString());
    EXPECT_EQ(zone_->settings.GetUserName(static_cast<uint32_t>(ann.id)), "Ann Example");
    ASSERT_EQ(browser_.addresses.size(), 1u);
    // Here even the dot and the hyphen are encoded, as %2E and %2D.
    EXPECT_EQ(browser_.addresses[0], Base() + "Welcome/Login?lem=ann%40example%2Eorg&pwd=secret&iid=1234%2D5678");
    EXPECT_FALSE(zone_->IsLoggedIn());

    std::vector<std::string> texts;
    std::vector<uint32_t> ids;
    zone_->GetStatusPanes(texts, ids);
    EXPECT_EQ(texts[1], "No Login");
    Complete(Base() + "member/home");  // the address must match exactly
    EXPECT_FALSE(zone_->IsLoggedIn());
    EXPECT_TRUE(zone_->sessions.empty());
    Complete(Base() + "Member/Home");
    EXPECT_TRUE(zone_->IsLoggedIn());
    // The other windows hear of the session once, when it begins.
    Complete(Base() + "Member/Home");
    // Member/Home completed twice, yet one report was made: just the change of state counts.
    EXPECT_EQ(zone_->sessions, std::vector<bool>{true});
    zone_->GetStatusPanes(texts, ids);
    EXPECT_EQ(texts[1], "Ann Example");

    // Logout goes through the site; the session ends when the site says so.
    zone_->Logout(false);
    EXPECT_EQ(browser_.addresses.back(), Base() + "Welcome/Logout");
    EXPECT_TRUE(zone_->IsLoggedIn());
    // During a session this address is the site's word that the logout is done. The zone cancels
    // the navigation, drops the token, ends the session and posts 1369.
    EXPECT_NE(zone_->OnBeforeNavigate(Base() + "Welcome/Network", {}, true), false);
    EXPECT_FALSE(zone_->IsLoggedIn());
    EXPECT_EQ(zone_->GetUserToken(), "");
    EXPECT_EQ(Notices(), std::vector<uint16_t>{1369});
    EXPECT_EQ(zone_->sessions, (std::vector<bool>{true, false}));
}

TEST_F(NetworkZone, ThePageIsAReportTheZonePrintsThroughItsBrowser)
{
    int count = -1;
    uint16_t flags = 0;
    const auto* report = static_cast<const KepZoneReport*>(zone_->GetReportInfo(count, flags));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flags, 0x8001);  // prints by itself, with a preview
    EXPECT_EQ(report->kind, 8);
    EXPECT_EQ(report->nameId, 10454);
    EXPECT_EQ(report->iconId, 9565);
    zone_->PrintPreview(0);
    zone_->Print();
    zone_->PageSetup();
    EXPECT_EQ(browser_.printed, (std::vector<std::string>{"preview", "print", "page setup"}));

    // Without a browser that can show pages there is nothing to print.
    browser_.ready = false;
    // Set to -1 again so that the 0 below is known to have been written by the call.
    count = -1;
    EXPECT_EQ(zone_->GetReportInfo(count, flags), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(NetworkZone, BadCredentialsAskAgainWithWhatWasTyped)
{
    StoreLogin("ann@example.org", "wrong");
    // Answers are used in the order of the messages: 10449 gets OK and 10448 gets No. Neither is
    // Yes, so no reminder page opens in this part.
    host_.answers = {kKepIdOk, kKepIdNo};
    std::vector<std::string> shown;
    int pass = 0;
    zone_->login = [&](CRynNetworkLoginDlg& dialog) {
        std::string email;
        std::string password;
        dialog.GetLogin(email, password);
        shown.push_back(email + "/" + password);
        // The first pass types another email, sends the change notice and confirms; the second
        // cancels. The cancel is what ends Login, since each refused login brings the dialog back.
        if (++pass == 1) {
            dialog.SetDlgItemText(11650, "nobody@example.org");
            dialog.WindowProc(WM_COMMAND, static_cast<WPARAM>(11650 | (EN_CHANGE << 16)), 0);
            dialog.WindowProc(WM_COMMAND, IDOK, 0);
        } else {
            dialog.EndDialog(IDCANCEL);
        }
    };
    EXPECT_FALSE(zone_->Login(false));
    // PWD (answered No), then the dialog; LEM for the other email, then the dialog again.
    EXPECT_EQ(host_.ids, (std::vector<int>{10449, 10448}));
    // The second dialog shows the new email beside the password of the first attempt, so nothing
    // typed is lost.
    EXPECT_EQ(shown, (std::vector<std::string>{"ann@example.org/wrong", "nobody@example.org/wrong"}));
    EXPECT_TRUE(browser_.addresses.empty());

    // Yes to the reminder: the site's reminder page opens outside and the login page shows.
    host_.ids.clear();
    host_.answers = {kKepIdYes};
    // Without a callback RunLoginDialog answers IDCANCEL, so this part cannot depend on the typing
    // above.
    zone_->login = nullptr;
    StoreLogin("ann@example.org", "wrong");
    EXPECT_FALSE(zone_->Login(false));
    EXPECT_EQ(outside_, std::vector<std::string>{Base() + "Welcome/Reminder"});
    EXPECT_EQ(browser_.pages.size(), 1u);
}

TEST_F(NetworkZone, LoginsNeverTravelUnprotectedAndFailuresAreTold)
{
    StoreLogin("ann@example.org", "secret");
    // Plain HTTP to a host that is not the local machine is refused before a request is made. The
    // other tests log in over plain HTTP because their server is on the loopback address.
    zone_->SetBaseAddress("http://network.vorlane.example/");
    EXPECT_FALSE(zone_->Login(false));
    EXPECT_EQ(host_.ids, std::vector<int>{10467});
    EXPECT_TRUE(server_.Requests().isEmpty());

    // Nobody answering at the site's address.
    host_.ids.clear();
    zone_->SetBaseAddress("http://127.0.0.1:1/");
    EXPECT_FALSE(zone_->Login(false));
    EXPECT_EQ(host_.ids, std::vector<int>{10450});
    // Pages are counted from the start of the test: two over both failed logins.
    EXPECT_EQ(browser_.pages.size(), 2u);
}

TEST_F(NetworkZone, CommandsNeedAReadyBrowserAndAMember)
{
    // Checks two things: that the zone knows the command at all, and what state it gives it.
    const auto enabled = [this](int command) {
        CKepCmdUI ui(command);
        EXPECT_TRUE(zone_->OnUpdateCmdUI(ui)) << command;
        return ui.GetEnabled();
    };
    for (int command : {60065, 60066, 60067, 60068, 60069, 60070, 60071, 60072, 60073, 57634, 57635})
        EXPECT_FALSE(enabled(command)) << command;
    // Command 60064 runs opposite to the others: enabled without a session and disabled within
    // one.
    EXPECT_TRUE(enabled(60064));
    StoreLogin("ann@example.org", "secret");
    ASSERT_TRUE(zone_->Login(false));
    Complete(Base() + "Member/Home");
    for (int command : {60065, 60066, 60067, 60068, 60069, 60070, 60071, 60072, 60073, 57634, 57635})
        EXPECT_TRUE(enabled(command)) << command;
    EXPECT_FALSE(enabled(60064));
    // Starting again takes 60071 away while the session goes on.
    zone_->Start(0, true);
    EXPECT_FALSE(enabled(60071));
    // The member is still logged in here; the browser alone decides.
    browser_.ready = false;
    EXPECT_FALSE(enabled(60067));
}

TEST_F(NetworkZone, DownloadedSongsAreCheckedAndSaved)
{
    QTemporaryDir target;
    host_.chosenPath = target.filePath("Kept.vrs").toStdString();
    // Choice 3 saves a song to a file, so the host is asked for a name and answers with
    // chosenPath.
    zone_->choice = 3;
    zone_->Download(Base() + "Publication/Download/small.vrs");
    // A song is offered with choice 1 preset; a style comes with 3.
    EXPECT_EQ(zone_->offeredChoice, 1);
    ASSERT_EQ(host_.requests.size(), 1u);
    EXPECT_EQ(host_.requests[0].captionId, 6230);
    EXPECT_EQ(host_.requests[0].initialName, "small.vrs");
    QFile kept(target.filePath("Kept.vrs"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), Song("small.vrs"));

    // Open in a new window: a temporary copy goes to another process.
    zone_->choice = 2;
    zone_->Download(Base() + "Publication/Download/small.vrs");
    ASSERT_EQ(host_.newWindows.size(), 1u);
    QFile copy(QString::fromStdString(host_.newWindows[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), Song("small.vrs"));

    // Anything but an archive of a known type is dropped.
    host_.ids.clear();
    // The name asked for ends in .vrs, so a fitting extension alone does not get a download
    // accepted.
    zone_->Download(Base() + "Test/Disposition?name=evil.vrs");
    EXPECT_EQ(host_.ids, std::vector<int>{10494});
}

// The member's token goes only to the site: a song linked from another host is fetched without it.
TEST_F(NetworkZone, TheUserTokenTravelsOnlyToTheSite)
{
    StoreLogin("ann@example.org", "secret");
    ASSERT_TRUE(zone_->Login(false));
    const std::string token = "UserToken=" + zone_->GetUserToken();
    ASSERT_NE(zone_->GetUserToken(), "");
    const auto lastCookie = [this] { return server_.Requests().last().headers.value("cookie").toStdString(); };

    zone_->Download(Base() + "Publication/Download/small.vrs");
    EXPECT_EQ(lastCookie(), token);

    // Both names reach the same server but differ as hosts. The zone takes "localhost" for a
    // foreign site, and the test can still see which headers arrived.
    std::string elsewhere = Base();
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    zone_->Download(elsewhere + "Publication/Download/small.vrs");
    // Makes sure the second download did reach the server; otherwise the cookie read below would
    // be that of an earlier request.
    EXPECT_EQ(server_.Requests().last().target, QByteArray("/Publication/Download/small.vrs"));
    EXPECT_EQ(lastCookie(), "");
}

// A download that cannot be written is reported with the path the user chose, accented letters
// read as they are spelled.
TEST_F(NetworkZone, ADownloadThatCannotBeSavedNamesThePathAsItReads)
{
    QTemporaryDir target;
    // The folder in this path is never made, so opening the file for writing fails. The path
    // itself is UTF-8.
    const std::string missing = target.path().toStdString() + "/Chansons \xC3\xA9t\xC3\xA9/Kept.vrs";
    host_.chosenPath = missing;
    zone_->choice = 3;
    zone_->Download(Base() + "Publication/Download/small.vrs");
    ASSERT_EQ(host_.ids, std::vector<int>{6234});
    // The message shows the path in the program's one-byte letters: C3 A9 has become E9. The
    // closing "|" is added by the recording host.
    EXPECT_EQ(host_.texts, std::vector<std::string>{target.path().toStdString() + "/Chansons \xE9t\xE9/Kept.vrs|"});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

// A click on a site link, as the engine reports it, down to the saved file: names with blanks
// travel percent-encoded, and the offered name is the song's own.
TEST_F(NetworkZone, ASongLinkWithBlanksInItsNameDownloadsUnderItsName)
{
    ASSERT_TRUE(QFile::copy(songs_.filePath("small.vrs"), songs_.filePath("Be Still My Child.vrs")));
    QTemporaryDir target;
    host_.chosenPath = target.filePath("Kept.vrs").toStdString();
    zone_->choice = 3;
    // A real engine object on the recording browser: it turns the click into the zone's
    // notification without loading anything.
    KepBrowserEngine engine(browser_);
    const QUrl link(QString::fromStdString(Base() + "Publication/Download/Be%20Still%20My%20Child.vrs"));
    // False tells the engine not to follow the link. The download is left to the posted notice, so
    // it runs outside the engine's own call.
    EXPECT_FALSE(engine.AcceptNavigation(link, true, false));
    ASSERT_EQ(Notices(), std::vector<uint16_t>{CRynNetworkZone::kNotifyDownload});
    EXPECT_TRUE(zone_->OnControlCommand(19, CRynNetworkZone::kNotifyDownload));
    EXPECT_EQ(host_.ids, std::vector<int>{});
    ASSERT_EQ(host_.requests.size(), 1u);
    // The offered name is decoded again, with %20 turned back into blanks.
    EXPECT_EQ(host_.requests[0].initialName, "Be Still My Child.vrs");
    QFile kept(target.filePath("Kept.vrs"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), Song("small.vrs"));
}

TEST_F(NetworkZone, DownloadedStylesAreInstalled)
{
    QTemporaryDir styles;
    zone_->stylesFolder = styles.path().toStdString();
    // For a style, choice 3 installs: the file goes straight to the styles folder without a file
    // dialog, and the zone reports the new style once.
    zone_->choice = 3;
    zone_->Download(Base() + "Publication/Download/small.vry");
    EXPECT_EQ(zone_->offeredChoice, 3);
    EXPECT_TRUE(QFile::exists(styles.filePath("small.vry")));
    EXPECT_TRUE(host_.requests.empty());
    EXPECT_EQ(zone_->styleRefreshes, 1);
    // The same name again: the user chooses where.
    zone_->Download(Base() + "Publication/Download/small.vry");
    // The file of the first download is in the way now, so the zone asks instead of overwriting.
    // chosenPath is empty here, which cancels the dialog.
    ASSERT_EQ(host_.requests.size(), 1u);
    EXPECT_EQ(host_.requests[0].folderId, 202);
}

TEST_F(NetworkZone, TheUploadIsOneMultipartFieldPostedByTheBrowser)
{
    StoreLogin("ann@example.org", "secret");
    ASSERT_TRUE(zone_->Login(false));
    // "/" and "?" are dropped from the title, which gives the file name "MyTune" in the form's
    // header.
    zone_->packageTitle = "My/Tune?";
    ASSERT_TRUE(zone_->OnBeforeNavigate(Base() + "Member/Upload", "UpWork=1", true));
    EXPECT_EQ(zone_->packagedFor, 0u);  // not inside the engine's event
    // The navigation was merely cancelled so far; packaging and posting run from the event queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(zone_->packagedFor, static_cast<uint32_t>(server_.Members()[0].id));
    ASSERT_EQ(browser_.addresses.back(), Base() + "Member/Upload");
    const std::string boundary = "---------------------------98765432109";
    EXPECT_EQ(browser_.lastHeaders, "Content-Type: multipart/form-data; boundary=" + boundary);
    const std::string& body = browser_.lastPost;
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"UploadFile\"; filename=\"MyTune\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n";
    ASSERT_EQ(body.substr(0, head.size()), head);
    const std::string tail = "--" + boundary + "--\r\n";
    ASSERT_GT(body.size(), head.size() + tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    const size_t archive = body.size() - head.size() - tail.size();
    // The head of 154 bytes and the tail of 44 make 198: 192 bytes that do not change plus the six
    // letters of "MyTune". A longer name would add its own length.
    EXPECT_EQ(body.size(), 192 + 6 + archive);
    EXPECT_EQ(body.substr(head.size(), 17), "[Vorlane Archive]");
    EXPECT_TRUE(zone_->GetUploadDialog().IsOpen());

    // The browser's progress fills the bar; the end of the post closes it.
    KepBrowserNotify progress;
    progress.code = 4;
    progress.progress = 10;
    progress.progressMax = 100;
    browser_.Report(progress);
    // The bar does not take the browser's figures one to one: 10 of 100 stands at 30.
    EXPECT_EQ(zone_->GetUploadDialog().GetPosition(), 30);
    Complete(Base() + "Member/Upload");
    EXPECT_FALSE(zone_->GetUploadDialog().IsOpen());

    // The site's form whose bytes the engine does not tell is the upload form too; Cancel stops it.
    EXPECT_TRUE(zone_->OnBeforeNavigate(Base() + "Member/Upload", {}, false));
    QCoreApplication::processEvents();
    EXPECT_TRUE(zone_->GetUploadDialog().IsOpen());
    // Control 1 with 1176 is the upload dialog's Cancel; it closes the dialog and stops the
    // browser's post.
    EXPECT_TRUE(zone_->OnControlCommand(1, 1176));
    EXPECT_FALSE(zone_->GetUploadDialog().IsOpen());
    EXPECT_EQ(browser_.stops, 1);
}

TEST_F(NetworkZone, StatusTextsOfTheBrowserShowExceptItsOwnResources)
{
    KepBrowserNotify status;
    status.code = 7;
    status.text = "http://x/page";
    intptr_t answer = 0;
    zone_->OnBrowserNotify(status, answer);
    // This text is held back, so the one before it stays in place.
    status.text = "res://ieframe.dll/x";
    zone_->OnBrowserNotify(status, answer);
    EXPECT_EQ(zone_->GetStatusText(), "http://x/page");
    // Code 3 is not one the zone handles, so it answers false.
    status.code = 3;
    EXPECT_FALSE(zone_->OnBrowserNotify(status, answer));
}

TEST(NetworkBar, ButtonsCarryTheirCommandsCaptionsAndTips)
{
    Parent parent;
    auto* bar = new CRynNetworkBar(&parent);
    ASSERT_TRUE(bar->Create(&parent, 19));
    const std::pair<int, int> rows[] = {{11647, 60065}, {11651, 60066}, {11661, 60070}, {11844, 60073}, {11663, 60071},
                                        {11653, 60067}, {11655, 60072}, {11656, 60068}, {11658, 60069}};
    for (const auto& [control, command] : rows) {
        EXPECT_EQ(CRynNetworkBar::CommandOf(control), command);
        ASSERT_NE(bar->GetButton(control), nullptr);
        // The tip repeats the caption exactly, with its leading blank.
        EXPECT_EQ(bar->GetButton(control)->toolTip().toStdString(), bar->GetButton(control)->GetText());
    }
    EXPECT_EQ(bar->GetButton(11658)->GetText(), " Logout");
    // The notice is posted, not sent, so nothing reaches the parent until the queue is delivered.
    bar->PostNotify(1368);
    KepDeliverPosted();
    EXPECT_EQ(parent.notices, std::vector<WPARAM>{19 | (1368u << 16)});
    std::vector<int> separators;
    bar->GetSeparatorPositions(separators);
    EXPECT_EQ(separators.size(), 3u);
}

TEST(BrowserCtrl, WithoutTheEngineItPaintsItsPlaceholderAndDoesNothing)
{
    ASSERT_FALSE(CKepBrowserCtrl::IsEngineAllowed());
    QWidget parent;
    CKepBrowserCtrl browser(26628);
    ASSERT_TRUE(browser.Create(&parent, 18));
    EXPECT_FALSE(browser.IsReady());
    std::vector<KepBrowserNotify> seen;
    browser.SetNotifySink([&seen](const KepBrowserNotify& notify) {
        seen.push_back(notify);
        return intptr_t{0};
    });
    // There is no page to write into yet, so the text is kept until a document completes.
    browser.ShowHtml("<p>page</p>");
    EXPECT_EQ(browser.GetPendingHtml(), "<p>page</p>");
    // A completed navigation elsewhere drops the page text unwritten.
    browser.OnDocumentComplete("http://127.0.0.1/");
    EXPECT_EQ(browser.GetPendingHtml(), "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, 2);
    // The notification carries the id given to Create, not the 26628 given to the constructor.
    EXPECT_EQ(seen[0].controlId, 18);
    browser.resize(400, 300);
    const QImage picture = browser.grab().toImage();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 80 ? 1 : 0;
    }
    EXPECT_GT(dark, 50);  // the message's text
}

namespace {
// Stands for the engine's page window inside the control: it takes every key it is offered
// first, as a web page's editor does, and counts what reaches it.
class PageStandIn : public QWidget {
public:
    using QWidget::QWidget;
    int rightButtons = 0;
    int leftButtons = 0;
    int contextMenus = 0;
    std::vector<int> keys;

protected:
    // Accepting ShortcutOverride tells Qt that the widget wants the key as plain input, which
    // keeps window shortcuts from firing. The control therefore has to step in before the page
    // sees this event.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu)
            ++contextMenus;
        return QWidget::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        (event->button() == Qt::RightButton ? rightButtons : leftButtons) += 1;
    }
    // Counted like a press, so the second click of a double click would show too if it got
    // through.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() < Qt::Key_Escape)  // the characters, not Ctrl itself
            keys.push_back(event->key());
    }
};
} // namespace

TEST(BrowserCtrl, ThePageNeverSeesTheRightButtonAndTheProgramsShortcutsComeFirst)
{
    QWidget window;
    window.resize(400, 300);
    int saves = 0;
    int helps = 0;
    auto* save = new QAction(&window);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
    auto* help = new QAction(&window);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(help, &QAction::triggered, [&helps] { ++helps; });
    window.addActions({save, help});
    CKepBrowserCtrl browser(26628);
    ASSERT_TRUE(browser.Create(&window, 18));
    browser.setGeometry(0, 0, 400, 300);
    // The page window is added after Create, so the control has to catch events of children that
    // join it later.
    auto* page = new PageStandIn(&browser);
    page->setGeometry(0, 0, 400, 300);
    page->setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // Window shortcuts fire in the active window alone, so the key checks need this first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page->setFocus();

    QTest::mouseClick(page, Qt::RightButton, {}, QPoint(50, 50));
    QTest::mouseDClick(page, Qt::RightButton, {}, QPoint(50, 50));
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(page->rightButtons, 0);
    EXPECT_EQ(page->contextMenus, 0);
    EXPECT_EQ(page->leftButtons, 1);

    // Keys go to the native window, so Qt routes them through the shortcut check to the focused
    // page, as it does with real typing.
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_F1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(helps, 1);
    // Plain letters, and a Ctrl key no shortcut takes, go to the page.
    QTest::keyClick(window.windowHandle(), Qt::Key_S);
    QTest::keyClick(window.windowHandle(), Qt::Key_B, Qt::ControlModifier);
    // One S and one B: the earlier Ctrl+S went to the action and never reached the page as a key
    // press.
    EXPECT_EQ(page->keys, (std::vector<int>{Qt::Key_S, Qt::Key_B}));
    EXPECT_EQ(saves, 1);
}

TEST_F(NetworkZone, ASiteThatNeverAnswersEndsTheLoginWithTheNoConnectionMessage)
{
    // Shortens the wait to 200 milliseconds so that silence is noticed quickly; TearDown restores
    // the usual limits.
    CVrxHttpSocket::SetLimits(200, 16 * 1024 * 1024);
    // The credential check against a server that takes the connection and says nothing.
    StoreLogin("ann@example.org", "secret");
    // The site's paths are appended to the base, so the credential request lands beneath the
    // silent address.
    zone_->SetBaseAddress(Address("Test/Silent/"));
    EXPECT_FALSE(zone_->Login(false));
    EXPECT_EQ(host_.ids, std::vector<int>{10450});

    // The site's login page that never arrives.
    host_.ids.clear();
    zone_->SetBaseAddress(Base());
    // The credential check succeeds this time. The zone then waits for a login page that the
    // recording browser never completes.
    ASSERT_TRUE(zone_->Login(false));
    EXPECT_TRUE(zone_->IsWaitingForSite());
    const size_t pages = browser_.pages.size();
    // qWaitFor keeps the event loop turning, which the zone's timed wait needs. The 30 seconds are
    // just an upper bound.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !host_.ids.empty(); }, 30000));
    EXPECT_EQ(host_.ids, std::vector<int>{10450});
    EXPECT_EQ(browser_.stops, 1);
    EXPECT_FALSE(zone_->IsLoggedIn());
    // Giving up also drops the token that the credential check had supplied.
    EXPECT_EQ(zone_->GetUserToken(), "");
    EXPECT_EQ(browser_.pages.size(), pages + 1);  // the login page again

    // A page that arrives in time ends the wait, whatever the site said.
    ASSERT_TRUE(zone_->Login(false));
    Complete(Base() + "Welcome/Login");
    EXPECT_FALSE(zone_->IsWaitingForSite());
}

TEST_F(NetworkZone, AnUploadOfAProtectedSongIsRefusedWithoutTheOfferOfDetails)
{
    // Taken down in the order zone, view, song, because each works with the next. The zone is then
    // built anew, so its settings and base address have to be set again.
    zone_.reset();
    view_.reset();
    song_ = std::make_unique<CRynSong>(true, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    song_->OnNewDocument();
    song_->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_REPACKAGE;
    view_ = std::make_unique<CRynSongView>(song_.get());
    zone_ = std::make_unique<TestZone>(view_.get(), &browser_, bar_);
    zone_->settings.ResetDefaults();
    zone_->settings.multiUser = false;
    zone_->SetBaseAddress(Base());
    StoreLogin("ann@example.org", "secret");
    ASSERT_TRUE(zone_->Login(false));
    zone_->packageTitle = "MyTune";
    // Clears what the login may have shown, so the comparison below sees the upload's message
    // alone.
    host_.ids.clear();
    ASSERT_TRUE(zone_->OnBeforeNavigate(Base() + "Member/Upload", "UpWork=1", true));
    QCoreApplication::processEvents();
    // The plain refusal with OK: no question about the protection's details.
    EXPECT_EQ(host_.ids, std::vector<int>{10590});
    // The refusal came before the packaging step, though packageTitle was ready to accept it.
    EXPECT_EQ(zone_->packagedFor, 0u);
    EXPECT_TRUE(host_.commands.empty() || host_.commands.back() != kRynCommandSongProtection);
}

TEST_F(NetworkZone, AnUploadTheSiteNeverAnswersGivesTheWindowBack)
{
    StoreLogin("ann@example.org", "secret");
    ASSERT_TRUE(zone_->Login(false));
    // Finishes the login first, so that the one wait left to run out is the upload's.
    Complete(Base() + "Member/Home");
    // Shortened after the login, so the credential check still had the usual time.
    CVrxHttpSocket::SetLimits(200, 16 * 1024 * 1024);
    zone_->packageTitle = "Tune";
    ASSERT_TRUE(zone_->OnBeforeNavigate(Base() + "Member/Upload", "UpWork=1", true));
    QCoreApplication::processEvents();
    ASSERT_TRUE(zone_->GetUploadDialog().IsOpen());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !zone_->GetUploadDialog().IsOpen(); }, 30000));
    EXPECT_EQ(browser_.stops, 1);
    EXPECT_FALSE(zone_->IsWaitingForSite());
    // An upload that runs out of time costs the upload alone; a login that does so ends without a
    // session.
    EXPECT_TRUE(zone_->IsLoggedIn());
}
