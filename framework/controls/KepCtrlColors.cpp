#include "framework/controls/KepCtrlColors.h"

namespace {
constexpr KepColor kStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
KepSchemeColorSource g_source = nullptr;

// The classic system colours the Standard scheme is made of.
constexpr KepColor kBtnFace = 0xC0C0C0;
constexpr KepColor kBtnShadow = 0x808080;
constexpr KepColor kBtnHighlight = 0xFFFFFF;
constexpr KepColor kDkShadow = 0x404040;
constexpr KepColor k3dLight = 0xDFDFDF;
constexpr KepColor kGrayText = 0x808080;
constexpr KepColor kHighlight = 0x800000;

KepColor Classic(int element) {
    switch (element) {
    case 3: case 8: case 17: case 24: return kBtnFace;
    case 4: case 7: case 19: case 21: case 28: return kBtnShadow;
    case 5: case 22: case 27: return kBtnHighlight;
    case 6: return 0x000000;
    case 9: return 0xFFFFFF;
    case 12: return kHighlight;
    case 26: case 33: return kDkShadow;
    case 29: return k3dLight;
    case 30: return kGrayText;
    default: return element >= 1 && element <= 25 ? kBtnFace : 0x000000;
    }
}
}  // namespace

KepColor KepCtrlStandardColor(int index) { return index >= 0 && index < 16 ? kStandard[index] : 0; }

void KepSetSchemeColorSource(KepSchemeColorSource source) { g_source = source; }

KepColor KepCtrlSchemeColor(int element, uint16_t scheme) {
    if (g_source != nullptr)
        return g_source(element, scheme);
    return Classic(element);
}
