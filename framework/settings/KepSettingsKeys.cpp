/*
 * Builds and parses the text keys of numbered map entries; an id written by KepItemKey reads back
 * unchanged through KepParseItemKey.
 */
#include "framework/settings/KepSettingsKeys.h"

#include "common/VrxUtility.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1079;
}  // namespace

std::string KepItemKey(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 1);
    return "Item" + std::to_string(id);
}

bool KepParseItemKey(std::string_view key, uint16_t& id)
{
    CVrxTraceScope trace(kFileId, 2);
    id = 0;
    if (key.substr(0, 4) != "Item")
        return false;
    // The scan reads an unsigned short: the value wraps to 16 bits, a sign is not a digit.
    const std::string_view rest = key.substr(4);
    // Blanks before the number are allowed: "Item 7" gives 7.
    size_t at = 0;
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
        ++at;
    if (at == rest.size() || rest[at] < '0' || rest[at] > '9')
        return false;
    uint32_t value = 0;
    for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; ++at)
        value = value * 10 + uint32_t(rest[at] - '0');
    // Only the low 16 bits stay, so "Item65537" gives 1. Text after the digits is ignored:
    // "Item12x" gives 12.
    id = uint16_t(value);
    return true;
}

std::string KepNumberedKey(std::string_view prefix, int n)
{
    CVrxTraceScope trace(kFileId, 3);
    return std::string(prefix) + std::to_string(n);
}
