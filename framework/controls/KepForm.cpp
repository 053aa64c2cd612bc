/*
 * Scales a panel laid out in design units to the window, keeping its proportions, and carries
 * child windows and painted items along. Relayout sets area_ and font_ and places the windows; it
 * runs on construction, on a new size and when the scroll bar moves. AddItem merely records an
 * item, which gets its place at the next Relayout. The DesignToPixel family and OnDraw work from
 * area_ as last set, and OnDraw tiles the picture that UpdateBackground has loaded.
 */
#include "framework/controls/KepForm.h"
#include "framework/controls/KepButton.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepElementImage.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepSampleDrawing.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepReadableText.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxWindowTree.h"

#include <QScrollBar>
#include <QToolTip>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1032;
constexpr uint16_t kPanelElement = 109;
constexpr int kSchemeTint = 31;
constexpr int kSchemePanel = 3;
}

// Design sizes are kept at 1 or more because the scaling divides by them.
CKepForm::CKepForm(int designWidth, int designHeight, int margin, int designFontHeight, int minimumHeight,
                   QWidget* parent)
    : CKepCtrl(parent),
      w_(std::max(1, designWidth)),
      h_(std::max(1, designHeight)),
      margin_(margin),
      fontHeight_(designFontHeight),
      minimum_(minimumHeight) {
    CVrxTraceScope trace(kFileId, 3);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->hide();
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { Relayout(); });
    Relayout();
}

// If the interface text is 15 high and the design has 20 in a height of 400, the panel needs 15 *
// 400 / 20 = 300, where its own text is 15 too.
int CKepForm::MinimumHeight() const {
    CVrxTraceScope trace(kFileId, 4);
    // Writing the panel scales below the interface text is not readable.
    const int readable = readable_ && fontHeight_ > 0 ? MulDiv(KepReadableTextHeight(), h_, fontHeight_) : 0;
    return std::max(minimum_, readable);
}

QSize CKepForm::minimumSizeHint() const {
    CVrxTraceScope trace(kFileId, 5);
    const int minimum = MinimumHeight();
    const int l = MulDiv(margin_, minimum, h_);
    return QSize(MulDiv(w_, minimum, h_) + 2 * l + style()->pixelMetric(QStyle::PM_ScrollBarExtent), minimum + 2 * l);
}

void CKepForm::wheelEvent(QWheelEvent* event) {
    CVrxTraceScope trace(kFileId, 6);
    if (scroll_->isHidden()) {
        CKepCtrl::wheelEvent(event);
        return;
    }
    scroll_->setValue(scroll_->value() - wheel_.Take(event->angleDelta().y(), scroll_->singleStep()));
    event->accept();
}

// A null window marks an item that OnDraw paints. hasWindow keeps that apart from a window
// destroyed later, which is neither placed nor painted.
void CKepForm::AddItem(QWidget* window, const KepRect& design, bool setFont) {
    CVrxTraceScope trace(kFileId, 7);
    items_.push_back(Item{window, window != nullptr, design, setFont});
}

void CKepForm::OnSize() {
    CVrxTraceScope trace(kFileId, 8);
    Relayout();
}

void CKepForm::Relayout() {
    CVrxTraceScope trace(kFileId, 1);
    const int cx = width();
    const int cy = height();
    const int outerW = w_ + 2 * margin_;
    const int outerH = h_ + 2 * margin_;
    int f = 0;
    int g = 0;
    // Compares cy / cx with outerH / outerW by cross-multiplying, in 64 bits against overflow. A
    // 400 x 300 design with margin 50 is 500 x 400 outside; in a 1000 x 1000 window the width
    // limits it, giving f = 400 * 1000 / 500 = 800 and g = 600.
    if (static_cast<int64_t>(cy) * outerW > static_cast<int64_t>(cx) * outerH) {
        f = MulDiv(w_, cx, outerW);
        g = MulDiv(f, h_, w_);
    } else {
        g = MulDiv(h_, cy, outerH);
        f = MulDiv(g, w_, h_);
    }
    int left = 0;
    int top = 0;
    const int minimum = MinimumHeight();
    // Below the minimum the panel stops shrinking; it scrolls if readable_ is set and is cut off
    // otherwise.
    if (g < minimum) {
        const int l = MulDiv(margin_, minimum, h_);
        f = MulDiv(w_, minimum, h_);
        g = minimum;
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // With g = 300, l = 10 and cy = 250 the overflow is 70. Scrolled to 70, top is 10 - 70 =
        // -60 and the panel ends at 240, its margin above the window's edge.
        const int overflow = g + 2 * l - cy;
        if (overflow > 0 && readable_) {
            // A new range can change the bar's value, and valueChanged would enter Relayout again
            // from within.
            const QSignalBlocker blocker(scroll_);
            scroll_->setRange(0, overflow);
            scroll_->setPageStep(cy);
            scroll_->setSingleStep(std::max(1, g / 20));
            scroll_->setGeometry(cx - extent, 0, extent, cy);
            scroll_->show();
            scroll_->raise();
        } else {
            scroll_->hide();
        }
        // isHidden rather than isVisible, which is also false for a bar whose form is not shown
        // yet.
        const int room = !scroll_->isHidden() ? cx - extent : cx;
        // Centred while there is room, otherwise held at the margin so that the left edge stays in
        // view.
        left = room < f + 2 * l ? l : (room - f) / 2;
        top = (cy < g + 2 * l ? l : (cy - g) / 2) - (!scroll_->isHidden() ? scroll_->value() : 0);
    } else {
        scroll_->hide();
        left = (cx - f) / 2;
        top = (cy - g) / 2;
    }
    area_ = KepRect{left, top, left + f, top + g};
    font_ = KepLogFont{};
    font_.faceName = CVrxApp::SetUiFaceName(nullptr);
    font_.charSet = DEFAULT_CHARSET;
    // Measured through area_, which therefore has to be set first. setPixelSize needs at least 1.
    const int height = DesignToPixelSize(KepSize{0, fontHeight_}).cy;
    font_.height = height > 0 ? height : 1;
    for (Item& item : items_) {
        if (!item.hasWindow || item.window.isNull())
            continue;
        if (item.setFont) {
            QFont scaled(QString::fromStdString(Cp1252ToUtf8(font_.faceName)));
            scaled.setPixelSize(font_.height);
            item.window->setFont(scaled);
        }
        const KepRect r = DesignToPixelRect(item.design);
        item.window->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
    update();
}

KepPoint CKepForm::DesignToPixel(KepPoint design) const {
    CVrxTraceScope trace(kFileId, 9);
    return KepPoint{area_.left + MulDiv(design.x, area_.Width(), w_), area_.top + MulDiv(design.y, area_.Height(), h_)};
}

KepSize CKepForm::DesignToPixelSize(KepSize design) const {
    CVrxTraceScope trace(kFileId, 10);
    const KepPoint origin = DesignToPixel(KepPoint{0, 0});
    const KepPoint to = DesignToPixel(KepPoint{design.cx, design.cy});
    return KepSize{to.x - origin.x, to.y - origin.y};
}

KepRect CKepForm::DesignToPixelRect(const KepRect& design) const {
    CVrxTraceScope trace(kFileId, 11);
    // Both corners are converted, not the size, so two items that share an edge in the design
    // share it in pixels, without a rounding gap.
    const KepPoint a = DesignToPixel(KepPoint{design.left, design.top});
    const KepPoint b = DesignToPixel(KepPoint{design.right, design.bottom});
    return KepRect{a.x, a.y, b.x, b.y};
}

void CKepForm::PropagateColorScheme(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 12);
    for (QObject* child : children()) {
        if (auto* control = dynamic_cast<CKepCtrl*>(child))
            control->SetColorScheme(scheme);
    }
}

void CKepForm::CreateToolTips(const std::vector<int>& controlIds, const QFont* font) {
    CVrxTraceScope trace(kFileId, 13);
    // An empty list leaves the present tips alone; any other replaces them all.
    if (controlIds.empty())
        return;
    for (const QPointer<QWidget>& child : tipped_) {
        if (child != nullptr) {
            child->setToolTip(QString());
            child->removeEventFilter(this);
        }
    }
    tipped_.clear();
    tipFont_.reset();
    if (font != nullptr)
        tipFont_ = *font;
    for (int id : controlIds) {
        QWidget* child = KepGetDlgItem(this, id);
        if (child == nullptr)
            continue;
        // The child's window text: a framework button keeps its own.
        const auto* button = dynamic_cast<const CKepButton*>(child);
        const std::string text = button != nullptr ? button->GetText() : VrxGetWindowText(child);
        child->setToolTip(QString::fromStdString(Cp1252ToUtf8(text)));
        child->installEventFilter(this);
        tipped_.emplace_back(child);
    }
}

bool CKepForm::eventFilter(QObject* watched, QEvent* event) {
    CVrxTraceScope trace(kFileId, 16);
    // Tips are shown in one font for the whole program: the form's goes in just before its own.
    if (event->type() == QEvent::ToolTip && tipFont_.has_value())
        QToolTip::setFont(*tipFont_);
    return CKepCtrl::eventFilter(watched, event);
}

void CKepForm::PaintDecoration(KepDC& dc, const KepRect& rect) {
    CVrxTraceScope trace(kFileId, 14);
    dc.FillSolidRect(rect, SchemeColor(24));
}

// Called last by OnDraw, so drawing here lies over the decorations.
void CKepForm::PaintOverlay(KepDC&) {}

// The picture is cached, so this has to run again after a change of display settings or colour
// scheme. Without an image background_ stays empty and OnDraw picks another way to fill.
void CKepForm::UpdateBackground() {
    CVrxTraceScope trace(kFileId, 15);
    background_ = KepBitmap{};
    const CKepDisplaySettings* display = displaySource_ ? displaySource_() : nullptr;
    const CKepDisplayElement* element = display != nullptr ? display->GetElement(kPanelElement) : nullptr;
    if (element != nullptr && element->GetImage() != 0) {
        if (GetColorScheme() != 0)
            KepLoadTintedImage(&background_, element->GetImage(), SchemeColor(kSchemeTint));
        else
            KepLoadElementImage(&background_, nullptr, element->GetImage(), false);
    }
    update();
}

void CKepForm::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 2);
    const KepRect client{0, 0, width(), height()};
    const CKepDisplaySettings* display = displaySource_ ? displaySource_() : nullptr;
    const CKepDisplayElement* element = display != nullptr ? display->GetElement(kPanelElement) : nullptr;
    // An element that has an image but no loaded picture goes to the solid colour, not to the
    // element's own painting.
    if (!background_.IsEmpty())
        TileBitmap(dc, background_, 0, 0, client);
    else if (element != nullptr && element->GetImage() == 0)
        KepPaintElementBackground(dc, client, element);
    else
        dc.FillSolidRect(client, SchemeColor(kSchemePanel));
    for (const Item& item : items_) {
        if (!item.hasWindow)
            PaintDecoration(dc, DesignToPixelRect(item.design));
    }
    PaintOverlay(dc);
}
