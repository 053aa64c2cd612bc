#include "framework/frame/KepSplashScreen.h"

#include "framework/frame/KepPaintNow.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxUtility.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepScreens.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxShellUi.h"
#include "common/VrxTraceScope.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QWindow>

namespace {
constexpr uint16_t kFileId = 1089;
}  // namespace

namespace {

constexpr int kStringAbout = 6179;
constexpr int kStringOk = 6180;
constexpr int kStringInstallation = 6181;
constexpr int kStringSystem = 6182;
constexpr int kStringSupport = 6183;
constexpr int kStringNotice = 6186;
constexpr int kLinkLine = 7;

// The text with its "%s" fields filled in order.
std::string Fill(std::string text, std::initializer_list<std::string> values)
{
    CVrxTraceScope trace(kFileId, 1);
    size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

bool Inside(const KepRect& r, QPoint p)
{
    CVrxTraceScope trace(kFileId, 2);
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

} // namespace

CKepSplashScreen::CKepSplashScreen()
    : KepWnd(nullptr)
{
    CVrxTraceScope trace(kFileId, 3);
    systemName_ = QSysInfo::prettyProductName().toStdString();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
}

CKepSplashScreen::~CKepSplashScreen() = default;

void CKepSplashScreen::PaintExtra(KepDC&)
{
}

bool CKepSplashScreen::GetLineText(std::string&, int) const
{
    CVrxTraceScope trace(kFileId, 4);
    return false;
}

KepSplashLineStyle CKepSplashScreen::GetLineStyle(int line) const
{
    CVrxTraceScope trace(kFileId, 5);
    const KepColor white = GetStandardColor(15);
    switch (line) {
    case 0:
    case 1: return {false, false, DT_LEFT, white};
    case 2: return {true, false, DT_RIGHT, white};
    case 3: return {false, false, DT_WORDBREAK, white};
    case 4: return {false, true, DT_CENTER, white};
    case 5: return {true, false, DT_CENTER, white};
    case 6: return {false, true, DT_CENTER, white};
    case 7: return {true, false, DT_CENTER, KepRgb(192, 192, 255)};
    case 8: return {false, false, DT_CENTER, white};
    default: return {false, false, DT_LEFT, white};
    }
}

void CKepSplashScreen::ComposeLines()
{
    CVrxTraceScope trace(kFileId, 6);
    lines_.fill({});
    const uint32_t product = VrxGetProductCode();
    const uint16_t build = VrxGetBuildWord();
    lines_[2] = VrxExpandPlaceholders("#ver#", product, build);
    lines_[3] = Fill(KepLoadString(kStringNotice), {VrxGetProductTitle(product, true), VrxGetMakerName()});
    lines_[5] = Fill(KepLoadString(kStringInstallation), {installationNumber_});
    lines_[6] = KepLoadString(kStringSupport);
    lines_[7] = VrxGetWebBase(false);
    linkTarget_ = lines_[7];
    lines_[8] = Fill(KepLoadString(kStringSystem), {systemName_});
    for (int line = 0; line < kLineCount; ++line) {
        std::string text;
        if (GetLineText(text, line))
            lines_[static_cast<size_t>(line)] = text;
    }
}

KepLogFont CKepSplashScreen::GetLineFont(bool large, bool bold) const
{
    CVrxTraceScope trace(kFileId, 7);
    const QFont font = VrxGetAppFont(large, false);
    KepLogFont logFont;
    logFont.faceName = font.family().toStdString();
    // The lines stand at fixed places on the picture: the interface fonts are taken at the
    // size they have with a dialog base height of 16, so larger system fonts do not outgrow
    // their places.
    const int base = KepGetDialogBaseUnits().cy;
    logFont.height = -MulDiv(QFontInfo(font).pixelSize(), 16, base > 0 ? base : 16);
    logFont.weight = bold ? FW_BOLD : FW_NORMAL;
    return logFont;
}

bool CKepSplashScreen::Show(QWidget* parent, bool about, const QPoint* point)
{
    CVrxTraceScope trace(kFileId, 8);
    if (isVisible())
        Destroy();
    about_ = about;
    ComposeLines();
    const KepRect r = GetItemRect(about, 0);
    QRect reference;
    if (about && parent != nullptr && !parent->isMinimized()) {
        reference = parent->frameGeometry();
    } else if (point != nullptr) {
        const KepRect work = KepGetMonitorWorkArea(KepPoint{point->x(), point->y()});
        reference = QRect(work.left, work.top, work.Width(), work.Height());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        reference = screen->geometry();
    }
    const int x = reference.left() + (reference.width() - r.Width()) / 2;
    const int y = reference.top() + (reference.height() - r.Height()) / 2;
    if (about) {
        // Owned, not parented: the application keeps the object, whatever happens to the owner.
        setParent(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowTitle(QString::fromStdString(Fill(KepLoadString(kStringAbout), {VrxGetVrxApp() != nullptr ? VrxGetVrxApp()->GetAppName() : std::string()})));
        // The program takes no other input while the box is open.
        setWindowModality(Qt::ApplicationModal);
        owner_ = parent;
        if (parent != nullptr) {
            winId();
            if (QWindow* handle = windowHandle(); handle != nullptr && parent->windowHandle() != nullptr)
                handle->setTransientParent(parent->windowHandle());
        }
    } else {
        setParent(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowTitle({});
        setWindowModality(Qt::NonModal);
        owner_ = nullptr;
    }
    setFixedSize(r.Width(), r.Height());
    // The About box's caption sits above the centred picture, not over it: the window moves up
    // by the caption's height.
    move(x, about ? y - style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) : y);
    if (ok_ == nullptr) {
        ok_ = new QPushButton(this);
        connect(ok_, &QPushButton::clicked, this, [this] { Destroy(); });
    }
    const KepRect button = GetItemRect(about, 1);
    ok_->setText(QString::fromLatin1(KepLoadString(kStringOk).c_str()));
    ok_->setGeometry(button.left, button.top, button.Width(), button.Height());
    const KepSplashLineStyle buttonStyle = GetLineStyle(1);
    QFont buttonFont = VrxGetAppFont(buttonStyle.large, buttonStyle.bold);
    buttonFont.setPixelSize(-GetLineFont(buttonStyle.large, buttonStyle.bold).height);
    ok_->setFont(buttonFont);
    ok_->setDefault(true);
    ok_->setVisible(about);
    show();
    raise();
    if (about)
        ok_->setFocus();
    // Updated at once: the start-up work that follows keeps the event loop away.
    KepPaintNow(*this);
    return true;
}

void CKepSplashScreen::CloseAfter(int milliseconds)
{
    CVrxTraceScope trace(kFileId, 9);
    if (milliseconds == 0)
        Destroy();
    else
        SetTimer(kCloseTimer, milliseconds);
}

void CKepSplashScreen::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 10);
    KillTimer(id);
    if (id == kCloseTimer)
        Destroy();
}

void CKepSplashScreen::Destroy()
{
    CVrxTraceScope trace(kFileId, 11);
    KillTimer(kCloseTimer);
    hide();
    bitmap_ = KepBitmap();
    bitmapLoaded_ = false;
    if (owner_ != nullptr) {
        owner_->activateWindow();
        owner_->setFocus();
        owner_ = nullptr;
    }
}

void CKepSplashScreen::closeEvent(QCloseEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    Destroy();
    event->accept();
}

void CKepSplashScreen::Render(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 13);
    const KepRect client{0, 0, width(), height()};
    if (!bitmapLoaded_) {
        bitmapLoaded_ = true;
        if (const uint32_t id = GetBitmapId(); id != 0)
            LoadBitmapResource(bitmap_, nullptr, id);
    }
    if (!bitmap_.IsEmpty())
        dc.BitBlt(0, 0, bitmap_.Width(), bitmap_.Height(), bitmap_, 0, 0);
    else
        dc.FillSolidRect(client, GetStandardColor(0));
    dc.SetBkMode(TRANSPARENT);
    const KepLogFont old = dc.SelectFont(GetLineFont(false, false));
    for (int line = 2; line < kLineCount; ++line) {
        const KepSplashLineStyle style = GetLineStyle(line);
        KepLogFont font = GetLineFont(style.large, style.bold);
        if (line == kLinkLine)
            font.underline = 1;
        dc.SelectFont(font);
        dc.SetTextColor(style.color);
        KepRect rect = GetItemRect(about_, line);
        dc.DrawText(lines_[static_cast<size_t>(line)], rect, style.format);
    }
    dc.SelectFont(old);
    PaintExtra(dc);
}

void CKepSplashScreen::paintEvent(QPaintEvent*)
{
    CVrxTraceScope trace(kFileId, 14);
    QPainter painter(this);
    KepPainterDC dc(painter);
    Render(dc);
}

void CKepSplashScreen::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 15);
    const bool overLink = about_ && Inside(GetItemRect(true, kLinkLine), event->position().toPoint());
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    KepWnd::mouseMoveEvent(event);
}

void CKepSplashScreen::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    if (about_ && event->button() == Qt::LeftButton && Inside(GetItemRect(true, kLinkLine), event->position().toPoint()))
        VrxShellOpen(linkTarget_, true);  // the whole address, whatever the line shows
    KepWnd::mousePressEvent(event);
}

void CKepSplashScreen::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    if (about_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
        Destroy();
        return;
    }
    KepWnd::keyPressEvent(event);
}
