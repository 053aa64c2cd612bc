/*
 * Finds compiled-in strings and resources by number, mostly by binary search, which relies on the
 * generated tables being sorted. Strings are copied out, while KepFindResource returns a view of
 * the table's own bytes. The loading functions turn a miss into an empty text, so KepFindString
 * and KepHasResource are the ones that tell missing from empty.
 */
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <cstring>

#include "platform/resources/KepResourceData.h"

bool KepFindString(uint32_t id, std::string& text) {
    size_t count = 0;
    const KepStringEntry* table = KepStringTableData(count);
    const KepStringEntry* end = table + count;
    const KepStringEntry* found =
        std::lower_bound(table, end, id, [](const KepStringEntry& entry, uint32_t key) { return entry.id < key; });
    // The search stops at the first id not below the wanted one: among 10, 20 and 30, asking for
    // 15 lands on 20, so the id must be compared.
    if (found == end || found->id != id) return false;
    text.assign(reinterpret_cast<const char*>(found->text), found->size);
    return true;
}

std::string KepLoadString(uint32_t id) {
    std::string text;
    KepFindString(id, text);
    return text;
}

std::string_view KepFindResource(std::string_view type, uint32_t id) {
    size_t count = 0;
    const KepResourceEntry* table = KepResourceTableData(count);
    const KepResourceEntry* end = table + count;
    // Must match the table's order, type before number: HTML 5 comes before RCDATA 2.
    auto less = [](const KepResourceEntry& entry, const std::pair<std::string_view, uint32_t>& key) {
        int order = std::string_view(entry.type).compare(key.first);
        return order < 0 || (order == 0 && entry.id < key.second);
    };
    const KepResourceEntry* found = std::lower_bound(table, end, std::make_pair(type, id), less);
    if (found == end || std::string_view(found->type) != type || found->id != id) return {};
    return std::string_view(reinterpret_cast<const char*>(found->bytes), found->size);
}

bool KepHasResource(std::string_view type, uint32_t id) {
    size_t count = 0;
    const KepResourceEntry* table = KepResourceTableData(count);
    // Looks through the rows one by one, so an empty resource counts as present.
    return std::any_of(table, table + count,
                       [&](const KepResourceEntry& entry) { return entry.id == id && type == entry.type; });
}

std::string KepLoadResourceText(std::string_view type, uint32_t id) { return std::string(KepFindResource(type, id)); }

std::string KepLoadResourceText(int type, uint32_t id) {
    switch (type) {
    case RT_RCDATA: return KepLoadResourceText("RCDATA", id);
    case RT_HTML: return KepLoadResourceText("HTML", id);
    // Other type numbers give the same empty text as a missing resource.
    default: return {};
    }
}

std::string KepLoadHtmlResource(uint32_t id) { return KepLoadResourceText(RT_HTML, id); }
