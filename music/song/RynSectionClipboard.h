#pragma once
#include "music/events/SegmentClipboard.h"

#include <cstdint>
#include <string>

class CRynSegmentArray;

// The clipboard under the section format ("CRynSection"). The window layer installs the
// system clipboard's access; until then a store inside the process serves.
void RynSetSectionClipboardAccess(const RynClipboardAccess* access);
bool RynPutSectionClipboardText(const std::string& text);
bool IsSectionClipboardAvailable();
bool GetSectionClipboardText(std::string& text);
void RynClearSectionClipboard();

// The cell lines of one track over [first, end): each cell cut to the range, its segment
// text, and for a repeat or autostyle cell a second line with what it sounds.
void RynGetTrackText(std::string& text, const CRynSegmentArray& array, int32_t first, int32_t end,
                     const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles);
