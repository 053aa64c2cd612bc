/*
 * Registers the layout items of groups 201 to 204, once per process, when the first object is
 * constructed.
 */
#include "music/settings/RynLayoutSettings.h"

#include "common/VrxTraceScope.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 2202;

constexpr uint32_t kHideTopBottom = kKepPlaceHide | kKepPlaceTop | kKepPlaceBottom;
constexpr uint32_t kLeftRight = kKepPlaceLeft | kKepPlaceRight;
constexpr uint32_t kTopBottom = kKepPlaceTop | kKepPlaceBottom;

// Packs both bounds into one word: Range(15, 30) is 0x001E000F. A low bound above 0xFFFF would
// spill into the high one.
constexpr uint32_t Range(uint32_t low, uint32_t high)
{
    return low | (high << 16);
}

// The last column depends on the kind: placement rows hold a mask of place flags, number rows a
// packed Range. Each item id is its group times 100 plus an index, as 20102 in group 201.
constexpr KepLayoutItemDef kMusicItems[] = {
    { 20100, 201, kKepLayoutPlacement, kKepPlaceTop, kHideTopBottom },
    { 20101, 201, kKepLayoutPlacement, kKepPlaceLeft, kLeftRight },
    { 20102, 201, kKepLayoutNumber, 20, Range(15, 30) },
    { 20103, 201, kKepLayoutPlacement, kKepPlaceTop, kTopBottom },
    { 20200, 202, kKepLayoutPlacement, kKepPlaceTop, kHideTopBottom },
    { 20201, 202, kKepLayoutPlacement, kKepPlaceTop, kTopBottom },
    { 20202, 202, kKepLayoutNumber, 35, Range(20, 60) },
    { 20203, 202, kKepLayoutPlacement, kKepPlaceTop, kHideTopBottom },
    { 20204, 202, kKepLayoutPlacement, kKepPlaceLeft, kLeftRight },
    { 20205, 202, kKepLayoutNumber, 50, Range(40, 60) },
    { 20300, 203, kKepLayoutPlacement, kKepPlaceTop, kHideTopBottom },
    { 20301, 203, kKepLayoutPlacement, kKepPlaceBottom, kHideTopBottom },
    { 20400, 204, kKepLayoutPlacement, kKepPlaceTop, kHideTopBottom },
};
} // namespace

CRynLayoutSettings::CRynLayoutSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterItemDefs(int(std::size(kMusicItems)), kMusicItems), true);
    (void)registered;
}
