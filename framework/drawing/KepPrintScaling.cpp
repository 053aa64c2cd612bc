/*
 * Turns a print element's size step, alignment and style into scaled heights, text anchors and
 * fonts; the alignment functions test only the sign of their value.
 */
#include "framework/drawing/KepPrintScaling.h"

#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1073;
}  // namespace

int32_t KepScaleBySizeStep(int32_t value, int step, int percent)
{
    CVrxTraceScope trace(kFileId, 1);
    // Whole division, so 25 percent gives a half step of 12. For a value of 200 and 50 percent,
    // steps -2 to 2 yield 133, 160, 200, 250 and 300.
    const int half = percent / 2;
    switch (step) {
    case -2: return MulDiv(value, 100, 100 + percent);
    case -1: return MulDiv(value, 100, 100 + half);
    case 1: return MulDiv(value, 100 + half, 100);
    case 2: return MulDiv(value, 100 + percent, 100);
    default: return value;
    }
}

uint32_t KepTextAlignOf(int alignment)
{
    CVrxTraceScope trace(kFileId, 2);
    return alignment < 0 ? TA_LEFT : alignment > 0 ? TA_RIGHT : TA_CENTER;
}

int32_t KepAnchorX(int alignment, int32_t left, int32_t right)
{
    CVrxTraceScope trace(kFileId, 3);
    return alignment < 0 ? left : alignment > 0 ? right : (left + right) / 2;
}

KepLogFont KepPrintLogFont(const std::string& face, bool bold, bool italic)
{
    CVrxTraceScope trace(kFileId, 4);
    KepLogFont font;
    font.charSet = DEFAULT_CHARSET;
    font.weight = bold ? FW_BOLD : FW_NORMAL;
    font.italic = italic ? 1 : 0;
    font.faceName = face;
    return font;
}
