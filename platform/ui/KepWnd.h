#pragma once
#include "platform/ui/KepMessageTarget.h"
#include "platform/ui/KepTimerSet.h"

#include <QWidget>

// A window of the program: a widget that answers numbered messages and runs timers by
// id. Paint, size, mouse and key handling are the widget's event overrides.
class KepWnd : public QWidget, public KepMessageTarget {
public:
    explicit KepWnd(QWidget* parent = nullptr);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    void SetTimer(int id, int milliseconds) { timers_.Set(this, id, milliseconds); }
    bool KillTimer(int id) { return timers_.Kill(id); }
    bool HasTimer(int id) const { return timers_.IsSet(id); }
    int GetTimerPeriod(int id) const { return timers_.PeriodOf(id); }
    int GetDlgCtrlID() const;
    // Sends WM_COMMAND with this window's id and the code to the owner.
    LRESULT NotifyParent(uint16_t code);

protected:
    // WM_COMMAND from a control or a menu: true when handled.
    virtual bool OnCommand(int id, uint16_t code, LPARAM lParam);
    virtual void OnTimer(int id);
    // Every other numbered message; answers 0 when unhandled.
    virtual LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
    void timerEvent(QTimerEvent* event) override;

private:
    KepTimerSet timers_;
};
