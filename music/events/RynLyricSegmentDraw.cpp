/*
 * Draws the texts of a lyric cell, its own or the repeated content, each in the tick range of its
 * event and in a font chosen to suit that width.
 */
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepCompressFonts.h"
#include "music/events/RynCellPreview.h"
#include "music/events/RynLyricSegment.h"

namespace {
constexpr uint16_t kFileId = 2048;
}  // namespace

void CRynLyricSegment::DrawPreview(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 60);
    const CRynSegment* source = this;
    KepColor color = context.ownColor;
    if (GetFillMode() == kFillRepeat) {
        source = context.content;
        color = context.repeatColor;
    } else if (GetFillMode() != kFillEvents) {
        // Lyric cells know only the two fill modes above; another one is reported and nothing is
        // drawn.
        AssertFail(622);
        return;
    }
    if (source == nullptr || source->GetCount() == 0) return;
    KepDC& dc = *context.dc;
    RynPreviewScope scope(context);
    const KepRect& clip = scope.Clip();
    // One series for the process, remade only when the font or the height changes.
    static CKepCompressFonts fonts(8);
    // The font height is 95 percent of the clip height, rounded to the nearest whole number: a
    // clip of 40 gives 38.
    fonts.CreateFonts(dc, context.font, MulDiv(clip.Height(), 19, 20));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    RynForEachTiled(context, *this, *source, [&](const CRynSegmentEvent& event, int32_t tick) {
        if (event.GetAttachedKernel()->GetType() != RYN_SEG_TEXT) return;
        int32_t x1 = 0, x2 = 0;
        RynEventExtent(context, GetLength(), tick, event.GetDuration(), x1, x2);
        // Lyrics are drawn as they stand: no markup, no mnemonic prefixes.
        const std::string text = event.GetAttachedKernel()->GetDataString();
        // The font must be selected before DrawText, which uses the one current in the device
        // context.
        fonts.SelectFittingFont(dc, x2 - x1, text);
        KepRect box{x1, clip.top, x2, clip.bottom};
        dc.DrawText(text, box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    });
}
