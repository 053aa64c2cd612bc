/*
 * Answers colour queries, passing scheme elements to one program-wide function when it is set and
 * to the drawing library otherwise; setting null brings the library back.
 */
#include "framework/controls/KepCtrlColors.h"

#include "framework/drawing/KepColors.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1048;
}  // namespace

namespace {
KepSchemeColorSource g_source = nullptr;
}  // namespace

KepColor KepCtrlStandardColor(int index) {
    CVrxTraceScope trace(kFileId, 1);
    // Indexes outside 0 to 15, such as -1 or 16, give 0.
    return index >= 0 && index < 16 ? GetStandardColor(index) : 0;
}

void KepSetSchemeColorSource(KepSchemeColorSource source) {
    CVrxTraceScope trace(kFileId, 2);
    g_source = source;
}

KepColor KepCtrlSchemeColor(int element, uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 3);
    if (g_source != nullptr)
        return g_source(element, scheme);
    return GetSchemeElementColor(static_cast<uint16_t>(element), scheme);
}
