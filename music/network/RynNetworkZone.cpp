/*
 * Runs the community session inside an embedded browser. The browser's notices arrive through a
 * sink; OnBeforeNavigate decides which addresses load normally and turns the others into codes
 * posted through the bar, which OnControlCommand carries out. Login first checks the e-mail and
 * password with a request of its own and only then sends the browser to the site's login page, so
 * the session begins later, when OnDocumentComplete sees the member home address. Login and upload
 * share one wait state and one timer, which ends a wait the site leaves unanswered. The base
 * address must be set before navigation is judged, because the tests compare against addresses
 * built from it.
 */
#include "music/network/RynNetworkZone.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepView.h"
#include "framework/app/KepZoneReport.h"
#include "framework/document/KepDocHost.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/foundation/KepPathUtility.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/document/RynSong.h"
#include "music/network/KepUploadDlg.h"
#include "music/network/RynNetworkAddress.h"
#include "music/network/RynNetworkBar.h"
#include "music/network/RynNetworkConnectDlg.h"
#include "music/network/RynNetworkJoinDlg.h"
#include "music/network/RynNetworkLoginDlg.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/views/RynSongView.h"
#include "platform/net/KepHttpAnswer.h"
#include "platform/net/VrxHttpSocket.h"
#include "platform/resources/KepResources.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>

namespace {
// Names this source in each trace scope; the second argument there is a number that no other
// function here uses, so a new function needs a fresh one.
constexpr uint16_t kFileId = 2235;
constexpr int kCmdCopy = 57634;
constexpr int kCmdCut = 57635;
constexpr int kCmdPaste = 57637;
constexpr int kCmdEscape = 59107;
constexpr int kCmdLogin = 60064;
constexpr int kCmdBack = 60065;
constexpr int kCmdForward = 60066;
constexpr int kCmdHome = 60067;
constexpr int kCmdForums = 60068;
constexpr int kCmdLogout = 60069;
constexpr int kCmdRefresh = 60070;
constexpr int kCmdUpload = 60071;
constexpr int kCmdSongs = 60072;
constexpr int kCmdSearch = 60073;
constexpr int kCmdPublisher = 60080;
constexpr int kCmdDownloadSongs = 60081;
// Bounds of the command range that OnUpdateCmdUI claims as a whole, including ids that have no
// case of their own.
constexpr int kFirstCommand = 60064;
constexpr int kLastCommand = 60095;
constexpr int kLayoutChanged = 0xD003;
constexpr int kNoticeNetworkSettings = 53519;
constexpr int kItemFlatFrames = 107;
constexpr uint16_t kItemBarPlace = 20400;
constexpr uint32_t kPlaceTop = 0x40000;
constexpr uint32_t kPlaceBottom = 0x10000;
constexpr int kMsgEmailUnknown = 10448;
constexpr int kMsgWrongPassword = 10449;
constexpr int kMsgNoConnection = 10450;
constexpr int kMsgOtherSession = 10451;
constexpr int kMsgInsecure = 10467;
constexpr int kMsgJoinFirst = 10490;
constexpr int kStrNoLogin = 10562;
constexpr int kStrNetworkPage = 10454;
constexpr int kLogoutWaitMs = 2000;

constexpr KepZoneReport kReport{8, kStrNetworkPage, 9565};

// Case-sensitive. A text shorter than the prefix compares unequal and gives false; an empty prefix
// matches every text.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    CVrxTraceScope trace(kFileId, 11);
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Changes only the ASCII letters A to Z, whatever the locale, so the bytes of UTF-8 characters
// pass through untouched.
std::string Lower(std::string text)
{
    CVrxTraceScope trace(kFileId, 12);
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}
} // namespace

// The view has to be a CRynSongView, since GetSong casts to it. The upload dialog object is
// created here and kept for the zone's life, so the later IsOpen tests need no null check.
CRynNetworkZone::CRynNetworkZone(CKepView* view, CKepBrowserCtrl* browser, CRynNetworkBar* bar)
    : CKepViewZone(view)
    , browser_(browser)
    , bar_(bar)
    , upload_(std::make_unique<CKepUploadDlg>())
{
    CVrxTraceScope trace(kFileId, 10);
    if (dynamic_cast<CRynSongView*>(view) == nullptr)
        AssertFail(91);
    if (browser_ != nullptr) {
        // The sink captures this, which ties it to the zone's lifetime. A notice that
        // OnBrowserNotify doesn't handle is answered with 0.
        browser_->SetNotifySink([this](const KepBrowserNotify& notify) {
            intptr_t answer = 0;
            OnBrowserNotify(notify, answer);
            return answer;
        });
    }
}

// The zone doesn't own the browser, which may live longer; the sink has to go because it points at
// this zone.
CRynNetworkZone::~CRynNetworkZone()
{
    CVrxTraceScope trace(kFileId, 13);
    if (browser_ != nullptr)
        browser_->SetNotifySink(nullptr);
}

// A base address given earlier through SetBaseAddress is kept; otherwise the installation's is
// taken, with the "/" that the appended paths rely on. Needs a browser, as it is used without a
// null test.
void CRynNetworkZone::Start(int, bool uploadDisabled)
{
    CVrxTraceScope trace(kFileId, 1);
    started_ = true;
    uploadDisabled_ = uploadDisabled;
    if (base_.empty())
        SetBaseAddress(VrxGetWebBase(true) + "/");
    CreateLayouts();
    browser_->SetSilent(true);
    ShowLoginPage();
}

// Change the base only through here, so that the two derived addresses stay in step with it. The
// base must end in "/": "X/" gives "X/Member/Home", while "X" would give "XMember/Home".
void CRynNetworkZone::SetBaseAddress(const std::string& base)
{
    CVrxTraceScope trace(kFileId, 14);
    base_ = base;
    memberHome_ = base_ + "Member/Home";
    networkWelcome_ = base_ + "Welcome/Network";
}

// Null when the view is no song view or has no song; ShowPublisher then uses publisher 0.
CRynSong* CRynNetworkZone::GetSong() const
{
    CVrxTraceScope trace(kFileId, 15);
    auto* view = dynamic_cast<CRynSongView*>(GetView());
    return view != nullptr ? view->GetSong() : nullptr;
}

// Posting lets the work start after the browser's event has returned, which matters because
// several of the codes open dialogs. Without a bar the code is dropped.
void CRynNetworkZone::PostNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 16);
    if (bar_ != nullptr)
        bar_->PostNotify(code);
}

// Without a document host nothing is shown and the answer is Cancel, so callers must treat Cancel
// as a possible answer even to a plain Yes/No question.
int CRynNetworkZone::Message(int id, const std::vector<std::string>& fields, unsigned style) const
{
    CVrxTraceScope trace(kFileId, 17);
    CKepDocHost* host = KepGetDocHost();
    if (host == nullptr)
        return kKepIdCancel;
    std::vector<KepMessageField> values;
    for (const std::string& field : fields)
        values.emplace_back(field);
    return host->ShowMessage(id, values, style);
}

// The program around the zone.

void CRynNetworkZone::GetSettings(CRynNetworkSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 18);
    // Defaults come first, so the caller gets defined values even when there is no app, no
    // matching store or no stored network settings.
    settings.ResetDefaults();
    CKepApp* app = KepGetApp();
    auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
    if (store != nullptr && store->GetNetworkSettings() != nullptr)
        settings.CopyFrom(*store->GetNetworkSettings(), false);
}

void CRynNetworkZone::SetSettings(const CRynNetworkSettings& settings)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepApp* app = KepGetApp();
    if (auto* store = app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr)
        store->SetNetworkSettings(settings);
}

// Login and Logout pass 0 to ask whether another session exists; Login passes 1 once the user has
// answered Yes. Without an app the result is 0, which the callers read as no other session.
int CRynNetworkZone::OtherSession(int value)
{
    CVrxTraceScope trace(kFileId, 20);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->HandleOtherNetworkLogin(value) : 0;
}

void CRynNetworkZone::ReportSession()
{
    CVrxTraceScope trace(kFileId, 21);
    if (CKepApp* app = KepGetApp())
        app->NetworkStateChanged();
}

// Reports real changes only, and sets the flag first so that a window asking IsLoggedIn during the
// report gets the new state.
void CRynNetworkZone::SetLoggedIn(bool loggedIn)
{
    CVrxTraceScope trace(kFileId, 22);
    if (loggedIn_ == loggedIn)
        return;
    loggedIn_ = loggedIn;
    ReportSession();
}

std::string CRynNetworkZone::GetInstallationId() const
{
    CVrxTraceScope trace(kFileId, 23);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetInstallationNumber() : std::string();
}

int CRynNetworkZone::RunLoginDialog(CRynNetworkLoginDlg& dialog)
{
    CVrxTraceScope trace(kFileId, 24);
    return dialog.DoModal();
}

int CRynNetworkZone::RunJoinDialog(CRynNetworkJoinDlg& dialog)
{
    CVrxTraceScope trace(kFileId, 25);
    return dialog.DoModal();
}

void CRynNetworkZone::Pause(int milliseconds)
{
    CVrxTraceScope trace(kFileId, 26);
    // The logout request must leave before the program goes on, so the browser keeps running.
    if (CKepDocHost* host = KepGetDocHost())
        host->BeginWaitCursor();
    // A nested event loop keeps timers and network events running while user input is held back,
    // so no command can be started by hand during the wait. The timer must be set before exec,
    // which returns only on quit.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (CKepDocHost* host = KepGetDocHost())
        host->EndWaitCursor();
}

// The session.

bool CRynNetworkZone::Login(bool fromCommand)
{
    // True means that the session already exists or that the site accepted the login and its login
    // page is loading; loggedIn_ follows later in OnDocumentComplete. Callers may therefore set
    // pendingPage_ after a true result. Passing true for fromCommand skips the question about
    // another session.
    CVrxTraceScope trace(kFileId, 2);
    if (loggedIn_)
        return true;
    // Cancel and Yes both end the login here, Yes after handing over through OtherSession(1); No
    // goes on and logs in from this window as well.
    if (!fromCommand && OtherSession(0) != 0) {
        const int answer = Message(kMsgOtherSession, {}, kKepMbYesNoCancel | kKepMbIconQuestion);
        if (answer == kKepIdCancel)
            return false;
        if (answer == kKepIdYes) {
            OtherSession(1);
            return false;
        }
    }
    CRynNetworkSettings settings;
    GetSettings(settings);
    std::string email = settings.loginEmail;
    std::string password = settings.password;
    // Set after the site refuses the e-mail or password. It forces the dialog on the next round
    // even if a login is stored, and the dialog then starts with the values last tried.
    bool ask = false;
    for (;;) {
        if (!settings.HasStoredLogin() || ask) {
            CRynNetworkLoginDlg dialog(GetView());
            dialog.Setup(1, settings, email, password);
            if (RunLoginDialog(dialog) != IDOK)
                return false;
            // Settings are stored and announced only if the dialog changed them, but the e-mail
            // and password are taken from it in either case.
            if (dialog.IsChanged()) {
                settings.CopyFrom(dialog.GetSettings(), false);
                SetSettings(settings);
                if (CKepDocHost* host = KepGetDocHost())
                    host->SendAppCommand(kNoticeNetworkSettings, true);
            }
            dialog.GetLogin(email, password);
        }
        const std::string check = RynFillAddress("%sAdmin/Credify?lem=%s&pwd=%s", {base_, email, password});
        // A login travels only where nobody on the way can read it.
        if (!CVrxHttpSocket::MayCarryCredentials(check)) {
            Message(kMsgInsecure, {}, kKepMbOk | kKepMbIconExclamation);
            ShowLoginPage();
            return false;
        }
        CRynNetworkConnectDlg connect(GetView());
        connect.SetAddress(check);
        const int result = connect.DoModal();
        if (result == CRynNetworkConnectDlg::kCancelled) {
            ShowLoginPage();
            return false;
        }
        // Without a reply the text is empty, matches none of the known answers and ends in the
        // no-connection message below.
        const std::string reply = result == CRynNetworkConnectDlg::kReplied ? connect.GetToken(0) : std::string();
        if (reply == "LEM") {
            Message(kMsgEmailUnknown, {}, kKepMbOk | kKepMbIconExclamation);
            ask = true;
            continue;
        }
        if (reply == "PWD") {
            if (Message(kMsgWrongPassword, {}, kKepMbYesNo | kKepMbIconQuestion) == kKepIdYes) {
                RynOpenOutside(base_ + "Welcome/Reminder");
                ShowLoginPage();
                return false;
            }
            ask = true;
            continue;
        }
        int member = 0;
        // The tokens are the status, the member number, the user token and then the name, which
        // may span several. "OK", "1234", "abc", "Ann", "Lee" gives member 1234, token "abc" and a
        // name joined from the last two; with only three tokens the name is missing and the reply
        // counts as a failure.
        if (reply != "OK" || connect.GetTokenCount() < 4 || !KepHttpReadDecimal(connect.GetToken(1), member)) {
            Message(kMsgNoConnection, {}, kKepMbOk | kKepMbIconExclamation);
            ShowLoginPage();
            return false;
        }
        // Reads the settings again so that the user name is added to what is stored now, not to
        // the copy taken before the dialogs ran.
        GetSettings(settings);
        settings.SetUserName(static_cast<uint32_t>(member), connect.JoinTokens(3));
        SetSettings(settings);
        browser_->NavigateUrl(
            RynFillAddress("%sWelcome/Login?lem=%s&pwd=%s&iid=%s", {base_, email, password, GetInstallationId()}));
        // Set while the login page is still loading, so a member number alone doesn't prove a
        // session; OnSiteSilent clears it again if the site never answers.
        memberId_ = member;
        userToken_ = connect.GetToken(2);
        WaitForSite(SiteWait::kLogin);
        return true;
    }
}

// loggedIn_ stays set after the request is sent; the session ends when a navigation to the site's
// Welcome/Network page reaches OnBeforeNavigate. With wait set, the pause gives the request time
// to leave.
void CRynNetworkZone::Logout(bool wait)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!loggedIn_)
        return;
    // While another session exists, only this window's state is cleared and the site isn't asked
    // to log out.
    if (OtherSession(0) != 0) {
        ResetSession();
        return;
    }
    browser_->NavigateUrl(base_ + "Welcome/Logout");
    if (wait)
        Pause(kLogoutWaitMs);
}

// The flag must be cleared before the posted code is handled, as ShowLoginPage does nothing while
// logged in. The page is posted, not shown directly, because this also runs inside the browser's
// navigation event.
void CRynNetworkZone::ResetSession()
{
    CVrxTraceScope trace(kFileId, 27);
    SetLoggedIn(false);
    memberId_ = 0;
    userToken_.clear();
    PostNotify(kNotifyLoginPage);
}

// Shows a page built locally from the settings, without asking the site. Its about:join and
// about:login addresses come back through OnBeforeNavigate.
void CRynNetworkZone::ShowLoginPage()
{
    CVrxTraceScope trace(kFileId, 28);
    if (loggedIn_ || browser_ == nullptr)
        return;
    CRynNetworkSettings settings;
    GetSettings(settings);
    CKepDocHost* host = KepGetDocHost();
    const std::string page = settings.BuildLoginPage();
    browser_->ShowHtml(host != nullptr ? host->ExpandPlaceholders(page) : page);
}

// True means that the user is logged in already or that the dialog ended with OK; it doesn't start
// a session. The new e-mail is stored for a later Login.
bool CRynNetworkZone::Join()
{
    CVrxTraceScope trace(kFileId, 4);
    if (loggedIn_)
        return true;
    CRynNetworkJoinDlg dialog(GetView());
    dialog.Setup("%sAdmin/Join?lem=%s&als=%s", "%sWelcome/Reminder", base_);
    if (RunJoinDialog(dialog) != IDOK)
        return false;
    CRynNetworkSettings settings;
    GetSettings(settings);
    settings.SetJoinedLogin(dialog.GetEmail());
    SetSettings(settings);
    ShowLoginPage();
    return true;
}

// A navigation the zone waits on has the network's time to answer: the browser alone would
// wait for a site that accepted the connection and never answered for minutes, with the
// login unfinished or the main window disabled behind the upload dialog.
void CRynNetworkZone::WaitForSite(SiteWait what)
{
    CVrxTraceScope trace(kFileId, 29);
    // There is one wait at a time: a new one replaces the old, and kNone ends whichever is
    // running.
    siteWait_ = what;
    if (what == SiteWait::kNone) {
        if (siteTimer_)
            siteTimer_->stop();
        return;
    }
    // Created on first use and owned by the zone, so the callback that captures this can't outlive
    // it.
    if (!siteTimer_) {
        siteTimer_ = std::make_unique<QTimer>();
        siteTimer_->setSingleShot(true);
        QObject::connect(siteTimer_.get(), &QTimer::timeout, [this] { OnSiteSilent(); });
    }
    // Starting a running timer begins its full time again. Upload progress relies on this: each
    // notice moves the deadline, so only a stalled upload runs out.
    siteTimer_->start(CVrxHttpSocket::GetTimeout());
}

void CRynNetworkZone::OnSiteSilent()
{
    CVrxTraceScope trace(kFileId, 30);
    // Kept in a local and cleared before Stop, so that a progress notice arriving meanwhile can't
    // start the upload timer again.
    const SiteWait what = siteWait_;
    siteWait_ = SiteWait::kNone;
    browser_->Stop();
    if (upload_->IsOpen())
        upload_->Close();
    // A silent upload ends with its dialog closed and no message here; only an unfinished login
    // goes on to the cleanup below.
    if (what != SiteWait::kLogin || loggedIn_)
        return;
    // As when the credential check finds no site: the login is told to have failed.
    memberId_ = 0;
    userToken_.clear();
    // Otherwise the next successful login would jump to the page wanted by this failed one.
    pendingPage_.clear();
    Message(kMsgNoConnection, {}, kKepMbOk | kKepMbIconExclamation);
    ShowLoginPage();
}

// Any finished document ends the wait and closes the upload dialog, whichever page it is.
void CRynNetworkZone::OnDocumentComplete(const std::string& address)
{
    CVrxTraceScope trace(kFileId, 31);
    // The site answered; what it said is on the page.
    WaitForSite(SiteWait::kNone);
    if (upload_->IsOpen())
        upload_->Close();
    // The session begins only on an exact, case-sensitive match: "Member/Home" under the base
    // counts, but the same address with "?x=1" added doesn't.
    if (!loggedIn_ && address == memberHome_) {
        SetLoggedIn(true);
        if (!pendingPage_.empty()) {
            browser_->NavigateUrl(pendingPage_);
            pendingPage_.clear();
        }
    }
}

// A matching file extension is enough on any site, while the two download paths count only under
// the base. Both sides are lowered first, so "Member/Download/17" under the base matches
// "member/download/".
bool CRynNetworkZone::IsDownloadLink(const std::string& address, const std::string& base)
{
    CVrxTraceScope trace(kFileId, 32);
    const std::string lower = Lower(address);
    const std::string extension = KepUrlFileExtension(lower);
    if (extension == "vrs" || extension == "vry")
        return true;
    const std::string lowerBase = Lower(base);
    return StartsWith(lower, lowerBase + "member/download/") || StartsWith(lower, lowerBase + "publication/download/");
}

// True means that the zone takes the address over and the browser must not load it. The order
// matters: the about: addresses and the download links have to be caught before the base test,
// which lets everything under the base load and treats the rest as leaving the site.
bool CRynNetworkZone::OnBeforeNavigate(const std::string& address, const std::string& post, bool postKnown)
{
    CVrxTraceScope trace(kFileId, 5);
    if (VrxStartsWithNoCase(address, "about:blank"))
        return false;
    if (VrxStartsWithNoCase(address, "about:join")) {
        PostNotify(kNotifyJoin);
        return true;
    }
    if (VrxStartsWithNoCase(address, "about:login")) {
        PostNotify(kNotifyLogin);
        return true;
    }
    // Reaching this page tells the zone that the site's session is over; the local login page then
    // takes its place.
    if (StartsWith(address, networkWelcome_)) {
        ResetSession();
        return true;
    }
    // The site's own upload form: the engine does not tell the bytes a page posts itself.
    if (StartsWith(address, base_ + "Member/Upload") && ((post.size() >= 7 && StartsWith(post, "UpWork=")) || !postKnown)) {
        // After the engine's event has returned: the upload opens a wizard.
        QTimer::singleShot(0, GetView(), [this] { Upload(); });
        return true;
    }
    // pendingLink_ holds a single address, shared with the links that leave the site, so the
    // latest navigation replaces one not yet handled.
    if (IsDownloadLink(address, base_)) {
        pendingLink_ = address;
        PostNotify(kNotifyDownload);
        return true;
    }
    if (VrxStartsWithNoCase(address, base_))
        return false;
    pendingLink_ = address;
    PostNotify(kNotifyOutside);
    return true;
}

bool CRynNetworkZone::OnBrowserNotify(const KepBrowserNotify& notify, intptr_t& answer)
{
    CVrxTraceScope trace(kFileId, 33);
    switch (notify.code) {
    case 1:
        answer = OnBeforeNavigate(notify.address, notify.post, notify.postKnown) ? 1 : 0;
        return true;
    case 2:
        OnDocumentComplete(notify.address);
        answer = 0;
        return true;
    case 4:
        // Progress can also come from ordinary page loads, so the dialog is updated only while
        // open and the deadline is moved only during an upload.
        if (upload_->IsOpen())
            upload_->SetProgress(notify.progress, notify.progressMax);
        if (siteWait_ == SiteWait::kUpload)
            WaitForSite(SiteWait::kUpload);  // the post is moving
        answer = 0;
        return true;
    case 7:
        if (notify.text.find("res://") == std::string::npos)
            statusText_ = notify.text;
        answer = 0;
        return true;
    default:
        return false;
    }
}

bool CRynNetworkZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 34);
    (void)id;
    switch (code) {
    case kNotifyUploadCancel:
        // The wait ends first, so the timer can't report a silent site for an upload the user has
        // cancelled.
        WaitForSite(SiteWait::kNone);
        upload_->Close();
        browser_->Stop();
        return true;
    case kNotifyJoin:
        Join();
        return true;
    case kNotifyDownload:
        if (!pendingLink_.empty()) {
            // Download gets a copy because it takes a reference, and a navigation during the
            // download could change pendingLink_ underneath it.
            const std::string link = pendingLink_;
            Download(link);
            pendingLink_.clear();
        }
        return true;
    case kNotifyLoginPage:
        ShowLoginPage();
        return true;
    case kNotifyLogin:
        Login(false);
        return true;
    case kNotifyOutside:
        if (!pendingLink_.empty())
            RynOpenOutside(pendingLink_);
        pendingLink_.clear();
        return true;
    default:
        return false;
    }
}

// Publisher 42 gives "Community/Publisher/42" under the base. If the browser isn't ready, or the
// login is declined or fails, the page opens outside the program instead.
void CRynNetworkZone::ShowPublisher()
{
    CVrxTraceScope trace(kFileId, 6);
    CRynSong* song = GetSong();
    const uint32_t publisher = song != nullptr ? song->GetSongSettings().publisher : 0;
    const std::string address = base_ + "Community/Publisher/" + std::to_string(publisher);
    if (browser_ == nullptr || !browser_->IsReady()) {
        RynOpenOutside(address);
        return;
    }
    if (loggedIn_) {
        browser_->NavigateUrl(address);
        return;
    }
    // The page can't be opened yet, as the login is still loading; OnDocumentComplete goes there
    // once the session begins.
    if (Login(true))
        pendingPage_ = address;
    else
        RynOpenOutside(address);
}

void CRynNetworkZone::DownloadSongs()
{
    CVrxTraceScope trace(kFileId, 7);
    CRynNetworkSettings settings;
    GetSettings(settings);
    // Evaluated left to right, stopping at the first success. A stored e-mail skips the question,
    // Yes goes straight to the login, and any other answer opens the join dialog, which must end
    // with OK.
    const bool member = !settings.loginEmail.empty()
        || Message(kMsgJoinFirst, {}, kKepMbYesNo | kKepMbIconQuestion) == kKepIdYes || Join();
    if (member && Login(true))
        pendingPage_ = base_ + "Publication/Songs";
}

// The zone's place in the view.

void CRynNetworkZone::CreateLayouts()
{
    // Runs from Start and again for each layout-change command, building a new layout from the
    // current settings each time.
    CVrxTraceScope trace(kFileId, 8);
    CKepApp* app = KepGetApp();
    const bool wide = (app != nullptr ? app->GetGeneralItem(kItemFlatFrames, 0) : 0) == 0;
    auto* layout = new CKepViewLayout(wide);
    CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepLayoutSettings* settings = store != nullptr ? store->GetLayoutSettings() : nullptr;
    // Without layout settings the bar goes on top. A stored value other than top or bottom hides
    // it and leaves the browser alone in the layout.
    const uint32_t place = settings != nullptr ? settings->GetItem(kItemBarPlace) : kPlaceTop;
    if (bar_ != nullptr && (place == kPlaceTop || place == kPlaceBottom))
        layout->AddItem(bar_, place == kPlaceTop ? 2 : 4, 0, 0);
    else if (bar_ != nullptr)
        bar_->hide();
    layout->AddItem(browser_, 0, 2, 0);
    GetView()->SetLayout(kLayoutId, layout);
}

void CRynNetworkZone::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids)
{
    CVrxTraceScope trace(kFileId, 35);
    CRynNetworkSettings settings;
    GetSettings(settings);
    // The name is looked up by member number, under which Login stored it; when logged out, the
    // pane shows the text for no login instead.
    const std::string name = loggedIn_ ? settings.GetUserName(static_cast<uint32_t>(memberId_)) : std::string();
    texts = {statusText_, loggedIn_ ? name : KepLoadString(kStrNoLogin)};
    ids = {0};
}

void CRynNetworkZone::OnViewFocus(QWidget*)
{
    CVrxTraceScope trace(kFileId, 36);
    if (browser_ != nullptr && browser_->IsReady())
        browser_->setFocus();
}

// Until the browser is ready the base class answers. After that the flags are 0x8001 if the
// browser can preview and 0x8000 if not; the returned report is a constant, so the pointer stays
// valid.
const void* CRynNetworkZone::GetReportInfo(int& count, uint16_t& flags)
{
    CVrxTraceScope trace(kFileId, 37);
    if (browser_ == nullptr || !browser_->IsReady())
        return CKepViewZone::GetReportInfo(count, flags);
    count = 1;
    flags = static_cast<uint16_t>(0x8000 | (browser_->CanPreview() ? 1 : 0));
    return &kReport;
}

// Like Print and PageSetup, this needs an existing browser; GetReportInfo is where a missing one
// is handled.
void CRynNetworkZone::PrintPreview(int)
{
    CVrxTraceScope trace(kFileId, 38);
    browser_->PrintPreview();
}

void CRynNetworkZone::Print()
{
    CVrxTraceScope trace(kFileId, 39);
    browser_->Print();
}

void CRynNetworkZone::PageSetup()
{
    CVrxTraceScope trace(kFileId, 40);
    browser_->PageSetup();
}

// The test from login to search relies on those ids being consecutive, 60064 to 60073. A command
// outside that run needs its own entry here as well as a case in OnCmdMsg.
bool CRynNetworkZone::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 41);
    return id == kCmdCopy || id == kCmdCut || id == kCmdPaste || (id >= kCmdLogin && id <= kCmdSearch)
        || id == kCmdPublisher || id == kCmdDownloadSongs || id == kCmdEscape;
}

// True means that the state has been dealt with. The publisher and song download commands reach
// the default case and are left as they are, since their handlers work without a session and start
// the login themselves.
bool CRynNetworkZone::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 42);
    const int id = ui.m_nID;
    const bool ready = browser_ != nullptr && browser_->IsReady();
    const bool member = ready && loggedIn_;
    switch (id) {
    case kCmdCopy:
    case kCmdCut: ui.Enable(member); return true;
    // Also needs text on the clipboard; other content leaves the command disabled.
    case kCmdPaste: ui.Enable(member && !QApplication::clipboard()->text().isEmpty()); return true;
    case kCmdLogin: ui.Enable(ready && !loggedIn_); return true;
    case kCmdUpload: ui.Enable(member && !uploadDisabled_); return true;
    case kCmdBack:
    case kCmdForward:
    case kCmdHome:
    case kCmdForums:
    case kCmdLogout:
    case kCmdRefresh:
    case kCmdSongs:
    case kCmdSearch: ui.Enable(member); return true;
    default: return id >= kFirstCommand && id <= kLastCommand;  // the rest of the range is left as it is
    }
}

bool CRynNetworkZone::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id == kLayoutChanged) {
        CreateLayouts();
        return false;  // the other windows hear of it too
    }
    switch (id) {
    case kCmdCopy: browser_->Copy(); return true;
    case kCmdCut: browser_->Cut(); return true;
    case kCmdPaste: browser_->Paste(); return true;
    // Passes on the browser's own answer, so an Escape it doesn't use isn't reported as handled.
    case kCmdEscape: return browser_->HandleEscape();
    case kCmdLogin: Login(false); return true;
    case kCmdBack: browser_->GoBack(); return true;
    case kCmdForward: browser_->GoForward(); return true;
    case kCmdHome: browser_->NavigateUrl(memberHome_); return true;
    case kCmdForums: browser_->NavigateUrl(base_ + "Forum/Overview"); return true;
    // The program keeps running after this command, so there is no need to wait for the request to
    // leave.
    case kCmdLogout: Logout(false); return true;
    case kCmdRefresh: browser_->Refresh(); return true;
    case kCmdUpload: Upload(); return true;
    case kCmdSongs: browser_->NavigateUrl(base_ + "Publication/Songs"); return true;
    case kCmdSearch: browser_->NavigateUrl(base_ + "Support/Search"); return true;
    case kCmdPublisher: ShowPublisher(); return true;
    case kCmdDownloadSongs: DownloadSongs(); return true;
    default: return false;
    }
}
