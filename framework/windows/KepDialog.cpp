/*
 * Handles help, tooltips, border resizing and drop-down closing for dialogs built on CVrxDialog. A
 * resize starts with a press in the border band, which stores the edge, the pointer and the
 * rectangle; later moves compute a size from those stored values and pass it to PlaceCentred,
 * until a release clears them. Resizing has to be switched on through EnableBorderResize first.
 * While the dialog is shown, an application-wide event filter watches for presses outside an open
 * list.
 */
#include "framework/windows/KepDialog.h"

#include "common/VrxTraceScope.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepTipFont.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxWindowTree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1014;
constexpr int kFrameWidth = 3;   // the fixed dialog frame's band, in pixels

QRect WorkArea(const QWidget* widget) {
    CVrxTraceScope trace(kFileId, 7);
    const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    // With no screen at all a 1024 by 768 area stands in, so callers get a usable rectangle.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

CKepDialog::CKepDialog(int templateId, QWidget* parent, uint16_t helpContext)
    : CVrxDialog(templateId, parent), dialogId_(static_cast<uint32_t>(templateId)), helpContext_(helpContext) {
    CVrxTraceScope trace(kFileId, 1);
}

CKepDialog::~CKepDialog() {
    CVrxTraceScope trace(kFileId, 8);
    // A dialog destroyed while still shown is still installed as a filter; hideEvent has already
    // cleared the flag otherwise.
    if (filtering_)
        qApp->removeEventFilter(this);
}

bool CKepDialog::OnInitDialog() {
    CVrxTraceScope trace(kFileId, 2);
    return CVrxDialog::OnInitDialog();
}

void CKepDialog::AddToolTips(const std::vector<int>& controlIds) {
    CVrxTraceScope trace(kFileId, 3);
    if (controlIds.empty())
        return;
    // A new list replaces the tips of the last one.
    for (int id : tipIds_) {
        // Only controls missing from the new list are cleared here; the others get their tip
        // overwritten below.
        if (QWidget* item = GetDlgItem(id); item != nullptr && std::find(controlIds.begin(), controlIds.end(), id) == controlIds.end())
            item->setToolTip(QString());
    }
    tipIds_ = controlIds;
    for (int id : controlIds) {
        if (QWidget* item = GetDlgItem(id)) {
            // The text is copied now, so a control whose text changes later keeps the old tip
            // until this is called again.
            item->setToolTip(QString::fromStdString(Cp1252ToUtf8(GetDlgItemText(id))));
            KepTipFont::Apply(item, dialogFont_);
        }
    }
    hasToolTips_ = true;
}

LRESULT CKepDialog::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 9);
    if (message == WM_COMMANDHELP)
        return OnCommandHelp() ? 1 : 0;
    return CVrxDialog::WindowProc(message, wParam, lParam);
}

bool CKepDialog::OnCommand(int id, uint16_t code, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 10);
    if (id == ID_HELP && code == BN_CLICKED) {
        // The main window asks the active windows for their topic.
        CVrxApp* app = VrxGetVrxApp();
        if (app != nullptr && app->GetMainWindow() != nullptr)
            KepSendCommand(app->GetMainWindow(), ID_HELP);
        else
            OnCommandHelp();
        return true;
    }
    return CVrxDialog::OnCommand(id, code, lParam);
}

bool CKepDialog::OnCommandHelp() {
    CVrxTraceScope trace(kFileId, 4);
    const uint32_t topic = KepGetHelpTopic(dialogId_, helpContext_);
    if (topic == 0)
        return false;
    // A topic counts as handled even when no help service is installed, hence true below.
    if (KepGetWindowServices().showHelpTopic)
        KepGetWindowServices().showHelpTopic(topic);
    return true;
}

void CKepDialog::ClearDrag() {
    CVrxTraceScope trace(kFileId, 11);
    dragEdge_ = 0;
    dragStartRect_ = QRect();
    // INT32_MIN marks an unset point; dragEdge_ alone decides whether a drag is running.
    dragStartPoint_ = QPoint(INT32_MIN, INT32_MIN);
}

// Call it once the dialog has its intended smallest size, because the size at the moment of
// switching on becomes the minimum. Repeating the current state does nothing, so it does not take
// new limits.
void CKepDialog::EnableBorderResize(bool on) {
    CVrxTraceScope trace(kFileId, 5);
    if (on == resizeOn_)
        return;
    resizeOn_ = on;
    SetSizable(on);
    // A drag may be under way when the mode changes, so the grab and the drag state are dropped
    // together.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    ClearDrag();
    if (on) {
        minSize_ = size();
        maxSize_ = WorkArea(this).size();
        // Without tracking, Qt reports moves only while a button is down, and the edge cursor
        // could not follow a hovering pointer.
        setMouseTracking(true);
    }
    unsetCursor();
}

QSize CKepDialog::PlaceCentred(int width, int height, const QRect& reference) {
    CVrxTraceScope trace(kFileId, 6);
    // Without the border resizing the window manager's frame resizes the dialog; the work
    // area and the dialog's own minimum size hold all the same, so that a size kept from a
    // larger screen never opens the dialog beyond this one.
    const QSize work = WorkArea(this).size();
    // INT32_MIN in a limit means EnableBorderResize has never set it; each dimension then falls
    // back to the work area or to the widget's own minimum.
    const QSize most(maxSize_.width() != INT32_MIN ? maxSize_.width() : work.width(),
                     maxSize_.height() != INT32_MIN ? maxSize_.height() : work.height());
    const QSize least(minSize_.width() != INT32_MIN ? minSize_.width() : minimumWidth(),
                      minSize_.height() != INT32_MIN ? minSize_.height() : minimumHeight());
    // The minimum is applied last and so wins: with limits 300 and 280 a request for 200 gives
    // 300.
    width = std::max(std::min(width, most.width()), least.width());
    height = std::max(std::min(height, most.height()), least.height());
    const QRect ref = reference.isNull() ? WorkArea(this) : reference;
    // Half the difference goes to each side: a reference at x 100, 400 wide, and a new width of
    // 420 give x 90.
    setGeometry(ref.left() + (ref.width() - width) / 2, ref.top() + (ref.height() - height) / 2, width, height);
    repaint();
    // What the dialog uncovered while it shrank is painted before the next drag step.
    if (CVrxApp* app = VrxGetVrxApp())
        VrxRepaintWindowTree(app->GetMainWindow(), false);
    return {width, height};
}

int CKepDialog::HitTestBorder(const QPoint& p) const {
    CVrxTraceScope trace(kFileId, 12);
    const QRect r = geometry();  // screen coordinates of the dialog's area
    // One past the last pixel, unlike QRect::right(), so a dialog at x 100 and 200 wide ends at
    // 300 and its right band is 297 to 299.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    if (p.x() < r.left() || p.x() >= right || p.y() < r.top() || p.y() >= bottom)
        return 0;
    const bool left = p.x() <= r.left() + kFrameWidth;
    const bool rightBand = p.x() >= right - kFrameWidth;
    const bool top = p.y() <= r.top() + kFrameWidth;
    const bool bottomBand = p.y() >= bottom - kFrameWidth;
    // Corners are tested before sides, since a corner point lies in two bands and would otherwise
    // resize along one axis only.
    if (left && top) return 1;
    if (rightBand && top) return 3;
    if (left && bottomBand) return 7;
    if (rightBand && bottomBand) return 5;
    if (left) return 8;
    if (top) return 2;
    if (rightBand) return 4;
    if (bottomBand) return 6;
    return 0;
}

void CKepDialog::ShowEdgeCursor(int edge) {
    CVrxTraceScope trace(kFileId, 13);
    switch (edge) {
    case 1: case 5: setCursor(Qt::SizeFDiagCursor); break;
    case 3: case 7: setCursor(Qt::SizeBDiagCursor); break;
    case 2: case 6: setCursor(Qt::SizeVerCursor); break;
    case 4: case 8: setCursor(Qt::SizeHorCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void CKepDialog::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 14);
    if (!resizeOn_) {
        CVrxDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->globalPosition().toPoint();
    if (dragEdge_ != 0) {
        ShowEdgeCursor(dragEdge_);
        // Sizes start from the rectangle at the press, not the current one, so steps cut off by
        // the limits do not add up to an error.
        int w = dragStartRect_.width();
        int h = dragStartRect_.height();
        const int dx = p.x() - dragStartPoint_.x();
        const int dy = p.y() - dragStartPoint_.y();
        // The change counts twice because the dialog grows on both sides of its centre. Pulling
        // the right border of a 400 wide dialog out by 10 gives 420 and moves each side by 10, so
        // the border stays under the pointer. A corner such as 5 matches one width rule and one
        // height rule.
        if (dragEdge_ == 1 || dragEdge_ == 7 || dragEdge_ == 8) w -= 2 * dx;
        if (dragEdge_ >= 3 && dragEdge_ <= 5) w += 2 * dx;
        if (dragEdge_ >= 1 && dragEdge_ <= 3) h -= 2 * dy;
        if (dragEdge_ >= 5 && dragEdge_ <= 7) h += 2 * dy;
        PlaceCentred(w, h, dragStartRect_);
        return;
    }
    ShowEdgeCursor(HitTestBorder(p));
}

void CKepDialog::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 15);
    if (resizeOn_ && event->button() == Qt::LeftButton) {
        const QPoint p = event->globalPosition().toPoint();
        const int edge = HitTestBorder(p);
        if (edge != 0) {
            // Set together, as mouseMoveEvent uses all three once the edge is not 0. Qt keeps
            // sending moves here while the button is held, even outside the dialog.
            dragEdge_ = edge;
            dragStartPoint_ = p;
            dragStartRect_ = geometry();
            return;
        }
    }
    CVrxDialog::mousePressEvent(event);
}

void CKepDialog::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 16);
    if (resizeOn_ && dragEdge_ != 0) {
        ClearDrag();
        return;
    }
    CVrxDialog::mouseReleaseEvent(event);
}

void CKepDialog::showEvent(QShowEvent* event) {
    CVrxTraceScope trace(kFileId, 17);
    // The flag pairs each installation with one removal, in hideEvent or the destructor.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    CVrxDialog::showEvent(event);
}

void CKepDialog::hideEvent(QHideEvent* event) {
    CVrxTraceScope trace(kFileId, 18);
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    CVrxDialog::hideEvent(event);
}

bool CKepDialog::eventFilter(QObject* watched, QEvent* event) {
    CVrxTraceScope trace(kFileId, 19);
    // Presses are seen on their way into the window, before the clicked control takes
    // the focus: a click elsewhere while a drop-down list of this dialog has the focus
    // closes the list before the control acts.
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        QWidget* target = childAt(press->position().toPoint());
        if (target == nullptr)
            target = this;
        QWidget* focus = QApplication::focusWidget();
        // A press inside the list itself (on its viewport) is the list's own: an entry picked.
        if (focus != nullptr && focus != target && !focus->isAncestorOf(target)) {
            QWidget* holder = focus->parentWidget();
            // The focused list is expected to be a direct child of its holder; a parent without
            // the property reads as false.
            if (holder != nullptr && holder->property(kKepDropHolderProperty).toBool())
                KepSendMessage(holder, KEP_DROP_CLICK_OUTSIDE, reinterpret_cast<WPARAM>(target), 0);
        }
    }
    // The press is not swallowed here, so the clicked control can still act after the list has
    // been told.
    return CVrxDialog::eventFilter(watched, event);
}
