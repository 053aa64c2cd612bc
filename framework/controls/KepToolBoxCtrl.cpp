/*
 * Lays out a row of equal tool buttons, draws them and turns mouse input into posted
 * notifications. SetTools and resizing rebuild the rectangles that painting and hit testing share.
 * Two indices carry the state: the current tool, set by a left press or from code, and the hot
 * tool under the pointer. Pointer moves also restart a single-shot timer, and when it runs out the
 * name of the hot tool is shown as a tip.
 */
#include "framework/controls/KepToolBoxCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr uint16_t kFileId = 1096;
}

// The font is kept as a pointer, not copied, so it must outlive the control; null leaves the
// tooltip font as it is.
CKepToolBoxCtrl::CKepToolBoxCtrl(const QFont* tipFont, QWidget* parent)
    : CKepCtrl(parent), tipFont_(tipFont), background_(KepGetSysColor(COLOR_BTNFACE)) {
    CVrxTraceScope trace(kFileId, 3);
    // Without tracking, Qt sends move events only while a button is down, and neither the hot tool
    // nor the tips would follow the pointer.
    setMouseTracking(true);
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { ShowTip(); });
    RemoveAllTools();
}

void CKepToolBoxCtrl::SetTools(const CKepToolList& tools, int) {
    CVrxTraceScope trace(kFileId, 1);
    // An empty list or one with unequal lengths is refused whole and the former tools stay.
    // Drawing and tips index ids, images and names with the same number and rely on this.
    if (!tools.IsConsistent())
        return;
    count_ = static_cast<int>(tools.ids.size());
    tools_ = tools;
    RecalcLayout();
    update();
    // update() only queues a repaint, so the paint already finds the first tool current. No
    // notification is posted for this change.
    current_ = 0;
}

// The current and hot indices are left as they are, which is why GetCurrentTool and ToolTipAt
// compare them with the count.
void CKepToolBoxCtrl::RemoveAllTools() {
    CVrxTraceScope trace(kFileId, 4);
    count_ = 0;
    tools_ = CKepToolList{};
    rects_.clear();
}

// 0 stands for no tool, so a tool whose id is 0 could not be told from a bad index.
uint32_t CKepToolBoxCtrl::GetToolId(int index) const {
    CVrxTraceScope trace(kFileId, 5);
    return index >= 0 && index < count_ ? tools_.ids[static_cast<size_t>(index)] : 0;
}

uint32_t CKepToolBoxCtrl::GetCurrentTool() const {
    CVrxTraceScope trace(kFileId, 6);
    return current_ >= 0 && current_ < count_ ? tools_.ids[static_cast<size_t>(current_)] : 0;
}

// An unknown id clears the selection instead of keeping the old one, and of duplicate ids the
// first wins. Unlike a press, this posts no notification.
bool CKepToolBoxCtrl::SelectTool(uint32_t id) {
    CVrxTraceScope trace(kFileId, 7);
    current_ = KEP_NONE;
    for (int i = 0; i < count_; ++i) {
        if (tools_.ids[static_cast<size_t>(i)] == id) {
            current_ = i;
            break;
        }
    }
    update();
    return current_ != KEP_NONE;
}

// The gradient is held by pointer and must stay alive while set. OnDraw uses it only when the
// colour is 0xFFFFFFFF; any other colour wins over it.
void CKepToolBoxCtrl::SetBackground(KepColor color, const std::vector<KepColor>* gradient, int offset) {
    CVrxTraceScope trace(kFileId, 8);
    background_ = color;
    gradient_ = gradient;
    gradientOffset_ = offset;
    update();
}

void CKepToolBoxCtrl::SetFlat(bool flat) {
    CVrxTraceScope trace(kFileId, 9);
    flat_ = flat;
    update();
}

KepRect CKepToolBoxCtrl::GetToolArea() const {
    CVrxTraceScope trace(kFileId, 10);
    return KepRect{0, 0, width(), height()};
}

void CKepToolBoxCtrl::OnSize() {
    CVrxTraceScope trace(kFileId, 11);
    RecalcLayout();
    update();
}

void CKepToolBoxCtrl::RecalcLayout() {
    CVrxTraceScope trace(kFileId, 12);
    rects_.assign(static_cast<size_t>(count_), KepRect{});
    // Leaves before the division by the count below.
    if (count_ == 0)
        return;
    KepRect area = GetToolArea();
    toolHeight_ = area.Height() - 5;
    // Each tool takes an equal share less a gap of 2. A width of 200 with 4 tools gives 200 / 4 -
    // 2 = 48, with left edges at 1, 51, 101 and 151; a width of 203 gives the same, and the
    // remainder stays free at the right. At a height of 30 the rectangles run from 1 to 29, while
    // toolHeight_ is 25.
    toolWidth_ = area.Width() / count_ - 2;
    area.top += 1;
    area.bottom -= 1;
    for (int i = 0; i < count_; ++i) {
        const int left = 1 + i * (toolWidth_ + 2);
        rects_[static_cast<size_t>(i)] = KepRect{left, area.top, left + toolWidth_, area.bottom};
    }
}

KepRect CKepToolBoxCtrl::GetToolRect(int index) const {
    CVrxTraceScope trace(kFileId, 13);
    EnsureLayout();
    return index >= 0 && static_cast<size_t>(index) < rects_.size() ? rects_[static_cast<size_t>(index)] : KepRect{};
}

// The shared icon manager comes first, then the icon source set on this control; with neither, or
// with a null icon, nothing is drawn.
void CKepToolBoxCtrl::DrawIcon(KepDC& dc, uint32_t imageId, const KepRect& rect, bool enabled) const {
    CVrxTraceScope trace(kFileId, 14);
    if (Icons() != nullptr) {
        const int state = enabled ? 1 : GetColorScheme() != 0 && IsThemed() ? 4 : 3;
        Icons()->DrawIcon(dc, imageId, rect, state, 0);
        return;
    }
    if (!icons_)
        return;
    const QIcon icon = icons_(imageId);
    if (icon.isNull())
        return;
    // Leaves 2 pixels on each side of the shorter dimension: a 48 by 28 button gets a 24 pixel
    // icon.
    const int size = std::min(rect.Width(), rect.Height()) - 4;
    if (size <= 0)
        return;
    // The picture can come back in another size than asked for, so the bitmap below takes its
    // dimensions from the picture. ARGB32 makes each pixel one uint32_t, which the row copy
    // depends on.
    const QImage picture = icon.pixmap(size, size, enabled ? QIcon::Normal : QIcon::Disabled)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    KepBitmap bitmap(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        std::copy(row, row + picture.width(), bitmap.Bits() + static_cast<ptrdiff_t>(y) * picture.width());
    }
    const KepRect at = CenterRect(rect, bitmap.Width(), bitmap.Height());
    dc.AlphaBlend(at, bitmap, KepRect{0, 0, bitmap.Width(), bitmap.Height()});
}

void CKepToolBoxCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 2);
    const KepRect client{0, 0, width(), height()};
    // 0xFFFFFFFF means no colour of its own: the gradient is painted if there is one, otherwise
    // the system's button face.
    if (background_ == 0xFFFFFFFF && gradient_ != nullptr)
        DrawGradient(dc, client, gradient_, gradientOffset_, true);
    else
        dc.FillSolidRect(client, background_ == 0xFFFFFFFF ? KepGetSysColor(COLOR_BTNFACE) : background_);
    if (count_ == 0)
        return;
    const bool enabled = isEnabled();
    for (int i = 0; i < count_; ++i) {
        const KepRect r = rects_[static_cast<size_t>(i)];
        const bool current = i == current_;
        const bool hot = enabled && i == hot_;
        KepRect face = r;
        // A raised button is one pixel taller at top and bottom than its rectangle, so 1 to 29
        // becomes 0 to 30. The current tool and flat buttons keep the rectangle's size.
        if (!flat_ && !current) {
            face.top -= 1;
            face.bottom += 1;
        }
        if (Theme() != nullptr) {
            Theme()->DrawToolButtonFace(dc, this, face, !flat_, current, hot, enabled, GetColorScheme());
        } else if (current) {
            // Without a theme, current takes precedence over hot. Shadow at the top left and
            // highlight at the bottom right make it look sunken; the other two branches swap them
            // to look raised.
            dc.FillSolidRect(face, SchemeColor(14));
            dc.Draw3dRect(face, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT));
        } else if (hot) {
            dc.FillSolidRect(face, SchemeColor(13));
            dc.Draw3dRect(face, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNSHADOW));
        } else if (!flat_) {
            dc.Draw3dRect(face, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNSHADOW));
        }
        KepRect icon = r;
        // The icon moves one pixel right and down along with the sunken face.
        if (current)
            icon = KepRect{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        DrawIcon(dc, tools_.images[static_cast<size_t>(i)], icon, enabled);
    }
    DrawExtra(dc);
}

// A hook for derived classes, called after the buttons so that it paints over them. OnDraw returns
// before it when there are no tools.
void CKepToolBoxCtrl::DrawExtra(KepDC&) {}

void CKepToolBoxCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 15);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        CKepCtrl::mousePressEvent(event);
        KepPostNotify(this, KEP_TN_RIGHT);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        EnsureLayout();
        for (int i = 0; i < count_; ++i) {
            const KepRect& r = rects_[static_cast<size_t>(i)];
            // Right and bottom are exclusive, and the gap belongs to no tool: with 48 pixel
            // buttons, x = 49 and 50 hit nothing.
            if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) {
                if (i != current_) {
                    current_ = i;
                    update();
                }
                // Posted even if the tool was already current, and after current_ is set, so a
                // receiver that asks for the current tool gets the pressed one.
                KepPostNotify(this, KEP_TN_TOOL);
            }
        }
    }
    CKepCtrl::mousePressEvent(event);
}

void CKepToolBoxCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 16);
    // The double click is reported by itself: the widget's own handling would take it for
    // one more press and report the tool again after it.
    if (event->button() == Qt::LeftButton) {
        // No hit test is made here; the first press of the pair has already selected and reported
        // the tool beneath it.
        KepPostNotify(this, KEP_TN_DOUBLE);
        event->accept();
        return;
    }
    CKepCtrl::mouseDoubleClickEvent(event);
}

void CKepToolBoxCtrl::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 17);
    const QPoint p = event->position().toPoint();
    const KepRect area = GetToolArea();
    if (p.x() < area.left || p.x() >= area.right || p.y() < area.top || p.y() >= area.bottom) {
        LeaveToolArea();
        return;
    }
    // The hot tool is updated only after this, but the timer fires from the event loop, so ShowTip
    // finds the new one.
    RestTipAt(p);
    if (!(event->buttons() & Qt::LeftButton)) {
        EnsureLayout();
        for (int i = 0; i < count_; ++i) {
            const KepRect& r = rects_[static_cast<size_t>(i)];
            // Comparing with hot_ saves a repaint on every move within one button. In the gap
            // between buttons the last hot tool stays, and with the left button held it does not
            // change.
            if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom && hot_ != i) {
                hot_ = i;
                update();
            }
        }
    }
    CKepCtrl::mouseMoveEvent(event);
}

void CKepToolBoxCtrl::LeaveToolArea() {
    CVrxTraceScope trace(kFileId, 18);
    if (hot_ != KEP_NONE) {
        hot_ = KEP_NONE;
        update();
    }
    tipTimer_.stop();
    QToolTip::hideText();
    // Forgets the resting point, so that coming back to the very same pixel starts the delay
    // again.
    last_ = QPoint(-1, -1);
}

void CKepToolBoxCtrl::RestTipAt(const QPoint& point) {
    CVrxTraceScope trace(kFileId, 19);
    // A repeated move event at the same point must not restart the delay, or the tip might never
    // come.
    if (point == last_)
        return;
    last_ = point;
    // Has to be read before the tip is hidden; it picks the 200 ms delay over the 800 ms one.
    const bool tipWasShown = QToolTip::isVisible();
    QToolTip::hideText();
    tipTimer_.start(tipWasShown ? kTipReshowMs : kTipInitialMs);
}

void CKepToolBoxCtrl::OnTipRequest() {
    CVrxTraceScope trace(kFileId, 20);
    // The box keeps its own delays: a request while one runs waits for it.
    if (!tipTimer_.isActive())
        ShowTip();
}

void CKepToolBoxCtrl::leaveEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 21);
    CKepCtrl::leaveEvent(event);
    // Keeps a waiting tip from appearing after the pointer has gone.
    tipTimer_.stop();
    if (hot_ != KEP_NONE) {
        hot_ = KEP_NONE;
        update();
    }
    last_ = QPoint(-1, -1);
}

void CKepToolBoxCtrl::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 22);
    CKepCtrl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // Cleared so that the control does not come back with an old highlight when it is
            // enabled again.
            hot_ = KEP_NONE;
            tipTimer_.stop();
            QToolTip::hideText();
            last_ = QPoint(-1, -1);
        }
        update();
    }
}

// The point is ignored here and the hot tool decides. Its index can lie beyond the end after a
// shorter list was set, hence the check against the count.
std::string CKepToolBoxCtrl::ToolTipAt(const QPoint&) const {
    CVrxTraceScope trace(kFileId, 23);
    if (hot_ == KEP_NONE || hot_ >= count_)
        return {};
    // Cut while still in Windows-1252, where a byte is a character; after the conversion to UTF-8
    // a cut could split one.
    return tools_.names[static_cast<size_t>(hot_)].substr(0, 79);
}

bool CKepToolBoxCtrl::event(QEvent* e) {
    CVrxTraceScope trace(kFileId, 24);
    if (e->type() == QEvent::ToolTip) {
        OnTipRequest();
        // Ends the event here, so the base class does not handle the tooltip request as well.
        return true;
    }
    return CKepCtrl::event(e);
}

void CKepToolBoxCtrl::ShowTip() {
    CVrxTraceScope trace(kFileId, 25);
    // A negative x marks that no resting point is known; the cursor's present position is used
    // then.
    const QPoint at = last_.x() >= 0 ? last_ : mapFromGlobal(QCursor::pos());
    const QPoint global = mapToGlobal(at);
    const std::string text = ToolTipAt(at);
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    if (tipFont_ != nullptr)
        QToolTip::setFont(*tipFont_);
    QToolTip::showText(global, QString::fromStdString(Cp1252ToUtf8(text)), this, QRect(), kTipShownMs);
}
