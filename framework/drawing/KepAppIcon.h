#pragma once
#include <cstdint>

#include <QIcon>

// An icon group resource as a Qt icon with every size it holds, for window and dialog
// icons (the application's own icon is group 128); a null icon when there is none.
QIcon KepIconFromResource(uint32_t groupId);
