/*
 * Registers the product's layout items and their names, the first time an object finds the item
 * list empty.
 */
#include "app/product/LayoutSettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9207;
// The items' names, "|" between them, in the order below.
constexpr uint32_t kNames = 26649;

// The names are matched by position, so a change here needs the same change in string 26649.
constexpr uint16_t kOrder[] = { 20100, 20101, 20102, 20103, 20200, 20201, 20202, 20203, 20204, 20205, 20300, 20301, 20400,
    10100, 10101, 10102 };
} // namespace

CLayoutSettings::CLayoutSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    if (GetItemCount() == 0)
        CKepLayoutSettings::RegisterItemOrder(int(std::size(kOrder)), kOrder, KepLoadString(kNames).c_str());
}
