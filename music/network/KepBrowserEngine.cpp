#include "music/network/KepBrowserEngine.h"

#include "music/network/KepBrowserCtrl.h"
#include "music/network/KepPageResources.h"
#include "platform/core/Cp1252.h"
#include "platform/shell/ShellFolders.h"
#include "common/VrxTraceScope.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRect>

#include <dlfcn.h>

namespace {
constexpr uint16_t kFileId = 2036;
}  // namespace

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// The program's own pages answer with "about:" addresses, which the engine does not let a
// page open; they travel under a scheme of their own and are reported as they were written.
constexpr char kOwnScheme[] = "kestrova-about";

std::string Reported(const QUrl& url)
{
    CVrxTraceScope trace(kFileId, 1);
    // Percent-encoded, as a page writes its links: a blank or an accented letter in a file name
    // stays an address that a request can carry.
    std::string address = Utf8ToCp1252(url.toString(QUrl::FullyEncoded).toStdString());
    const std::string own = std::string(kOwnScheme) + ":";
    if (address.rfind(own, 0) == 0)
        address = "about:" + address.substr(own.size());
    return address;
}

void DropShareContext()
{
    CVrxTraceScope trace(kFileId, 2);
    delete qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
}

// The web engine draws through a drawing context that the window system shares with every
// window. It is made just before the engine loads, not with the application: making one
// loads the graphics driver, which would cost every start that does not browse.
void MakeShareContext()
{
    CVrxTraceScope trace(kFileId, 3);
    if (qt_gl_global_share_context() != nullptr || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(&DropShareContext);
}

// The module beside the program, loaded once and kept for the life of the process.
KepMakeWebViewFn LoadViewModule()
{
    CVrxTraceScope trace(kFileId, 4);
    static const KepMakeWebViewFn make = []() -> KepMakeWebViewFn {
        MakeShareContext();
        std::string program;
        if (!ShellGetProgramPath(program))
            return nullptr;
        const std::string path = program.substr(0, program.rfind('/') + 1) + kKepWebViewModule;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return nullptr;
        return reinterpret_cast<KepMakeWebViewFn>(::dlsym(module, kKepMakeWebViewSymbol));
    }();
    return make;
}

} // namespace

std::unique_ptr<KepBrowserEngine> KepBrowserEngine::Make(CKepBrowserCtrl& owner)
{
    CVrxTraceScope trace(kFileId, 5);
    return Make(owner, LoadViewModule());
}

std::unique_ptr<KepBrowserEngine> KepBrowserEngine::Make(CKepBrowserCtrl& owner, KepMakeWebViewFn make)
{
    CVrxTraceScope trace(kFileId, 21);
    if (make == nullptr)
        return nullptr;
    auto engine = std::make_unique<KepBrowserEngine>(owner);
    engine->view_.reset(make(&owner, engine.get(), kOwnScheme));
    if (!engine->view_)
        return nullptr;
    return engine;
}

KepBrowserEngine::KepBrowserEngine(CKepBrowserCtrl& owner)
    : owner_(owner)
{
}

KepBrowserEngine::~KepBrowserEngine() = default;

void KepBrowserEngine::Navigate(const std::string& address, const std::string& frame, const std::string& post,
                                const std::string& headers)
{
    CVrxTraceScope trace(kFileId, 6);
    const QUrl url(QString::fromStdString(Cp1252ToUtf8(address)));
    postAddress_ = Reported(url);
    postFrame_ = frame;
    postBytes_ = post;
    postHeaders_ = headers;
    // A page of the control's own still being written is abandoned without an end of its own:
    // this navigation and the page it lands on are the site's, and reported as such.
    writing_ = false;
    if (post.empty()) {
        view_->Load(url);
        return;
    }
    KepWebView::Headers fields;
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const size_t value = line.find_first_not_of(' ', colon + 1);
            fields.append({QByteArray::fromStdString(line.substr(0, colon)),
                           QByteArray::fromStdString(value == std::string::npos ? std::string() : line.substr(value))});
        }
        start = end + 2;
    }
    view_->Post(url, QByteArray(post.data(), static_cast<qsizetype>(post.size())), fields);
}

void KepBrowserEngine::WriteHtml(const std::string& html)
{
    CVrxTraceScope trace(kFileId, 7);
    QString text = QString::fromStdString(Cp1252ToUtf8(KepInlineResourceAddresses(html)));
    text.replace(QStringLiteral("\"about:"), QStringLiteral("\"") + kOwnScheme + ":");
    writing_ = true;
    // The page text belongs to the program, so its own addresses are same-scheme links.
    view_->SetHtml(text, QUrl(QString::fromLatin1(kOwnScheme) + QStringLiteral(":blank")));
}

void KepBrowserEngine::SetSilent(bool)
{
    CVrxTraceScope trace(kFileId, 8);
    // Silent keeps the engine's own dialogs away (the view never shows the pages' script
    // errors). A page that cannot be reached still gets the engine's error page: the user must
    // see why nothing came.
    view_->SetErrorPages(true);
}

void KepBrowserEngine::Action(Command command)
{
    CVrxTraceScope trace(kFileId, 9);
    view_->Trigger(static_cast<KepWebView::Action>(command));
}

void KepBrowserEngine::Print(bool preview)
{
    CVrxTraceScope trace(kFileId, 10);
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (preview) {
        QPrintPreviewDialog dialog(printer_.get(), &owner_);
        // Big enough to read a page, as the program's own preview is.
        if (const QWidget* window = owner_.window())
            dialog.resize(window->size() * 9 / 10);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [this](QPrinter* printer) { view_->PrintTo(printer); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(printer_.get(), &owner_);
    if (dialog.exec() == QDialog::Accepted)
        view_->PrintTo(printer_.get());
}

void KepBrowserEngine::PageSetup()
{
    CVrxTraceScope trace(kFileId, 11);
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer_.get(), &owner_);
    dialog.exec();
}

void KepBrowserEngine::Resize(const QSize& size)
{
    CVrxTraceScope trace(kFileId, 12);
    view_->SetGeometry(QRect(0, 0, size.width(), size.height()));
}

bool KepBrowserEngine::AcceptNavigation(const QUrl& url, bool mainFrame, bool formSubmitted)
{
    CVrxTraceScope trace(kFileId, 13);
    if (!mainFrame || writing_)
        return true;
    const std::string address = Reported(url);
    const bool own = !postAddress_.empty() && address == postAddress_;
    const std::string post = own ? postBytes_ : std::string();
    const std::string frame = own ? postFrame_ : std::string();
    const std::string headers = own ? postHeaders_ : std::string();
    postAddress_.clear();
    postFrame_.clear();
    postBytes_.clear();
    postHeaders_.clear();
    return !owner_.OnBeforeNavigate(address, post, own || !formSubmitted, frame, headers);
}

void KepBrowserEngine::OnLoadStarted()
{
    CVrxTraceScope trace(kFileId, 14);
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 3;
    owner_.Report(notify);
}

void KepBrowserEngine::OnLoadProgress(int percent)
{
    CVrxTraceScope trace(kFileId, 15);
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 4;
    notify.progress = percent;
    notify.progressMax = 100;
    owner_.Report(notify);
}

void KepBrowserEngine::OnLoadFinished(bool ok)
{
    CVrxTraceScope trace(kFileId, 16);
    if (writing_) {
        writing_ = false;
        return;
    }
    KepBrowserNotify notify;
    notify.code = 5;
    owner_.Report(notify);
    // The engine's error page stands under the address it could not reach; it is no page of
    // that address.
    owner_.OnDocumentComplete(ok ? Reported(view_->Url()) : std::string());
}

void KepBrowserEngine::OnUrlChanged(const QUrl& url)
{
    CVrxTraceScope trace(kFileId, 17);
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 6;
    notify.address = Reported(url);
    owner_.Report(notify);
}

void KepBrowserEngine::OnLinkHovered(const QString& url)
{
    CVrxTraceScope trace(kFileId, 18);
    KepBrowserNotify notify;
    notify.code = 7;
    notify.text = Utf8ToCp1252(url.toStdString());
    owner_.Report(notify);
}

void KepBrowserEngine::OnTitleChanged(const QString& title)
{
    CVrxTraceScope trace(kFileId, 19);
    if (writing_)
        return;
    KepBrowserNotify notify;
    notify.code = 8;
    notify.text = Utf8ToCp1252(title.toStdString());
    owner_.Report(notify);
}

void KepBrowserEngine::OnProcessEnded()
{
    CVrxTraceScope trace(kFileId, 20);
    alive_ = false;
    view_->Hide();
    owner_.OnEngineFailed();
}
