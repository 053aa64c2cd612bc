#include "app/shell/SplashScreen.h"

#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 9229;
}  // namespace

namespace {

struct ItemRect {
    int item;
    KepRect rect;
};

// The system line reaches across the window: this system's names are longer than the
// 185 pixels once given to it.
constexpr ItemRect kItems[] = {
    {0, {0, 0, 400, 300}},     {1, {305, 255, 380, 282}}, {2, {345, 55, 397, 75}},  {3, {15, 85, 208, 130}},
    {5, {15, 144, 310, 159}}, {6, {15, 165, 265, 180}},  {7, {15, 177, 245, 197}}, {8, {15, 198, 385, 213}},
};

} // namespace

bool CSplashScreen::GetLineText(std::string& text, int line) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (line != 7)
        return false;
    // The address without its scheme ("https://" as well as "http://").
    text = VrxGetWebBase(false);
    if (const size_t scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    return true;
}

KepRect CSplashScreen::GetItemRect(bool, int item) const
{
    CVrxTraceScope trace(kFileId, 2);
    for (const ItemRect& entry : kItems)
        if (entry.item == item)
            return entry.rect;
    return {};
}

KepSplashLineStyle CSplashScreen::GetLineStyle(int line) const
{
    CVrxTraceScope trace(kFileId, 3);
    KepSplashLineStyle style = CKepSplashScreen::GetLineStyle(line);
    if (line == 2 || (line >= 5 && line <= 8))
        style.format = 0;
    return style;
}
