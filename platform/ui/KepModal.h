#pragma once
#include <QApplication>
#include <QDialog>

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
    return dialog.exec();
}
