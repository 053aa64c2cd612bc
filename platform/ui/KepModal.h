#pragma once
#include "platform/ui/KepDisableWatch.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>

// Runs a dialog modal to the windows it belongs to: its owner and the owner's windows wait, while
// a window of its own, such as the help window, still takes input. A dialog without an owner is
// modal to the whole program, and so is one opened while a window that holds the whole program
// (the print preview) is up: modal to an owner that already waits, the window system would leave
// it without the keyboard.
inline int KepExecModal(QDialog& dialog)
{
    if (!dialog.testAttribute(Qt::WA_ShowModal)) {
        const QWidget* holder = QApplication::activeModalWidget();
        const bool ownerWaits = holder != nullptr && holder != &dialog && !holder->isAncestorOf(&dialog) &&
                                holder->windowModality() == Qt::ApplicationModal;
        dialog.setWindowModality(dialog.parentWidget() != nullptr && !ownerWaits ? Qt::WindowModal
                                                                                 : Qt::ApplicationModal);
    }
    const QPointer<QWidget> had = QApplication::focusWidget();
    const KepDisableWatch watch(had);
    const int result = dialog.exec();
    // The focus goes back to the control that had it. A control disabled meanwhile (a bar's
    // button whose command waits while the window is up) lost it to the next control of its
    // window: a main window then takes it itself and hands it on to its view, the zone the
    // button works on; another window gives it back to the control when it can take it again.
    if (had != nullptr && watch.WasDisabled() && had != &dialog && !dialog.isAncestorOf(had)) {
        QWidget* window = had->window();
        if (qobject_cast<QMainWindow*>(window) != nullptr)
            window->setFocus(Qt::OtherFocusReason);
        else if (had->isEnabled() && had->isVisible())
            had->setFocus(Qt::OtherFocusReason);
    }
    return result;
}
