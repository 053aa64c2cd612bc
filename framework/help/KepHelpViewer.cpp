#include "framework/help/KepHelpViewer.h"

#include "framework/frame/KepPaintNow.h"
#include "framework/frame/KepWindowPlacement.h"

#include "common/VrxTraceScope.h"
#include "framework/help/KepHelpWindow.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 9262;
constexpr uint32_t kShowContents = 1;
constexpr uint32_t kShowIndex = 2;
constexpr uint32_t kShowSearch = 3;
constexpr uint32_t kShowTopic = 15;
constexpr uint32_t kTileFirstRequest = 1;
constexpr uint32_t kTileEachRequest = 2;

} // namespace

CKepHelpViewer::CKepHelpViewer(std::function<QWidget*()> mainWindow)
    : mainWindow_(std::move(mainWindow))
{
}

CKepHelpViewer::~CKepHelpViewer()
{
    CVrxTraceScope trace(kFileId, 2);
    if (installed_)
        Vrm_SetHelpViewer(nullptr);
}

void CKepHelpViewer::Install()
{
    CVrxTraceScope trace(kFileId, 3);
    Vrm_SetHelpViewer(this);
    installed_ = true;
}

void CKepHelpViewer::SetRequestHandler(std::function<void(uint32_t)> handler)
{
    CVrxTraceScope trace(kFileId, 5);
    requestHandler_ = std::move(handler);
    if (window_)
        window_->SetRequestHandler(requestHandler_);
}

bool CKepHelpViewer::ShowHelp(const std::string& helpFile, const std::string& windowName, uint32_t command,
    uint64_t data, uint64_t, uint32_t tile)
{
    CVrxTraceScope trace(kFileId, 1);
    if (command != kShowContents && command != kShowIndex && command != kShowSearch && command != kShowTopic)
        return false;
    if (!window_) {
        window_ = std::make_unique<CKepHelpWindow>();
        // The program ends when its main window closes, even with the help still open.
        window_->setAttribute(Qt::WA_QuitOnClose, false);
        window_->SetRequestHandler(requestHandler_);
        const CVrxApp* app = VrxGetVrxApp();
        window_->setWindowTitle(QString::fromStdString(Cp1252ToUtf8(app != nullptr ? app->GetAppName() : std::string()))
            + QStringLiteral(" Help"));
    }
    if (!window_->Open(helpFile))
        return false;
    window_->setObjectName(QString::fromStdString(windowName));
    switch (command) {
    case kShowIndex:
        window_->ShowPane(CKepHelpWindow::Pane::Index);
        break;
    case kShowSearch:
        window_->ShowPane(CKepHelpWindow::Pane::Search);
        break;
    case kShowTopic:
        window_->ShowTopic(static_cast<uint32_t>(data));
        break;
    default:
        window_->ShowPane(CKepHelpWindow::Pane::Contents);
        window_->ShowContents();
        break;
    }
    if (command != kShowTopic && window_->GetCurrentFile().empty())
        window_->ShowContents();
    if (tile == kTileEachRequest || (tile == kTileFirstRequest && !placed_))
        PlaceBesideMainWindow();
    const bool opening = !window_->isVisible();
    window_->show();
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
    // A window that opens (at start-up, beside the welcome box) is painted before the program
    // goes on, rather than showing black until the event loop comes round.
    if (opening)
        KepPaintNow(*window_);
    return true;
}

void CKepHelpViewer::PlaceBesideMainWindow()
{
    CVrxTraceScope trace(kFileId, 4);
    QWidget* main = mainWindow_ ? mainWindow_() : nullptr;
    if (main == nullptr || !main->isVisible())
        return;
    const QScreen* screen = main->screen() != nullptr ? main->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    placed_ = true;
    // The main window keeps the left two thirds of the work area, the help the right third (or
    // the least it needs).
    const QRect work = screen->availableGeometry();
    // The least it needs is counted with its frame, as the frame is what is placed.
    const int frame = window_->frameGeometry().width() - window_->width();
    const int helpWidth =
        std::min(std::max(work.width() / 3, window_->minimumSizeHint().width() + frame), work.width() / 2);
    main->showNormal();
    // Frames side by side inside the work area: both title bars stay on the screen.
    KepPlaceFrame(*main, QRect(work.left(), work.top(), work.width() - helpWidth, work.height()));
    KepPlaceFrame(*window_, QRect(work.right() - helpWidth + 1, work.top(), helpWidth, work.height()));
}
