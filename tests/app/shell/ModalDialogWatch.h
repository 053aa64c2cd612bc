#pragma once
// Acting on a modal dialog from inside its run: the command that opens it returns once the
// action has closed it.
#include <QApplication>
#include <QTimer>

#include <functional>

namespace songview {

// Acts on the modal dialog of that class as soon as it shows. reached tells whether the
// dialog was ever found.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act, bool& reached)
{
    reached = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, &reached] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            reached = true;
            act(*dialog);
        }
    });
    poll->start(10);
}

} // namespace songview
