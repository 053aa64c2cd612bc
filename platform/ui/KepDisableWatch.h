/*
 * An event filter on one control sets a flag when the control becomes disabled, and the flag stays
 * set even if the control is enabled again.
 */
#pragma once
#include <QEvent>
#include <QPointer>
#include <QWidget>

// Tells whether a control was disabled while it was watched.
class KepDisableWatch : public QObject {
public:
    explicit KepDisableWatch(QWidget* control) : control_(control)
    {
        if (control != nullptr)
            control->installEventFilter(this);
    }
    bool WasDisabled() const { return disabled_; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && watched == control_ && !control_->isEnabled())
            disabled_ = true;
        // The event is only observed and still reaches the control.
        return false;
    }

private:
    QPointer<QWidget> control_;
    bool disabled_ = false;
};
