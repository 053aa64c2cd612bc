#pragma once
#include "framework/app/KepFrame.h"

#include <vector>

// The program's main window: its menus, keys and button bar.
class CKestrovaFrame : public CKepFrame {
public:
    // The button bar's table: 26 buttons in 9 groups.
    static const std::vector<KepButtonEntry>& GetButtonTable();

protected:
    void BuildMenus(QMenuBar* menuBar) override;
    bool CreateBars() override;
    CKepView* CreateView() override;
};
