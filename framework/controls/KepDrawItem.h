#pragma once
#include "platform/gdi/KepDC.h"

#include <cstdint>

// What an owner draws an entry or a field with (WM_DRAWITEM, first parameter the
// control id, second a pointer to this record).
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t ODA_DRAWENTIRE = 0x1;
inline constexpr uint32_t ODA_SELECT = 0x2;
inline constexpr uint32_t ODA_FOCUS = 0x4;
inline constexpr uint32_t ODS_SELECTED = 0x1;
inline constexpr uint32_t ODS_DISABLED = 0x4;
inline constexpr uint32_t ODS_FOCUS = 0x10;

struct KepDrawItemStruct {
    int ctlType = 0;
    int ctlId = 0;
    int itemId = 0;
    uint32_t itemAction = ODA_DRAWENTIRE;
    uint32_t itemState = 0;
    KepDC* dc = nullptr;
    KepRect rcItem;
    intptr_t itemData = 0;
};
