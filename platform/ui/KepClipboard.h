#pragma once
#include <cstdint>
#include <string>

// The system clipboard under the program's registered text formats. A format is known by
// name in every process ("CRynSection", "CRynSegment", "CRynFormula.Chord",
// "CRynFormula.Scale") and travels as a MIME type of its own, so that text copied in one
// process pastes in another. Texts are Windows-1252 bytes, read back up to their first NUL.
// Without a running GUI application every call fails quietly.

// The process's id of a named format (0xC000 and above, the same for the same name);
// 0 for an empty name.
uint32_t VrxRegisterClipboardFormat(const std::string& name);
// The MIME type a format id travels under; empty for an unknown id.
std::string VrxClipboardMimeType(uint32_t format);
bool VrxSetClipboardText(const std::string& text, uint32_t format);
bool VrxIsClipboardFormat(uint32_t format);
bool VrxGetClipboardText(std::string& text, uint32_t format);
