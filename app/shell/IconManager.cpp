#include "app/shell/IconManager.h"

namespace {
constexpr KepIconEntry kProductIcons[] = {
    {2, 0, kKepNoVariant},
    {1, 0, kKepNoVariant},
};
}  // namespace

CIconManager::CIconManager()
{
    static const bool registered = [] {
        RegisterIcons(2, kProductIcons);
        return true;
    }();
    (void)registered;
}
