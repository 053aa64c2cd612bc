/*
 * Turns a chord cell into a text label and draws, measures or returns it. The three public methods
 * get their text from MakeLabel, so they agree on the wording. Drawing and measuring also share
 * one cached pair of fonts, normal for prefix and suffix and bold for the name. A repeat cell
 * draws the chord handed over in the context but measures as 0.
 */
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellPreview.h"
#include "music/events/RynChordSegment.h"
#include "music/theory/RynFormulaSettings.h"

namespace {
// The number is shared with RynChordSegment.cpp. The function numbers 60 to 64 here and 1 to 26
// there keep the pairs distinct.
constexpr uint16_t kFileId = 2046;


// The pieces stay apart because the name is measured and drawn in another font than its
// neighbours.
struct ChordLabel {
    std::string prefix, name, suffix;
};

ChordLabel MakeLabel(const CRynChordSegment& chord, const CRynFormulaSettings* formulas, uint16_t preference,
                     uint16_t optionA, uint32_t optionC) {
    CVrxTraceScope trace(kFileId, 62);
    // Without a set of chord types there is nothing to name the chord by.
    if (formulas == nullptr) return {};
    return {chord.GetLabelPrefix(), chord.GetLabelName(*formulas, preference),
            chord.GetLabelSuffix(*formulas, preference, optionA, optionC)};
}
}  // namespace

const RynChordFonts& RynSetChordFonts(const KepLogFont& base, int32_t height) {
    CVrxTraceScope trace(kFileId, 64);
    static RynChordFonts fonts;
    // The flag forces the first build even if the request happens to equal the default-constructed
    // values.
    static bool made = false;
    if (!made || fonts.height != height || !(fonts.base == base)) {
        fonts.base = base;
        fonts.height = height;
        fonts.normal = RynLabelFont(base, height, FW_NORMAL);
        fonts.bold = RynLabelFont(base, height, FW_BOLD);
        made = true;
    }
    // The reference leads to the one shared set, so a later call with another font or height
    // changes what earlier callers see through it.
    return fonts;
}

void CRynChordSegment::DrawPreview(const RynCellRunContext& context) const {
    CVrxTraceScope trace(kFileId, 60);
    const CRynChordSegment* chord = this;
    KepColor color = context.ownColor;
    if (GetFillMode() == kFillRepeat) {
        // The cast gives null when there is no content or it is another kind of segment, and
        // nothing is drawn then.
        chord = dynamic_cast<const CRynChordSegment*>(context.content);
        color = context.repeatColor;
    } else if (GetFillMode() != kFillEvents) {
        AssertFail(620);
        return;
    }
    if (chord == nullptr || chord->GetCount() == 0) return;
    KepDC& dc = *context.dc;
    RynPreviewScope scope(context);
    const KepRect& clip = scope.Clip();
    const int32_t height = context.run.Height();
    // namingB goes in as the preference and namingA as optionA, so the order differs from that of
    // the fields.
    ChordLabel label = MakeLabel(*chord, context.formulas, context.namingB, context.namingA, context.namingC);
    // The start is taken from the whole segment, not the run, so that runs of one segment show
    // parts of the same label. At height 40 the indent is 12, or 6 with a prefix.
    int32_t x = context.segment.left + MulDiv(height, label.prefix.empty() ? 6 : 3, 20);
    const RynChordFonts& fonts = RynSetChordFonts(context.font, MulDiv(height, 4, 5));
    const KepLogFont& normal = fonts.normal;
    const KepLogFont& bold = fonts.bold;

    // Each width must be measured with the font its piece is drawn in, otherwise the pieces would
    // overlap or gape.
    dc.SelectFont(normal);
    int32_t prefixWidth = dc.GetTextExtent(label.prefix).cx;
    int32_t suffixWidth = dc.GetTextExtent(label.suffix).cx;
    dc.SelectFont(bold);
    int32_t nameWidth = dc.GetTextExtent(label.name).cx;
    // Nothing is drawn if the label ends before the clip or starts behind it.
    if (clip.left >= x + prefixWidth + nameWidth + suffixWidth || x >= clip.right) return;

    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    const std::pair<const std::string*, const KepLogFont*> pieces[3] = {
        {&label.prefix, &normal}, {&label.name, &bold}, {&label.suffix, &normal}};
    const int32_t widths[3] = {prefixWidth, nameWidth, suffixWidth};
    for (int i = 0; i < 3; ++i) {
        // An empty piece has no width to add, so skipping it does not shift the next one.
        if (pieces[i].first->empty()) continue;
        dc.SelectFont(*pieces[i].second);
        KepRect box{x, context.run.top, x + widths[i], context.run.bottom};
        dc.DrawText(*pieces[i].first, box, kRynLabelFormat);
        x += widths[i];
    }
}

int32_t CRynChordSegment::MeasureLabel(const RynCellDrawRequest& request) const {
    CVrxTraceScope trace(kFileId, 61);
    if (GetFillMode() != kFillEvents || GetCount() == 0 || request.dc == nullptr || request.cells == nullptr ||
        request.cells->GetCount() == 0)
        return 0;
    KepDC& dc = *request.dc;
    // The first cell's height stands for the whole segment and, as in the drawing, sets the font
    // height: 40 gives 32.
    const int32_t height = request.cells->GetAt(0).Height();
    ChordLabel label = MakeLabel(*this, request.formulas, request.namingB, request.namingA, request.namingC);
    // The fonts the drawing of this cell makes and keeps.
    const RynChordFonts& fonts = RynSetChordFonts(request.font, MulDiv(height, 4, 5));
    KepLogFont previous = dc.SelectFont(fonts.normal);
    int32_t width = height / 4 + dc.GetTextExtent(label.prefix).cx + dc.GetTextExtent(label.suffix).cx;
    dc.SelectFont(fonts.bold);
    width += dc.GetTextExtent(label.name).cx;
    // Measuring gives the DC back with the font it came with.
    dc.SelectFont(previous);
    return width;
}

std::string CRynChordSegment::GetLabel(const RynCellDrawRequest& request) const {
    CVrxTraceScope trace(kFileId, 63);
    ChordLabel label = MakeLabel(*this, request.formulas, request.namingB, request.namingA, request.namingC);
    return label.prefix + label.name + label.suffix;
}
