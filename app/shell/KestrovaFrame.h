#pragma once
#include "framework/app/KepFrame.h"

// The program's main window: its menus and keys.
class CKestrovaFrame : public CKepFrame {
protected:
    void BuildMenus(QMenuBar* menuBar) override;
};
