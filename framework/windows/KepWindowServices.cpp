/*
 * Holds the one set of application callbacks that the framework's windows share, and wraps two of
 * them with defaults.
 */
#include "framework/windows/KepWindowServices.h"

#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1117;
}  // namespace

KepWindowServices& KepGetWindowServices() {
    CVrxTraceScope trace(kFileId, 1);
    // Created on the first call, so it can be filled in whatever order other static objects are
    // built.
    static KepWindowServices services;
    return services;
}

uint32_t KepGetHelpTopic(uint32_t dialogId, uint16_t helpContext) {
    CVrxTraceScope trace(kFileId, 2);
    const auto& services = KepGetWindowServices();
    return services.getHelpTopic ? services.getHelpTopic(dialogId, helpContext) : 0;
}

std::string KepLoadStringOr(uint32_t id, const char* fallback) {
    CVrxTraceScope trace(kFileId, 3);
    const auto& services = KepGetWindowServices();
    if (services.loadString) {
        std::string text = services.loadString(id);
        // An empty answer means unknown and falls through to the compiled-in table.
        if (!text.empty())
            return text;
    }
    std::string text;
    if (KepFindString(id, text) && !text.empty())
        return text;
    // Becomes a std::string, so fallback must not be null.
    return fallback;
}
