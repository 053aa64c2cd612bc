#pragma once
#include <cstdint>

#include <QIcon>

#include "framework/controls/KepListBox.h"

class CKepIconManager;

// The icon manager's images as Qt icons, for the controls, menus and bars that take them: the
// 16, 24 and 32 pixel images in the normal colours, with the disabled look as the disabled
// mode. An empty icon when the manager has no image of the id.
QIcon KepMakeIcon(CKepIconManager& icons, uint32_t iconId);
// The icon a command shows (CKepIconManager::GetCommandIcon), or an empty icon.
QIcon KepMakeCommandIcon(CKepIconManager& icons, uint32_t commandId);
// A source of icons by id for the custom controls; it answers empty icons without a manager.
KepIconSource KepMakeIconSource(CKepIconManager* icons);
