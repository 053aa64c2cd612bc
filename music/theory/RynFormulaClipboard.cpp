/*
 * Puts one chord or scale type on the clipboard as text and reads it back. Copying hands the
 * formatted text over with its kind; pasting finds which kind is present, fetches the text within
 * a size limit and parses it. Both directions use the installed access table, or an in-process
 * store while none is installed.
 */
#include "music/theory/RynFormulaClipboard.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynFormula.h"

namespace {
constexpr uint16_t kFileId = 2350;

// Only the pointer is kept, so the table must outlive its installation.
const RynFormulaClipboardAccess* g_access = nullptr;
// Slot 1 is the chord format, slot 0 the scale format; a put leaves only one flag set.
std::string g_local[2];
bool g_hasLocal[2] = {false, false};
} // namespace

void RynSetFormulaClipboardAccess(const RynFormulaClipboardAccess* access)
{
    CVrxTraceScope trace(kFileId, 5);
    g_access = access;
}

bool RynPutFormulaClipboardText(const std::string& text, bool chord)
{
    CVrxTraceScope trace(kFileId, 6);
    if (g_access != nullptr)
        return g_access->put(text, chord);
    // Like the system clipboard, one format put replaces the other.
    g_hasLocal[0] = g_hasLocal[1] = false;
    g_local[chord ? 1 : 0] = text;
    g_hasLocal[chord ? 1 : 0] = true;
    return true;
}

static bool Available(bool chord)
{
    CVrxTraceScope trace(kFileId, 7);
    return g_access != nullptr ? g_access->available(chord) : g_hasLocal[chord ? 1 : 0];
}

bool RynGetFormulaClipboardKind(bool& chord)
{
    CVrxTraceScope trace(kFileId, 1);
    // Chord is tried first, so it wins when both formats are present.
    for (bool kind : {true, false}) {
        if (Available(kind)) {
            chord = kind;
            return true;
        }
    }
    return false;
}

bool RynGetFormulaClipboardText(std::string& text)
{
    CVrxTraceScope trace(kFileId, 2);
    text.clear();
    bool chord = false;
    if (!RynGetFormulaClipboardKind(chord))
        return false;
    // Read into a local string, so a failed or over-long read leaves the caller's text empty.
    std::string read;
    if (g_access != nullptr) {
        if (!g_access->get(read, chord))
            return false;
    } else {
        read = g_local[chord ? 1 : 0];
    }
    if (read.size() > kRynFormulaClipboardLimit)
        return false;
    text = read;
    return true;
}

bool CRynFormula::CopyToClipboard(int root) const
{
    CVrxTraceScope trace(kFileId, 3);
    return RynPutFormulaClipboardText(WriteClipboardText(root), IsChord());
}

bool CRynFormula::PasteFromClipboard(int& root)
{
    CVrxTraceScope trace(kFileId, 4);
    *this = CRynFormula();
    root = 0;
    bool chord = false;
    std::string text;
    if (!RynGetFormulaClipboardKind(chord) || !RynGetFormulaClipboardText(text))
        return false;
    CRynFormula read;
    int readRoot = 0;
    if (!read.ReadClipboardText(text, chord, readRoot))
        return false;
    *this = read;
    root = readRoot;
    return true;
}
