/*
 * Paints a control into an off-screen image and copies the exposed part to the widget. A size
 * change remakes the image and has OnSize compute the layout once; each paint then calls OnDraw on
 * that same image, so pixels OnDraw leaves alone keep what they held before. Render takes the same
 * layout and drawing steps into a caller's device context without touching the image. The theme
 * and the icon provider are shared by all controls through static pointers.
 */
#include "framework/controls/KepCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepEdgePaint.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr uint16_t kFileId = 1013;
}

CKepCtrl::CKepCtrl(QWidget* parent) : KepWnd(parent) {
    CVrxTraceScope trace(kFileId, 5);
    // The control paints every pixel of its face itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const CKepThemeXP* CKepCtrl::theme_ = nullptr;
KepIconProvider* CKepCtrl::icons_ = nullptr;

void CKepCtrl::SetGlobals(const CKepThemeXP* theme, KepIconProvider* icons) {
    CVrxTraceScope trace(kFileId, 6);
    theme_ = theme;
    icons_ = icons;
}

KepColor CKepCtrl::SchemeColor(int element) const {
    CVrxTraceScope trace(kFileId, 7);
    if (theme_ != nullptr)
        return theme_->GetSchemeColor(static_cast<uint16_t>(element), scheme_);
    return KepCtrlSchemeColor(element, scheme_);
}

bool CKepCtrl::IsThemed() const {
    CVrxTraceScope trace(kFileId, 8);
    return theme_ != nullptr && theme_->IsWindowThemed(this);
}

void CKepCtrl::SetColorScheme(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 1);
    scheme_ = scheme;
    update();
}

void CKepCtrl::CreateOffscreenBitmap() {
    CVrxTraceScope trace(kFileId, 2);
    offscreen_ = QImage(std::max(0, width()), std::max(0, height()), QImage::Format_RGB32);
    // A new bitmap's memory holds leftovers: where a face leaves a pixel unpainted (the rounded
    // corners a style gives a button), what stands behind the control shows instead.
    if (!offscreen_.isNull())
        offscreen_.fill(palette().color(backgroundRole()));
}

void CKepCtrl::resizeEvent(QResizeEvent* event) {
    CVrxTraceScope trace(kFileId, 9);
    KepWnd::resizeEvent(event);
    CreateOffscreenBitmap();
    EnsureLayout();
}

void CKepCtrl::EnsureLayout() const {
    CVrxTraceScope trace(kFileId, 10);
    if (laidOut_ == size())
        return;
    // Stored before OnSize runs, so a call back into EnsureLayout from there returns at once
    // instead of recursing. The start value (-1, -1) matches no real widget size, so even a 0 by 0
    // control is laid out once.
    laidOut_ = size();
    const_cast<CKepCtrl*>(this)->OnSize();
}

void CKepCtrl::Render(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 11);
    EnsureLayout();
    OnDraw(dc);
}

QImage CKepCtrl::PaintedFace() {
    CVrxTraceScope trace(kFileId, 12);
    if (offscreen_.size() != size())
        CreateOffscreenBitmap();
    EnsureLayout();
    if (!offscreen_.isNull()) {
        KepPainterDC dc(offscreen_);
        OnDraw(dc);
    }
    return offscreen_;
}

void CKepCtrl::paintEvent(QPaintEvent* event) {
    CVrxTraceScope trace(kFileId, 3);
    // A paint event that arrives while OnDraw is running is dropped, because a second drawing
    // would use the same image.
    if (painting_)
        return;
    if (offscreen_.size() != size())
        CreateOffscreenBitmap();
    if (offscreen_.isNull())
        return;  // an empty client area: nothing to copy
    painting_ = true;
    EnsureLayout();
    {
        // The inner block ends the device context before the image is read.
        KepPainterDC dc(offscreen_);
        OnDraw(dc);
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), offscreen_, event->rect());
    KepPaintEdges(painter, offscreen_);
    painting_ = false;
}

bool CKepCtrl::ReplaceItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 4);
    return KepReplaceDlgItem(parent, itemId, this);
}
