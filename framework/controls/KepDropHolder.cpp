/*
 * Frames one open list at a time and carries its reports to the owner. Open has the request's
 * factory build the list, fills it by message and fits the frame to it; from then on the list
 * reports through WindowProc, which stores the value and passes a code on through Notify. Close
 * lets go of the list before it notifies, so the owner finds IsOpen false while GetValue still
 * gives the last value. The holder itself stays for the next Open, which needs it closed.
 */
#include "framework/controls/KepDropHolder.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepDrawing.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QPainter>

namespace {
constexpr uint16_t kFileId = 1023;
constexpr uint16_t kCheckAlreadyOpen = 149;
constexpr uint16_t kCheckNotAWindow = 167;
}  // namespace

CKepDropHolder::CKepDropHolder() {
    CVrxTraceScope trace(kFileId, 3);
    setProperty(kKepDropHolderProperty, true);
    KepSetControlId(this, KEP_DROP_HOLDER_ID);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    hide();
}

CKepDropHolder::~CKepDropHolder() {
    CVrxTraceScope trace(kFileId, 4);
    // Destroyed with an open list: the list goes without notifications.
    if (!list_.isNull())
        delete list_.data();
}

// owner_ reads null once that object is destroyed; the parent given to Open then gets the
// notifications.
QObject* CKepDropHolder::NotifyTarget() const {
    CVrxTraceScope trace(kFileId, 5);
    if (!owner_.isNull())
        return owner_.data();
    return parentWidget();
}

void CKepDropHolder::Notify(uint16_t code) {
    CVrxTraceScope trace(kFileId, 6);
    KepSendMessage(NotifyTarget(), WM_COMMAND, MakeWParam(static_cast<uint16_t>(ownerId_), code),
                   reinterpret_cast<LPARAM>(this));
}

bool CKepDropHolder::Open(const KepDropOpen& request) {
    CVrxTraceScope trace(kFileId, 1);
    if (IsOpen()) {
        AssertFail(kCheckAlreadyOpen);
        return false;
    }
    if (request.parent == nullptr || !request.makeList)
        return false;
    setParent(request.parent);
    setGeometry(request.rect);
    const int inset = request.thickBorder ? 4 : 1;
    QWidget* list = request.makeList(this, request.itemHeight);
    // The list must take messages, since filling it and reading its value go through
    // KepSendMessage; any other widget is deleted again.
    if (list == nullptr || dynamic_cast<KepMessageTarget*>(list) == nullptr) {
        if (list == nullptr)
            AssertFail(kCheckNotAWindow);
        delete list;
        // No window is left behind, so the next opening starts from a closed holder.
        hide();
        return false;
    }
    list_ = list;
    KepSetControlId(list, KEP_DROP_LIST_ID);
    list->setGeometry(inset, inset, width() - 2 * inset, height() - 2 * inset);
    list->setUpdatesEnabled(false);
    // The font comes before the fill, because a list without a fixed item height measures its rows
    // by it.
    if (request.font != nullptr)
        list->setFont(*request.font);
    KepDropFill fill{this, request.fillFlags, request.select, request.value, request.listData};
    const auto needed = static_cast<int>(KepSendMessage(list, KEP_DROP_FILL, 0, reinterpret_cast<LPARAM>(&fill)));
    // Five rows of 18 with a thin border need 2 * 1 + 90 = 92, so a 200-high frame shrinks to 92.
    // Opening upwards keeps the lower edge: QRect's bottom() is the last pixel row inside, hence
    // the + 1.
    if (request.fitHeight && 2 * inset + needed < request.rect.height()) {
        QRect r = request.rect;
        if (request.dropDown)
            r.setHeight(2 * inset + needed);
        else
            r.setTop(r.bottom() + 1 - (2 * inset + needed));
        setGeometry(r);
        list->setGeometry(inset, inset, width() - 2 * inset, needed);
    }
    opening_ = request.value;
    thick_ = request.thickBorder;
    value_ = 0;
    ownerId_ = request.ownerId;
    list->setUpdatesEnabled(true);
    list->show();
    show();
    raise();
    return true;
}

void CKepDropHolder::Close(bool committed) {
    CVrxTraceScope trace(kFileId, 2);
    closing_ = true;
    if (!list_.isNull()) {
        // The list may be closing from inside its own event handling: let it go later.
        QWidget* list = list_.data();
        // Cleared before the focus moves: CKepDropList reports a focus loss only while it is the
        // holder's list, so no second Close comes back.
        list_.clear();
        // The focus goes nowhere by itself: whoever opened the list decides where.
        if (list->hasFocus())
            list->clearFocus();
        list->hide();
        list->deleteLater();
    }
    Notify(committed ? KEP_DH_COMMITTED : KEP_DH_CLOSED);
    opening_ = 0;
    value_ = 0;
    ownerId_ = 0;
    hide();
    closing_ = false;
}

void CKepDropHolder::CancelDrop(bool committed) {
    CVrxTraceScope trace(kFileId, 7);
    if (!IsOpen())
        return;
    // The flag covers both notifications, so an owner can tell the restored value from a choice by
    // the user.
    cancelling_ = true;
    value_ = opening_;
    Notify(KEP_DH_VALUE);
    Close(committed);
    cancelling_ = false;
}

void CKepDropHolder::FocusList() {
    CVrxTraceScope trace(kFileId, 8);
    if (!IsOpen())
        return;
    list_->raise();
    list_->setFocus();
}

LRESULT CKepDropHolder::WindowProc(uint32_t message, WPARAM wParam, LPARAM) {
    CVrxTraceScope trace(kFileId, 9);
    if (message == KEP_DROP_CLICK_OUTSIDE) {
        auto* target = reinterpret_cast<QWidget*>(wParam);
        // A press on the open list itself (its entries lie in a child of the list) is the list's own.
        if (target != nullptr && (target == this || isAncestorOf(target)))
            return 0;
        // A press on the owner, or on its child with the id ownerId_, leaves the list open and the
        // decision to that control. A null target counts as outside.
        auto* owner = qobject_cast<QWidget*>(NotifyTarget());
        const bool onOwner = target != nullptr && owner != nullptr &&
                             (target == owner || (owner->isAncestorOf(target) && KepControlId(target) == ownerId_));
        if (IsOpen() && !onOwner)
            Close(false);
        return 0;
    }
    if (message != WM_COMMAND || !IsOpen())
        return 0;
    switch (HiWord(wParam)) {
    case KEP_DL_KILLFOCUS:
        if (!closing_)
            Close(false);
        break;
    case KEP_DL_COMMIT:
    case KEP_DL_TAB: Close(true); break;
    // The owner gets the opening value back and then KEP_DH_COMMITTED, whereas a focus loss or an
    // outside press ends with KEP_DH_CLOSED and no value.
    case KEP_DL_CANCEL:
        cancelling_ = true;
        value_ = opening_;
        Notify(KEP_DH_VALUE);
        Close(true);
        cancelling_ = false;
        break;
    case KEP_DL_SELCHANGE:
        // WM_COMMAND brings just the code, so the value is asked for here and kept for the owner
        // to read.
        value_ = static_cast<int32_t>(KepSendMessage(list_.data(), KEP_DROP_GET_VALUE));
        Notify(KEP_DH_VALUE);
        break;
    case KEP_DL_SECONDCHANGE:
        second_ = static_cast<int32_t>(KepSendMessage(list_.data(), KEP_DROP_GET_SECOND));
        Notify(KEP_DH_SECOND);
        break;
    case KEP_DL_ACTION: Notify(KEP_DH_ACTION); break;
    default: break;
    }
    return 0;
}

void CKepDropHolder::paintEvent(QPaintEvent*) {
    CVrxTraceScope trace(kFileId, 10);
    QPainter painter(this);
    KepPainterDC dc(painter);
    const KepRect client{0, 0, width(), height()};
    // The desktop's colours: a raised frame (with the list sunk inside it while open), or a
    // one-pixel line in the window-frame colour.
    if (thick_) {
        DrawRaisedBorder(dc, client);
        if (IsOpen())
            DrawEditBorder(dc, KepRect{4, 4, client.right - 4, client.bottom - 4});
    } else {
        dc.FrameRect(client, KepBrush::Solid(KepGetSysColor(COLOR_WINDOWFRAME)));
    }
}
