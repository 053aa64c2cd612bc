/*
 * Draws the harmony over a rhythm grid: a strip of chord cells, and on the grid rows the name of
 * the chord tone that each voice plays. DrawForeground finds the harmony items in view, turns
 * their ticks into x positions and hands each one to DrawChordCell and then to DrawToneLabels,
 * which asks GetToneLabel for its texts. The drawing methods take the layout afresh from the
 * model, which holds the scale, row heights and colours they share. Without a shown harmony
 * nothing is drawn here.
 */
#include "music/segment/controls/RynRhythmDataCtrl.h"

#include "framework/drawing/KepColors.h"
#include "framework/foundation/KepRectArray.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/segment/controls/HarmonyStrip.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/segment/model/RynRhythmGridModel.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/gdi/KepSavedDC.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
// Goes into each trace scope together with a number, 1 to 7 here, that differs for each traced
// function.
constexpr uint16_t kFileId = 2309;
}  // namespace

namespace {
constexpr uint16_t kRuleElement = 33;
constexpr uint16_t kToneElement = 215;
constexpr uint16_t kChordElement = 203;
constexpr uint32_t kStrNoChord = 10400;
constexpr uint32_t kText = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// The strip's fill: the background a thirtieth darker.
KepColor StripFill(KepColor background)
{
    // Only the luminance byte, bits 16 to 23, is scaled; hue and saturation in the low 16 bits
    // pass through. The division rounds down, so 200 gives 193, and 0 stays 0.
    CVrxTraceScope trace(kFileId, 1);
    const uint32_t hls = ColorToHls(background);
    const uint32_t luminance = ((hls >> 16) & 0xFF) * 29 / 30;
    return HlsToColor((hls & 0xFFFF) | (luminance << 16));
}

// Only a cell of its own events names its chord; a context hands resolved cells.
bool HasChord(const CRynSegment* segment)
{
    // The null test must come first, as a harmony item may have no segment. A pattern whose mask
    // is 0 names no chord either.
    CVrxTraceScope trace(kFileId, 2);
    return segment != nullptr && segment->GetFillMode() == CRynSegment::kFillEvents &&
           RynGetPatternMask(segment->GetPattern()) != 0;
}
} // namespace

// The model created here fixes the type that RhythmModel() relies on.
CRynRhythmDataCtrl::CRynRhythmDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynRhythmGridModel>(), parent)
{
}

CRynRhythmDataCtrl::~CRynRhythmDataCtrl() = default;

CRynRhythmGridModel& CRynRhythmDataCtrl::RhythmModel() const
{
    CVrxTraceScope trace(kFileId, 3);
    // The cast is unchecked: it holds because the constructor gives the base class a
    // CRynRhythmGridModel.
    return static_cast<CRynRhythmGridModel&>(Model());
}

std::string CRynRhythmDataCtrl::GetToneLabel(const CRynLinkContext& harmony, int item, int voice) const
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynLinkContext::Item& entry = harmony.GetItem(item);
    const CRynPitchArray& voicing = entry.pitches;
    // A voice outside the voicing has an empty label; a value of 128 or more is no pitch and shows
    // as "x".
    if (voice < 0 || voice >= voicing.GetCount())
        return {};
    const int pitch = voicing.GetAt(voice);
    if (pitch >= 128)
        return "x";
    const uint16_t naming = RynNoteNaming();
    // Voices are spelled as the degrees they are of the chord, in the user's naming style.
    const int style = RynHarmonyNaming();
    const bool lower = RynLowerOctaves();
    const CRynFormulaSettings* formulas = RynActiveFormulas(true);
    // An item without a segment gets pattern 0, which leaves the formula null and leads to the
    // plain name below.
    const uint32_t pattern = entry.segment != nullptr ? entry.segment->GetPattern() : 0;
    const CRynFormula* formula = formulas != nullptr && pattern != 0 ? formulas->FindById(RynGetPatternMask(pattern))
                                                                      : nullptr;
    const int rootNote = int(RynGetPatternRoot(pattern));
    // A voice outside the formula (an added or altered tone) is named plainly.
    if (formula == nullptr || rootNote == 0 || !formula->ContainsNote(rootNote, PitchToNote(pitch)))
        return FormatPitch(pitch, naming, lower);
    // The segment can't be null here, since a formula was found only through its pattern. A root
    // spelling of 0 means none was chosen, so one is derived from the pattern's root note.
    uint16_t root = entry.segment->GetRoot();
    if (root == 0)
        root = SpellNote(rootNote, naming);
    // Octaves are shown where the voicing does not make them plain: on the lowest voice, after
    // a gap of an octave or more, and throughout a voicing that is not in order.
    bool ordered = true;
    // Ordered means strictly rising with no "x" voice: a repeated pitch, as in 48, 52, 52, already
    // puts octaves on the whole voicing.
    for (int i = 0; i < voicing.GetCount(); ++i)
        if (voicing.GetAt(i) >= 128 || (i > 0 && voicing.GetAt(i) <= voicing.GetAt(i - 1)))
            ordered = false;
    // In 48, 52, 55, 67 the first voice shows its octave, and so does 67, as it reaches 55 + 12;
    // 52 and 55 get the bare note name. Testing voice 0 first keeps the index voice - 1 valid.
    if (!ordered || voice == 0 || pitch >= voicing.GetAt(voice - 1) + 12)
        return FormatPitchCode(formula->GetPitchSpelling(root, pitch, naming, style), lower);
    return GetNoteName(formula->SpellDegreeNote(root, PitchToNote(pitch), naming, style));
}

void CRynRhythmDataCtrl::DrawForeground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 5);
    const CRynSegmentLayout& layout = *Model().GetLayout();
    const CRynLinkContext* harmony = layout.GetShownHarmony();
    int first = 0;
    int last = 0;
    if (harmony == nullptr || !RynVisibleHarmonyItems(layout, *harmony, rect, scrollX, first, last))
        return;
    const KepRect strip = Model().GetStripRect(Client(), scrollX, scrollY);
    dc.SelectPen(KepPen{PS_SOLID, 1, RynSchemeColour(kRuleElement)});
    dc.SelectBrush(KepBrush::Null());
    dc.SetBkMode(TRANSPARENT);
    // The last index is inclusive.
    for (int item = first; item <= last; ++item) {
        const int32_t x1 = layout.TickToViewX(harmony->GetItemStart(item), scrollX);
        // An item that runs past the segment's length is cut there; one left with no width is
        // skipped.
        const int32_t x2 = layout.TickToViewX(std::min(harmony->GetItemEnd(item), layout.GetLength()), scrollX);
        if (x1 >= x2)
            continue;
        // With the strip hidden the chord cell is left out, but the tone labels are still drawn.
        if (strip.Height() > 0) {
            const KepRect cell{x1, strip.top, x2, strip.bottom};
            DrawChordCell(dc, *harmony, item, cell);
            // The null brush makes the rectangle an outline only, so the chord cell just painted
            // stays visible.
            dc.SelectBrush(KepBrush::Null());
            dc.Rectangle(cell);
        }
        DrawToneLabels(dc, *harmony, item, x1, x2, scrollY);
    }
}

void CRynRhythmDataCtrl::DrawChordCell(KepDC& dc, const CRynLinkContext& harmony, int item,
                                       const KepRect& cell) const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynSegmentLayout& layout = *Model().GetLayout();
    const KepColor fill = StripFill(layout.GetColour(false));
    const CRynSegment* segment = harmony.GetItem(item).segment;
    const KepSavedDC saved(dc);
    // A cell without a chord is painted here with the "no chord" text; the others are left to the
    // segment's own drawing.
    if (!HasChord(segment)) {
        FillCellBackground(dc, cell, fill, RynCellShading());
        const int32_t s = RhythmModel().GetStripHeight();
        dc.SelectFont(SegmentElementFont(kChordElement, -MulDiv(s, 7, 10), 400));
        dc.SetTextColor(layout.GetForeColour());
        KepRect text = cell;
        dc.DrawText("  " + KepLoadString(kStrNoChord), text, kText);
        return;
    }
    CKepRectArray cells;
    cells.Add(cell);
    RynCellDrawRequest request;
    request.dc = &dc;
    request.cells = &cells;
    const uint16_t element = harmony.GetColorElement(true);
    // A colour element of 0 stands for none and falls back to the chord element. The negative size
    // asks for a character height, seven tenths of the cell: 14 for a height of 20.
    request.font = SegmentElementFont(element != 0 ? element : kChordElement, -MulDiv(cell.Height(), 7, 10), 0);
    request.textColor = layout.GetForeColour();
    request.backColor = fill;
    request.separatorColor = 0x000000;
    request.shaded = RynCellShading();
    request.namingA = RynHarmonyNaming();
    request.namingB = RynNoteNaming();
    request.namingC = RynLowerOctaves() ? 1 : 0;
    request.formulas = RynActiveFormulas(true);
    segment->DrawCells(request);
}

void CRynRhythmDataCtrl::DrawToneLabels(KepDC& dc, const CRynLinkContext& harmony, int item, int32_t x1, int32_t x2,
                                        int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 7);
    const CRynSegmentLayout& layout = *Model().GetLayout();
    const int32_t rows = layout.GetRows();
    const int32_t rowHeight = layout.GetRowHeight();
    // Voices beyond the number of rows have no row to stand on and get no label.
    const int voices = std::min<int>(rows, harmony.GetItem(item).pitches.GetCount());
    if (voices <= 0)
        return;
    const KepSavedDC saved(dc);
    // The font takes a larger share of the row as rows are added: 90/300 with 3 rows, 156/300 with
    // 6. Rows 20 high thus give a character height of 6 and 10.
    dc.SelectFont(SegmentElementFont(kToneElement, -MulDiv(rowHeight, 22 * rows + 24, 300), 0));
    // The halo keeps the names readable over the hits; it matches what lies behind them.
    const SegmentEditState* state = Model().GetState();
    bool inCursor = false;
    if (state != nullptr && state->cursorBar != KEP_NONE) {
        const int32_t start = harmony.GetItemStart(item);
        // The item's start alone decides for its whole width; the bar's end tick already belongs
        // to the next bar.
        inCursor = start >= layout.BarToTick(state->cursorBar) && start < layout.BarToTick(state->cursorBar + 1);
    }
    const KepColor halo = layout.GetColour(inCursor);
    // The eight neighbours at one pixel's distance; the centre is left for the label itself.
    static constexpr KepPoint kOffsets[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int voice = 0; voice < voices; ++voice) {
        const std::string label = "  " + GetToneLabel(harmony, item, voice);
        // Rows count upwards, so voice 0 has the bottom row, and the edge of row voice + 1 is the
        // top of the band.
        const KepRect band{x1, layout.RowToViewY(voice + 1, scrollY), x2, layout.RowToViewY(voice, scrollY)};
        dc.SetTextColor(halo);
        for (const KepPoint& offset : kOffsets) {
            KepRect shifted{band.left + offset.x, band.top + offset.y, band.right + offset.x, band.bottom + offset.y};
            dc.DrawText(label, shifted, kText);
        }
        // The label proper must come after the eight halo copies, which would otherwise cover it.
        dc.SetTextColor(layout.GetForeColour());
        KepRect text = band;
        dc.DrawText(label, text, kText);
    }
}
