#include "platform/ui/KepFormWiring.h"

#include "platform/ui/KepDispatch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

void KepWireFormNotifications(QWidget* root) {
    if (root == nullptr)
        return;
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (KepControlId(child) == 0)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [button] { KepNotifyParent(button, BN_CLICKED); });
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            QObject::connect(combo, &QComboBox::activated, combo,
                             [combo] { KepNotifyParent(combo, CBN_SELCHANGE); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [edit] { KepNotifyParent(edit, EN_CHANGE); });
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(child)) {
            // A dialog's text box of several lines takes Enter for a new line, not Tab, which
            // moves on to the next control.
            text->setTabChangesFocus(true);
            QObject::connect(text, &QPlainTextEdit::textChanged, text,
                             [text] { KepNotifyParent(text, EN_CHANGE); });
        } else if (auto* list = qobject_cast<QListWidget*>(child)) {
            QObject::connect(list, &QListWidget::currentRowChanged, list,
                             [list] { KepNotifyParent(list, LBN_SELCHANGE); });
        }
    }
}
