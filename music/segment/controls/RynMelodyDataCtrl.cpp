/*
 * Gives the pitch grids what sets them apart from the common segment grid: how their rows are
 * named and, for melodies, the harmony shaded behind the notes. For shading, the layout yields the
 * harmony items and rows that meet the paint rectangle, an item's pattern yields its pitch
 * classes, and rows whose note is among them are tinted and labelled with a degree name. The drum
 * grid adds no painting here; it hands its model a callback that finds drum names in the output
 * device's definition.
 */
#include "music/segment/controls/RynMelodyDataCtrl.h"

#include "framework/app/KepApp.h"
#include "framework/drawing/KepColors.h"
#include "music/app/RynApp.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/segment/model/RynDrumGridModel.h"
#include "music/segment/model/RynMelodyGridModel.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/segment/controls/HarmonyStrip.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/services/RynDefineDevice.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/gdi/KepSavedDC.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2305;
}  // namespace

namespace {
constexpr uint16_t kDegreeElement = 215;
constexpr int kItemBlackKeys = 202;
constexpr int32_t kDefaultBlackKeys = 0x10A0;
constexpr int kItemMiddleC = 212;
constexpr uint8_t kDrumChannel = 9;

} // namespace

CRynMelodyDataCtrl::CRynMelodyDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynMelodyGridModel>(), parent)
{
}

// Both options are read afresh on every call, so a changed setting reaches the row names when the
// rows are next prepared. Without an application object the default word is used and the second
// option is off.
void CRynMelodyDataCtrl::PrepareRows()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepApp* app = KepGetApp();
    const int32_t preference = app != nullptr ? app->GetGeneralItem(kItemBlackKeys, kDefaultBlackKeys) : kDefaultBlackKeys;
    const bool lower = app != nullptr && app->GetGeneralItem(kItemMiddleC, 0) != 0;
    MelodyModel().SetNoteNaming(uint16_t(preference), lower);
}

CRynMelodyDataCtrl::~CRynMelodyDataCtrl() = default;

// The unchecked cast holds because the constructor above hands the base class a
// CRynMelodyGridModel.
CRynMelodyGridModel& CRynMelodyDataCtrl::MelodyModel() const
{
    CVrxTraceScope trace(kFileId, 2);
    return static_cast<CRynMelodyGridModel&>(Model());
}

// The pattern's mask is looked up as a formula id, and the formula found supplies both the degrees
// and their spelling. Note 0 stands for no note and gives an empty name, as does a pattern without
// root or mask.
std::string CRynMelodyDataCtrl::GetDegreeName(uint32_t pattern, int note)
{
    CVrxTraceScope trace(kFileId, 3);
    const int root = int(RynGetPatternRoot(pattern));
    const uint32_t mask = RynGetPatternMask(pattern);
    if (root == 0 || mask == 0 || note == 0)
        return {};
    // The scale types name the degrees; a chord's own type serves where no scale matches it.
    const CRynFormula* formula = nullptr;
    // Scales are tried first; the formula == nullptr test keeps the chord pass from replacing a
    // scale match.
    for (bool chords : {false, true})
        if (const CRynFormulaSettings* formulas = RynActiveFormulas(chords); formula == nullptr && formulas != nullptr)
            formula = formulas->FindById(mask);
    // With no formula in either table, the pattern's own mask decides the degree and the name is
    // made from the bare degree number.
    const int degree = GetChordDegree(root, note, formula != nullptr ? formula->GetPresentMask() : mask);
    if (degree == 0)
        return {};
    return GetDegreeText(formula != nullptr ? formula->GetIntervalName(degree) : MakeDegreeCode(degree, false));
}

void CRynMelodyDataCtrl::DrawBackground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynSegmentLayout* layout = Model().GetLayout();
    const CRynLinkContext* harmony = layout->GetShownHarmony();
    int first = 0;
    int last = 0;
    // first and last are both inclusive item indexes.
    if (harmony == nullptr || !RynVisibleHarmonyItems(*layout, *harmony, rect, scrollX, first, last))
        return;
    const CRynMelodyGridModel& model = MelodyModel();
    const int32_t rows = layout->GetRows();
    const int32_t rowHeight = layout->GetRowHeight();
    // Rows count upwards, so the bottom edge of the rectangle gives the first row and the top edge
    // the last. KEP_NONE means that the edge lies outside the rows, and the range then runs to the
    // end of the grid on that side.
    const int32_t bottomRow = layout->ViewYToRow(rect.bottom - 1, scrollY);
    const int32_t topRow = layout->ViewYToRow(rect.top + 1, scrollY);
    const int32_t firstRow = bottomRow == KEP_NONE ? 0 : bottomRow;
    const int32_t lastRow = topRow == KEP_NONE ? rows - 1 : topRow;
    // The linked track's colours: its text colour names the degrees, its cells' colour tints.
    const KepColor text = RynHarmonyElementColour(*harmony, true, layout->GetForeColour());
    const uint32_t base = ColorToHls(RynHarmonyElementColour(*harmony, false, layout->GetColour(false)));
    // Roots are shifted further from the base than other degrees (-22 against -10), and the
    // cursor's bar less than the rest (-18 and -5), so both stand out within one colour.
    const KepColor outsideRoot = HlsToColor(AdjustHls(base, 0, -22));
    const KepColor outsideOther = HlsToColor(AdjustHls(base, 0, -10));
    const KepColor insideRoot = HlsToColor(AdjustHls(base, 0, -18));
    const KepColor insideOther = HlsToColor(AdjustHls(base, 0, -5));
    int32_t c1 = KEP_NONE;
    int32_t c2 = KEP_NONE;
    // c1 and c2 are the view positions where the cursor's bar starts and ends. They stay KEP_NONE
    // when there is no cursor.
    const SegmentEditState* state = Model().GetState();
    if (state != nullptr && state->cursorBar != KEP_NONE) {
        c1 = layout->TickToViewX(layout->BarToTick(state->cursorBar), scrollX);
        c2 = layout->TickToViewX(layout->BarToTick(state->cursorBar + 1), scrollX);
    }
    const KepSavedDC saved(dc);
    dc.SelectFont(SegmentElementFont(kDegreeElement, -(rowHeight + 1), 0));
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);
    for (int item = first; item <= last; ++item) {
        const CRynSegment* segment = harmony->GetItem(item).segment;
        if (segment == nullptr)
            continue;
        const uint32_t pattern = segment->GetPattern();
        const uint16_t classes = RynGetPatternPitchClasses(pattern);
        if (classes == 0)
            continue;
        const int rootNote = int(RynGetPatternRoot(pattern));
        const int32_t x1 = layout->TickToViewX(harmony->GetItemStart(item), scrollX);
        // An item that runs past the end of the segment is shaded only up to that end.
        const int32_t x2 =
            layout->TickToViewX(std::min(harmony->GetItemEnd(item), layout->GetLength()), scrollX);
        // The clamps split an item into the parts before, inside and after the cursor's bar. An
        // item at 100 to 400 with the bar at 200 to 300 gives 100-200, 200-300 and 300-400; with
        // the bar at 500 to 600 both points become 400 and only the first part remains. Without a
        // cursor both are x1, so the last part covers the whole item.
        const int32_t p1 = c1 == KEP_NONE ? x1 : std::clamp(c1, x1, x2);
        const int32_t p2 = c2 == KEP_NONE ? x1 : std::clamp(c2, x1, x2);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const int note = PitchToNote(model.RowToPitch(row));
            if ((classes & NoteToMask(note)) == 0)
                continue;
            const bool root = note == rootNote;
            // RowToViewY gives the bottom edge of a row, so the top edge is that of the row above.
            const int32_t rowTop = layout->RowToViewY(row + 1, scrollY);
            const int32_t rowBottom = layout->RowToViewY(row, scrollY);
            const int32_t top = std::max(rect.top, rowTop);
            const int32_t bottom = std::min(rect.bottom, rowBottom);
            const std::string name = GetDegreeName(pattern, note);
            const struct {
                int32_t from, to;
                bool inside;
            } pieces[] = {{x1, p1, false}, {p1, p2, true}, {p2, x2, false}};
            for (const auto& piece : pieces) {
                if (piece.from >= piece.to)
                    continue;
                const int32_t left = std::max(rect.left, piece.from);
                const int32_t right = std::min(rect.right, piece.to);
                if (left < right && top < bottom)
                    dc.FillSolidRect(KepRect{left, top, right, bottom},
                                     piece.inside ? (root ? insideRoot : insideOther)
                                                  : (root ? outsideRoot : outsideOther));
                if (!name.empty()) {
                    // The label starts from the unclipped piece, so it keeps its place when only
                    // part of the row is repainted. With rows 12 pixels high it begins 5 pixels
                    // in.
                    KepRect place{piece.from + 1 + rowHeight / 3, rowTop, piece.to, rowBottom};
                    dc.DrawText(name, place, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                }
            }
        }
    }
}

CRynDrumDataCtrl::CRynDrumDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynDrumGridModel>(), parent)
{
    CVrxTraceScope trace(kFileId, 5);
    // The rows carry the names the output device gives the kit the part plays.
    static_cast<CRynDrumGridModel&>(Model()).SetDrumNamer([](int pitch, const RynPartRecord* part) {
        // The application and the device definition are fetched at each lookup and nothing is
        // captured, so a change of device shows at the next call.
        const CRynApp* app = GetRynApp();
        const CRynDefineDevice* definition =
            app != nullptr ? app->GetOutputDefinition(part == nullptr || part->channel == kDrumChannel) : nullptr;
        if (definition == nullptr)
            return std::string();
        const uint16_t bank = part != nullptr ? part->controllerState.GetWord(RYN_MUSIC_VOICE_BANK, 0) : 0;
        const uint16_t program = part != nullptr ? part->controllerState.GetWord(RYN_MUSIC_VOICE, 0) : 0;
        CRynMidiTextMap names;
        // Only the low byte of the stored program word is passed on.
        definition->GetNoteNames(names, bank, program & 0xFF);
        return names.GetNameOrEmpty(pitch);
    });
}

CRynDrumDataCtrl::~CRynDrumDataCtrl() = default;
