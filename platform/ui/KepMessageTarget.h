#pragma once
#include "platform/ui/UiDefs.h"

// A window that answers the program's numbered messages. Windows, dialogs, pages and
// controls of the program implement it; the dispatcher finds it on any QObject.
class KepMessageTarget {
public:
    virtual ~KepMessageTarget() = default;
    virtual LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};
