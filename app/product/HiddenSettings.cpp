#include "app/product/HiddenSettings.h"

#include "common/VrxTraceScope.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9206;

// Item 104 has no definition in any layer, so it is not listed: a listed item without a
// definition could be neither reset nor saved.
constexpr uint16_t kItemOrder[] = { 101, 102, 103, 107, 108, 109, 110, 111, 201, 202, 203, 204, 205, 206, 207, 208, 209,
    210, 211, 212, 213, 214, 215, 216, 0 };
} // namespace

CHiddenSettings::CHiddenSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    if (!Registry().HasOrder())
        CKepHiddenSettings::RegisterItemOrder(int(std::size(kItemOrder)), kItemOrder);
}
