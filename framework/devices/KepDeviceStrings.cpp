/*
 * Looks up device texts by id and caches each one found, under a lock, so that the pointer handed
 * out stays valid.
 */
#include "framework/devices/KepDeviceStrings.h"

#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <map>
#include <mutex>
#include <string>

namespace {
constexpr uint16_t kFileId = 1125;
}  // namespace

const char* KepDeviceString(int stringId)
{
    CVrxTraceScope trace(kFileId, 1);
    // Texts live as long as the program: the callers keep the pointer.
    static std::mutex lock;
    // Map nodes do not move when others are added, so earlier pointers survive later lookups.
    static std::map<int, std::string> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(stringId);
    if (it == cache.end()) {
        std::string text;
        // A failed lookup is not cached and is tried again next time.
        if (stringId < 0 || !KepFindString(uint32_t(stringId), text))
            return nullptr;
        it = cache.emplace(stringId, std::move(text)).first;
    }
    return it->second.c_str();
}
