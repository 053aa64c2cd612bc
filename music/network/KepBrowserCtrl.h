#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class KepBrowserEngine;

// One notification of the browser control to its owner. Codes: 1 before navigation (a
// non-zero answer cancels it), 2 document complete, 3 download begin, 4 progress, 5 download
// complete, 6 navigate complete, 7 status text, 8 title. Only the top-level document reports
// codes 1, 2 and 6. Texts are Windows-1252.
struct KepBrowserNotify {
    int code = 0;
    int controlId = 0;
    std::string address;
    std::string frame;
    std::string post;        // the POST bytes when they are known
    bool postKnown = true;   // false for a form the page posts itself: the engine does not tell its bytes
    std::string headers;
    int32_t progress = 0;
    int32_t progressMax = 0;
    std::string text;
};

// The embedded web browser of the program (Qt WebEngine). It turns the engine's navigation
// events into notifications to its owner, which decides through the before-navigation answer
// which addresses it may open. Where the engine cannot start (switched off, as for the test
// runs, or its page process fails), the control paints a placeholder with its message and
// every operation does nothing.
class CKepBrowserCtrl : public QWidget {
public:
    using NotifySink = std::function<intptr_t(const KepBrowserNotify&)>;

    explicit CKepBrowserCtrl(int messageId, QWidget* parent = nullptr);
    ~CKepBrowserCtrl() override;

    // Check 503 when already created. True when the window exists, with or without a browser.
    bool Create(QWidget* parent, int controlId);
    void SetNotifySink(NotifySink sink) { sink_ = std::move(sink); }
    // Whether the embedded browser may start in this process at all (not with KESTROVA_NO_WEB).
    static bool IsEngineAllowed();

    virtual bool IsReady() const;
    bool CanPreview() const;
    virtual void Navigate(const std::string& address, const std::string& frame, const std::string& post,
                          const std::string& headers);
    void NavigateUrl(const std::string& address);
    // Shows the page text: navigates to about:blank and writes it there when that completes.
    virtual void ShowHtml(const std::string& html);
    void WriteHtml(const std::string& html);
    void SetSilent(bool on);
    void GoBack();
    void GoForward();
    void Refresh();
    virtual void Stop();
    // The page through the print dialog, the preview, or the page set-up dialog.
    virtual void Print();
    virtual void PrintPreview();
    virtual void PageSetup();
    void Cut();
    void Copy();
    void Paste();
    bool HandleEscape() const { return false; }
    const std::string& GetPendingHtml() const { return pendingHtml_; }
    int GetMessageId() const { return messageId_; }

    // The engine's events, as the control reports them; public for the engine's adapter.
    bool OnBeforeNavigate(const std::string& address, const std::string& post, bool postKnown,
                          const std::string& frame = {}, const std::string& headers = {});
    void OnDocumentComplete(const std::string& address);
    void Report(KepBrowserNotify notify);
    void OnEngineFailed();

protected:
    // The page never sees the right button, and keys with Ctrl or Alt and the function keys
    // reach the program's shortcuts before the page may claim them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The engine starts when the control is first shown: until then a navigation waits.
    struct Deferred {
        std::string address;
        std::string frame;
        std::string post;
        std::string headers;
    };
    KepBrowserEngine* LiveEngine() const;
    void StartEngine();

    int messageId_;
    bool created_ = false;
    bool engineAllowed_ = false;
    bool engineStarted_ = false;
    bool silent_ = false;
    std::string pendingHtml_;
    std::optional<Deferred> deferred_;
    NotifySink sink_;
    std::unique_ptr<KepBrowserEngine> engine_;
};
