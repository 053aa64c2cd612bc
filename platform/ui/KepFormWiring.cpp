#include "platform/ui/KepFormWiring.h"

#include "platform/ui/KepDispatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Tab enters a group of radio buttons at its checked button, wherever the check was set from.
void HoldGroupTabStop(QRadioButton* checked) {
    QWidget* parent = checked->parentWidget();
    if (parent == nullptr || !checked->autoExclusive())
        return;
    for (auto* sibling : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (!sibling->autoExclusive())
            continue;
        const Qt::FocusPolicy policy = sibling->focusPolicy();
        sibling->setFocusPolicy(sibling == checked ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

constexpr const char* kFocusGuardName = "kepListFocusGuard";

// The toolkit makes a list's first entry current when the focus comes in by a key, which its
// owner reads as a choice. Setting "no current entry" before that tells the view the current
// entry is already decided, so it leaves it unset.
class ListFocusGuard : public QObject {
public:
    explicit ListFocusGuard(QObject* parent) : QObject(parent) { setObjectName(kFocusGuardName); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* list = qobject_cast<QAbstractItemView*>(watched);
            if (list != nullptr && !list->currentIndex().isValid() && list->selectionModel() != nullptr &&
                !list->selectionModel()->hasSelection())
                list->setCurrentIndex(QModelIndex());
        }
        return false;
    }
};
}  // namespace

void KepKeepListUnchosenOnFocus(QAbstractItemView* list) {
    if (list == nullptr || list->findChild<QObject*>(kFocusGuardName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    list->installEventFilter(new ListFocusGuard(list));
}

void KepWireFormNotifications(QWidget* root) {
    if (root == nullptr)
        return;
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (KepControlId(child) == 0)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            if (auto* radio = qobject_cast<QRadioButton*>(button)) {
                QObject::connect(radio, &QAbstractButton::toggled, radio, [radio](bool on) {
                    if (on)
                        HoldGroupTabStop(radio);
                });
                if (radio->isChecked())
                    HoldGroupTabStop(radio);
            }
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
            KepKeepListUnchosenOnFocus(list);
            QObject::connect(list, &QListWidget::currentRowChanged, list,
                             [list] { KepNotifyParent(list, LBN_SELCHANGE); });
        }
    }
}
