/*
 * Builds the segment editor out of a time ruler, a row header, an event grid, a property lane and
 * two scroll bars, the first four of which read one shared layout. The host's segment is cloned,
 * and the grid works on that clone through the shared state. RecalcLayout turns the client size
 * and the view settings into geometry, then hands over to ScrollTo, which keeps the bars, ruler,
 * header and grid at one offset. Zoom and lane width travel the other way: the editor notifies its
 * host and takes the new view back through ApplyViewSettings. A segment and its placement must be
 * set before there is anything to lay out.
 */
#include "music/segment/controls/RynSegmentCtrl.h"

#include "framework/app/KepApp.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/basics/PartKindTraits.h"
#include "music/app/RynApp.h"
#include "music/basics/NoteArithmetic.h"
#include "music/events/SegmentEventValues.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynMusicTrack.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/song/RynSegmentFactory.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSavedDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Every trace scope below pairs this id with a number used once in the file, so a new method needs
// a number of its own.
constexpr uint16_t kFileId = 2310;
}  // namespace

namespace {
constexpr int kItemRulerOnTop = 205;
// The display element a muted part's editor stands on, and its colour without settings.
constexpr uint16_t kMuteBackground = 231;
constexpr KepColor kMuteBackgroundDefault = 0xE0E0E0;
// The strip left of the property lane that drags the lane's width, in pixels.
constexpr int32_t kSplitterWidth = 6;

// Asks the current style for the thickness. RecalcLayout takes it off both sides even when a bar
// has no range, and the splitter code takes it off the width again, so that both measure
// thousandths of the same width.
int32_t ScrollBarExtent(const QWidget* widget)
{
    CVrxTraceScope trace(kFileId, 1);
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// A host that could not make its header or grid still gets a working editor.
CRynSegmentHeaderCtrl* HeaderOrDefault(CRynSegmentHeaderCtrl* header)
{
    CVrxTraceScope trace(kFileId, 77);
    if (header != nullptr)
        return header;
    AssertFail(123);
    return new CRynSegmentHeaderCtrl();
}

CRynSegmentDataCtrl* GridOrDefault(CRynSegmentDataCtrl* grid)
{
    CVrxTraceScope trace(kFileId, 78);
    if (grid != nullptr)
        return grid;
    AssertFail(123);
    return new CRynRhythmDataCtrl();
}
} // namespace

// Both fallbacks run in the initialiser list, so header_ and grid_ are set by the time the body
// and the later methods use them without a check. A header or grid handed in becomes a child here,
// and the destructor deletes it.
CRynSegmentCtrl::CRynSegmentCtrl(CRynSegmentHeaderCtrl* header, CRynSegmentDataCtrl* grid, QWidget* parent)
    : CKepCtrl(parent)
    , ruler_(new CRynSegmentTimeCtrl(this))
    , header_(HeaderOrDefault(header))
    , grid_(GridOrDefault(grid))
    , lane_(new CRynSegmentPropCtrl(this))
    , hbar_(new QScrollBar(Qt::Horizontal, this))
    , vbar_(new QScrollBar(Qt::Vertical, this))
    , view_(DefaultSegmentView())
{
    CVrxTraceScope trace(kFileId, 2);
    header_->setParent(this);
    grid_->setParent(this);
    KepSetControlId(ruler_, kRulerId);
    KepSetControlId(header_, kHeaderId);
    KepSetControlId(grid_, kGridId);
    KepSetControlId(lane_, kLaneId);
    lane_->Attach(&layout_);
    lane_->hide();
    ruler_->Attach(&layout_, &state_);
    header_->Attach(&layout_);
    grid_->Attach(&layout_, &state_);
    grid_->SetPlayHook([this](int32_t index) { PlayEvent(index); });
    grid_->SetAuditionHook([this](int32_t row, int32_t tick) { SoundRow(row, tick); });
    // A keyboard header names the pitches: the grid tips its rows with them too.
    grid_->SetRowTips(dynamic_cast<CRynMelodyHeaderCtrl*>(header_) != nullptr);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(grid_);
    // The pointer over the lane's sizing strip shows that the strip can be dragged.
    setMouseTracking(true);
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int value) { OnScrollBar(true, value); });
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) { OnScrollBar(false, value); });
    connect(hbar_, &QScrollBar::actionTriggered, this, [this](int action) { OnBarAction(true, action); });
    connect(vbar_, &QScrollBar::actionTriggered, this, [this](int action) { OnBarAction(false, action); });
    // Starts from the same empty state that SetSegment goes through between two cells. It comes
    // last because it already uses the grid, the layout and the lane.
    ClearSegment();
}

CRynSegmentCtrl::~CRynSegmentCtrl()
{
    CVrxTraceScope trace(kFileId, 3);
    // An edit under way is dropped while the working copy, the layout and the hooks into this
    // object all still exist.
    grid_->CancelEdit();
    // The children point at the layout and the state: they go before those members do.
    delete lane_;
    delete grid_;
    delete header_;
    delete ruler_;
    state_.segment = nullptr;
}

void CRynSegmentCtrl::Notify(uint16_t code, bool send)
{
    CVrxTraceScope trace(kFileId, 4);
    if (send)
        KepNotifyParent(this, code);
    else
        KepPostNotify(this, code);
}

// Loads a cell in a fixed order: drop the old cell, leave record mode, set the rows and layout
// context, clone the events, then lay out. RecalcLayout returns at once without a placement or a
// working copy, so it has to come after both. A null segment leaves the editor empty, with record
// mode already ended.
void CRynSegmentCtrl::SetSegment(const CRynSegment* segment, const RynPartRecord* part,
                                 const CKepEventKernel* partSetting, const SegmentPlacement& placement,
                                 int32_t cursorBar, const CRynLinkContext* linkContext, bool readOnly,
                                 uint16_t keepFlags)
{
    CVrxTraceScope trace(kFileId, 5);
    grid_->CancelEdit();
    // The old cell's part may have gone with the song it came from: its context is dropped
    // before leaving record mode refreshes the lane.
    ClearSegment();
    // A new cell: the view position saved for the old one means nothing now.
    if (recording_)
        SetRecordMode(false, false, true);
    if (segment == nullptr)
        return;
    // The editor keeps its own copy of the part, because SoundRow and PlayEvent need its track,
    // channel and controllers long after this call.
    part_ = part != nullptr ? std::make_unique<RynPartRecord>(*part) : nullptr;
    if (partSetting != nullptr)
        grid_->Model().SetPartSetting(partSetting);
    std::vector<std::string> labels;
    std::vector<uint8_t> values;
    grid_->PrepareRows();
    grid_->Model().BuildRows(labels, values, part_.get());
    layout_.SetContext(part_.get(), &placement, linkContext, &labels, &values);
    state_.readOnly = readOnly;
    state_.cursorBar = cursorBar;
    working_ = RynCloneSegment(*segment);
    // Clears every flag bit that is not in keepFlags: with keepFlags 0x0004 the mask is 0xFFFB, so
    // only that one bit survives. The snapshot below is cloned from the host's segment instead and
    // does not go through this loop.
    for (int i = 0; i < working_->GetCount(); ++i)
        working_->GetEvent(i)->SetFlags(uint16_t(~keepFlags), false);
    snapshot_ = RynCloneSegment(*segment);
    // The children see the events through this plain pointer into working_. It has to be renewed
    // whenever working_ is replaced, and ClearSegment nulls it before it frees the copy.
    state_.segment = working_.get();
    grid_->Model().RebuildSelection();
    grid_->SelectAllEvents(false);
    std::vector<uint32_t> kinds;
    std::vector<std::string> names;
    BuildToolList(kinds, names, false);
    lane_->SetKinds(kinds);
    RecalcLayout();
    UpdatePropertyLane(false);
}

// Returns to the empty state, and the order matters. The edit is cancelled while its segment
// exists, the shared pointer is nulled before the copies go, and a sounding note is ended while
// part_ can still tell its channel.
void CRynSegmentCtrl::ClearSegment()
{
    CVrxTraceScope trace(kFileId, 6);
    grid_->CancelEdit();
    state_.cursorBar = KEP_NONE;
    // Without a remembered row the next layout opens on the middle row instead of the place where
    // the last cell was scrolled to.
    centreRow_ = KEP_NONE;
    state_.tool = 0;
    state_.readOnly = false;
    state_.segment = nullptr;
    working_.reset();
    snapshot_.reset();
    snapshotSelection_.clear();
    grid_->Model().RebuildSelection();
    layout_.SetContext(nullptr, nullptr, nullptr, nullptr, nullptr);
    // A row still sounding is silenced on the part's channel before the part is let go.
    if (soundingPitch_ < 128)
        PlayRowNote(KEP_NONE);
    part_.reset();
    UpdatePropertyLane(false);
    update();
}

const CRynSegment* CRynSegmentCtrl::GetSegment() const
{
    CVrxTraceScope trace(kFileId, 7);
    return working_.get();
}

// Swaps the events in place for a segment of the same length and kind, so the geometry stays valid
// and no new layout is needed. A null segment changes the selection only. Indices beyond the event
// count are skipped.
void CRynSegmentCtrl::ReplaceSegment(const CRynSegment* segment, const std::vector<int32_t>* indices)
{
    CVrxTraceScope trace(kFileId, 8);
    grid_->CancelEdit();
    if (working_ == nullptr)
        return;
    if (segment != nullptr) {
        if (segment->GetLength() != working_->GetLength()) {
            AssertFail(376);
            return;
        }
        if (segment->GetKind() != working_->GetKind()) {
            AssertFail(377);
            return;
        }
        working_->Copy(*segment, false);
    }
    // An empty list counts as no list: the selection flags then stay as they are instead of being
    // cleared. With a list, all flags are cleared first, so that exactly the listed events end up
    // selected.
    if (indices != nullptr && !indices->empty()) {
        working_->SetFlagsAll(kSegFlagSelected, false);
        for (int32_t index : *indices) {
            if (index >= 0 && index < working_->GetCount())
                working_->SetFlagsAt(index, kSegFlagSelected, true);
        }
    }
    grid_->Model().RebuildSelection();
    // After an undo or redo the user sees the events it brought back.
    if (indices != nullptr && !indices->empty() && grid_->Model().HasSelection())
        ScrollEventIntoView(grid_->Model().GetSelection().front());
    grid_->Redraw();
    update();
    UpdatePropertyLane(false);
}

void CRynSegmentCtrl::RefreshRows()
{
    CVrxTraceScope trace(kFileId, 9);
    if (working_ == nullptr)
        return;
    // The same rows under the names the settings now give them (drum names of the output).
    std::vector<std::string> labels;
    // The rows go in through SetRows, which leaves the placement and the link context alone. No
    // layout is computed, so this suits a change of names, not of the number of rows.
    std::vector<uint8_t> values;
    grid_->PrepareRows();
    grid_->Model().BuildRows(labels, values, part_.get());
    layout_.SetRows(labels, values);
    header_->update();
    grid_->Redraw();
    UpdatePropertyLane(false);
}

// Shows the state of a recording by copying it over the working events. Length and kind must match
// because the layout is not recomputed, and neither the scroll position nor the lane is touched.
void CRynSegmentCtrl::ShowRecordedEvents(const CRynSegment& segment)
{
    CVrxTraceScope trace(kFileId, 10);
    if (working_ == nullptr)
        return;
    if (segment.GetLength() != working_->GetLength() || segment.GetKind() != working_->GetKind()) {
        AssertFail(678);
        return;
    }
    // The recording's marks (guide, stored, captured, live) decide how each event is drawn.
    working_->Copy(segment, true);
    grid_->Model().RebuildSelection();
    grid_->Redraw();
}

// Events and selection are stored together, because the selection is a list of indices and only
// makes sense against the events of the same moment.
void CRynSegmentCtrl::TakeSnapshot()
{
    CVrxTraceScope trace(kFileId, 11);
    if (snapshot_ == nullptr || working_ == nullptr)
        return;
    snapshot_->Copy(*working_, true);
    snapshotSelection_ = grid_->Model().GetSelection();
}

bool CRynSegmentCtrl::HasSelection() const
{
    CVrxTraceScope trace(kFileId, 12);
    return grid_->Model().HasSelection();
}

std::vector<int32_t> CRynSegmentCtrl::GetSelection() const
{
    CVrxTraceScope trace(kFileId, 13);
    return grid_->Model().GetSelection();
}

// KEP_NONE removes the cursor; any other bar must lie between the first and last bar of the
// placement, both included. The editor repaints along with the ruler and grid because OnDraw
// paints the cursor column in the space around them.
void CRynSegmentCtrl::SetCursor(int32_t bar)
{
    CVrxTraceScope trace(kFileId, 14);
    const SegmentPlacement* placement = layout_.GetPlacement();
    if (placement == nullptr) {
        AssertFail(949);
        return;
    }
    if (bar != KEP_NONE && (bar < placement->firstBar || bar > placement->lastBar)) {
        AssertFail(950);
        return;
    }
    state_.cursorBar = bar;
    if (bar != KEP_NONE)
        ScrollBarIntoView(bar);
    ruler_->update();
    grid_->update();
    update();
}

// Takes the view from the host, including one this editor asked for with kViewChanged. The layout
// compares it with what it holds and reports whether geometry or only colours changed, which
// spares a full relayout after a mere colour change. The own font is passed only when foreElement
// is not zero and that element has one.
void CRynSegmentCtrl::ApplyViewSettings(const SegmentViewSettings& settings, KepColor foreColour,
                                        KepColor backColour, uint16_t foreElement)
{
    CVrxTraceScope trace(kFileId, 15);
    view_ = settings;
    const KepColor muted = SegmentElementColour(kMuteBackground, kMuteBackgroundDefault);
    KepLogFont font;
    const bool ownFont = foreElement != 0 && SegmentElementOwnFont(foreElement, font);
    const int result =
        layout_.SetView(settings, foreElement, 0, foreColour, backColour, muted, ownFont ? &font : nullptr);
    // While recording the layout is redone whatever the result, which also takes the view back to
    // the play position.
    if (result == CRynSegmentLayout::kViewRelayout || recording_)
        RecalcLayout();
    else if (result == CRynSegmentLayout::kViewRepaint) {
        ruler_->update();
        header_->update();
        grid_->update();
        update();
    }
}

// The same height RecalcLayout works with as H: the strip of the horizontal bar is already off.
int32_t CRynSegmentCtrl::ViewToLayoutHeight() const
{
    CVrxTraceScope trace(kFileId, 16);
    return height() - ScrollBarExtent(this);
}

// Derives all geometry from the client size less the scroll bars, in thousandths of the height.
// With H at 1000 the margins are a = 26 and b = 52, the ruler strip r = 130 and the top space t =
// 78, so the grid is 844 high and its rows share 766. A client no larger than the bars returns
// early and leaves the last layout in force.
void CRynSegmentCtrl::RecalcLayout()
{
    CVrxTraceScope trace(kFileId, 17);
    if (!layout_.HasPlacement() || working_ == nullptr)
        return;
    const int32_t extent = ScrollBarExtent(this);
    const int32_t W = width() - extent;
    const int32_t H = height() - extent;
    if (W <= 0 || H <= 0)
        return;
    const int32_t a = MulDiv(H, 26, 1000);
    const int32_t b = MulDiv(H, 52, 1000);
    const int32_t r = MulDiv(H, 130, 1000);
    const int32_t t = MulDiv(H, 78, 1000);
    const CRynEventGridModel& model = grid_->Model();
    const int32_t rows = layout_.GetRows();
    const int32_t RH = std::max(1, model.GetRowHeight(H - r - a - t, rows, view_.verticalZoom));
    const int32_t HW = model.GetHeaderWidth(RH, W, rows);
    const int32_t L = LaneShown() ? MulDiv(W, view_.size, 1000) : 0;
    // The grid gets what the header, the lane and their margins leave. With W = 1000, a = 26, b =
    // 52, a header of 100 and a lane of 150, that is 1000 - 178 - 254 = 568. A header or lane of
    // no width takes its margins with it, and the floor of 1 keeps later divisions and scales
    // usable.
    const int32_t GW = std::max(1, W - (HW > 0 ? HW + b + a : 0) - (L > 0 ? 2 * b + L : 0));
    // The horizontal scale follows the grid's width, so a wider editor shows the same stretch of
    // time larger. A grid of 568 at zoom 100 gives 56800 / 1800 = 31.
    const int32_t Z = std::max(1, GW * view_.horizontalZoom / 1800);
    const int32_t M = model.GetLeftMargin(Z);
    const CKepApp* app = KepGetApp();
    const bool onTop = (app != nullptr ? const_cast<CKepApp*>(app)->GetGeneralItem(kItemRulerOnTop, 1) : 1) != 0;
    layout_.Compute(W, H, a, b, r, t, H - r - a, RH, HW, GW, L, Z, M, onTop, extent);

    // The glyph box sits beside the ruler, in the header's column, as a square no wider than the
    // header. With H = 1000, the ruler on top and a header of 80, the band runs from 26 to 130 and
    // the box from 38 to 118. Without a header the box has no width, which OnDraw tests before it
    // draws.
    const int32_t band = onTop ? a : H - r;
    const int32_t bandHeight = onTop ? r - a : r - a;
    const int32_t side = std::min(HW, bandHeight);
    glyphBox_ = KepRect{b, band + (bandHeight - side) / 2, b + side, band + (bandHeight - side) / 2 + side};

    // The view starts at the left end unless there is a cursor bar to show. That bar is then
    // placed a twelfth of the grid's width from the left edge: 50 pixels in for a grid of 600.
    int32_t x = 0;
    // A hidden editor can be laid out again after its song changed bars; it keeps to the bars there are.
    if (layout_.GetRangeX() > 0 && state_.cursorBar != KEP_NONE && layout_.HasBar(state_.cursorBar))
        x = layout_.TickToX(layout_.BarToTick(state_.cursorBar)) - layout_.GetGridRect().Width() / 12;
    int32_t y = 0;
    // The row last seen in the centre is brought back there, so that a resize or a vertical zoom
    // keeps the same rows in view. A row the new layout does not have falls back to the middle
    // one, for instance row 12 of 24.
    if (layout_.GetRangeY() > 0) {
        const int32_t row = centreRow_ == KEP_NONE || centreRow_ < 0 || centreRow_ >= rows ? rows / 2 : centreRow_;
        y = std::clamp(layout_.RowToY(row) - layout_.GetGridRect().Height() / 2 - RH / 2, 0,
                       layout_.GetMaxScrollY());
    }
    // The children take their new geometry before the scroll below, because ScrollTo compares with
    // their offsets and reads the grid's centre row.
    ruler_->UpdateLayout();
    header_->UpdateLayout();
    grid_->UpdateLayout();
    lane_->Reposition();
    // While recording the view keeps following the play position, not the cursor bar; the
    // follow needs the grid's new size.
    if (recording_ && layout_.GetRangeX() > 0) {
        // followY is thrown away: a relayout follows the play position sideways only, and the
        // height stays with the centre row found above. With no play position yet, x comes back
        // negative and ScrollTo brings it to 0.
        int32_t followY = 0;
        x = 0;
        FollowPosition(playBar_, playTick_, x, followY);
    }
    // setRange can move a bar's value and emit valueChanged. The flag keeps OnScrollBar from
    // taking that for the user and scrolling or notifying the host halfway through the layout.
    updatingBars_ = true;
    hbar_->setGeometry(0, H, W, extent);
    vbar_->setGeometry(W, 0, extent, H);
    hbar_->setRange(0, layout_.GetRangeX());
    hbar_->setPageStep(std::max(1, layout_.GetPageX()));
    hbar_->setSingleStep(std::max(1, layout_.GetLineX() / layout_.GetUnitX()));
    vbar_->setRange(0, layout_.GetRangeY());
    vbar_->setPageStep(std::max(1, layout_.GetPageY()));
    vbar_->setSingleStep(std::max(1, layout_.GetLineY() / layout_.GetUnitY()));
    updatingBars_ = false;
    ScrollTo(x, y);
    update();
}

// The one place that moves the view. Offsets are in pixels and are clamped here, so callers may
// pass values beyond either end. It returns whether the grid moved and sends no notification
// itself; the handlers of the horizontal bar do that for the user's own scrolling.
bool CRynSegmentCtrl::ScrollTo(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 18);
    if (!layout_.IsValid())
        return false;
    x = std::clamp(x, 0, layout_.GetMaxScrollX());
    y = std::clamp(y, 0, layout_.GetMaxScrollY());
    updatingBars_ = true;
    // The bars count in units, not pixels, and round down. With a unit of 8, x = 100 shows as 12,
    // which would read back as 96, so without the guard the bar's signal would pull the view off
    // its exact position.
    hbar_->setValue(x / layout_.GetUnitX());
    vbar_->setValue(y / layout_.GetUnitY());
    updatingBars_ = false;
    if (ruler_->GetScrollX() != x)
        ruler_->ScrollTo(x, 0);
    if (header_->GetScrollY() != y)
        header_->ScrollTo(0, y);
    const bool moved = grid_->GetScrollX() != x || grid_->GetScrollY() != y;
    if (moved)
        grid_->ScrollTo(x, y);
    // Remembered for the next RecalcLayout. When the grid has no centre row to give, the earlier
    // one is kept.
    if (const int32_t centre = grid_->GetCentreRow(); centre != KEP_NONE)
        centreRow_ = centre;
    // The cursor column outside the children belongs to the editor's own painting and has to move
    // along with the grid.
    if (state_.cursorBar != KEP_NONE)
        update();
    return moved;
}

// Handles a bar the user moved; changes made by the code arrive with updatingBars_ set and are
// dropped. While recording the horizontal bar has no effect, because the view follows the play
// position. A vertical move switches off the vertical follow until SetRecordMode next starts or
// ends a recording.
void CRynSegmentCtrl::OnScrollBar(bool horizontal, int value)
{
    CVrxTraceScope trace(kFileId, 19);
    if (updatingBars_ || !layout_.IsValid())
        return;
    if (horizontal) {
        if (recording_)
            return;
        ScrollTo(value * layout_.GetUnitX(), grid_->GetScrollY());
        Notify(kScrolled);
    } else {
        // A vertical scroll while recording means the user wants to look elsewhere.
        if (recording_)
            verticalFollowOff_ = true;
        ScrollTo(grid_->GetScrollX(), value * layout_.GetUnitY());
    }
}

// The arrows and the trough step as the grid's own scroll bars would: a line step in pixels,
// 95 % of a page, so that a strip of the last view stays in sight; the ends do nothing. A
// dragged thumb goes on through OnScrollBar.
void CRynSegmentCtrl::OnBarAction(bool horizontal, int action)
{
    CVrxTraceScope trace(kFileId, 79);
    if (updatingBars_ || !layout_.IsValid() || action == QAbstractSlider::SliderMove
        || action == QAbstractSlider::SliderNoAction)
        return;
    QScrollBar* bar = horizontal ? hbar_ : vbar_;
    const int32_t unit = horizontal ? layout_.GetUnitX() : layout_.GetUnitY();
    const int32_t position = horizontal ? grid_->GetScrollX() : grid_->GetScrollY();
    const int32_t end = horizontal ? layout_.GetMaxScrollX() : layout_.GetMaxScrollY();
    const int32_t line = horizontal ? layout_.GetLineX() : layout_.GetLineY();
    // The page is held in units and turned into pixels before the 95 % is taken: 50 units of 8 are
    // 400 pixels, so a page step moves 380.
    const int32_t page = MulDiv((horizontal ? layout_.GetPageX() : layout_.GetPageY()) * unit, 95, 100);
    int32_t target = position;
    switch (action) {
    // The step is cut to the distance left, so the target stays within the scroll range: from
    // position 30 a line of 100 goes to 0.
    case QAbstractSlider::SliderSingleStepSub: target = position - std::min(line, position); break;
    case QAbstractSlider::SliderSingleStepAdd: target = position + std::min(line, end - position); break;
    case QAbstractSlider::SliderPageStepSub: target = position - std::min(page, position); break;
    case QAbstractSlider::SliderPageStepAdd: target = position + std::min(page, end - position); break;
    default: break;
    }
    if (target != position && !(horizontal && recording_)) {
        if (!horizontal && recording_)
            verticalFollowOff_ = true;
        if (horizontal) {
            ScrollTo(target, grid_->GetScrollY());
            Notify(kScrolled);
        } else {
            ScrollTo(grid_->GetScrollX(), target);
        }
    }
    // The bar shows where the grid went, not the step the bar was about to take.
    const QSignalBlocker block(bar);
    // Qt emits actionTriggered after moving the slider position but before adopting it as the
    // value. Setting the value here replaces the pending step, and the blocked signal keeps
    // OnScrollBar from rounding the grid's pixel position down to a whole unit. It also puts the
    // bar back when the action was ignored.
    bar->setValue((horizontal ? grid_->GetScrollX() : grid_->GetScrollY()) / unit);
}

// Leaves the view alone when the whole bar is visible; otherwise it scrolls as far as needed plus
// a margin of a sixteenth of the grid's width. The vertical offset stays as it is.
void CRynSegmentCtrl::ScrollBarIntoView(int32_t bar)
{
    CVrxTraceScope trace(kFileId, 20);
    if (!layout_.IsValid())
        return;
    if (layout_.GetRangeX() == 0 || bar == KEP_NONE) {
        ScrollTo(0, grid_->GetScrollY());
        return;
    }
    const int32_t origin = grid_->GetScrollX();
    const int32_t gw = layout_.GetGridRect().Width();
    const int32_t s = layout_.TickToViewX(layout_.BarToTick(bar), origin);
    const int32_t e = layout_.TickToViewX(layout_.BarToTick(bar + 1), origin);
    if (s >= 0 && e < gw)
        return;
    const int32_t m = gw / 16;
    const int32_t start = layout_.TickToX(layout_.BarToTick(bar));
    const int32_t end = layout_.TickToX(layout_.BarToTick(bar + 1));
    // A bar off to the left gets its start at the margin, one off to the right its end. With a
    // width of 800 and a margin of 50, a bar from 1000 to 1200 scrolls to 450. A bar from 1000 to
    // 2000 does not fit, so the smaller value, 950, wins and shows its start.
    if (s < m)
        ScrollTo(start - m, grid_->GetScrollY());
    else
        ScrollTo(std::min(end + m - gw, start - m), grid_->GetScrollY());
}

// An event that is not wholly visible is scrolled so that its start stands one Z in from the left
// edge. Only the horizontal offset changes, so an event on a row out of sight can stay there.
void CRynSegmentCtrl::ScrollEventIntoView(int index)
{
    CVrxTraceScope trace(kFileId, 21);
    if (!layout_.IsValid() || working_ == nullptr || index < 0 || index >= working_->GetCount())
        return;
    const KepRange span = working_->GetEventSpan(index);
    const int32_t origin = grid_->GetScrollX();
    const int32_t s = layout_.TickToViewX(span.first, origin);
    const int32_t e = layout_.TickToViewX(span.last, origin);
    if (s >= 0 && e <= layout_.GetGridRect().Width())
        return;
    ScrollTo(layout_.TickToX(span.first) - layout_.GetZ(), grid_->GetScrollY());
}

// The grid counts ticks from the start of the segment, the result from the start of the song: tick
// 480 in a segment starting at 3840 gives 4320. ScrollToTick takes this value and centres the same
// moment again.
int32_t CRynSegmentCtrl::GetCentreTick() const
{
    CVrxTraceScope trace(kFileId, 22);
    if (!layout_.IsValid())
        return KEP_NONE;
    const int32_t tick = grid_->TickAtX(ControlCentreX());
    return tick == KEP_NONE ? KEP_NONE : tick + layout_.GetStart();
}

// A moment outside the segment is ignored rather than moved to the nearest end, so the view stays
// where it is. While recording the play position decides the view and the call does nothing.
void CRynSegmentCtrl::ScrollToTick(int32_t songTick)
{
    CVrxTraceScope trace(kFileId, 23);
    if (recording_ || !layout_.IsValid() || songTick == KEP_NONE)
        return;
    const int32_t tick = songTick - layout_.GetStart();
    if (tick < 0 || tick > layout_.GetLength())
        return;
    ScrollTo(layout_.TickToX(tick) - ControlCentreX(), grid_->GetScrollY());
}

// The result is in the grid's own coordinates: an editor 1000 wide whose grid begins at 180 gives
// 320.
int32_t CRynSegmentCtrl::ControlCentreX() const
{
    CVrxTraceScope trace(kFileId, 76);
    // The middle of the whole editor, not of the grid beside the header and the lane.
    return width() / 2 - layout_.GetGridRect().left;
}

// Searches between 25 and 400 for the largest zoom at which the whole content fits, which relies
// on the content not shrinking as the zoom grows. The formulas must match those in RecalcLayout.
// With a width of 900, a length of 16 resolutions and no margins, zoom 57 gives z = 28 and 896
// pixels, while 58 gives 928, so the answer is 57.
int32_t CRynSegmentCtrl::GetBestZoom(bool horizontal) const
{
    CVrxTraceScope trace(kFileId, 24);
    if (!layout_.IsValid())
        return 100;
    const CRynEventGridModel& model = grid_->Model();
    const int32_t gw = layout_.GetGridRect().Width();
    const int32_t gh = layout_.GetGridRect().Height();
    const int32_t t = layout_.GetTopSpace();
    int32_t lo = 25;
    int32_t hi = 400;
    // Invariant: everything above hi is too large, and lo either fits or is still the starting 25.
    // Raising mid when it equals lo ensures progress; with 399 and 400 left, the loop would
    // otherwise test 399 forever.
    while (hi > lo) {
        int32_t mid = (lo + hi) / 2;
        if (mid == lo)
            ++mid;
        int64_t content = 0;
        int64_t room = 0;
        if (horizontal) {
            const int32_t z = mid * gw / 1800;
            content = int64_t(z) * 2 * layout_.GetLength() / std::max(1, layout_.GetResolution()) +
                      2 * model.GetLeftMargin(z);
            room = gw;
        } else {
            content = int64_t(layout_.GetRows()) * model.GetRowHeight(gh - t, layout_.GetRows(), mid) + t;
            room = gh;
        }
        if (content > room)
            hi = mid - 1;
        else
            lo = mid;
    }
    // A horizontal result of 25 means that nothing larger fits, and the normal zoom of 100 is
    // returned in its place. The vertical search keeps its 25.
    return horizontal && lo == 25 ? 100 : lo;
}

// Moves along the table of zoom steps, stopping at indices 0 and 12; at either end nothing is
// sent. The other settings are taken afresh from the layout, and the layout itself keeps its old
// zoom until the host answers with ApplyViewSettings.
void CRynSegmentCtrl::ZoomBy(int steps)
{
    CVrxTraceScope trace(kFileId, 25);
    const int index = std::clamp(FindZoomStep(view_.horizontalZoom, false) + steps, 0, 12);
    if (GetZoomStep(index) == view_.horizontalZoom)
        return;
    view_ = layout_.GetView();
    view_.horizontalZoom = GetZoomStep(index);
    Notify(kViewChanged);
}

// Moves the marker, the header's lit rows and the view to a play position. No bar, or one past the
// segment, clears the marker and the rows. A bar ahead of the segment waits at the cursor bar, or
// at the first bar without a cursor. A repeated position returns early, so calls may come more
// often than the position changes.
void CRynSegmentCtrl::ShowPlayPosition(int32_t bar, int32_t tick, bool markOnly)
{
    CVrxTraceScope trace(kFileId, 26);
    const SegmentPlacement* placement = layout_.GetPlacement();
    if (placement == nullptr || !layout_.IsValid() || working_ == nullptr)
        return;
    if (bar == KEP_NONE || bar > placement->lastBar) {
        playBar_ = playTick_ = KEP_NONE;
        grid_->MovePlayMarker(KEP_NONE);
        header_->SetSoundingRows(std::array<uint8_t, 128>{});
        return;
    }
    if (bar < placement->firstBar) {
        bar = state_.cursorBar != KEP_NONE ? state_.cursorBar : placement->firstBar;
        tick = 0;
    }
    if (bar == playBar_ && tick == playTick_)
        return;
    const int32_t position = layout_.BarToTick(bar) + tick;
    std::array<uint8_t, 128> sounding{};
    if (!markOnly) {
        // A strummed hit may sound its first voices before its own tick.
        std::vector<int> indices;
        const CRynEventGridModel& model = grid_->Model();
        working_->GetIndicesReaching(indices, position, position + 1 + model.GetSoundingLead());
        for (int index : indices)
            model.MarkSounding(sounding, index, position);
    }
    // The rows must be lit before FollowPosition runs, because it reads their average from the
    // header to steer the vertical scroll. With markOnly the array is empty and any rows lit
    // before go dark.
    header_->SetSoundingRows(sounding);
    int32_t x = grid_->GetScrollX();
    int32_t y = grid_->GetScrollY();
    FollowPosition(bar, tick, x, y);
    playBar_ = bar;
    playTick_ = tick;
    // A scrolled grid is painted at once, so that the marker moves over content already at its new
    // offset.
    if (ScrollTo(x, y))
        grid_->repaint();
    grid_->MovePlayMarker(position);
}

// Works out the offsets that keep the play position in sight, without scrolling. x and y hold the
// current offsets on entry and the wanted ones on return; x may fall outside the scroll range,
// which ScrollTo corrects.
void CRynSegmentCtrl::FollowPosition(int32_t bar, int32_t tick, int32_t& x, int32_t& y) const
{
    CVrxTraceScope trace(kFileId, 27);
    int32_t step = 12;
    bool continuous = true;
    GetFollowSettings(step, continuous);
    const int32_t GW = grid_->width();
    const int32_t GH = grid_->height();
    // The centre of the control measured from the grid's left edge.
    const int32_t centre = ControlCentreX();
    int32_t position = 0;
    int32_t h = 0;
    if (bar != KEP_NONE && tick != KEP_NONE) {
        position = layout_.BarToTick(bar) + tick;
        // Counts the display steps since the start of the bar: at 12 steps per resolution of 480,
        // tick 120 is step 3. The vertical drift below uses it to move on some steps only.
        h = tick * step / std::max(1, layout_.GetResolution());
    }
    const int32_t oldX = x;
    if (layout_.GetPageX() <= 0) {
        x = 0;
    } else {
        const int32_t l = layout_.TickToViewX(position, x);
        if (bar == KEP_NONE || tick == KEP_NONE) {
            x += l - centre;
        } else if (continuous) {
            // Once past the centre the position is held there: with the centre at 300 and x = 500,
            // a position at 310 moves x to 510. Left of the centre the view rests, and a position
            // off the left edge is brought back to a sixth of the width.
            if (l > centre)
                x = std::min(x + l - centre, layout_.GetMaxScrollX());
            else if (l <= 0)
                x = std::max(0, x + l - GW / 6);
        } else if (l < 0 || l > GW - GW / 6) {
            // Paged following waits until the position enters the last sixth, then jumps. In a
            // grid of 600, a position at 510 with x = 0 moves x to 410 and lands at 100.
            x = std::max(0, x + l - GW / 6);
        }
    }
    const int32_t row = header_->GetAverageLitRow();
    if (verticalFollowOff_ || row == KEP_NONE)
        return;
    if (layout_.GetPageY() <= 0) {
        y = 0;
        return;
    }
    // The played rows drift to between 40 and 60 percent of the height.
    const int32_t o = layout_.RowToViewY(row, y);
    const int32_t u = GH * 2 / 5;
    const int32_t k = 4 * step;
    // A large gap moves several pixels a step, a small one a single pixel now and then. With step
    // 12, k is 48: a gap of 100 moves 2 pixels, and a gap of 10 moves one pixel on every fourth
    // step. The inner divisor is at least 1 because the gap is below k there.
    if (continuous) {
        if (o < u) {
            const int32_t gap = u - o;
            if (gap >= k)
                y -= gap / k;
            else if (h % std::max(1, k / gap) == 0)
                y -= 1;
        } else if (o > GH - u) {
            const int32_t d = o - (GH - u);
            if (d >= k)
                y += d / k;
            else if (h % std::max(1, k / d) == 0)
                y += 1;
        }
    } else if (x != oldX) {
        // In paged mode the height changes only together with a page jump, and goes half the way
        // to centring the row. In a grid 500 high with y = 100 and the row at 450, y becomes 200.
        y = (2 * y + o - GH / 2) / 2;
    }
}

// When the application, its store or the MIDI settings are absent, the display frequency counts as
// 1 and following is continuous. The stored frequency is clamped to 0 to 5 before it picks a rate.
void CRynSegmentCtrl::GetFollowSettings(int32_t& step, bool& continuous) const
{
    CVrxTraceScope trace(kFileId, 28);
    const CRynMidiSettings* midi = nullptr;
    if (CRynApp* app = GetRynApp())
        if (const auto* store = dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()))
            midi = store->GetMidiSettings();
    step = RynPositionRate(std::clamp(midi != nullptr ? midi->displayFrequency : 1, 0, 5));
    continuous = midi == nullptr || midi->scroll != 0;
}

// Switches recording on or off; a call that repeats the current state does nothing, so live cannot
// be changed during a recording. Forgetting the play position makes the next ShowPlayPosition act
// even at the same bar and tick.
void CRynSegmentCtrl::SetRecordMode(bool on, bool live, bool keepView)
{
    CVrxTraceScope trace(kFileId, 29);
    if (on == recording_)
        return;
    recording_ = on;
    live_ = on && live;
    verticalFollowOff_ = false;
    playBar_ = playTick_ = KEP_NONE;
    ruler_->SetRecordMode(on);
    header_->SetRecordMode(on);
    grid_->SetRecordDisplay(on, live_);
    grid_->SetRowTips(!on && dynamic_cast<CRynMelodyHeaderCtrl*>(header_) != nullptr);
    if (on) {
        // The tick in the middle is kept so that the view can go back there afterwards. It counts
        // from the start of this segment, which is why SetSegment passes keepView when the cell
        // changes.
        savedTick_ = layout_.IsValid() ? grid_->TickAtX(ControlCentreX()) : KEP_NONE;
    } else {
        grid_->MovePlayMarker(KEP_NONE);
        if (!keepView && savedTick_ != KEP_NONE && layout_.IsValid()) {
            ScrollTo(layout_.TickToX(savedTick_) - grid_->width() / 2, grid_->GetScrollY());
            if (state_.cursorBar != KEP_NONE)
                ScrollBarIntoView(state_.cursorBar);
        }
        savedTick_ = KEP_NONE;
    }
    RefreshLane();
    update();
}

int32_t CRynSegmentCtrl::TakeClickedTick()
{
    CVrxTraceScope trace(kFileId, 30);
    return grid_->TakeClickedTick();
}

// Joins the notes of the selected events into one mask, so repeated notes count once. Events whose
// type has no pitch attribute are passed over, and 0 means that no selected event has a pitch.
uint16_t CRynSegmentCtrl::GetSelectedPitchClasses() const
{
    CVrxTraceScope trace(kFileId, 31);
    uint16_t mask = 0;
    if (working_ == nullptr)
        return mask;
    for (int32_t index : grid_->Model().GetSelection()) {
        const CKepEventKernel* event = working_->GetEvent(index);
        if (GetAttributeSlot(event->GetType(), RYN_ATTR_PITCH) == KEP_NONE)
            continue;
        mask |= NoteToMask(PitchToNote(RynGetValue(*event, RYN_ATTR_PITCH) & 0xFF));
    }
    return mask;
}

// One shared bit is enough: an event flagged 0x02 matches bits of 0x06.
bool CRynSegmentCtrl::HasFlaggedEvents(uint16_t bits) const
{
    CVrxTraceScope trace(kFileId, 32);
    if (working_ == nullptr)
        return false;
    for (int i = 0; i < working_->GetCount(); ++i)
        if ((working_->GetEvent(i)->GetFlags() & bits) != 0)
            return true;
    return false;
}

// Paints the editor, ruler, header and grid into an image without needing them on screen. The
// layout is brought up to date first. The lane and the scroll bars are not part of the picture.
QImage CRynSegmentCtrl::RenderImage(double pixelRatio)
{
    CVrxTraceScope trace(kFileId, 33);
    EnsureLayout();
    QImage image(int(width() * pixelRatio), int(height() * pixelRatio), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        KepPainterDC dc(image);
        constexpr int32_t kUnit = 1000;
        dc.SetMapMode(MM_ANISOTROPIC);
        // Makes one logical unit one widget pixel: at a ratio of 1.5, 1000 units cover 1500 image
        // pixels, so the drawing code needs no scaling of its own. The viewport origin of each
        // child is in image pixels and is multiplied by the ratio separately.
        dc.SetWindowExt(kUnit, kUnit);
        dc.SetViewportExt(int32_t(kUnit * pixelRatio), int32_t(kUnit * pixelRatio));
        OnDraw(dc);
        for (CKepCtrl* child : std::initializer_list<CKepCtrl*>{ruler_, header_, grid_}) {
            // A child of an editor that is itself hidden is not visible either, yet belongs in the
            // picture. Only a child hidden on its own account is left out.
            if (!child->isVisible() && !child->isVisibleTo(this))
                continue;
            const KepSavedDC saved(dc);
            dc.SetViewportOrg(int32_t(child->x() * pixelRatio), int32_t(child->y() * pixelRatio));
            const KepRect clip{0, 0, child->width(), child->height()};
            dc.IntersectClipRect(clip);
            child->Render(dc);
        }
    }
    // Set only after the painting, since a Qt painter opened on an image with a ratio would scale
    // by it on top of the mapping above.
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

void CRynSegmentCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 34);
    RecalcLayout();
}

// Paints what lies around the children: the background, the cursor bar's column over the full
// height, and the glyph for the fill mode.
void CRynSegmentCtrl::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 35);
    const KepRect client{0, 0, width(), height()};
    dc.FillSolidRect(client, layout_.GetColour(false));
    if (working_ == nullptr || !layout_.IsValid())
        return;
    const KepRect& grid = layout_.GetGridRect();
    if (state_.cursorBar != KEP_NONE) {
        // Both edges are clipped to the grid, so a bar scrolled partly out shows only its visible
        // part, and one fully outside ends with x1 not below x2 and is not drawn.
        const int32_t x1 = std::max(grid.left, grid.left + layout_.TickToViewX(layout_.BarToTick(state_.cursorBar),
                                                                                 grid_->GetScrollX()));
        const int32_t x2 = std::min(grid.right, grid.left + layout_.TickToViewX(
                                                              layout_.BarToTick(state_.cursorBar + 1),
                                                              grid_->GetScrollX()));
        if (x1 < x2)
            dc.FillSolidRect(KepRect{x1, 0, x2, client.bottom}, layout_.GetColour(true));
    }
    const uint16_t mode = working_->GetFillMode();
    // Mode 0 shows its glyph only while there is no cursor bar; the other modes show theirs either
    // way. A mode other than 0, 1 and 2 gets the bare frame.
    if (layout_.GetHeaderRect().Width() > 0 && (mode != 0 || state_.cursorBar == KEP_NONE) &&
        glyphBox_.Width() > 0) {
        const KepSavedDC saved(dc);
        const KepColor text = layout_.GetForeColour();
        const KepRect& box = glyphBox_;
        dc.FrameRect(KepRect{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, KepBrush::Solid(text));
        const int32_t w = box.Width();
        dc.SelectPen(KepPen{PS_SOLID, 1, text});
        dc.SelectBrush(KepBrush::Solid(text));
        // Mode 0 is a triangle pointing right, mode 1 a slanted stroke between two dots, mode 2 an
        // at sign. Sizes are fractions of the box: at a width of 40 the triangle is inset by 10
        // and the stroke is 6 thick.
        if (mode == 0) {
            const int32_t q = w / 4;
            const KepPoint points[] = {{box.left + q, box.top + q},
                                       {box.right - q, (box.top + box.bottom) / 2},
                                       {box.left + q, box.bottom - q}};
            dc.Polygon(points, 3);
        } else if (mode == 1) {
            const int32_t e = w / 8;
            const int32_t thick = std::max(1, w / 6);
            const KepRect inner{box.left + e, box.top + e, box.right - e, box.bottom - e};
            const KepPoint bar[] = {{inner.right - thick, inner.top},
                                    {inner.right, inner.top},
                                    {inner.left + thick, inner.bottom},
                                    {inner.left, inner.bottom}};
            dc.Polygon(bar, 4);
            dc.Ellipse(KepRect{inner.left, inner.top, inner.left + thick, inner.top + thick});
            dc.Ellipse(KepRect{inner.right - thick, inner.bottom - thick, inner.right, inner.bottom});
        } else if (mode == 2) {
            // The small bold interface font, as tall as the box and a sixth.
            KepLogFont font;
            font.faceName = Utf8ToCp1252(VrxGetAppFont(false, true).family().toStdString());
            font.weight = 700;
            font.height = -(box.Height() * 7 / 6);
            dc.SelectFont(font);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(text);
            // The text is lifted by a sixth of the box to suit its oversized font: a box of 48
            // gets a font height of 56 and is moved up by 8.
            KepRect raised{box.left, box.top - box.Height() / 6, box.right, box.bottom - box.Height() / 6};
            dc.DrawText("@", raised, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
}

void CRynSegmentCtrl::wheelEvent(QWheelEvent* event)
{
    CVrxTraceScope trace(kFileId, 36);
    // Ctrl+wheel over the grid zooms horizontally; the host stores and applies the view.
    if ((event->modifiers() & Qt::ControlModifier) != 0 && working_ != nullptr) {
        // Turns of the wheel too small for a whole step yield 0 and do not zoom. The event is
        // accepted all the same, so that it does not go on to scroll something else.
        const int steps = wheel_.Take(event->angleDelta().y());
        if (steps != 0)
            ZoomBy(steps);
        event->accept();
        return;
    }
    CKepCtrl::wheelEvent(event);
}

void CRynSegmentCtrl::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepCtrl::focusInEvent(event);
    // From the grid the keys go on to the lane when it is shown; otherwise to the grid.
    const bool toLane = focusFromGrid_ && LaneShown() && lane_->isVisible();
    focusFromGrid_ = false;
    if (toLane)
        lane_->setFocus(Qt::TabFocusReason);
    else
        grid_->setFocus();
}

void CRynSegmentCtrl::FocusFromGrid()
{
    CVrxTraceScope trace(kFileId, 71);
    focusFromGrid_ = true;
    setFocus(Qt::TabFocusReason);
    focusFromGrid_ = false;
}

// Plays one event as it sounds in the song. Without ask it also needs the application's sound
// setting to be on. The part must be of a kind that has notes, and the cell must have a section
// and an index, because the range is compiled from the song around it.
void CRynSegmentCtrl::PlayEvent(int32_t index, bool ask)
{
    CVrxTraceScope trace(kFileId, 38);
    CRynApp* app = GetRynApp();
    const SegmentPlacement* placement = layout_.GetPlacement();
    if (app == nullptr || working_ == nullptr || part_ == nullptr || placement == nullptr || index < 0 ||
        index >= working_->GetCount())
        return;
    if (!KindHasNotes(GetKindTraits(RynTrackKind(part_->trackId))) || !app->HasMidiOut(ask))
        return;
    if (!ask && !app->GetSoundAction())
        return;
    // The event sounds as the song plays it: in its cell, after the event before it, with the
    // part's set-up; a cell outside the song has no context to play in.
    if (placement->sectionId == 0 || placement->cellIndex == KEP_NONE)
        return;
    // Ends a row note still held from the header or the grid, which would otherwise sound on under
    // the event.
    PlayRowNote(KEP_NONE);
    const CKepEventKernel* previous = index > 0 ? working_->GetEvent(index - 1) : nullptr;
    auto stream = std::make_unique<CKepMidiStream>();
    if (!app->CompileTrackRange(*stream, placement->sectionId, part_->trackId, placement->cellIndex,
            working_->GetTime(index), &part_->controllerState, *working_->GetEvent(index), previous))
        return;
    // Once started or queued the application owns the stream.
    if (app->StartStream(stream.get(), nullptr, 0, true, 0))
        stream.release();
}

// Marks the row under the pointer and may sound it. A row outside the layout clears the mark and
// silences the note even when sound is false; a valid row without sound leaves a held note alone.
void CRynSegmentCtrl::SetHoverRow(int32_t row, bool sound)
{
    CVrxTraceScope trace(kFileId, 39);
    const bool valid = row != KEP_NONE && row >= 0 && row < layout_.GetRows();
    header_->SetMarkedRow(valid ? row : KEP_NONE);
    if (sound || !valid)
        PlayRowNote(valid ? row : KEP_NONE);
}

// The tick of the cursor bar goes along because the pitch of a row can depend on the moment.
// KEP_NONE as the row only silences, which works without a layout or a cursor.
void CRynSegmentCtrl::PlayRowNote(int32_t row)
{
    CVrxTraceScope trace(kFileId, 72);
    const bool placed = state_.cursorBar != KEP_NONE && layout_.IsValid();
    SoundRow(row, placed ? layout_.BarToTick(state_.cursorBar) : KEP_NONE);
}

// 128, one above the highest MIDI note, stands for no pitch throughout. It is returned for a row
// outside the layout and for a pitch the model gives outside 0 to 127.
int32_t CRynSegmentCtrl::GetRowPitch(int32_t row, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 73);
    if (row == KEP_NONE || row < 0 || row >= layout_.GetRows())
        return 128;
    const int32_t pitch = grid_->Model().RowToPitchAt(row, tick);
    return pitch >= 0 && pitch < 128 ? pitch : 128;
}

// Keeps at most one row note sounding, remembered in soundingPitch_. Going from pitch 60 to 62
// sends note off 60 and note on 62 in one batch. A row without a pitch sends just the note off,
// and with nothing sounding either, the batch stays empty and is not sent.
void CRynSegmentCtrl::SoundRow(int32_t row, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 40);
    CRynApp* app = GetRynApp();
    if (app == nullptr || part_ == nullptr)
        return;
    // A part that plays notes sounds as the editor holds it: a dialog's copy carries the set-up
    // chosen in its Part Setup before the song has it.
    const bool ownSetup = KindHasNotes(GetKindTraits(RynTrackKind(part_->trackId))) != 0;
    const uint8_t channel = ownSetup ? part_->channel : app->GetPartChannel(part_->trackId, nullptr);
    if (channel >= 16)
        return;
    CKepMidiBatch batch;
    CKepMidiEvent midi;
    const bool sounding = soundingPitch_ < 128;
    if (sounding)
        batch.Add(midi.SetNoteOff(channel, uint8_t(soundingPitch_), 0));
    soundingPitch_ = 128;
    const int32_t pitch = GetRowPitch(row, tick);
    if (pitch < 128) {
        // A first row is heard as the song plays the part: the song's master volume and reverb,
        // then the part's voice and controllers on its channel.
        if (!sounding) {
            // The volume is held to 0x3FFF, the largest 14-bit MIDI value. This set-up goes out
            // only when no note was sounding, so moving across rows does not repeat it.
            batch.SetMasterVolume(uint16_t(std::clamp<int32_t>(app->GetCurrentTempoOrVolume(false), 0, 0x3FFF)));
            batch.SetReverb(uint16_t(app->GetCurrentSongReverb()));
            CKepEventState setup;
            if (ownSetup) {
                RynSetDefaultControllerState(setup);
                setup.Append(part_->controllerState);
            } else {
                app->GetPartChannel(part_->trackId, &setup);
            }
            RynOutputState(batch, setup, channel);
        }
        soundingPitch_ = pitch;
        batch.Add(midi.SetNoteOn(channel, uint8_t(soundingPitch_), 100));
    }
    if (batch.GetBufferSize() > 0)
        app->OutputBatch(batch);
}

void CRynSegmentCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 41);
    const QPoint at = event->position().toPoint();
    const KepRect band = lane_->GetSplitterRect(kSplitterWidth);
    if (event->button() == Qt::LeftButton && lane_->isVisible() && at.x() >= band.left && at.x() < band.right &&
        at.y() >= band.top && at.y() < band.bottom) {
        grid_->setFocus(Qt::MouseFocusReason);
        splitterStartX_ = at.x();
        splitterStartWidth_ = lane_->width();
        // The pointer stays where the lane keeps between 100 and 250 thousandths of the width
        // (the widest edge rounded out, so that the far end gives the whole 250).
        const int32_t W = std::max(1, width() - ScrollBarExtent(this));
        // Smaller x means a wider lane. With W = 1000 and a lane of 200 grabbed at x = 700, the
        // pointer may run from 650, where the lane is 250 wide, to 800, where it is 100.
        // MoveSplitterTracker repeats this sum, and the two must agree.
        const int32_t widest = splitterStartX_ + splitterStartWidth_ - (W * 250 + 999) / 1000;
        const int32_t narrowest = splitterStartX_ + splitterStartWidth_ - W * 100 / 1000;
        splitterClip_.Confine(QRect(QPoint(std::min(widest, narrowest), 0),
                                    QPoint(std::max(widest, narrowest), std::max(0, height() - 1))));
        MoveSplitterTracker(at.x());
        return;
    }
    CKepCtrl::mousePressEvent(event);
    // The editor's own area (around its parts) hands the keys to the grid and offers the
    // event menu on the right button.
    if (event->button() == Qt::LeftButton)
        grid_->setFocus(Qt::MouseFocusReason);
    else if (event->button() == Qt::RightButton)
        ShowContextMenu(false);
}

void CRynSegmentCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 42);
    // During a drag the position is first held to the confined range; otherwise it is used as it
    // comes. The sizing cursor also stays for the whole drag, even where the pointer has left the
    // strip.
    const QPoint at = splitterStartX_ != KEP_NONE ? splitterClip_.Hold(*this, event->position().toPoint())
                                                   : event->position().toPoint();
    const KepRect band = lane_->GetSplitterRect(kSplitterWidth);
    const bool over = splitterStartX_ != KEP_NONE ||
                      (lane_->isVisible() && at.x() >= band.left && at.x() < band.right && at.y() >= band.top &&
                       at.y() < band.bottom);
    setCursor(over ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (splitterStartX_ != KEP_NONE)
        MoveSplitterTracker(at.x());
    CKepCtrl::mouseMoveEvent(event);
}

// Only a thin grey bar follows the pointer; the lane keeps its width until the button is released.
// The bar is created at the first drag, owned by the editor as its child, and afterwards merely
// hidden and shown again.
void CRynSegmentCtrl::MoveSplitterTracker(int32_t x)
{
    CVrxTraceScope trace(kFileId, 70);
    // The bar stays where the lane keeps between 100 and 250 thousandths of the width.
    const int32_t W = std::max(1, width() - ScrollBarExtent(this));
    const int32_t widest = splitterStartX_ + splitterStartWidth_ - (W * 250 + 999) / 1000;
    const int32_t narrowest = splitterStartX_ + splitterStartWidth_ - W * 100 / 1000;
    x = std::clamp(x, std::min(widest, narrowest), std::max(widest, narrowest));
    if (splitterTracker_ == nullptr) {
        splitterTracker_ = new QWidget(this);
        // Lets mouse events through to what lies beneath, so the bar under the pointer does not
        // catch them itself.
        splitterTracker_->setAttribute(Qt::WA_TransparentForMouseEvents);
        splitterTracker_->setAutoFillBackground(true);
        QPalette colours = splitterTracker_->palette();
        colours.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        splitterTracker_->setPalette(colours);
    }
    const KepRect band = lane_->GetSplitterRect(kSplitterWidth);
    splitterTracker_->setGeometry(x - 2, band.top, 4, band.Height());
    splitterTracker_->raise();
    splitterTracker_->show();
}

// Ends a splitter drag by asking the host for the new lane width; without a drag the event goes to
// the base class.
void CRynSegmentCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 43);
    if (splitterStartX_ == KEP_NONE) {
        CKepCtrl::mouseReleaseEvent(event);
        return;
    }
    // The lane keeps between 100 and 250 thousandths of the editor's width, the range its
    // setting holds.
    const int32_t W = std::max(1, width() - ScrollBarExtent(this));
    const QPoint at = splitterClip_.Hold(*this, event->position().toPoint());
    splitterClip_.Release();
    // The lane lies right of the strip, so moving left widens it: from 700 to 660 a lane of 200
    // becomes 240, which at W = 1000 is a size of 240.
    const int32_t widthNow = splitterStartWidth_ - (at.x() - splitterStartX_);
    // The drag is over before the host is told, so a layout or mouse event that follows from the
    // notification does not find it still active.
    splitterStartX_ = KEP_NONE;
    if (splitterTracker_ != nullptr)
        splitterTracker_->hide();
    const int32_t size = std::clamp(1000 * widthNow / W, 100, 250);
    if (size == view_.size)
        return;
    // The other settings come from the layout in force, and only the size is changed. The lane
    // gets its new width when the host passes the view back; an unchanged size has already
    // returned above.
    view_ = layout_.GetView();
    view_.size = size;
    Notify(kViewChanged);
}
