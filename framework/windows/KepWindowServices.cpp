#include "framework/windows/KepWindowServices.h"

#include "platform/resources/KepResources.h"

KepWindowServices& KepGetWindowServices() {
    static KepWindowServices services;
    return services;
}

uint32_t KepGetHelpTopic(uint32_t dialogId, uint16_t helpContext) {
    const auto& services = KepGetWindowServices();
    return services.getHelpTopic ? services.getHelpTopic(dialogId, helpContext) : 0;
}

std::string KepLoadStringOr(uint32_t id, const char* fallback) {
    const auto& services = KepGetWindowServices();
    if (services.loadString) {
        std::string text = services.loadString(id);
        if (!text.empty())
            return text;
    }
    std::string text;
    if (KepFindString(id, text) && !text.empty())
        return text;
    return fallback;
}
