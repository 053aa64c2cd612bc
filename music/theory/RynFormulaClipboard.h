#pragma once
#include <cstddef>
#include <string>

// The chord-type and scale-type clipboard formats ("CRynFormula.Chord", "CRynFormula.Scale").
// The application connects them to the system clipboard; until then, and after null, a store
// inside the process stands in.
struct RynFormulaClipboardAccess {
    bool (*put)(const std::string& text, bool chord);
    bool (*get)(std::string& text, bool chord);
    bool (*available)(bool chord);
};
void RynSetFormulaClipboardAccess(const RynFormulaClipboardAccess* access);

// Any program may put text under these formats: longer texts than a type can take are
// refused unread.
inline constexpr size_t kRynFormulaClipboardLimit = 512;

bool RynPutFormulaClipboardText(const std::string& text, bool chord);
// True when a chord type (chord set) or else a scale type (chord cleared) is on the clipboard.
bool RynGetFormulaClipboardKind(bool& chord);
// The text of the format RynGetFormulaClipboardKind finds; false without one or when too long.
bool RynGetFormulaClipboardText(std::string& text);
