/*
 * Answers queries about images from one constant table. Counting, indexing and describing use the
 * table alone, while the context lookup and the existence test also require an IMAGE resource, so
 * a listed id can still be refused there. The order of the table's rows is the index order within
 * a kind.
 */
#include "platform/vrimage/Vrimage.h"

#include "platform/resources/KepResources.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct ImageEntry {
    uint16_t id;
    int kind;
    uint16_t context; // 0: the default of no context
    const char* description;
};

// Contexts: 1 the panels, 2 the topic pages, 3 the song grid, 4 the staff.
constexpr ImageEntry kImages[] = {
    {1001, 1, 1, "Brushed Steel"},
    {1002, 1, 2, "Parchment"},
    {1003, 1, 3, "White Paper"},
    {1004, 1, 4, "Manuscript"},
    {1005, 0, 0, "Linen"},
    {1006, 0, 0, "Blue Marble"},
    {1007, 0, 0, "Green Felt"},
};

const ImageEntry* Find(uint16_t imageId)
{
    const auto found = std::find_if(std::begin(kImages), std::end(kImages),
                                    [imageId](const ImageEntry& entry) { return entry.id == imageId; });
    return found != std::end(kImages) ? found : nullptr;
}

} // namespace

int Vri_GetCount(int kind)
{
    return static_cast<int>(
        std::count_if(std::begin(kImages), std::end(kImages), [kind](const ImageEntry& entry) { return entry.kind == kind; }));
}

uint16_t Vri_GetImageID(int kind, int index)
{
    if (index < 0)
        return 0;
    for (const ImageEntry& entry : kImages) {
        // The index counts down on rows of the wanted kind only: for kind 0 and index 1, row 1005
        // lowers it to 0 and 1006 is returned.
        if (entry.kind == kind && index-- == 0)
            return entry.id;
    }
    return 0;
}

bool Vri_GetDescription(uint16_t imageId, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return false;
    buffer[0] = '\0';
    const ImageEntry* entry = Find(imageId);
    if (entry == nullptr)
        return false;
    // One byte is kept for the terminator: with size 6, "Parchment" becomes "Parch".
    const size_t length = std::min(std::strlen(entry->description), static_cast<size_t>(size - 1));
    std::memcpy(buffer, entry->description, length);
    buffer[length] = '\0';
    return true;
}

uint16_t Vri_GetContextImageID(int kind, uint16_t context)
{
    // Context 0 marks rows that are no default; without this test kind 0 could answer 1005.
    if (context == 0)
        return 0;
    for (const ImageEntry& entry : kImages) {
        if (entry.kind == kind && entry.context == context && KepHasResource("IMAGE", entry.id))
            return entry.id;
    }
    return 0;
}

int Vri_IsExistImageID(uint16_t imageId)
{
    return imageId != 0 && Find(imageId) != nullptr && KepHasResource("IMAGE", imageId) ? 1 : 0;
}
