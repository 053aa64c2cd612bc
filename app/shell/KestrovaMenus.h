#pragma once
#include "platform/ui/KepMenuUtility.h"

#include <vector>

class QMenu;

// The items of the main window's menus and its accelerator table: the texts carry the
// mnemonics and the keys after a tab, as the song commands name them.
class CKestrovaMenus {
public:
    // One item: its command and text; command 0 is a separator, a submenu's items follow
    // their title up to the entry with command -1.
    struct Item {
        int command = 0;
        const char* text = "";
    };
    static constexpr int kSubmenuEnd = -1;
    static constexpr int kSubmenu = -2;

    static const std::vector<Item>& EditItems();
    static const std::vector<Item>& SongItems();
    static const std::vector<Item>& TrackItems();
    static const std::vector<Item>& SegmentItems();
    static const std::vector<Item>& ToolsItems();
    static const std::vector<Item>& TutorialsItems();
    static const std::vector<Item>& NetworkItems();
    // Every key of the menus, the same for every zone.
    static const std::vector<KepAccelerator>& Accelerators();
    // Appends the items to the menu, "#Bar#" expanded.
    static void Append(QMenu* menu, const std::vector<Item>& items);
    // The texts that name the bar term take it anew.
    static void ExpandAgain(QMenu* menu);
};
