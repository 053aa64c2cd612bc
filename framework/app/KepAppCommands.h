#pragma once

// Command ids of the application's own commands.
inline constexpr int kKepCmdFileNew = 57600;
inline constexpr int kKepCmdFileOpen = 57601;
inline constexpr int kKepCmdFileClose = 57602;
inline constexpr int kKepCmdFileSave = 57603;
inline constexpr int kKepCmdFileSaveAs = 57604;
inline constexpr int kKepCmdFilePrint = 57607;
inline constexpr int kKepCmdFilePrintPreview = 57609;
inline constexpr int kKepCmdFileMruFirst = 57616;
inline constexpr int kKepCmdFileMruLast = 57631;
inline constexpr int kKepCmdAppAbout = 57664;
inline constexpr int kKepCmdAppExit = 57665;
inline constexpr int kKepCmdButtonBar = 59392;
inline constexpr int kKepCmdStatusBar = 59393;
// The Help menu's range of the application: activation, the sound and helper windows, About,
// configuration reset and the welcome box.
inline constexpr int kKepCmdHelpMenuFirst = 59104;
inline constexpr int kKepCmdHelpMenuLast = 59135;
inline constexpr int kKepCmdAppActivated = 59105;
inline constexpr int kKepCmdAppDeactivated = 59106;
inline constexpr int kKepCmdHelpSoundWindow = 59108;
inline constexpr int kKepCmdHelpHelperWindow = 59109;
inline constexpr int kKepCmdHelpAbout = 59111;
inline constexpr int kKepCmdHelpReset = 59114;
inline constexpr int kKepCmdWelcome = 59115;
inline constexpr int kKepCmdCheckForUpdates = 58536;
// General items of the application's questions: the sound question at start-up, the version check.
inline constexpr int kKepItemSoundQuestion = 103;
inline constexpr int kKepItemVersionCheck = 110;
// The idle command-state update sent to the main window and its children.
inline constexpr unsigned kKepWmIdleUpdateCmdUI = 0x0363;
// Status-bar text of the idle state.
inline constexpr int kKepIdleMessage = 57345;
