#pragma once
#include <string>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QWidget;

// Menus whose items carry the program's command ids. A chosen item sends WM_COMMAND
// (id, 0) to the menu's command target.
QAction* KepAppendMenuCommand(QMenu* menu, int commandId, const std::string& text);
int KepMenuCommandId(const QAction* action);
// Routes every item of the menu and its sub-menus, present and added later, to target.
void KepSetMenuTarget(QMenu* menu, QObject* target);
// Items that carry their command as data (context menus) become command items routed like
// the menu's own; submenus made since the menu got its target take it too.
void KepTakeMenuCommandsFromData(QMenu* menu);
// Depth first, item by item: the menu that directly holds sub-menu, with its position;
// null when it is not there.
QMenu* KepFindSubMenu(int& position, QMenu* menu, const QMenu* subMenu);
// Removes the first item with the command id (searching sub-menus depth first); false
// when the menu is null or holds no such item.
bool KepRemoveMenuCommand(QMenu* menu, int commandId);

// One accelerator: a key sequence in the menu-text form ("Ctrl+W", "Shift+F5") and its
// command. Accelerators send WM_COMMAND (id, 1) to the window they are installed on.
struct KepAccelerator {
    std::string keys;
    int commandId = 0;
};

class KepAccelTable {
public:
    explicit KepAccelTable(std::vector<KepAccelerator> entries) : entries_(std::move(entries)) {}
    // Installs the table on window, replacing any table installed there before. Answers
    // the number of entries whose keys were understood.
    int Install(QWidget* window) const;
    static void Remove(QWidget* window);
    const std::vector<KepAccelerator>& Entries() const { return entries_; }

private:
    std::vector<KepAccelerator> entries_;
};
