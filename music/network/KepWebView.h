#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QPrinter;
class QRect;
class QWidget;

// What the web engine's view tells the browser control; addresses as the engine has them.
class KepWebViewEvents {
public:
    virtual ~KepWebViewEvents() = default;
    virtual bool AcceptNavigation(const QUrl& url, bool mainFrame, bool formSubmitted) = 0;
    virtual void OnLoadStarted() = 0;
    virtual void OnLoadProgress(int percent) = 0;
    // ok false: the page could not be loaded (the engine may show its error page instead).
    virtual void OnLoadFinished(bool ok) = 0;
    virtual void OnUrlChanged(const QUrl& url) = 0;
    virtual void OnLinkHovered(const QString& url) = 0;
    virtual void OnTitleChanged(const QString& title) = 0;
    virtual void OnProcessEnded() = 0;
};

// The web engine's view. It lives in a module loaded when the first browser control is made:
// the engine's libraries are large, and a start of the program that does not browse should
// not pay for loading them. Only pure virtual functions cross the module's border.
class KepWebView {
public:
    enum Action { kBack, kForward, kReload, kStop, kCut, kCopy, kPaste };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    virtual ~KepWebView() = default;
    virtual void Load(const QUrl& url) = 0;
    virtual void Post(const QUrl& url, const QByteArray& body, const Headers& headers) = 0;
    virtual void SetHtml(const QString& html, const QUrl& base) = 0;
    virtual QUrl Url() const = 0;
    virtual void SetErrorPages(bool on) = 0;
    virtual void Trigger(Action action) = 0;
    virtual void PrintTo(QPrinter* printer) = 0;
    virtual void SetGeometry(const QRect& rect) = 0;
    virtual void Hide() = 0;
};

// The module's one entry: a view filling the parent, reporting to the events, with the
// program's own pages under the given scheme.
using KepMakeWebViewFn = KepWebView* (*)(QWidget* parent, KepWebViewEvents* events, const char* ownScheme);
inline constexpr char kKepMakeWebViewSymbol[] = "KepMakeWebView";
inline constexpr char kKepWebViewModule[] = "kestrova-browser.so";
