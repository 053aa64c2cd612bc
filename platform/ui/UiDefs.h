#pragma once
#include <cstdint>

// Message numbers, parameters and result codes that pass between the program's own windows.
// The numbers are the program's; the mechanism behind them is the layer's dispatcher.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_COMMANDHELP = 0x0365;
// A drawn button's check state: get answers 1 when checked, set takes it in the first parameter.
inline constexpr uint32_t BM_GETCHECK = 0x00F0;
inline constexpr uint32_t BM_SETCHECK = 0x00F1;

// Notification codes in the high word of WM_COMMAND's first parameter.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t EN_CHANGE = 0x0300;

// Dialog results and standard control ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

// Wizard button flags.
inline constexpr uint32_t PSWIZB_BACK = 0x1;
inline constexpr uint32_t PSWIZB_NEXT = 0x2;
inline constexpr uint32_t PSWIZB_FINISH = 0x4;
inline constexpr uint32_t PSWIZB_DISABLEDFINISH = 0x8;

inline constexpr WPARAM MakeWParam(uint16_t low, uint16_t high) {
    return static_cast<WPARAM>(static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16);
}
inline constexpr uint16_t LoWord(WPARAM value) { return static_cast<uint16_t>(value & 0xFFFF); }
inline constexpr uint16_t HiWord(WPARAM value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }
