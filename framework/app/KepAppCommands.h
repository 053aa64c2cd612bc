#pragma once

// Command ids of the application's own commands.
inline constexpr int kKepCmdFileNew = 57600;
inline constexpr int kKepCmdFileOpen = 57601;
inline constexpr int kKepCmdFileClose = 57602;
inline constexpr int kKepCmdFileSave = 57603;
inline constexpr int kKepCmdFileSaveAs = 57604;
inline constexpr int kKepCmdFileMruFirst = 57616;
inline constexpr int kKepCmdFileMruLast = 57631;
inline constexpr int kKepCmdAppAbout = 57664;
inline constexpr int kKepCmdAppExit = 57665;
inline constexpr int kKepCmdButtonBar = 59392;
inline constexpr int kKepCmdStatusBar = 59393;
inline constexpr int kKepCmdWelcome = 59115;
// Status-bar text of the idle state.
inline constexpr int kKepIdleMessage = 57345;
