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
#include "music/tracks/RynLinkContext.h"

#include <algorithm>

namespace {
constexpr uint16_t kHarmonyShown = 0x08;
constexpr int kItemBlackKeys = 202;
constexpr int32_t kDefaultBlackKeys = 0x10A0;
constexpr int kItemMiddleC = 212;

KepColor Shade(KepColor colour, int percent)
{
    const uint32_t hls = ColorToHls(colour);
    const int32_t l = int32_t((hls >> 16) & 0xFF);
    const int32_t lowered = std::max(0, l - l * percent / 100);
    return HlsToColor((hls & 0xFFFF) | (uint32_t(lowered) << 16));
}
} // namespace

CRynMelodyDataCtrl::CRynMelodyDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynMelodyGridModel>(), parent)
{
}

void CRynMelodyDataCtrl::PrepareRows()
{
    CKepApp* app = KepGetApp();
    const int32_t preference = app != nullptr ? app->GetGeneralItem(kItemBlackKeys, kDefaultBlackKeys) : kDefaultBlackKeys;
    const bool lower = app != nullptr && app->GetGeneralItem(kItemMiddleC, 0) != 0;
    MelodyModel().SetNoteNaming(uint16_t(preference), lower);
}

CRynMelodyDataCtrl::~CRynMelodyDataCtrl() = default;

CRynMelodyGridModel& CRynMelodyDataCtrl::MelodyModel() const
{
    return static_cast<CRynMelodyGridModel&>(Model());
}

void CRynMelodyDataCtrl::DrawBackground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY)
{
    const CRynSegmentLayout* layout = Model().GetLayout();
    const CRynLinkContext* harmony = layout->GetHarmony();
    const RynPartRecord* part = layout->GetPart();
    if (harmony == nullptr || harmony->IsEmpty() || harmony->GetItemCount() == 0 || part == nullptr ||
        (part->linkFlags & kHarmonyShown) == 0)
        return;
    const CRynMelodyGridModel& model = MelodyModel();
    const int32_t rows = layout->GetRows();
    const int32_t leftTick = layout->ViewXToTick(rect.left, scrollX);
    const int32_t rightTick = layout->ViewXToTick(rect.right, scrollX);
    const int32_t bottomRow = layout->ViewYToRow(rect.bottom - 1, scrollY);
    const int32_t topRow = layout->ViewYToRow(rect.top + 1, scrollY);
    const int32_t firstRow = bottomRow == KEP_NONE ? 0 : bottomRow;
    const int32_t lastRow = topRow == KEP_NONE ? rows - 1 : topRow;
    const KepColor base = layout->GetColour(false);
    const KepColor outsideRoot = Shade(base, 22);
    const KepColor outsideOther = Shade(base, 10);
    const KepColor insideRoot = Shade(base, 18);
    const KepColor insideOther = Shade(base, 5);
    int32_t c1 = KEP_NONE;
    int32_t c2 = KEP_NONE;
    const SegmentEditState* state = Model().GetState();
    if (state != nullptr && state->cursorBar != KEP_NONE) {
        c1 = layout->TickToViewX(layout->BarToTick(state->cursorBar), scrollX);
        c2 = layout->TickToViewX(layout->BarToTick(state->cursorBar + 1), scrollX);
    }
    // The link context counts from the segment's start, as the grid does.
    const int32_t count = harmony->GetItemCount();
    int first = std::max(0, harmony->FindItem(std::max(0, leftTick)));
    for (int item = first; item < count; ++item) {
        const int32_t start = harmony->GetItemStart(item);
        if (start > rightTick)
            break;
        const CRynSegment* segment = harmony->GetItem(item).segment;
        if (segment == nullptr)
            continue;
        const uint16_t classes = segment->GetPitchClasses();
        if (classes == 0)
            continue;
        const int rootNote = ApplyAccidentals(segment->GetRoot(), nullptr);
        const int32_t x1 = layout->TickToViewX(start, scrollX);
        const int32_t end = item + 1 < count ? harmony->GetItemStart(item + 1) : layout->GetLength();
        const int32_t x2 = layout->TickToViewX(std::min(end, layout->GetLength()), scrollX);
        const int32_t p1 = c1 == KEP_NONE ? x1 : std::clamp(c1, x1, x2);
        const int32_t p2 = c2 == KEP_NONE ? x1 : std::clamp(c2, x1, x2);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const int note = PitchToNote(model.RowToPitch(row));
            if ((classes & NoteToMask(note)) == 0)
                continue;
            const bool root = note == rootNote;
            const int32_t top = std::max(rect.top, layout->RowToViewY(row + 1, scrollY));
            const int32_t bottom = std::min(rect.bottom, layout->RowToViewY(row, scrollY));
            const struct {
                int32_t from, to;
                bool inside;
            } pieces[] = {{x1, p1, false}, {p1, p2, true}, {p2, x2, false}};
            for (const auto& piece : pieces) {
                const int32_t left = std::max(rect.left, piece.from);
                const int32_t right = std::min(rect.right, piece.to);
                if (left < right && top < bottom)
                    dc.FillSolidRect(KepRect{left, top, right, bottom},
                                     piece.inside ? (root ? insideRoot : insideOther)
                                                  : (root ? outsideRoot : outsideOther));
            }
        }
    }
}

CRynDrumDataCtrl::CRynDrumDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynDrumGridModel>(), parent)
{
}

CRynDrumDataCtrl::~CRynDrumDataCtrl() = default;
