#pragma once
#include "music/network/KepWebView.h"

#include <QSize>

#include <memory>
#include <string>

class CKepBrowserCtrl;
class QPrinter;

// The browser control's engine: the web engine's view filling the control (from its module,
// loaded on first use), its events turned into the control's notifications.
class KepBrowserEngine : public KepWebViewEvents {
public:
    enum Command { kBack, kForward, kReload, kStop, kCut, kCopy, kPaste };

    // Null when the engine's module cannot be loaded.
    static std::unique_ptr<KepBrowserEngine> Make(CKepBrowserCtrl& owner);
    // With the view that the given entry makes; null when there is none.
    static std::unique_ptr<KepBrowserEngine> Make(CKepBrowserCtrl& owner, KepMakeWebViewFn make);
    explicit KepBrowserEngine(CKepBrowserCtrl& owner);
    ~KepBrowserEngine() override;

    bool IsAlive() const { return alive_; }
    void Navigate(const std::string& address, const std::string& frame, const std::string& post,
                  const std::string& headers);
    void WriteHtml(const std::string& html);
    void SetSilent(bool on);
    void Action(Command command);
    void Print(bool preview);
    void PageSetup();
    void Resize(const QSize& size);

    // The view's events.
    bool AcceptNavigation(const QUrl& url, bool mainFrame, bool formSubmitted) override;
    void OnLoadStarted() override;
    void OnLoadProgress(int percent) override;
    void OnLoadFinished(bool ok) override;
    void OnUrlChanged(const QUrl& url) override;
    void OnLinkHovered(const QString& url) override;
    void OnTitleChanged(const QString& title) override;
    void OnProcessEnded() override;

private:
    CKepBrowserCtrl& owner_;
    std::unique_ptr<KepWebView> view_;
    std::unique_ptr<QPrinter> printer_;
    bool alive_ = true;
    bool writing_ = false;          // the control's own page text is being written
    // The control's own navigation, until the engine asks for it: its address, target frame,
    // POST bytes and headers, which the before-navigation notice reports.
    std::string postAddress_;
    std::string postFrame_;
    std::string postBytes_;
    std::string postHeaders_;
};
