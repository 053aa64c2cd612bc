/*
 * Ties menu items and shortcut keys to numeric commands, sent through KepSendCommand. The command
 * id sits in a dynamic property of the action and the target in one of the menu, so plain Qt
 * objects carry both. A menu sends nothing until KepSetMenuTarget has run on it; an accelerator
 * sends to the window its table was installed on.
 */
#include "platform/ui/KepMenuUtility.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {
constexpr const char* kCommandProperty = "kepCommandId";
constexpr const char* kTargetProperty = "kepCommandTarget";
constexpr const char* kAccelName = "kepAccelerator";
}  // namespace

QAction* KepAppendMenuCommand(QMenu* menu, int commandId, const std::string& text) {
    if (menu == nullptr)
        return nullptr;
    auto* action = menu->addAction(QString::fromStdString(Cp1252ToUtf8(text)));
    action->setProperty(kCommandProperty, commandId);
    return action;
}

// Answers 0 for null or for an action without the property; the trigger handler below sends
// nothing for 0.
int KepMenuCommandId(const QAction* action) {
    if (action == nullptr)
        return 0;
    return action->property(kCommandProperty).toInt();
}

void KepSetMenuTarget(QMenu* menu, QObject* target) {
    if (menu == nullptr)
        return;
    // The property doubles as the mark that the connection exists: even a null target leaves it
    // valid, so a later call only swaps the target.
    if (!menu->property(kTargetProperty).isValid()) {
        // One connection per menu; the target can change afterwards.
        QObject::connect(menu, &QMenu::triggered, menu, [menu](QAction* action) {
            auto* to = menu->property(kTargetProperty).value<QObject*>();
            const int id = KepMenuCommandId(action);
            // Sub-menus forward their triggers to their parents too; answer only once.
            if (to != nullptr && id != 0 && action->menu() == nullptr && action->parent() == menu)
                KepSendCommand(to, id, 0);
        });
    }
    menu->setProperty(kTargetProperty, QVariant::fromValue(target));
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr)
            KepSetMenuTarget(action->menu(), target);
    }
}

void KepTakeMenuCommandsFromData(QMenu* menu) {
    if (menu == nullptr)
        return;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            // Done before descending; a sub-menu that already has a target keeps it here.
            if (menu->property(kTargetProperty).isValid() && !sub->property(kTargetProperty).isValid())
                KepSetMenuTarget(sub, menu->property(kTargetProperty).value<QObject*>());
            KepTakeMenuCommandsFromData(sub);
        } else if (action->data().canConvert<int>() && action->data().toInt() != 0 && KepMenuCommandId(action) == 0) {
            // Data of 120 becomes command 120; data of 0, text that is no number, or an id already
            // set leaves the item alone.
            action->setProperty(kCommandProperty, action->data().toInt());
        }
    }
}

// The position indexes the whole action list, separators included, and stays untouched when
// nothing is found. With Open, a separator and Recent, looking for Recent's menu gives 2.
QMenu* KepFindSubMenu(int& position, QMenu* menu, const QMenu* subMenu) {
    if (menu == nullptr || subMenu == nullptr)
        return nullptr;
    const auto actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QMenu* child = actions[i]->menu();
        if (child == nullptr)
            continue;
        if (child == subMenu) {
            position = i;
            return menu;
        }
        if (QMenu* found = KepFindSubMenu(position, child, subMenu))
            return found;
    }
    return nullptr;
}

bool KepRemoveMenuCommand(QMenu* menu, int commandId) {
    if (menu == nullptr)
        return false;
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            if (KepRemoveMenuCommand(action->menu(), commandId))
                return true;
        } else if (KepMenuCommandId(action) == commandId && !action->isSeparator()) {
            menu->removeAction(action);
            // An action owned elsewhere is only taken out of this menu, since its owner may still
            // use it.
            if (action->parent() == menu)
                delete action;
            return true;
        }
    }
    return false;
}

int KepAccelTable::Install(QWidget* window) const {
    if (window == nullptr)
        return 0;
    // Two shortcuts with the same keys in one window are ambiguous and Qt activates neither, so
    // the old set goes first.
    Remove(window);
    int installed = 0;
    for (const KepAccelerator& entry : entries_) {
        const QKeySequence keys(QString::fromStdString(entry.keys), QKeySequence::PortableText);
        // Skipped entries are not counted: three entries, one of them unreadable, answer 2.
        if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
            continue;
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setObjectName(kAccelName);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = entry.commandId;
        QPointer<QWidget> target(window);
        QObject::connect(shortcut, &QShortcut::activated, window, [target, id] {
            if (!target.isNull())
                KepSendCommand(target.data(), id, 1);
        });
        ++installed;
    }
    return installed;
}

void KepAccelTable::Remove(QWidget* window) {
    if (window == nullptr)
        return;
    // The name and the direct-children search spare the window's other shortcuts and tables
    // installed on its child widgets.
    const auto shortcuts = window->findChildren<QShortcut*>(kAccelName, Qt::FindDirectChildrenOnly);
    for (QShortcut* shortcut : shortcuts)
        delete shortcut;
}
