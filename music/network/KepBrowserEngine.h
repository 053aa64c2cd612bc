#pragma once
#include <QSize>

#include <memory>
#include <string>

class CKepBrowserCtrl;
class KepBrowserPage;
class QPrinter;
class QWebEngineView;

// The browser control's engine: a Qt WebEngine view filling the control, its page reporting
// navigations back to the control. Only this file's source sees Qt WebEngine.
class KepBrowserEngine {
public:
    enum Command { kBack, kForward, kReload, kStop, kCut, kCopy, kPaste };

    static std::unique_ptr<KepBrowserEngine> Make(CKepBrowserCtrl& owner);
    explicit KepBrowserEngine(CKepBrowserCtrl& owner);
    ~KepBrowserEngine();

    bool IsAlive() const { return alive_; }
    void Navigate(const std::string& address, const std::string& post, const std::string& headers);
    void WriteHtml(const std::string& html);
    void SetSilent(bool on);
    void Action(Command command);
    void Print(bool preview);
    void PageSetup();
    void Resize(const QSize& size);

    // The page's events.
    bool AcceptNavigation(const std::string& address, bool mainFrame, bool formSubmitted);
    void OnLoadStarted();
    void OnLoadProgress(int percent);
    void OnLoadFinished();
    void OnUrlChanged(const std::string& address);
    void OnLinkHovered(const std::string& address);
    void OnTitleChanged(const std::string& title);
    void OnProcessEnded();

private:
    CKepBrowserCtrl& owner_;
    QWebEngineView* view_ = nullptr;
    KepBrowserPage* page_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    bool alive_ = true;
    bool writing_ = false;          // the control's own page text is being written
    std::string postAddress_;      // the address of the control's own post, and its bytes
    std::string postBytes_;
};
