#pragma once
#include "framework/app/KepFrame.h"

#include <vector>

class QAction;
class QMenu;

// The program's main window: its menus, keys and button bar.
class CKestrovaFrame : public CKepFrame {
public:
    // The button bar's table: 26 buttons in 9 groups.
    static const std::vector<KepButtonEntry>& GetButtonTable();

protected:
    void BuildMenus(QMenuBar* menuBar) override;
    bool CreateBars() override;
    // 0xD10E: the bar term changed, the buttons and the zone menus that name it take their
    // texts anew.
    bool OnNotification(int id) override;
    CKepView* CreateView() override;
    // Mixer and Track: Song, Track and Segment; Staff: Song and Track; the other zones have none.
    void BuildZoneMenus(uint16_t zone, QMenuBar* menuBar) override;

private:
    void SetButtonTexts();
    // Drops what the last zone put at the end of the View menu and sets the placeholder again.
    void ResetViewPlaceholder();

    QAction* toolsMenu_ = nullptr;
    std::vector<QAction*> zoneMenus_;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    qsizetype viewFixedItems_ = 0;
};
