/*
 * Places the grid, ruler, header and lane, works out the scroll ranges, and converts between ticks
 * or rows and pixels. SetContext supplies the segment's bars, harmony and rows, and SetView the
 * zoom, colours and font; either can clear valid_, and Compute must then run before ticks can be
 * converted. Ticks count from the segment's first bar, rows from the bottom. Content coordinates
 * include the margins, and the view variants shift them by the scroll origin.
 */
#include "music/segment/model/RynSegmentLayout.h"

#include "common/VrxTrace.h"
#include "framework/drawing/KepColors.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynTimeSigArray.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/tracks/RynLinkContext.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2300;
}  // namespace

namespace {
constexpr int32_t kMaxScrollUnits = 32700;
}

KepColor RynRaiseColour(KepColor colour, int percent)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint32_t hls = ColorToHls(colour);
    const uint32_t l = (hls >> 16) & 0xFF;
    // Moves the luminance the given part of the way to its maximum of 240: 120 raised by 70
    // percent gives 120 + 120 * 70 / 100 = 204.
    const uint32_t raised = l + (240 - l) * uint32_t(percent) / 100;
    return HlsToColor((hls & 0xFFFF) | (std::min<uint32_t>(raised, 240) << 16));
}

CRynSegmentLayout::CRynSegmentLayout()
    : view_(DefaultSegmentView())
{
    CVrxTraceScope trace(kFileId, 2);
    divisions_ = GridDivisions(view_.grid);
}

CRynSegmentLayout::~CRynSegmentLayout() = default;

// The row data are copied and the harmony goes into a context of the layout's own, but the part
// and the placement's time signature array stay borrowed and must outlive their use here.
void CRynSegmentLayout::SetContext(const RynPartRecord* part, const SegmentPlacement* placement,
                                   const CRynLinkContext* harmony, const std::vector<std::string>* rowLabels,
                                   const std::vector<uint8_t>* rowBytes)
{
    CVrxTraceScope trace(kFileId, 3);
    part_ = part;
    if (placement != nullptr)
        placement_ = *placement;
    else
        placement_.reset();
    // Without a valid bar range the length stays 0 and no tick lies inside the segment. Otherwise
    // start_ is the song tick from which the layout's own ticks are counted.
    length_ = 0;
    start_ = 0;
    if (placement_ && placement_->timeSigs != nullptr && placement_->firstBar <= placement_->lastBar) {
        length_ = placement_->timeSigs->GetBarsLength(placement_->firstBar, placement_->lastBar);
        start_ = placement_->timeSigs->GetBarStart(placement_->firstBar);
    }
    if (harmony != nullptr) {
        harmony_ = std::make_unique<CRynLinkContext>();
        harmony_->CopyFrom(*harmony);
    } else {
        harmony_.reset();
    }
    rowLabels_ = rowLabels != nullptr ? *rowLabels : std::vector<std::string>{};
    rowBytes_ = rowBytes != nullptr ? *rowBytes : std::vector<uint8_t>{};
    rows_ = int32_t(rowLabels_.size());
    valid_ = false;
}

void CRynSegmentLayout::SetRows(const std::vector<std::string>& rowLabels, const std::vector<uint8_t>& rowBytes)
{
    CVrxTraceScope trace(kFileId, 4);
    rowLabels_ = rowLabels;
    rowBytes_ = rowBytes;
    // The row count stays as SetContext set it, because the computed heights and scroll ranges
    // rest on it: extra entries are cut, missing ones become empty labels and zero bytes.
    rowLabels_.resize(size_t(rows_));
    rowBytes_.resize(size_t(rows_), 0);
}

int CRynSegmentLayout::SetView(const SegmentViewSettings& view, uint16_t foreElement, uint16_t backElement,
                               KepColor foreColour, KepColor backColour, KepColor specialColour,
                               const KepLogFont* font)
{
    CVrxTraceScope trace(kFileId, 5);
    int result = kViewSame;
    // The comparison must come before the new values are stored. A change that needs a new layout
    // outranks one that needs only repainting, and only the former clears valid_.
    if (view.horizontalZoom != view_.horizontalZoom || view.verticalZoom != view_.verticalZoom ||
        view.properties != view_.properties || view.size != view_.size)
        result = kViewRelayout;
    else if (font != nullptr &&
             (font->faceName != font_.faceName || font->weight != font_.weight || font->italic != font_.italic))
        result = kViewRelayout;
    else if (view.grid != view_.grid || foreColour != foreColour_ || backColour != backColour_ ||
             (font != nullptr && !(*font == font_)))
        result = kViewRepaint;
    view_ = view;
    foreElement_ = foreElement;
    backElement_ = backElement;
    foreColour_ = foreColour;
    backColour_ = backColour;
    specialColour_ = specialColour;
    divisions_ = GridDivisions(view_.grid);
    lightBack_ = RynRaiseColour(backColour, 70);
    lightFore_ = RynRaiseColour(foreColour, 25);
    font_ = font != nullptr ? *font : KepLogFont{};
    if (font == nullptr) {
        font_.weight = 0;
        font_.charSet = 0;
    }
    if (result == kViewRelayout)
        valid_ = false;
    return result;
}

void CRynSegmentLayout::Compute(int32_t W, int32_t H, int32_t a, int32_t b, int32_t r, int32_t t, int32_t e,
                                int32_t RH, int32_t HW, int32_t GW, int32_t L, int32_t Z, int32_t M,
                                bool rulerOnTop, int32_t vScrollWidth)
{
    CVrxTraceScope trace(kFileId, 6);
    (void)W;
    if (!placement_) {
        AssertFail(243);
        return;
    }
    Z_ = Z;
    RH_ = RH;
    M_ = M;
    t_ = t;
    a_ = a;
    rulerOnTop_ = rulerOnTop;
    const int32_t resolution = std::max(1, GetResolution());
    // A quarter is 2 * Z pixels wide, with a margin M on both sides: 7680 ticks at resolution 480
    // and Z 32 give 1024 + 2 * M. The product is formed in 64 bits because a long segment could
    // overflow 32.
    contentWidth_ = int32_t(int64_t(length_) * 2 * Z / resolution) + 2 * M;
    contentHeight_ = rows_ * RH;
    lineX_ = std::max(Z / 4, 1);
    lineY_ = std::max(RH - 1, 1);

    // Pixels per scroll unit, doubled until the range fits: an excess of 100000 gives 50000, then
    // 25000, so the unit is 4. Content that fits leaves it at 1.
    const auto unitFor = [](int32_t excess) {
        int32_t unit = 1;
        while (excess / unit > kMaxScrollUnits)
            unit *= 2;
        return unit;
    };
    const auto horizontal = [&] {
        unitX_ = unitFor(contentWidth_ - GW);
        if (contentWidth_ > GW) {
            rangeX_ = (contentWidth_ - GW) / unitX_;
            pageX_ = GW / unitX_;
        } else {
            rangeX_ = pageX_ = 0;
        }
    };
    horizontal();
    // Rows that do not fit together with one margin t scroll, with t above and below them. Rows
    // that fit sit 4/10 of t from the ruler's side: t = 20 puts them 8 pixels below a ruler on
    // top.
    if (rows_ * RH + t > e) {
        contentHeight_ = rows_ * RH + 2 * t;
        rowsTop_ = t;
        unitY_ = unitFor(contentHeight_ - e);
        rangeY_ = (contentHeight_ - e) / unitY_;
        pageY_ = e / unitY_;
    } else {
        contentHeight_ = e;
        rowsTop_ = rulerOnTop ? t * 4 / 10 : e - rows_ * RH - t * 4 / 10 - 1;
        unitY_ = 1;
        rangeY_ = pageY_ = 0;
        // The grid takes the scroll bar's room only when no lane stands beside it.
        if (L == 0)
            GW += vScrollWidth;
        horizontal();
    }
    // The rectangles come after the scroll ranges, because the branch without vertical scrolling
    // may have widened GW. A header or lane of width 0 gets an empty rectangle.
    gridRect_.left = HW > 0 ? HW + a + b : 0;
    gridRect_.top = rulerOnTop ? a + r : 0;
    gridRect_.right = gridRect_.left + GW;
    gridRect_.bottom = gridRect_.top + e;
    rulerRect_ = {gridRect_.left, rulerOnTop ? 0 : H - r, gridRect_.right, (rulerOnTop ? 0 : H - r) + r};
    headerRect_ = HW > 0 ? KepRect{b, gridRect_.top, b + HW, gridRect_.bottom} : KepRect{};
    laneRect_ = L > 0 ? KepRect{gridRect_.right + b, 2 * a, gridRect_.right + b + L, H - 2 * a} : KepRect{};
    valid_ = true;
}

int32_t CRynSegmentLayout::GetResolution() const
{
    CVrxTraceScope trace(kFileId, 7);
    return placement_ ? placement_->resolution : 0;
}

int32_t CRynSegmentLayout::GetGridStep() const
{
    CVrxTraceScope trace(kFileId, 8);
    // At least 1, since SnapTick divides by it.
    return std::max(1, GetResolution() / std::max(1, divisions_));
}

bool CRynSegmentLayout::CheckValid(uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (valid_)
        return true;
    AssertFail(check);
    return false;
}

int32_t CRynSegmentLayout::TicksToPixels(int32_t ticks) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (!CheckValid(362))
        return 0;
    return MulDiv(ticks, 2 * Z_, GetResolution());
}

int32_t CRynSegmentLayout::PixelsToTicks(int32_t pixels) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (!CheckValid(373) || Z_ == 0)
        return 0;
    return MulDiv(pixels, GetResolution(), 2 * Z_);
}

int32_t CRynSegmentLayout::TickToX(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (!CheckValid(384))
        return 0;
    return TicksToPixels(tick) + M_;
}

int32_t CRynSegmentLayout::XToTick(int32_t x) const
{
    CVrxTraceScope trace(kFileId, 13);
    if (!CheckValid(395))
        return 0;
    return PixelsToTicks(x - M_);
}

int32_t CRynSegmentLayout::BarToTick(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (!CheckValid(406) || placement_->timeSigs == nullptr)
        return 0;
    return placement_->timeSigs->GetBarStart(bar) - start_;
}

// Unlike BarToTick this does not assert, so it can be asked first. The bar count itself passes
// too, one past the last bar.
bool CRynSegmentLayout::HasBar(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 15);
    return valid_ && placement_.has_value() && placement_->timeSigs != nullptr && bar >= 0
        && bar <= placement_->timeSigs->GetBarCount();
}

int32_t CRynSegmentLayout::TickToBar(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 16);
    if (!CheckValid(417) || tick == KEP_NONE || placement_->timeSigs == nullptr)
        return KEP_NONE;
    // The end tick itself is already outside. FindBar works on song ticks, so start_ is added for
    // it.
    if (tick < 0 || tick >= length_)
        return KEP_NONE;
    const int32_t bar = placement_->timeSigs->FindBar(start_ + tick);
    if (bar == KEP_NONE || bar < placement_->firstBar || bar > placement_->lastBar)
        return KEP_NONE;
    return bar;
}

int32_t CRynSegmentLayout::SnapTick(int32_t tick, bool up) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (!CheckValid(429) || tick == KEP_NONE)
        return tick;
    // With a step of 120, tick 130 goes down to 120 or up to 240, and 120 stays put either way.
    const int32_t step = GetGridStep();
    // Integer division truncates towards zero, as the editor always did.
    return up ? step * ((tick + step - 1) / step) : step * (tick / step);
}

int32_t CRynSegmentLayout::TickInBar(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (!CheckValid(473) || tick == KEP_NONE || tick < 0 || tick >= length_)
        return KEP_NONE;
    const int32_t bar = TickToBar(tick);
    return bar == KEP_NONE ? KEP_NONE : tick - BarToTick(bar);
}

int32_t CRynSegmentLayout::RowToY(int32_t row) const
{
    CVrxTraceScope trace(kFileId, 19);
    if (row < 0 || row > rows_) {
        AssertFail(490);
        return rowsTop_;
    }
    // The lower edge of the row, or for row == rows_ the upper edge of the top one: with 4 rows of
    // 10 pixels and rowsTop_ 5, row 0 gives 45 and row 4 gives 5.
    return (rows_ - row) * RH_ + rowsTop_;
}

int32_t CRynSegmentLayout::YToRow(int32_t y) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (RH_ <= 0 || y <= rowsTop_ || y > rowsTop_ + rows_ * RH_)
        return KEP_NONE;
    // A row owns its lower edge but not its upper one, hence the - 1: with the same 4 rows, y 36
    // to 45 is row 0, 6 to 15 is row 3, and 5 is no row.
    return rows_ - (y - rowsTop_ - 1) / RH_ - 1;
}

int32_t CRynSegmentLayout::TickToViewX(int32_t tick, int32_t originX) const
{
    CVrxTraceScope trace(kFileId, 21);
    if (tick == KEP_NONE) {
        AssertFail(527);
        return 0;
    }
    return TickToX(tick) - originX;
}

int32_t CRynSegmentLayout::ViewXToTick(int32_t x, int32_t originX) const
{
    CVrxTraceScope trace(kFileId, 22);
    return XToTick(x + originX);
}

int32_t CRynSegmentLayout::RowToViewY(int32_t row, int32_t originY) const
{
    CVrxTraceScope trace(kFileId, 23);
    if (row < 0 || row > rows_) {
        AssertFail(548);
        return 0;
    }
    return RowToY(row) - originY;
}

int32_t CRynSegmentLayout::ViewYToRow(int32_t y, int32_t originY) const
{
    CVrxTraceScope trace(kFileId, 24);
    return YToRow(y + originY);
}

int32_t CRynSegmentLayout::ViewYToRowClamped(int32_t y, int32_t originY) const
{
    CVrxTraceScope trace(kFileId, 25);
    const int32_t row = ViewYToRow(y, originY);
    if (row != KEP_NONE)
        return row;
    // Below the rows gives row 0, above them the top row. A grid without rows also gives 0, so the
    // result alone does not prove that a row exists.
    return y + originY > rowsTop_ ? 0 : std::max(0, rows_ - 1);
}

int32_t CRynSegmentLayout::GetLineWidth() const
{
    CVrxTraceScope trace(kFileId, 26);
    return Z_ <= 15 ? 1 : Z_ <= 47 ? 2 : 3;
}

KepColor CRynSegmentLayout::GetColour(bool highlight) const
{
    CVrxTraceScope trace(kFileId, 27);
    // State bit 0x8000 gives a part its own colour pair. That highlight is raised by 40 percent on
    // each call, the ordinary one by 70 percent once in SetView.
    const bool special = part_ != nullptr && (part_->stateFlags & 0x8000) != 0;
    if (!highlight)
        return special ? specialColour_ : backColour_;
    return special ? RynRaiseColour(specialColour_, 40) : lightBack_;
}

KepColor CRynSegmentLayout::GetLineColour(bool light) const
{
    CVrxTraceScope trace(kFileId, 28);
    const uint32_t hls = ColorToHls(foreColour_);
    uint32_t saturation = (hls >> 8) & 0xFF;
    // A saturation of 10 or less is kept, so that a grey foreground gives grey lines. The
    // foreground's own luminance plays no part.
    if (saturation > 10)
        saturation = light ? 60 : 50;
    return HlsToColor(MakeHls(hls & 0xFF, saturation, light ? 175 : 60));
}

uint16_t CRynSegmentLayout::GetTimeSig(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 29);
    if (!placement_)
        return 0x0404;
    const CRynTimeSigArray* sigs = placement_->timeSigs;
    // A bar outside the array takes the placement's meter; without a placement the answer is 4/4,
    // the numerator in the high byte.
    if (sigs == nullptr || bar < 0 || bar >= sigs->GetBarCount())
        return placement_->meter;
    return sigs->GetTimeSig(bar);
}

const CRynLinkContext* CRynSegmentLayout::GetShownHarmony() const
{
    CVrxTraceScope trace(kFileId, 30);
    constexpr uint16_t kHarmonyShown = 0x08;
    const CRynLinkContext* harmony = harmony_.get();
    if (harmony == nullptr || harmony->IsEmpty() || harmony->GetItemCount() == 0)
        return nullptr;
    // Either the link or the part can show the harmony, by the same bit. The pointer returned is
    // to the layout's own context, which the next SetContext replaces or drops.
    const bool shown = harmony->TestLinkFlags(kHarmonyShown) || (part_ != nullptr && (part_->linkFlags & kHarmonyShown));
    return shown ? harmony : nullptr;
}
