#pragma once
#include <QDialog>

// Runs a dialog modal to the windows it belongs to: its owner and the owner's windows wait, while
// a window of its own, such as the help window, still takes input. A dialog without an owner is
// modal to the whole program.
inline int KepExecModal(QDialog& dialog)
{
    if (!dialog.testAttribute(Qt::WA_ShowModal))
        dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec();
}
