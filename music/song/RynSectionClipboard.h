#pragma once
#include "music/events/SegmentClipboard.h"

#include <cstdint>
#include <string>

// The clipboard under the section format ("CRynSection"). The window layer installs the
// system clipboard's access; until then a store inside the process serves.
void RynSetSectionClipboardAccess(const RynClipboardAccess* access);
bool RynPutSectionClipboardText(const std::string& text);
bool IsSectionClipboardAvailable();
bool GetSectionClipboardText(std::string& text);
void RynClearSectionClipboard();
