#include "framework/controls/KepCtrlColors.h"

#include "framework/drawing/KepColors.h"

namespace {
KepSchemeColorSource g_source = nullptr;
}  // namespace

KepColor KepCtrlStandardColor(int index) { return index >= 0 && index < 16 ? GetStandardColor(index) : 0; }

void KepSetSchemeColorSource(KepSchemeColorSource source) { g_source = source; }

KepColor KepCtrlSchemeColor(int element, uint16_t scheme) {
    if (g_source != nullptr)
        return g_source(element, scheme);
    return GetSchemeElementColor(static_cast<uint16_t>(element), scheme);
}
