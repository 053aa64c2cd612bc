#pragma once
#include "framework/icons/KepIconManager.h"

// The music layer's icons: its commands' buttons and menu images, and the pictures of its
// panels and tool boxes, registered once per process by the first manager made.
class CRynIconManager : public CKepIconManager {
public:
    CRynIconManager();
};
