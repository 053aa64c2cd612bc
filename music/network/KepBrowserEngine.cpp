#include "music/network/KepBrowserEngine.h"

#include "music/network/KepBrowserCtrl.h"
#include "platform/core/Cp1252.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

namespace {

// The program's own pages answer with "about:" addresses, which the engine does not let a
// page open; they travel under a scheme of their own and are reported as they were written.
constexpr char kOwnScheme[] = "kestrova-about";

void RegisterOwnScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(kOwnScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

std::string Reported(const QUrl& url)
{
    std::string address = Utf8ToCp1252(url.toString().toStdString());
    const std::string own = std::string(kOwnScheme) + ":";
    if (address.rfind(own, 0) == 0)
        address = "about:" + address.substr(own.size());
    return address;
}

} // namespace

class KepBrowserPage : public QWebEnginePage {
public:
    KepBrowserPage(KepBrowserEngine& engine, QObject* parent)
        : QWebEnginePage(parent)
        , engine_(engine)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return engine_.AcceptNavigation(Reported(url), isMainFrame, type == NavigationTypeFormSubmitted);
    }
    // Script errors of the site's pages stay out of sight.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    KepBrowserEngine& engine_;
};

std::unique_ptr<KepBrowserEngine> KepBrowserEngine::Make(CKepBrowserCtrl& owner)
{
    RegisterOwnScheme();
    return std::make_unique<KepBrowserEngine>(owner);
}

KepBrowserEngine::KepBrowserEngine(CKepBrowserCtrl& owner)
    : owner_(owner)
{
    view_ = new QWebEngineView(&owner);
    page_ = new KepBrowserPage(*this, view_);
    view_->setPage(page_);
    // The site's pages get no context menu of the engine's.
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setGeometry(owner.rect());
    QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] { OnLoadStarted(); });
    QObject::connect(page_, &QWebEnginePage::loadProgress, view_, [this](int percent) { OnLoadProgress(percent); });
    QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool) { OnLoadFinished(); });
    QObject::connect(page_, &QWebEnginePage::urlChanged, view_, [this](const QUrl& url) { OnUrlChanged(Reported(url)); });
    QObject::connect(page_, &QWebEnginePage::linkHovered, view_,
                     [this](const QString& url) { OnLinkHovered(Utf8ToCp1252(url.toStdString())); });
    QObject::connect(page_, &QWebEnginePage::titleChanged, view_,
                     [this](const QString& title) { OnTitleChanged(Utf8ToCp1252(title.toStdString())); });
    QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus)
                             OnProcessEnded();
                     });
    view_->show();
}

KepBrowserEngine::~KepBrowserEngine()
{
    delete view_;
}

void KepBrowserEngine::Navigate(const std::string& address, const std::string& post, const std::string& headers)
{
    const QUrl url(QString::fromStdString(Cp1252ToUtf8(address)));
    if (post.empty()) {
        postAddress_.clear();
        page_->load(url);
        return;
    }
    QWebEngineHttpRequest request(url, QWebEngineHttpRequest::Post);
    request.setPostData(QByteArray(post.data(), static_cast<qsizetype>(post.size())));
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const size_t value = line.find_first_not_of(' ', colon + 1);
            request.setHeader(QByteArray::fromStdString(line.substr(0, colon)),
                              QByteArray::fromStdString(value == std::string::npos ? std::string() : line.substr(value)));
        }
        start = end + 2;
    }
    postAddress_ = Reported(url);
    postBytes_ = post;
    page_->load(request);
}

void KepBrowserEngine::WriteHtml(const std::string& html)
{
    QString text = QString::fromStdString(Cp1252ToUtf8(html));
    text.replace(QStringLiteral("\"about:"), QStringLiteral("\"") + kOwnScheme + ":");
    writing_ = true;
    // The page text belongs to the program, so its own addresses are same-scheme links.
    page_->setHtml(text, QUrl(QString::fromLatin1(kOwnScheme) + QStringLiteral(":blank")));
}

void KepBrowserEngine::SetSilent(bool on)
{
    page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, !on);
}

void KepBrowserEngine::Action(Command command)
{
    switch (command) {
    case kBack: view_->back(); break;
    case kForward: view_->forward(); break;
    case kReload: view_->reload(); break;
    case kStop: view_->stop(); break;
    case kCut: page_->triggerAction(QWebEnginePage::Cut); break;
    case kCopy: page_->triggerAction(QWebEnginePage::Copy); break;
    case kPaste: page_->triggerAction(QWebEnginePage::Paste); break;
    }
}

void KepBrowserEngine::Print(bool preview)
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (preview) {
        QPrintPreviewDialog dialog(printer_.get(), &owner_);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, view_, [this](QPrinter* printer) {
            view_->print(printer);
        });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(printer_.get(), &owner_);
    if (dialog.exec() == QDialog::Accepted)
        view_->print(printer_.get());
}

void KepBrowserEngine::PageSetup()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer_.get(), &owner_);
    dialog.exec();
}

void KepBrowserEngine::Resize(const QSize& size)
{
    view_->setGeometry(0, 0, size.width(), size.height());
}

bool KepBrowserEngine::AcceptNavigation(const std::string& address, bool mainFrame, bool formSubmitted)
{
    if (!mainFrame || writing_)
        return true;
    const bool own = !postAddress_.empty() && address == postAddress_;
    const std::string post = own ? postBytes_ : std::string();
    postAddress_.clear();
    postBytes_.clear();
    return !owner_.OnBeforeNavigate(address, post, own || !formSubmitted);
}

void KepBrowserEngine::OnLoadStarted()
{
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 3;
    owner_.Report(notify);
}

void KepBrowserEngine::OnLoadProgress(int percent)
{
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 4;
    notify.progress = percent;
    notify.progressMax = 100;
    owner_.Report(notify);
}

void KepBrowserEngine::OnLoadFinished()
{
    if (writing_) {
        writing_ = false;
        return;
    }
    KepBrowserNotify notify;
    notify.code = 5;
    owner_.Report(notify);
    owner_.OnDocumentComplete(Reported(page_->url()));
}

void KepBrowserEngine::OnUrlChanged(const std::string& address)
{
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 6;
    notify.address = address;
    owner_.Report(notify);
}

void KepBrowserEngine::OnLinkHovered(const std::string& address)
{
    KepBrowserNotify notify;
    notify.code = 7;
    notify.text = address;
    owner_.Report(notify);
}

void KepBrowserEngine::OnTitleChanged(const std::string& title)
{
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 8;
    notify.text = title;
    owner_.Report(notify);
}

void KepBrowserEngine::OnProcessEnded()
{
    alive_ = false;
    view_->hide();
    owner_.OnEngineFailed();
}
