/*
 * Routes segment text to the installed access functions or, without them, to a string held in the
 * process. The pointer is tested on each call, so a switch takes effect at once, and no text moves
 * between the two.
 */
#include "music/events/SegmentClipboard.h"

#include "common/VrxTraceScope.h"

#include <optional>

namespace {
constexpr uint16_t kFileId = 2042;

// Only the pointer is kept, so the installed object must outlive its use here.
const RynClipboardAccess* g_access = nullptr;
// Having no value differs from holding an empty string, which still counts as available.
std::optional<std::string> g_store;
}  // namespace

void RynSetSegmentClipboardAccess(const RynClipboardAccess* access) {
    CVrxTraceScope trace(kFileId, 1);
    g_access = access;
}

bool RynPutSegmentClipboardText(const std::string& text) {
    CVrxTraceScope trace(kFileId, 2);
    if (g_access != nullptr)
        return g_access->put(text);
    g_store = text;
    return true;
}

bool RynGetSegmentClipboardText(std::string& text) {
    CVrxTraceScope trace(kFileId, 3);
    if (g_access != nullptr)
        return g_access->get(text);
    if (!g_store)
        return false;
    // The system clipboard hands text up to its first NUL.
    text = g_store->substr(0, g_store->find('\0'));
    return true;
}

bool RynIsSegmentClipboardText() {
    CVrxTraceScope trace(kFileId, 4);
    if (g_access != nullptr)
        return g_access->available();
    return g_store.has_value();
}

void RynClearSegmentClipboard() {
    CVrxTraceScope trace(kFileId, 5);
    g_store.reset();
}
