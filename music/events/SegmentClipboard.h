#pragma once
#include <string>

// The clipboard under the segment format ("CRynSegment"). The window layer installs the
// system clipboard's access; until it does, a store inside the process serves, so that
// copy and paste between segments work without a display.
struct RynClipboardAccess {
    bool (*put)(const std::string& text);
    bool (*get)(std::string& text);
    bool (*available)();
};

// Null returns to the store inside the process.
void RynSetSegmentClipboardAccess(const RynClipboardAccess* access);
bool RynPutSegmentClipboardText(const std::string& text);
// False when the clipboard holds no text of the segment format.
bool RynGetSegmentClipboardText(std::string& text);
bool RynIsSegmentClipboardText();
// Empties the store inside the process.
void RynClearSegmentClipboard();
