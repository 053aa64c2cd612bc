#include "music/events/SegmentEventNames.h"

#include <string_view>

#include "common/VrxTraceScope.h"
#include "music/events/SegmentEventKinds.h"

namespace {
constexpr uint16_t kFileId = 2025;

struct NameList {
    uint32_t stringId;
    std::string_view items; // "|"-separated
};

constexpr NameList kNameLists[] = {
    {10295, "Note|Note Roll|Dynamic Note|Slide Note|Vibrato Note|Bend Note|Sustain Note"},
    {10286, "Chord|Strum Chord|Slide Chord|Vibrato Chord|Bend Chord|Human Chord|Sustain Chord"},
    {10288, "Drum Beat|Drum Roll"},
    {10430, "Text"},
};

std::string_view ListItem(std::string_view list, uint32_t index)
{
    CVrxTraceScope trace(kFileId, 2);
    for (uint32_t i = 0; i < index; ++i) {
        const size_t bar = list.find('|');
        if (bar == std::string_view::npos)
            return {};
        list.remove_prefix(bar + 1);
    }
    return list.substr(0, list.find('|'));
}
} // namespace

std::string GetSegmentKindName(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 1);
    uint32_t stringId = 0;
    uint32_t index = 0;
    if (!GetKindNameRef(kind, stringId, index))
        return {};
    for (const NameList& list : kNameLists) {
        if (list.stringId == stringId)
            return std::string(ListItem(list.items, index));
    }
    return {};
}
