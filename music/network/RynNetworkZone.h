#pragma once
#include "framework/app/KepViewZone.h"
#include "music/network/KepBrowserCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class CKepUploadDlg;
class CKepDownloadDlg;
class CRynDownloadActDlg;
class CRynNetworkBar;
class CRynNetworkJoinDlg;
class CRynNetworkLoginDlg;
class CRynNetworkSettings;
class CRynSong;
struct RynPackageOptions;
struct RynPackageState;

// The Network view: the embedded browser as the client of the community site. The zone owns
// the session on this side: it asks for the login, checks it with a direct request, lets the
// browser open the site's login page, watches every navigation and takes over the local login
// page's buttons, the logout and upload forms, links to songs and styles and links that leave
// the site. It downloads songs and styles, checks them, and opens, saves or installs them; it
// uploads the current song as a multipart form through the browser.
class CRynNetworkZone : public CKepViewZone {
public:
    static constexpr uint16_t kLayoutId = 204;
    static constexpr int kBrowserId = 18;
    // Notification codes posted through the bar.
    static constexpr uint16_t kNotifyUploadCancel = 1176;
    static constexpr uint16_t kNotifyJoin = 1367;
    static constexpr uint16_t kNotifyDownload = 1368;
    static constexpr uint16_t kNotifyLoginPage = 1369;
    static constexpr uint16_t kNotifyLogin = 1370;
    static constexpr uint16_t kNotifyOutside = 1371;

    CRynNetworkZone(CKepView* view, CKepBrowserCtrl* browser, CRynNetworkBar* bar);
    ~CRynNetworkZone() override;

    // Once, when the view's windows exist: the site's address from the installation.
    void Start(int ignored, bool uploadDisabled);
    // The site's base address (with its "/") in place of the installation's.
    void SetBaseAddress(const std::string& base);
    const std::string& GetBaseAddress() const { return base_; }

    bool IsLoggedIn() const { return loggedIn_; }
    int32_t GetMemberId() const { return memberId_; }
    const std::string& GetUserToken() const { return userToken_; }
    const std::string& GetPendingLink() const { return pendingLink_; }
    const std::string& GetPendingPage() const { return pendingPage_; }
    const std::string& GetStatusText() const { return statusText_; }
    CKepUploadDlg& GetUploadDialog() const { return *upload_; }
    // Whether a page the zone waits for (the site's login page, the answer to an upload) is
    // still on its way. It has the network's time (CVrxHttpSocket::GetTimeout) to arrive.
    bool IsWaitingForSite() const { return siteWait_ != SiteWait::kNone; }
    CKepBrowserCtrl* GetBrowser() const { return browser_; }

    bool OnBrowserNotify(const KepBrowserNotify& notify, intptr_t& answer);
    bool OnBeforeNavigate(const std::string& address, const std::string& post, bool postKnown);
    bool Login(bool fromCommand);
    void Logout(bool wait);
    bool Join();
    void ShowLoginPage();
    void Download(const std::string& address);
    void Upload();
    void ShowPublisher();
    void DownloadSongs();
    void ResetSession();
    static bool IsDownloadLink(const std::string& address, const std::string& base);

    void CreateLayouts() override;
    void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids) override;
    void OnViewFocus(QWidget* lost) override;
    bool OnControlCommand(int id, uint16_t code) override;
    const void* GetReportInfo(int& count, uint16_t& flags) override;
    void PrintPreview(int value) override;
    void Print() override;
    void PageSetup() override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;

protected:
    // What the zone asks of the program around it; tests answer these themselves.
    virtual void GetSettings(CRynNetworkSettings& settings) const;
    virtual void SetSettings(const CRynNetworkSettings& settings);
    virtual int OtherSession(int value);
    // Tells the program's other windows that this one's session began or ended.
    virtual void ReportSession();
    virtual std::string GetInstallationId() const;
    virtual int RunLoginDialog(CRynNetworkLoginDlg& dialog);
    virtual int RunJoinDialog(CRynNetworkJoinDlg& dialog);
    virtual int RunDownloadDialog(CKepDownloadDlg& dialog);
    virtual int RunActionDialog(CRynDownloadActDlg& dialog);
    virtual bool RunPackage(const RynPackageState& state, uint32_t member, RynPackageOptions& options);
    virtual std::string GetStylesFolder() const;
    virtual void StylesInstalled();
    virtual void Pause(int milliseconds);

    CRynSong* GetSong() const;
    void PostNotify(uint16_t code);

private:
    enum class SiteWait { kNone, kLogin, kUpload };
    void WaitForSite(SiteWait what);
    void OnSiteSilent();
    void OnDocumentComplete(const std::string& address);
    void SetLoggedIn(bool loggedIn);
    int Message(int id, const std::vector<std::string>& fields, unsigned style) const;
    bool SaveDownload(const std::string& bytes, const std::string& fileName, const std::string& typeName, bool style);

    CKepBrowserCtrl* browser_;
    CRynNetworkBar* bar_;
    std::unique_ptr<CKepUploadDlg> upload_;
    bool started_ = false;
    bool uploadDisabled_ = false;
    std::string base_;
    std::string memberHome_;
    std::string networkWelcome_;
    std::string statusText_;
    std::string pendingLink_;
    std::string pendingPage_;
    bool loggedIn_ = false;
    int32_t memberId_ = 0;
    std::string userToken_;
    SiteWait siteWait_ = SiteWait::kNone;
    std::unique_ptr<QTimer> siteTimer_;
};
