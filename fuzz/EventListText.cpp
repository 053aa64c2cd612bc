// Event-list and event-state texts come from song files and the clipboard: any bytes
// must be refused or read without a crash, and whatever reads must write back a text
// that reads to the same events.
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepEventKindMap.h"
#include "framework/foundation/KepEventState.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool shared = [] {
        KepShareEventKindMap();
        return true;
    }();
    (void)shared;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CKepEventArray list;
    if (list.FromText(text)) {
        std::string written;
        list.ToText(written);
        CKepEventArray again;
        std::string rewritten;
        if (!again.FromText(written) || (again.ToText(rewritten), rewritten != written))
            std::abort();
    }
    CKepEventState state;
    if (state.FromText(text)) {
        std::string written;
        state.ToText(written);
        CKepEventState again;
        if (!again.FromText(written) || !again.IsEqual(state))
            std::abort();
    }
    return 0;
}
