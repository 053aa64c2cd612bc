#include "framework/help/KepHelpViewer.h"

#include "framework/frame/KepPaintNow.h"
#include "framework/frame/KepWindowPlacement.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"
#include "framework/help/KepHelpWindow.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <sstream>

namespace {

constexpr uint16_t kFileId = 9262;
constexpr uint32_t kShowContents = 1;
constexpr uint32_t kShowIndex = 2;
constexpr uint32_t kShowSearch = 3;
constexpr uint32_t kShowTopic = 15;
constexpr uint32_t kTileFirstRequest = 1;
constexpr uint32_t kTileEachRequest = 2;
// Where the help window's place is kept: a key of its own under the program's user key.
constexpr const char* kPlaceKey = "Help Window";
constexpr std::string_view kPlaceValue = "Frame";
constexpr std::string_view kMaximizedValue = "Maximized";

} // namespace

CKepHelpViewer::CKepHelpViewer(std::function<QWidget*()> mainWindow)
    : mainWindow_(std::move(mainWindow))
{
}

CKepHelpViewer::~CKepHelpViewer()
{
    CVrxTraceScope trace(kFileId, 2);
    // The window open when the program ends is kept where it stands.
    if (window_) {
        if (window_->isVisible())
            SaveWindowPlace();
        window_->SetHiddenHandler(nullptr);
    }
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
        window_->SetHiddenHandler([this] { SaveWindowPlace(); });
        RestoreWindowPlace();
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
    const bool placedNow = tile == kTileEachRequest || (tile == kTileFirstRequest && !placed_);
    if (placedNow)
        PlaceBesideMainWindow();
    const bool opening = !window_->isVisible();
    window_->show();
    if (!(opening && maximized_))
        window_->showNormal();
    maximized_ = false;
    // Placed again once shown, now that the window's own frame is known.
    if (opening && restored_.isValid() && !placedNow)
        KepPlaceFrame(*window_, restored_);
    restored_ = QRect();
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

namespace {

std::unique_ptr<CRegKey> PlaceKey(bool create)
{
    CVrxTraceScope trace(kFileId, 8);
    std::string path;
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    if (!VrxBuildSoftwareKeyPath(path, 260, VrxGetMakerKeyName().c_str(), product.c_str(), kPlaceKey))
        return nullptr;
    return VrxOpenRegKey(RegRoot::CurrentUser, path, create ? kRegKeyAllAccess : kRegKeyRead, create);
}

} // namespace

void CKepHelpViewer::SaveWindowPlace() const
{
    CVrxTraceScope trace(kFileId, 6);
    if (!window_)
        return;
    const bool maximized = window_->isMaximized();
    // A maximised window keeps the place it had before, for when it is made normal again.
    const QRect frame = maximized ? KepFitInWorkArea(window_->normalGeometry().marginsAdded(KepFrameMargins(*window_)),
                                        window_->screen()->availableGeometry())
                                  : window_->frameGeometry();
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    if (const auto key = PlaceKey(true)) {
        key->SetString(kPlaceValue, std::to_string(frame.left()) + "," + std::to_string(frame.top()) + "," +
                                        std::to_string(frame.width()) + "," + std::to_string(frame.height()));
        key->SetString(kMaximizedValue, maximized ? "1" : "0");
    }
}

void CKepHelpViewer::RestoreWindowPlace()
{
    CVrxTraceScope trace(kFileId, 7);
    const auto key = PlaceKey(false);
    std::string text;
    if (!key || !key->QueryString(kPlaceValue, text))
        return;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    char comma[3] = {};
    std::istringstream in(text);
    if (!(in >> left >> comma[0] >> top >> comma[1] >> width >> comma[2] >> height) || comma[0] != ',' ||
        comma[1] != ',' || comma[2] != ',' || width < 100 || height < 100)
        return;
    // On the screen it was left on, as far as that screen is still there; inside its work area.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left + width / 2, top + height / 2));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    restored_ = KepFitInWorkArea(QRect(left, top, width, height), screen->availableGeometry());
    KepPlaceFrame(*window_, restored_);
    std::string maximized;
    maximized_ = key->QueryString(kMaximizedValue, maximized) && maximized == "1";
    if (maximized_)
        window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
}
