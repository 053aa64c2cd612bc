/*
 * Draws the scrollable event grid of a segment and keeps its scroll position, play marker and
 * record display in step with the layout. Attach hands over the layout and the edit state, and
 * UpdateLayout then sizes the window and scroll range from them; painting falls back to a plain
 * fill until a valid layout and a segment are present. Content is painted in layers, from fills
 * through lines to events and handles, while the new event, drag outline and play marker go into a
 * separate overlay. Most conversions go through the layout, which maps ticks to x and rows to y
 * for a given scroll position.
 */
#include "music/segment/controls/RynSegmentDataCtrl.h"

#include "framework/drawing/KepColors.h"
#include "music/app/RynApp.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/RynSymbolContext.h"
#include "music/events/RynTimeSigArray.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynPitchBend.h"
#include "platform/gdi/KepSavedDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2311;
}  // namespace

namespace {
constexpr uint16_t kBarLineElement = 211;
constexpr uint16_t kRecordMarkerElement = 219;
constexpr uint16_t kLiveMarkerElement = 226;
constexpr int kRecordTiles = 4;

// Segments keep only the kinds they accept, and those are segment events.
bool IsSegmentEvent(const CKepEventKernel& event)
{
    CVrxTraceScope trace(kFileId, 77);
    if (IsSegmentEventKind(event.GetType()))
        return true;
    AssertFail(2325);
    return false;
}

// Centres a line of the given width on x, with the odd pixel falling on x itself: width 3 at x 100
// fills 99 to 101, width 2 fills 99 and 100.
void VerticalLine(KepDC& dc, int32_t x, int32_t top, int32_t bottom, int32_t width, KepColor colour)
{
    CVrxTraceScope trace(kFileId, 1);
    dc.FillSolidRect(KepRect{x - width / 2, top, x - width / 2 + width, bottom}, colour);
}
} // namespace

CRynSegmentDataCtrl::CRynSegmentDataCtrl(std::unique_ptr<CRynEventGridModel> model, QWidget* parent)
    : CKepScrollCtrl(false, parent)
    , model_(std::move(model))
{
    CVrxTraceScope trace(kFileId, 2);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt delivers mouse moves only while a button is held down.
    setMouseTracking(true);
    // One start of the timer gives one timeout, so the row tip is not shown again until the timer
    // is restarted.
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { ShowRowTip(); });
}

CRynSegmentDataCtrl::~CRynSegmentDataCtrl() = default;

void CRynSegmentDataCtrl::Attach(CRynSegmentLayout* layout, SegmentEditState* state)
{
    CVrxTraceScope trace(kFileId, 3);
    // The grid's window exists from its construction: it is ready once it has the layout.
    if (layout == nullptr)
        AssertFail(234);
    layout_ = layout;
    state_ = state;
    // The model gets the same layout and state as the control, so that the rows and shapes it
    // computes match what is painted here. Replace them through this method, not one by one.
    model_->Attach(layout, state);
}

// Must run again after the layout changes, since the window geometry, scroll sizes, handle size
// and marker width are all copied or derived from it here. An invalid layout leaves the previous
// values in place.
void CRynSegmentDataCtrl::UpdateLayout()
{
    CVrxTraceScope trace(kFileId, 4);
    if (layout_ == nullptr) {
        AssertFail(296);
        return;
    }
    if (!layout_->IsValid())
        return;
    const KepRect& rect = layout_->GetGridRect();
    // Handles grow with the grid within fixed limits: a height of 350 gives 5, anything under 140
    // gives 1, and 420 or more gives 6.
    handleUnit_ = std::clamp(rect.Height() / 70, 1, 6);
    // The marker grows with the program's main window, not with the grid or a dialog alone.
    const CVrxApp* app = VrxGetVrxApp();
    int32_t w = app != nullptr && app->GetMainWindow() != nullptr ? app->GetMainWindow()->width() : window()->width();
    if (parentWidget() != nullptr && parentWidget()->parentWidget() != nullptr)
        w = std::max(w, parentWidget()->parentWidget()->width());
    // Doubling after the division keeps the width even and at least 2, so the marker splits
    // equally around its tick. A width of 1920 gives 2 * 4 = 8 pixels.
    markerWidth_ = 2 * std::max(1, w / 400);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    SetScrollSizes(layout_->GetContentWidth(), layout_->GetContentHeight(), layout_->GetLineX(),
                   layout_->GetLineY());
    // Cached tiles were painted with the old layout and would show stale content at the new scale.
    ClearTileCache();
    update();
}

void CRynSegmentDataCtrl::Send(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 5);
    KepNotifyParent(this, code);
}

void CRynSegmentDataCtrl::Post(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 6);
    KepPostNotify(this, code);
}

// Besides a writable segment this asks for a valid layout, because without one a position in the
// window cannot be turned into a tick or row.
bool CRynSegmentDataCtrl::CanEdit() const
{
    CVrxTraceScope trace(kFileId, 7);
    return state_ != nullptr && state_->segment != nullptr && !state_->readOnly && layout_ != nullptr &&
           layout_->IsValid();
}

bool CRynSegmentDataCtrl::ScrollBy(int32_t dx, int32_t dy, bool notify)
{
    CVrxTraceScope trace(kFileId, 8);
    const bool moved = CKepScrollCtrl::ScrollBy(dx, dy, notify);
    // The posts follow the requested distances, one per axis, and do not depend on whether the
    // base class reports a movement.
    if (notify) {
        if (dx != 0)
            Post(kScrolledX);
        if (dy != 0)
            Post(kScrolledY);
    }
    return moved;
}

// Converts a window x to a tick relative to the segment's start. Positions outside the segment are
// pulled to its ends, so the result can equal the length itself; KEP_NONE means there is no
// segment or no valid layout.
int32_t CRynSegmentDataCtrl::TickAtX(int32_t x) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (state_ == nullptr || state_->segment == nullptr || !layout_->IsValid())
        return KEP_NONE;
    return std::clamp(layout_->ViewXToTick(x, GetScrollX()), 0, layout_->GetLength());
}

int32_t CRynSegmentDataCtrl::GetCentreRow() const
{
    CVrxTraceScope trace(kFileId, 75);
    if (layout_ == nullptr || !layout_->IsValid())
        return KEP_NONE;
    const int32_t row = layout_->ViewYToRow(height() / 2, GetScrollY());
    if (row != KEP_NONE)
        return row;
    // Past the rows: the end nearest the ruler.
    return layout_->IsRulerOnTop() ? 0 : layout_->GetRows() - 1;
}

// Scrolls just far enough to leave a margin of half the resolution between the tick and the nearer
// window edge. Returns false when the tick already has that margin, otherwise what ScrollBy
// reports.
bool CRynSegmentDataCtrl::ScrollTickIntoView(int32_t tick, bool notify)
{
    CVrxTraceScope trace(kFileId, 76);
    if (layout_ == nullptr || !layout_->IsValid() || tick == KEP_NONE)
        return false;
    const int32_t q = layout_->GetResolution() / 2;
    const int32_t left = layout_->ViewXToTick(0, GetScrollX());
    const int32_t right = layout_->ViewXToTick(width(), GetScrollX());
    int32_t newLeft = left;
    // With a resolution of 480 the margin is 240. For a view of 1000 to 3000, tick 1100 moves the
    // left edge to 860, and tick 3100 moves it to 3100 + 240 - 2000 = 1340. The left edge is
    // tested first and wins if the view is too narrow for both margins.
    if (tick - left < q)
        newLeft = tick - q;
    else if (right - tick < q)
        newLeft = tick + q - (right - left);
    if (newLeft == left)
        return false;
    // ScrollBy takes the movement of the content, which is opposite to that of the view: a larger
    // left tick needs a negative distance.
    return ScrollBy(-layout_->TicksToPixels(newLeft - left), 0, notify);
}

// The row of a running creation takes precedence over the hovered row, but only for callers that
// ask for it; without a creation row both kinds of caller get the hovered one.
int32_t CRynSegmentDataCtrl::GetRowMark(bool creation) const
{
    CVrxTraceScope trace(kFileId, 10);
    return creation && creationRow_ != KEP_NONE ? creationRow_ : hoveredRow_;
}

void CRynSegmentDataCtrl::MovePlayMarker(int32_t tick)
{
    CVrxTraceScope trace(kFileId, 11);
    if (tick == playTick_)
        return;
    // Only the old and the new marker bands change; with the tile cache the rest is a copy.
    const KepRect old = GetPlayMarkerRect();
    playTick_ = tick;
    const KepRect now = GetPlayMarkerRect();
    for (const KepRect& band : {old, now})
        if (band.Width() > 0)
            update(band.left, band.top, band.Width(), band.Height());
}

// Gives the marker's band in window coordinates, or an empty rectangle when there is no play tick,
// no valid layout, or the tick lies outside the window. MovePlayMarker uses it to invalidate and
// PaintOverlay to draw, so both agree on the pixels.
KepRect CRynSegmentDataCtrl::GetPlayMarkerRect() const
{
    CVrxTraceScope trace(kFileId, 12);
    if (playTick_ == KEP_NONE || layout_ == nullptr || !layout_->IsValid())
        return KepRect{};
    const int32_t x = layout_->TickToViewX(playTick_, GetScrollX());
    const int32_t markerWidth = markerWidth_;
    if (x < 0 || x >= width())
        return KepRect{};
    // Row 0 is at the bottom and y falls as rows rise, so the row count gives the upper border.
    // The extra pixel, together with the exclusive bottom, keeps the marker between the outermost
    // row lines.
    const int32_t top = std::max(0, layout_->RowToViewY(layout_->GetRows(), GetScrollY()) + 1);
    const int32_t bottom = std::min(height(), layout_->RowToViewY(0, GetScrollY()));
    if (top >= bottom)
        return KepRect{};
    return KepRect{x - markerWidth / 2, top, x + markerWidth - markerWidth / 2, bottom};
}

// Live display picks the marker's element even when recording is also on. With both off, the
// marker keeps its last colour and shading.
void CRynSegmentDataCtrl::SetRecordDisplay(bool recording, bool live)
{
    CVrxTraceScope trace(kFileId, 13);
    recordDisplay_ = recording;
    const uint16_t element = live ? kLiveMarkerElement : kRecordMarkerElement;
    if (live || recording) {
        markerColour_ = SegmentElementColour(element, GetStandardColor(12));
        markerShaded_ = SegmentElementIs3D(element);
    }
    // Tiles are cached while recording, when the play marker moves steadily and the content
    // beneath it can be copied instead of redrawn.
    SetTileCache(recording, kRecordTiles);
    update();
}

// Reading the tick also clears it, so one click is handled once; a second call returns KEP_NONE
// until another click is stored.
int32_t CRynSegmentDataCtrl::TakeClickedTick()
{
    CVrxTraceScope trace(kFileId, 14);
    const int32_t tick = clickedTick_;
    clickedTick_ = KEP_NONE;
    return tick;
}

uint32_t CRynSegmentDataCtrl::ToolCommandToKind(int id) const
{
    CVrxTraceScope trace(kFileId, 100);
    // The first kind belongs to the id one above the base: base + 1 gives index 0, while the base
    // itself gives -1 and so kind 0.
    return KindOfCommand(id - kFirstToolCommand - 1);
}

uint32_t CRynSegmentDataCtrl::ChangeCommandToKind(int id) const
{
    CVrxTraceScope trace(kFileId, 101);
    return KindOfCommand(id - kFirstChangeCommand - 1);
}

// Looks the index up in the current segment's own list of kinds, so the same command can mean
// another kind in another segment. Returns 0 when there is no segment or the index is outside the
// list.
uint32_t CRynSegmentDataCtrl::KindOfCommand(int index) const
{
    CVrxTraceScope trace(kFileId, 102);
    const CRynSegment* segment = state_ != nullptr ? state_->segment : nullptr;
    if (segment == nullptr || index < 0 || index >= segment->GetEventKindCount())
        return 0;
    uint32_t kind = 0;
    int icon = 0;
    segment->GetEventKindAt(index, kind, icon);
    return kind;
}

// Paints the layers from back to front, and their order matters: the opaque fills come first, then
// lines, then events, so that notes cover the grid and not the reverse.
void CRynSegmentDataCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 15);
    if (layout_ == nullptr || !layout_->IsValid() || state_ == nullptr || state_->segment == nullptr) {
        dc.FillSolidRect(rect, layout_ != nullptr ? layout_->GetColour(false) : 0xFFFFFF);
        return;
    }
    const CRynSegmentLayout& l = *layout_;
    const KepColor dark = l.GetLineColour(false);
    const KepColor light = l.GetLineColour(true);
    const KepColor barColour = SegmentElementColour(kBarLineElement, l.GetForeColour());
    dc.FillSolidRect(rect, l.GetColour(false));

    if (state_->cursorBar != KEP_NONE) {
        // The highlighted bar is clipped to the area being painted; a bar wholly outside it ends
        // up with x1 not below x2 and is skipped.
        const int32_t x1 = std::max(rect.left, l.TickToViewX(l.BarToTick(state_->cursorBar), scrollX));
        const int32_t x2 = std::min(rect.right, l.TickToViewX(l.BarToTick(state_->cursorBar + 1), scrollX));
        if (x1 < x2)
            dc.FillSolidRect(KepRect{x1, rect.top, x2, rect.bottom}, l.GetColour(true));
    }
    DrawBackground(dc, rect, scrollX, scrollY);

    // Bar, beat and grid lines over the rows.
    const int32_t top = std::max(rect.top, l.RowToViewY(l.GetRows(), scrollY));
    const int32_t bottom = std::min(rect.bottom + 1, l.RowToViewY(0, scrollY));
    const SegmentPlacement* placement = l.GetPlacement();
    const CRynTimeSigArray* sigs = placement != nullptr ? placement->timeSigs : nullptr;
    const int32_t resolution = l.GetResolution();
    if (sigs != nullptr && top < bottom) {
        const int32_t leftTick = std::max(0, l.ViewXToTick(rect.left, scrollX));
        const int32_t rightTick = std::max(0, l.ViewXToTick(rect.right, scrollX));
        // The time signature array counts ticks from the song's start, while the layout counts
        // from the segment's, hence the added start. The result is then limited to the bars the
        // segment's placement covers.
        const int32_t firstBar = std::max(placement->firstBar, sigs->FindBar(l.GetStart() + leftTick));
        const int32_t lastBar = std::min(placement->lastBar, sigs->FindBar(l.GetStart() + rightTick));
        const int32_t lineWidth = l.GetLineWidth();
        const int32_t step = l.GetGridStep();
        for (int32_t bar = firstBar; bar <= lastBar; ++bar) {
            const uint16_t ts = l.GetTimeSig(bar);
            // A time signature holds the beat count in its high byte and the beat unit in its low
            // byte. The unit is raised to at least 1 because it is a divisor below.
            const int32_t n = ts >> 8;
            const int32_t d = std::max(1, ts & 0xFF);
            // Working in eighths keeps units up to 8 whole: at a resolution of 480, unit 4 gives 2
            // * 480 / 2 = 480 ticks and unit 8 gives 240.
            const int32_t beat = (8 / d) * resolution / 2;
            const int32_t start = l.BarToTick(bar);
            const int32_t barLength = sigs->GetBarsLength(bar, bar);
            if (barLength > step) {
                for (int32_t t = step; t < barLength; t += step) {
                    // Steps that fall on a beat are left to the darker beat lines. With a step of
                    // 120 and a beat of 480, light lines go at 120, 240 and 360 but not at 480.
                    // The beat is tested first since the remainder by 0 is undefined.
                    if (beat > 0 && t % beat == 0)
                        continue;
                    const int32_t x = l.TickToViewX(start + t, scrollX);
                    if (x >= rect.left && x < rect.right)
                        dc.FillSolidRect(KepRect{x, top, x + 1, bottom}, light);
                }
            }
            // A bar's closing line is normally the opening line of the next bar. The last bar
            // painted has no successor in this loop, so it draws one line more: in 4/4, k runs to
            // 4 instead of 3.
            const int32_t last = bar == lastBar ? n : n - 1;
            for (int32_t k = 0; k <= last; ++k) {
                const int32_t x = l.TickToViewX(start + k * beat, scrollX);
                // The slack of one line width keeps a thick bar line whose centre lies just
                // outside the painted area but whose edge reaches into it.
                if (x < rect.left - lineWidth || x > rect.right + lineWidth)
                    continue;
                if (k == 0 || k == n)
                    VerticalLine(dc, x, top, bottom, lineWidth, barColour);
                else
                    dc.FillSolidRect(KepRect{x, top, x + 1, bottom}, dark);
            }
            if (bar == lastBar && n > 0) {
                // This line is placed by the bar's stored length, not by counting beats.
                const int32_t x = l.TickToViewX(start + barLength, scrollX);
                VerticalLine(dc, x, top, bottom, lineWidth, barColour);
            }
        }
    }
    // Row lines reach out to the outer edges of the first and last bar lines, using the same split
    // as VerticalLine. With a width of 3 they start one pixel before tick 0 and end two past the
    // final tick.
    const int32_t lineLeft = std::max(rect.left, l.TickToViewX(0, scrollX) - l.GetLineWidth() / 2);
    const int32_t lineRight =
        std::min(rect.right, l.TickToViewX(l.GetLength(), scrollX) + l.GetLineWidth() - l.GetLineWidth() / 2);
    // One line more than there are rows, so that both outer borders are drawn.
    for (int32_t row = 0; row <= l.GetRows() && lineLeft < lineRight; ++row) {
        const int32_t y = l.RowToViewY(row, scrollY);
        if (y >= rect.top && y < rect.bottom)
            dc.FillSolidRect(KepRect{lineLeft, y, lineRight, y + 1}, dark);
    }
    DrawEvents(dc, rect, scrollX, scrollY);
    const KepSavedDC saved(dc);
    DrawForeground(dc, rect, scrollX, scrollY);
}

// Draws nothing here. PaintContent calls it after the fills and before the lines, so whatever is
// drawn at this point lies beneath the grid and the events.
void CRynSegmentDataCtrl::DrawBackground(KepDC&, const KepRect&, int32_t, int32_t) {}

// Draws an event by filling a symbol context and lending the event to a temporary facade. The tick
// is relative to the segment and sets the position; drawTick is passed on for the symbol's own
// use, and is the tick within the bar for stored events. Events without rows in the grid are
// skipped.
void CRynSegmentDataCtrl::DrawOneEvent(KepDC& dc, const CKepEventKernel& event, int32_t tick, int32_t drawTick,
                                       int32_t scrollX, int32_t scrollY, bool marked)
{
    CVrxTraceScope trace(kFileId, 16);
    int32_t low = 0;
    int32_t high = 0;
    if (!model_->GetEventRows(event, low, high))
        return;
    RynSymbolContext context;
    context.dc = &dc;
    context.tick = drawTick;
    context.trackTick = layout_->GetStart() + tick;
    context.area = model_->GetEventShape(event, tick, scrollX, scrollY);
    const uint32_t hls = ColorToHls(layout_->GetForeColour());
    // The packed colour carries hue and saturation in the low 16 bits and luminance in the next 8.
    context.hueSaturation = uint16_t(hls & 0xFFFF);
    context.luminance = uint8_t(hls >> 16);
    context.background = layout_->GetColour(false);
    context.font = layout_->GetLabelFont();
    // Text boxes go frameless while a creation tool is chosen.
    context.noBorder = state_ != nullptr && state_->tool != 0;
    // Notes without a Timing of their own step their shading by the song's Timing.
    if (const CRynApp* app = GetRynApp())
        if (const CRynSongSettings* song = app->GetCurrentSongSettings())
            context.defaultRollRate = song->GetTimingTicks(false);
    // Both row limits are inclusive: rows 3 to 5 make 3 tones.
    context.toneCount = high - low + 1;
    const KepRect inner = context.area.GetInnerRect();
    // A quarter of the smaller side, so the bevel fits short notes too: row height 12 and inner
    // width 40 give 3. A negative width gives 0.
    context.bevel = std::max(0, std::min(layout_->GetRowHeight(), inner.Width()) / 4);
    context.selected = marked;
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    facade.DrawSymbol(context);
    // The event belongs to the caller, so it is detached before the facade is destroyed.
    facade.AttachKernel(nullptr);
}

// Draws the segment's own events, or looped copies of a source segment, depending on the fill
// mode, and then the selection handles on top. Callers must have checked the layout, state and
// segment, as PaintContent does.
void CRynSegmentDataCtrl::DrawEvents(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 17);
    const CRynSegmentLayout& l = *layout_;
    const CRynSegment* segment = state_->segment;
    // One extra tick on either side makes up for rounding when pixels are converted to ticks.
    const int32_t from = std::max(0, l.ViewXToTick(rect.left, scrollX) - 1);
    const int32_t to = std::min(l.GetLength(), l.ViewXToTick(rect.right, scrollX) + 1);
    if (from >= to)
        return;
    const uint16_t mode = segment->GetFillMode();
    const KepSavedDC saved(dc);
    if (mode == CRynSegment::kFillEvents) {
        std::vector<int> indices;
        segment->GetIndicesReaching(indices, from, to);
        for (int index : indices) {
            const CKepEventKernel& event = *segment->GetEvent(index);
            if (!IsSegmentEvent(event))
                continue;
            const uint16_t flags = event.GetFlags();
            // Kept events count as marked only while no cursor bar is set; the two mark flags
            // count regardless.
            const bool marked = (flags & (kSegFlagMarkA | kSegFlagMarkB)) != 0 ||
                                ((flags & kSegFlagKept) != 0 && state_->cursorBar == KEP_NONE);
            const int32_t tick = segment->GetTime(index);
            DrawOneEvent(dc, event, tick, std::max(0, l.TickInBar(tick)), scrollX, scrollY, marked);
        }
    } else if (mode == CRynSegment::kFillRepeat || mode == CRynSegment::kFillAutostyle) {
        const SegmentPlacement* placement = l.GetPlacement();
        const CKepEventArray* source =
            mode == CRynSegment::kFillRepeat ? placement->repeatSource : placement->autostyleSource;
        // A missing source or one that is not a segment casts to null, which leaves the length at
        // 0 and draws nothing. The length must be positive, as it is the divisor and the step of
        // the loop below.
        const auto* sourceSegment = dynamic_cast<const CRynSegment*>(source);
        const int32_t length = sourceSegment != nullptr ? sourceSegment->GetLength() : 0;
        if (sourceSegment != nullptr && length > 0) {
            // Starts at the copy that contains the first visible tick. With a length of 1920 and a
            // range of 5000 to 6500, the offsets are 3840 and 5760, and the second copy is
            // searched from 0 to 740.
            for (int32_t offset = (from / length) * length; offset < to; offset += length) {
                std::vector<int> indices;
                sourceSegment->GetIndicesReaching(indices, std::max(0, from - offset), to - offset);
                for (int index : indices) {
                    if (!IsSegmentEvent(*sourceSegment->GetEvent(index)))
                        continue;
                    const int32_t tick = sourceSegment->GetTime(index) + offset;
                    // The last copy may run past the segment's end, so events that would start
                    // there are dropped.
                    if (tick < l.GetLength())
                        DrawOneEvent(dc, *sourceSegment->GetEvent(index), tick, std::max(0, l.TickInBar(tick)),
                                     scrollX, scrollY, true);
                }
            }
        }
    }
    if (!recordDisplay_) {
        // Without focus the handles shrink to two thirds, but not below 1: a unit of 6 gives 4.
        const int32_t half = std::max(1, hasFocus() ? handleUnit_ : handleUnit_ * 2 / 3);
        for (int32_t index : model_->GetSelection()) {
            const int32_t tick = segment->GetTime(index);
            // Stopping here relies on the selection being in time order; an unsorted one would
            // lose handles.
            if (tick > to)
                break;
            // Select All also takes notes outside the rows shown: they have no handles to draw.
            int32_t low = 0;
            int32_t high = 0;
            if (!model_->GetEventRows(*segment->GetEvent(index), low, high))
                continue;
            const CKepQuadril shape = model_->GetEventShape(*segment->GetEvent(index), tick, scrollX, scrollY);
            if (shape.GetBoundingRect().right < rect.left)
                continue;
            // Inverting twice restores the pixels, so a handle must be drawn once per paint or it
            // vanishes.
            for (int handle = 1; handle <= 8; ++handle)
                dc.InvertRect(shape.GetHandleRect(handle, half));
            // A bend's curve points can be dragged: each shows its square.
            CRynPitchBend curve;
            int32_t left = 0;
            int32_t middle = 0;
            int32_t range = 0;
            if (model_->GetBendCurve(*segment->GetEvent(index), tick, scrollX, scrollY, curve, left, middle, range)) {
                const int32_t pointHalf = std::max(1, handleUnit_ * 2 / 3);
                for (int point = 0; point < curve.GetPointCount(); ++point) {
                    KepRect square;
                    curve.GetHandleRect(square, point, left, middle, pointHalf);
                    dc.InvertRect(square);
                }
            }
        }
    }
}

// Draws what changes during a drag or playback over the finished content, in this order: the event
// being created, the drag outline, the play marker.
void CRynSegmentDataCtrl::PaintOverlay(KepDC& dc, const KepRect&, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 18);
    if (layout_ == nullptr || !layout_->IsValid() || state_ == nullptr || state_->segment == nullptr)
        return;
    if (newEvent_ != nullptr && newEventTick_ != KEP_NONE)
        DrawOneEvent(dc, *newEvent_, newEventTick_, newEventTick_, scrollX, scrollY, false);
    if (mouseState_ == kBand) {
        // The focus rectangle's pattern depends on the DC's text and background colours, so black
        // and white are set for it and the previous colours put back afterwards.
        const KepColor text = dc.SetTextColor(0x000000);
        const KepColor back = dc.SetBkColor(0xFFFFFF);
        dc.DrawFocusRect(GetDragRect());
        dc.SetTextColor(text);
        dc.SetBkColor(back);
    } else if (mouseState_ == kCreating) {
        // The span swept since the press, outlined in dark grey.
        dc.FrameRect(GetDragRect(), KepBrush::Solid(GetStandardColor(7)));
    }
    const KepRect marker = GetPlayMarkerRect();
    if (marker.Width() > 0) {
        // A shaded element gets darker edges, as the song grid's marker does.
        if (markerShaded_ && marker.Width() >= 3) {
            const KepColor edge = HlsToColor(AdjustHls(ColorToHls(markerColour_), 0, -30));
            const int32_t strip = std::max(1, marker.Width() / 4);
            dc.FillSolidRect(KepRect{marker.left, marker.top, marker.left + strip, marker.bottom}, edge);
            dc.FillSolidRect(KepRect{marker.left + strip, marker.top, marker.right - strip, marker.bottom},
                             markerColour_);
            dc.FillSolidRect(KepRect{marker.right - strip, marker.top, marker.right, marker.bottom}, edge);
        } else {
            dc.FillSolidRect(marker, markerColour_);
        }
    }
}

// Orders the corners so that a drag in any direction gives a proper rectangle, with 1 added
// because right and bottom are exclusive. A press at 50, 40 dragged to 20, 60 gives 20, 40, 51,
// 61.
KepRect CRynSegmentDataCtrl::GetDragRect() const
{
    CVrxTraceScope trace(kFileId, 19);
    return KepRect{std::min(dragStart_.x, dragPoint_.x), std::min(dragStart_.y, dragPoint_.y),
                   std::max(dragStart_.x, dragPoint_.x) + 1, std::max(dragStart_.y, dragPoint_.y) + 1};
}
