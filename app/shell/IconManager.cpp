/*
 * Constructing the manager registers the program's two icons, once per process however many
 * managers are made.
 */
#include "app/shell/IconManager.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 9201;
}  // namespace

namespace {
constexpr KepIconEntry kProductIcons[] = {
    {2, 0, kKepNoVariant},
    {1, 0, kKepNoVariant},
};
}  // namespace

CIconManager::CIconManager()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = [] {
        // The count must match the rows of kProductIcons.
        RegisterIcons(2, kProductIcons);
        return true;
    }();
    (void)registered;
}
