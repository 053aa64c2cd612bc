#include "platform/ui/KepFormWiring.h"

#include "platform/ui/KepDispatch.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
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
constexpr const char* kRadioArrowsName = "kepRadioArrows";

// An arrow key on a radio button moves to the neighbouring button of its group and clicks it,
// in that order, so that the owner's answer to the click has the last word on the focus (it
// may send the focus on to the edit or list that belongs to the button). The toolkit on its
// own clicks first and focuses after, which undid such a move.
class RadioArrows : public QObject {
public:
    explicit RadioArrows(QObject* parent) : QObject(parent) { setObjectName(kRadioArrowsName); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* radio = qobject_cast<QRadioButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (radio == nullptr || !radio->autoExclusive() || radio->parentWidget() == nullptr ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0)
            return false;
        const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
        const bool ahead = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
        if (!back && !ahead)
            return false;
        // The group: the buttons of its button group, else the radio buttons beside it that
        // belong to no button group, in the form's order.
        QList<QRadioButton*> group;
        for (auto* sibling : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (sibling == radio || (sibling->autoExclusive() && sibling->group() == radio->group() &&
                                     sibling->isVisibleTo(radio->parentWidget()) && sibling->isEnabled()))
                group.append(sibling);
        const qsizetype at = group.indexOf(radio) + (back ? -1 : 1);
        if (at < 0 || at >= group.size())
            return false;
        QRadioButton* next = group[at];
        next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        next->click();
        return true;
    }
};
}  // namespace

void KepClickRadioOnArrows(QRadioButton* radio) {
    if (radio == nullptr || radio->findChild<QObject*>(kRadioArrowsName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    radio->installEventFilter(new RadioArrows(radio));
}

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
                KepClickRadioOnArrows(radio);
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
