/*
 * Shows a tip once the pointer has rested, using its own single-shot timer instead of Qt's tooltip
 * timing. Mouse moves seen by the event filter hide the tip and restart the wait; when it runs
 * out, Show asks for the text at the pointer's current place.
 */
#include "platform/ui/KepRestingTip.h"

#include "platform/ui/KepTipNow.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QRect>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

KepRestingTip::KepRestingTip(QWidget* owner, TextAt textAt, FontOf font, int initialMs, int reshowMs, int shownMs)
    : QObject(owner)
    , owner_(owner)
    , textAt_(std::move(textAt))
    , font_(std::move(font))
    , initialMs_(initialMs)
    , reshowMs_(reshowMs)
    , shownMs_(shownMs)
    , wait_(new QTimer(this))
{
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] { Show(); });
    // Without tracking, moves arrive only while a button is held.
    owner->setMouseTracking(true);
    owner->installEventFilter(this);
}

void KepRestingTip::Watch(QWidget* other)
{
    other->setMouseTracking(true);
    other->installEventFilter(this);
}

void KepRestingTip::Pop()
{
    wait_->stop();
    if (shown_) {
        KepHideTipNow();
        shown_ = false;
    }
}

void KepRestingTip::Show()
{
    const QPoint global = QCursor::pos();
    const QPoint at = owner_->mapFromGlobal(global);
    // The pointer may have left or the owner been hidden during the wait.
    if (!owner_->isVisible() || !owner_->rect().contains(at))
        return;
    const QString text = textAt_(at);
    if (text.isEmpty())
        return;
    QToolTip::setFont(font_());
    QToolTip::showText(global, text, owner_, QRect(), shownMs_);
    shown_ = true;
    // Stays set from here on: with delays of 500 and 100, the first tip waits 500 ms and later
    // ones 100.
    shownBefore_ = true;
}

bool KepRestingTip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;  // the toolkit's own timing is not used
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // A move event at the same place must not hide the tip or restart the wait.
        if (global != lastGlobal_) {
            lastGlobal_ = global;
            Pop();
            wait_->start(shownBefore_ ? reshowMs_ : initialMs_);
        }
        break;
    }
    case QEvent::Leave:
        if (watched == owner_)
            wait_->stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
