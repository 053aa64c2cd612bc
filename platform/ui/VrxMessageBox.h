#pragma once
#include "platform/ui/UiDefs.h"

#include <QIcon>

#include <cstdint>
#include <string>

class QWidget;

// The program's own message box: an optional icon, the message's first sentence in bold
// as a heading, the rest below it, an optional check box and one to three buttons with
// accelerator letters. One box at a time. Texts are Windows-1252.

// Style bits: the button set in bits 0-3, the icon in bits 4-7, the default button in
// bits 8-11, mnemonic underlines in the heading with MB_HEADINGMNEMONIC.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_MERGEREPLACECANCEL = 0x8;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
// Without owner, modal to the whole program, and shown also while another box is open (the
// fault report, which must reach the user before the program ends).
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_HEADINGMNEMONIC = 0x1000000;
inline constexpr int IDMERGE = 16;
inline constexpr int IDREPLACE = 17;

struct VrxMessageBoxRequest {
    QWidget* owner = nullptr;
    std::string text;
    uint32_t style = MB_OK;
    QIcon icon;              // used as given; VrxMessageBox takes it from the style's bits
    std::string caption;     // empty: "Message Box"
    std::string face;        // empty: "MS Sans Serif"
    std::string checkText;   // empty: no check box
    bool* checkState = nullptr;  // read on entry, written back after the box closes
};

// Shows the box and answers the result code of the button pressed; 0 while another box
// is open (unless this one is MB_SYSTEMMODAL), or for Escape where the second position holds
// no button.
int VrxMessageBoxEx(const VrxMessageBoxRequest& request);
// The same with the icon named by the style's icon bits, which are then cleared.
int VrxMessageBox(VrxMessageBoxRequest request);
bool VrxIsMessageBoxOpen();

// The answer to a box that cannot be shown now (another box is open, or boxes are being
// collected): Cancel where the set has it, else the button the style makes the default;
// OK for a plain OK box.
int VrxUnshownAnswer(uint32_t style);

// The heading split: the text cut after its first "? " or ". " with a blank line inserted;
// unchanged when a blank line comes first or neither occurs.
std::string VrxSplitFirstSentence(const std::string& text);

// The parts of a message as the box lays them out: the heading (empty for none) and the
// body, carriage returns removed.
struct VrxMessageParts {
    std::string heading;
    std::string body;
    bool hasHeading = false;
};
VrxMessageParts VrxSplitMessage(const std::string& text);
