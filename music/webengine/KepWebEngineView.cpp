/*
 * Wraps a Qt WebEngine view and its page behind the KepWebView interface and hands their events to
 * a KepWebViewEvents object. Calls from the program go to the view or the page; load, address,
 * title and link changes come back through signals, while navigation requests are put to the
 * events object, whose answer decides whether the page goes there. KepMakeWebView is the way in:
 * it registers the program's own URL scheme once, before it creates a view.
 */
#include "music/network/KepWebView.h"

#include <QEventLoop>
#include <QPrinter>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

namespace {

class KepWebEnginePage : public QWebEnginePage {
public:
    KepWebEnginePage(KepWebViewEvents& events, QObject* parent)
        : QWebEnginePage(parent)
        , events_(events)
    {
    }

protected:
    // Called by the engine before it navigates; returning false drops the request. The last
    // argument tells form submissions from the other kinds of navigation.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return events_.AcceptNavigation(url, isMainFrame, type == NavigationTypeFormSubmitted);
    }
    // Script errors of the site's pages stay out of sight.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    // Held by reference, so the events object has to outlive the page.
    KepWebViewEvents& events_;
};

class KepWebEngineView final : public KepWebView {
public:
    KepWebEngineView(QWidget* parent, KepWebViewEvents& events)
        : view_(new QWebEngineView(parent))
        , page_(new KepWebEnginePage(events, view_))
    {
        view_->setPage(page_);
        // The site's pages get no context menu of the engine's.
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        view_->setGeometry(parent->rect());
        // The lambdas copy this pointer, and view_ as their context object ends the connections
        // when the view goes.
        KepWebViewEvents* sink = &events;
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [sink] { sink->OnLoadStarted(); });
        QObject::connect(page_, &QWebEnginePage::loadProgress, view_, [sink](int percent) { sink->OnLoadProgress(percent); });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [sink](bool ok) { sink->OnLoadFinished(ok); });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_, [sink](const QUrl& url) { sink->OnUrlChanged(url); });
        QObject::connect(page_, &QWebEnginePage::linkHovered, view_, [sink](const QString& url) { sink->OnLinkHovered(url); });
        QObject::connect(page_, &QWebEnginePage::titleChanged, view_, [sink](const QString& title) { sink->OnTitleChanged(title); });
        QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                         [sink](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                             // A renderer that ended normally is not reported; a crash, a kill or
                             // an abnormal exit is.
                             if (status != QWebEnginePage::NormalTerminationStatus)
                                 sink->OnProcessEnded();
                         });
        view_->show();
    }
    // The page was created as a child of view_, so deleting the view deletes it too.
    ~KepWebEngineView() override { delete view_; }
    KepWebEngineView(const KepWebEngineView&) = delete;
    KepWebEngineView& operator=(const KepWebEngineView&) = delete;

    void Load(const QUrl& url) override { page_->load(url); }
    void Post(const QUrl& url, const QByteArray& body, const Headers& headers) override
    {
        QWebEngineHttpRequest request(url, QWebEngineHttpRequest::Post);
        request.setPostData(body);
        for (const auto& header : headers)
            request.setHeader(header.first, header.second);
        page_->load(request);
    }
    void SetHtml(const QString& html, const QUrl& base) override { page_->setHtml(html, base); }
    QUrl Url() const override { return page_->url(); }
    void SetErrorPages(bool on) override { page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, on); }
    void Trigger(Action action) override
    {
        switch (action) {
        case kBack: view_->back(); break;
        case kForward: view_->forward(); break;
        case kReload: view_->reload(); break;
        case kStop: view_->stop(); break;
        case kCut: page_->triggerAction(QWebEnginePage::Cut); break;
        case kCopy: page_->triggerAction(QWebEnginePage::Copy); break;
        case kPaste: page_->triggerAction(QWebEnginePage::Paste); break;
        }
    }
    void PrintTo(QPrinter* printer) override
    {
        // The engine lays the pages out on its own time: the preview and the printer wait for
        // them, or they would get none.
        QEventLoop loop;
        // Connected before printing starts, so that the finish can't be missed. Waiting here also
        // keeps the caller from going on, and perhaps releasing the printer, while the engine
        // still uses it.
        QObject::connect(view_, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        view_->print(printer);
        // User input stays queued while this loop runs, so no click or key arrives in the middle
        // of printing.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    void SetGeometry(const QRect& rect) override { view_->setGeometry(rect); }
    void Hide() override { view_->hide(); }

private:
    QWebEngineView* view_;
    KepWebEnginePage* page_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) KepWebView* KepMakeWebView(QWidget* parent, KepWebViewEvents* events,
                                                                              const char* ownScheme)
{
    if (parent == nullptr || events == nullptr || ownScheme == nullptr)
        return nullptr;
    static bool registered = false;
    // A scheme has to be registered before the engine is first used, and once is enough; the
    // ownScheme of later calls is checked for null but otherwise has no effect.
    if (!registered) {
        registered = true;
        QWebEngineUrlScheme scheme(ownScheme);
        // Path syntax means addresses of the form scheme:path, with no host part.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    return new KepWebEngineView(parent, *events);
}
