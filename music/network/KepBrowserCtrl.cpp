/*
 * Runs an embedded web page whose engine starts late and may be missing or die. Create decides
 * whether an engine may run; once the control is also visible, StartEngine makes it and replays
 * the navigation that waited. After that, commands go down to the live engine, and its events come
 * back through OnBeforeNavigate, OnDocumentComplete and Report to the owner's sink. HTML text uses
 * both directions: ShowHtml stores it and opens a blank page, whose completion writes it. The
 * flags engineAllowed_ and engineStarted_, with the engine's IsAlive, settle whether a navigation
 * waits, runs or is dropped.
 */
#include "music/network/KepBrowserCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "music/network/KepBrowserEngine.h"
#include "platform/net/KepWebClient.h"
#include "platform/resources/KepResources.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include <unistd.h>

namespace {
constexpr uint16_t kFileId = 1116;
constexpr int kLattice = 12;

// Without a document host the text comes back unchanged, its placeholders still in it.
std::string Expanded(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->ExpandPlaceholders(text) : text;
}
} // namespace

CKepBrowserCtrl::CKepBrowserCtrl(int messageId, QWidget* parent)
    : QWidget(parent)
    , messageId_(messageId)
{
}

// Defaulted here and not in the header, which only forward-declares KepBrowserEngine: deleting
// through the unique_ptr needs the complete type.
CKepBrowserCtrl::~CKepBrowserCtrl() = default;

bool CKepBrowserCtrl::IsEngineAllowed()
{
    CVrxTraceScope trace(kFileId, 3);
    if (!KepWebClient::IsWebAccessEnabled())
        return false;
    // Without a window system the engine has nothing to draw on.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // The engine ends the whole process when it would run its pages as root inside its
    // sandbox; only the user may decide to run them without one.
    if (geteuid() == 0) {
        // As root, either setting is enough. The first counts with whatever non-empty value it
        // has, so even "0" lets the engine start.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") || flags.contains("--no-sandbox");
    }
    return true;
}

bool CKepBrowserCtrl::Create(QWidget* parent, int controlId)
{
    CVrxTraceScope trace(kFileId, 1);
    // A second call leaves the parent, the control id and the running engine as they were.
    if (created_) {
        AssertFail(503);
        return false;
    }
    created_ = true;
    setParent(parent);
    KepSetControlId(this, controlId);
    // The filter sits on the application because the engine's widgets do not exist yet;
    // eventFilter picks out those inside this control.
    qApp->installEventFilter(this);
    engineAllowed_ = IsEngineAllowed();
    // A show before Create starts nothing, since engineAllowed_ is still false then. A control
    // that is already visible gets no further show event, so it must start here.
    if (engineAllowed_ && isVisible())
        StartEngine();
    return true;
}

// Null before the start, after a failed creation and once the page process is gone. In the last
// case engine_ still holds the object, so testing the pointer alone is not enough.
KepBrowserEngine* CKepBrowserCtrl::LiveEngine() const
{
    CVrxTraceScope trace(kFileId, 4);
    return engine_ && engine_->IsAlive() ? engine_.get() : nullptr;
}

void CKepBrowserCtrl::StartEngine()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!engineAllowed_ || engineStarted_)
        return;
    // Set before the engine is made, so a failed start is final and a later show does not try
    // again.
    engineStarted_ = true;
    engine_ = KepBrowserEngine::Make(*this);
    if (!engine_) {
        deferred_.reset();
        update();
        return;
    }
    // Resizes and SetSilent calls from before the start reached no engine, so their latest values
    // are handed over ahead of the first navigation.
    engine_->Resize(size());
    engine_->SetSilent(silent_);
    if (deferred_) {
        const Deferred navigation = std::move(*deferred_);
        deferred_.reset();
        engine_->Navigate(navigation.address, navigation.frame, navigation.post, navigation.headers);
    }
}

// Ready before its engine starts, as long as it may start.
bool CKepBrowserCtrl::IsReady() const
{
    CVrxTraceScope trace(kFileId, 6);
    return engineStarted_ ? LiveEngine() != nullptr : engineAllowed_;
}

bool CKepBrowserCtrl::CanPreview() const
{
    CVrxTraceScope trace(kFileId, 7);
    return IsReady();
}

void CKepBrowserCtrl::Navigate(const std::string& address, const std::string& frame, const std::string& post,
                               const std::string& headers)
{
    CVrxTraceScope trace(kFileId, 8);
    if (engineAllowed_ && !engineStarted_) {
        if (!isVisible()) {
            // Only one navigation can wait: a later one replaces it, and showEvent sends off the
            // last. Before Create nothing is kept, and the call is dropped.
            deferred_ = Deferred{address, frame, post, headers};
            return;
        }
        StartEngine();
    }
    if (KepBrowserEngine* engine = LiveEngine())
        engine->Navigate(address, frame, post, headers);
}

void CKepBrowserCtrl::NavigateUrl(const std::string& address)
{
    CVrxTraceScope trace(kFileId, 9);
    Navigate(address, {}, {}, {});
}

void CKepBrowserCtrl::ShowHtml(const std::string& html)
{
    CVrxTraceScope trace(kFileId, 10);
    // Stored before navigating, so it is in place when the blank page completes. A second call
    // before that replaces the text.
    pendingHtml_ = html;
    NavigateUrl("about:blank");
}

void CKepBrowserCtrl::WriteHtml(const std::string& html)
{
    CVrxTraceScope trace(kFileId, 11);
    if (engine_ && engine_->IsAlive())
        engine_->WriteHtml(html);
}

void CKepBrowserCtrl::SetSilent(bool on)
{
    CVrxTraceScope trace(kFileId, 12);
    silent_ = on;
    if (KepBrowserEngine* engine = LiveEngine())
        engine->SetSilent(on);
}

// Unlike Navigate, this and the other page commands are not kept for later: without a live engine
// they are lost.
void CKepBrowserCtrl::GoBack()
{
    CVrxTraceScope trace(kFileId, 13);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kBack);
}

void CKepBrowserCtrl::GoForward()
{
    CVrxTraceScope trace(kFileId, 14);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kForward);
}

void CKepBrowserCtrl::Refresh()
{
    CVrxTraceScope trace(kFileId, 15);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kReload);
}

void CKepBrowserCtrl::Stop()
{
    CVrxTraceScope trace(kFileId, 16);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kStop);
}

void CKepBrowserCtrl::Cut()
{
    CVrxTraceScope trace(kFileId, 17);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kCut);
}

void CKepBrowserCtrl::Copy()
{
    CVrxTraceScope trace(kFileId, 18);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kCopy);
}

void CKepBrowserCtrl::Paste()
{
    CVrxTraceScope trace(kFileId, 19);
    if (engine_ && engine_->IsAlive())
        engine_->Action(KepBrowserEngine::kPaste);
}

void CKepBrowserCtrl::Print()
{
    CVrxTraceScope trace(kFileId, 20);
    if (engine_ && engine_->IsAlive())
        engine_->Print(false);
}

void CKepBrowserCtrl::PrintPreview()
{
    CVrxTraceScope trace(kFileId, 21);
    if (engine_ && engine_->IsAlive())
        engine_->Print(true);
}

void CKepBrowserCtrl::PageSetup()
{
    CVrxTraceScope trace(kFileId, 22);
    if (engine_ && engine_->IsAlive())
        engine_->PageSetup();
}

void CKepBrowserCtrl::Report(KepBrowserNotify notify)
{
    CVrxTraceScope trace(kFileId, 23);
    // The control id is stamped here, so callers need not fill it in. The sink's answer is
    // ignored, unlike in OnBeforeNavigate.
    notify.controlId = KepControlId(this);
    if (sink_)
        sink_(notify);
}

bool CKepBrowserCtrl::OnBeforeNavigate(const std::string& address, const std::string& post, bool postKnown,
                                       const std::string& frame, const std::string& headers)
{
    CVrxTraceScope trace(kFileId, 24);
    KepBrowserNotify notify;
    notify.code = 1;
    notify.controlId = KepControlId(this);
    notify.address = address;
    notify.frame = frame;
    notify.post = post;
    notify.headers = headers;
    notify.postKnown = postKnown;
    // True cancels the navigation. Without a sink it goes ahead.
    return sink_ && sink_(notify) != 0;
}

void CKepBrowserCtrl::OnDocumentComplete(const std::string& address)
{
    CVrxTraceScope trace(kFileId, 25);
    // A failed load (no address) completed no document: the text still waits for the blank page.
    if (!pendingHtml_.empty() && !address.empty()) {
        const std::string html = std::move(pendingHtml_);
        // Emptied before writing, so the text is written at most once. Completion of a page other
        // than about:blank also uses it up, unwritten.
        pendingHtml_.clear();
        if (address == "about:blank")
            WriteHtml(html);
    }
    KepBrowserNotify notify;
    notify.code = 2;
    notify.address = address;
    Report(std::move(notify));
}

// The engine object is kept and engineStarted_ stays true, so the control does not start a new
// engine; IsReady turns false once IsAlive does.
void CKepBrowserCtrl::OnEngineFailed()
{
    CVrxTraceScope trace(kFileId, 26);
    // The page process is gone: the placeholder takes its place, as without a browser.
    update();
}

bool CKepBrowserCtrl::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 30);
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseButtonDblClick;
    // The widget test must come before the cast, as an application filter also sees events of
    // objects that are not widgets.
    if ((!mouse && type != QEvent::ContextMenu && type != QEvent::ShortcutOverride) || !watched->isWidgetType()
        || !isAncestorOf(static_cast<QWidget*>(watched)))
        return QWidget::eventFilter(watched, event);
    // Only the browser's own windows live inside the control: the placeholder has none.
    if (type == QEvent::ContextMenu)
        return true;
    if (mouse)
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    // Only ShortcutOverride is left at this point, which makes the cast to a key event valid.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool functionKey = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12;
    // Plain typing and Shift combinations pass on to the page: Shift+A returns false here, while
    // Ctrl+A and F5 go on below.
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && !functionKey)
        return false;
    // Left unclaimed, the key goes to the program's shortcuts first and to the page only when
    // none takes it.
    event->ignore();
    return true;
}

void CKepBrowserCtrl::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 27);
    QWidget::showEvent(event);
    // Runs on every show, but StartEngine returns at once after the first start.
    StartEngine();
}

void CKepBrowserCtrl::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 28);
    QWidget::resizeEvent(event);
    if (engine_)
        engine_->Resize(size());
}

void CKepBrowserCtrl::paintEvent(QPaintEvent*)
{
    CVrxTraceScope trace(kFileId, 29);
    if (engine_ && engine_->IsAlive())
        return;
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, Qt::white);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    const int w = client.width();
    const int h = client.height();
    // Starting at -h lets the falling lines cover the lower left corner too: with h = 50 the first
    // runs from (-50, 0) to (0, 50). Whatever lies outside the widget is clipped.
    for (int start = -h; start < w + h; start += kLattice) {
        painter.drawLine(start, 0, start + h, h);
        painter.drawLine(start, h, start + h, 0);
    }
    // A sunken edge along the border.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    if (messageId_ == 0)
        return;
    // Placeholders are expanded while the text is still Windows-1252; the conversion comes last
    // because fromStdString expects UTF-8.
    const QString text = QString::fromStdString(Cp1252ToUtf8(Expanded(KepLoadString(static_cast<uint32_t>(messageId_)))));
    const QFont font = VrxGetAppFont(true, false);
    painter.setFont(font);
    QRect box = client.adjusted(2, 2, -2, -2);
    if (client.width() < 130) {
        box = client.adjusted(5, 0, -5, 0);
    } else {
        // The box takes the middle third, but at least 130 pixels. A width of 600 gives 596 - 2 *
        // 198 = 200; a width of 300 gives only 100, so a centred box of 130 replaces it.
        box.adjust(box.width() / 3, 0, -box.width() / 3, 0);
        if (box.width() < 130)
            box = QRect(client.center().x() - 60 - 5, box.top(), 130, box.height());
    }
    // Only the height of the wrapped text is taken over; the width stays as chosen above.
    const QRect measured = QFontMetrics(font).boundingRect(box, Qt::TextWordWrap | Qt::AlignHCenter, text);
    box.setHeight(measured.height());
    // Centred, but never above 5, which leaves room for the frame drawn 5 pixels outside the text.
    // With h = 200 and a text height of 40 the top is 80.
    box.moveTop(std::max(5, (h - box.height()) / 2));
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    painter.setBrush(Qt::white);
    // The white fill hides the lattice behind the text, so it must be drawn before the text.
    painter.drawRect(box.adjusted(-5, -5, 5, 5));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignHCenter, text);
}
