/*
 * Routes numbered messages and Qt timer events through WindowProc to overridable handlers, whose
 * defaults handle nothing.
 */
#include "platform/ui/KepWnd.h"

#include "platform/ui/KepDispatch.h"

#include <QTimerEvent>

KepWnd::KepWnd(QWidget* parent) : QWidget(parent) {}

LRESULT KepWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The first parameter packs id and code: 0x03000005 is id 5 with EN_CHANGE.
    if (message == WM_COMMAND)
        return OnCommand(LoWord(wParam), HiWord(wParam), lParam) ? 1 : 0;
    if (message == WM_TIMER) {
        OnTimer(static_cast<int>(wParam));
        return 0;
    }
    return OnMessage(message, wParam, lParam);
}

int KepWnd::GetDlgCtrlID() const { return KepControlId(this); }

LRESULT KepWnd::NotifyParent(uint16_t code) { return KepNotifyParent(this, code); }

bool KepWnd::OnCommand(int, uint16_t, LPARAM) { return false; }

void KepWnd::OnTimer(int) {}

LRESULT KepWnd::OnMessage(uint32_t, WPARAM, LPARAM) { return 0; }

void KepWnd::timerEvent(QTimerEvent* event) {
    const int id = timers_.IdOf(event->timerId());
    // A timer outside the set goes to QWidget, so program ids must not be negative.
    if (id < 0) {
        QWidget::timerEvent(event);
        return;
    }
    // Going through WindowProc lets an override of it see timers too.
    WindowProc(WM_TIMER, static_cast<WPARAM>(id), 0);
}
