/*
 * Draws and measures the text label of a scale cell. Drawing and measuring take the name from
 * GetLabelName and the font from RynSetScaleFont at four fifths of the height, so the measured
 * width fits the drawn text as long as both use the same proportions.
 */
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellPreview.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynFormulaSettings.h"

namespace {
constexpr uint16_t kFileId = 2047;

}  // namespace

// Remembers the last font made and builds a new one only when the base or the height differs. The
// answer refers to the shared static font, so a later call with other arguments changes it.
const KepLogFont& RynSetScaleFont(const KepLogFont& base, int32_t height) {
    CVrxTraceScope trace(kFileId, 63);
    static KepLogFont made;
    static KepLogFont madeFrom;
    static int32_t madeHeight = 0;
    static bool any = false;
    // Without the any flag, a first call with height 0 and a default base would match the initial
    // values and return a font that was never made.
    if (!any || madeHeight != height || !(madeFrom == base)) {
        madeFrom = base;
        madeHeight = height;
        made = RynLabelFont(base, height, FW_NORMAL);
        any = true;
    }
    return made;
}

void CRynScaleSegment::DrawPreview(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 60);
    const CRynScaleSegment* scale = this;
    KepColor color = context.ownColor;
    if (GetFillMode() == kFillRepeat) {
        // The cast gives null for missing content and for content of another class, and both then
        // draw nothing.
        scale = dynamic_cast<const CRynScaleSegment*>(context.content);
        color = context.repeatColor;
    } else if (GetFillMode() != kFillEvents) {
        AssertFail(621);
        return;
    }
    if (scale == nullptr || scale->GetCount() == 0) return;
    KepDC& dc = *context.dc;
    RynPreviewScope scope(context);
    const KepRect& clip = scope.Clip();
    const int32_t height = context.run.Height();
    if (context.formulas == nullptr) return;
    const std::string name = scale->GetLabelName(*context.formulas, context.namingB);
    const int32_t x = context.segment.left + MulDiv(height, 3, 10);
    // The font must be selected before the text is measured, because the width decides whether the
    // label touches the clip area at all.
    dc.SelectFont(RynSetScaleFont(context.font, MulDiv(height, 4, 5)));
    const int32_t width = dc.GetTextExtent(name).cx;
    if (name.empty() || clip.left >= x + width || x >= clip.right) return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    KepRect box{x, context.run.top, x + width, context.run.bottom};
    dc.DrawText(name, box, kRynLabelFormat);
}

int32_t CRynScaleSegment::MeasureLabel(const RynCellDrawRequest& request) const {
    CVrxTraceScope trace(kFileId, 61);
    if (GetFillMode() != kFillEvents || GetCount() == 0 || request.dc == nullptr || request.cells == nullptr ||
        request.cells->GetCount() == 0 || request.formulas == nullptr)
        return 0;
    KepDC& dc = *request.dc;
    const int32_t height = request.cells->GetAt(0).Height();
    KepLogFont previous = dc.SelectFont(RynSetScaleFont(request.font, MulDiv(height, 4, 5)));
    // Half the height covers the margins: at height 20 the text starts 6 pixels in, which leaves 4
    // of the 10 on the right.
    int32_t width = height / 2 + dc.GetTextExtent(GetLabelName(*request.formulas, request.namingB)).cx;
    dc.SelectFont(previous);
    return width;
}

// A repeat cell holds no events of its own, so its label is empty here.
std::string CRynScaleSegment::GetLabel(const RynCellDrawRequest& request) const {
    CVrxTraceScope trace(kFileId, 62);
    return request.formulas == nullptr ? std::string() : GetLabelName(*request.formulas, request.namingB);
}
