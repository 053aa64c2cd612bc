/*
 * Registers the product's footer items once per process, however many page groups are created.
 */
#include "app/product/PageSettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include <iterator>
#include <mutex>

namespace {
constexpr uint16_t kFileId = 9208;
// The footer items' names, "|" between them.
constexpr uint32_t kFooterNames = 26633;

std::once_flag g_footers;
} // namespace

CPageSettings::CPageSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    std::call_once(g_footers, [] {
        // Ids, masks and the names in string 26633 go together by position, so all three must
        // change together.
        static constexpr uint16_t kIds[] = { 101, 201, 202, 102, 103, 104 };
        static constexpr uint32_t kMasks[] = { 0x71, 0x70, 0x70, 0x71, 0x70, 0x70 };
        RegisterFooterItems(int(std::size(kIds)), kIds, kMasks, KepLoadString(kFooterNames).c_str());
    });
}
