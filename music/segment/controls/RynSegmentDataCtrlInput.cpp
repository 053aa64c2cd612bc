/*
 * Turns mouse, key, wheel and timer events on the grid into selection changes and edits of the
 * working segment. A press chooses a mouse state, and BeginDrag keeps the start point, the
 * pointer's clip and a text copy of the segment. Moves pass through HandleMove to the handler of
 * that state, and EndDrag leads back to idle. The model supplies the limits and changes the
 * events; the parent learns of it by codes, where kEditBegins has to precede the first change. An
 * arrow key edit runs from press to release in the same way, and it and a drag exclude each other.
 */
#include "music/segment/controls/RynSegmentDataCtrl.h"

#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynToolCursors.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/theory/RynPitchBend.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/tracks/RynLinkContext.h"

#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepTipNow.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>

namespace {
// Goes into the trace scopes below together with a number that differs from method to method.
// Those numbers do not follow the order of the methods, so look through them before giving one to
// a new method.
constexpr uint16_t kFileId = 2311;
}  // namespace

namespace {
// Timer ids as OnTimer tells them apart: the first notices the pointer leaving the grid or its
// rows, the second repeats the scroll step while a drag is held outside the client area.
constexpr int kHoverTimer = 1;
constexpr int kScrollTimer = 2;

// The right and bottom edges do not belong to the rectangle: with left 0 and right 100, x = 99 is
// inside and x = 100 is not. An empty rectangle therefore contains no point.
bool InRect(const KepRect& rect, int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 20);
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
} // namespace

// Sounds the selection when it is exactly one event; several selected events, or none, stay
// silent. Without a hook nothing happens.
void CRynSegmentDataCtrl::PlaySelected()
{
    CVrxTraceScope trace(kFileId, 21);
    if (playHook_ && model_->GetSelectedCount() == 1)
        playHook_(model_->GetSelection().front());
}

// Makes a whole drag or a held arrow key one edit: the first real change sends kEditBegins, and
// later steps find the flag set. Call it before the model is changed, not after. EndDrag,
// EndKeyEdit and CancelEdit clear the flag for the next edit.
void CRynSegmentDataCtrl::BeginEditOnce()
{
    CVrxTraceScope trace(kFileId, 22);
    if (!editBegun_) {
        Send(kEditBegins);
        editBegun_ = true;
    }
}

// KEP_NONE and the bar already marked are ignored, so callers may pass the result of
// GetSelectionBar or TickToBar unchecked, and the parent gets kCursorChanged just for a real
// change.
void CRynSegmentDataCtrl::SetCursorBarOf(int32_t bar)
{
    CVrxTraceScope trace(kFileId, 23);
    if (bar == KEP_NONE || state_ == nullptr || bar == state_->cursorBar)
        return;
    state_->cursorBar = bar;
    update();
    Send(kCursorChanged);
}

// Taking up a creation tool (a tool other than 0) drops the selection, while going back to tool 0
// keeps it. The cursor is then chosen as if no modifier key were held.
void CRynSegmentDataCtrl::OnToolChanged()
{
    CVrxTraceScope trace(kFileId, 24);
    if (state_ != nullptr && state_->tool != 0 && model_->SelectAll(false))
        update();
    UpdateCursor(mapFromGlobal(QCursor::pos()).x(), mapFromGlobal(QCursor::pos()).y(), Qt::NoModifier);
}

void CRynSegmentDataCtrl::ChooseCursorHere()
{
    CVrxTraceScope trace(kFileId, 99);
    // The events under the pointer changed: it shows what a press would now do there.
    const QPoint at = mapFromGlobal(QCursor::pos());
    UpdateCursor(at.x(), at.y(), QGuiApplication::keyboardModifiers());
}

// Unlike CancelDrag, this does not put the segment's text back: steps already applied by a drag or
// a key stay in it. An event under creation is simply dropped, as it has not been inserted yet.
void CRynSegmentDataCtrl::CancelEdit()
{
    CVrxTraceScope trace(kFileId, 25);
    keyEditKey_ = 0;
    keyEditChanged_ = false;
    newEvent_.reset();
    newEventTick_ = KEP_NONE;
    // EndDrag asserts when no drag is running, hence the test.
    if (mouseState_ != kIdle)
        EndDrag();
    editBegun_ = false;
}

// Returns false when there was no drag to cancel. Otherwise the segment and its selection are
// restored as BeginDrag saved them, and no kEditEnded is sent.
bool CRynSegmentDataCtrl::CancelDrag()
{
    CVrxTraceScope trace(kFileId, 26);
    if (mouseState_ == kIdle)
        return false;
    // The row that is sounding has to be silenced here, because the button release that would do
    // it finds the state idle afterwards.
    if (mouseState_ == kListening && auditionHook_)
        auditionHook_(KEP_NONE, KEP_NONE);
    CRynSegment* segment = state_ != nullptr ? state_->segment : nullptr;
    // An event under creation lives outside the segment until CreateUp inserts it, so dropping it
    // undoes the creation and no text has to be read back.
    if (newEvent_ != nullptr) {
        newEvent_.reset();
        newEventTick_ = KEP_NONE;
    } else if (dragChanged_ && segment != nullptr) {
        int dropped = 0;
        // Reading the text back replaces the dragged events. The selection is then set again by
        // the indexes taken at the start of the drag, which fit the restored events and not the
        // changed ones.
        segment->FromText(dropped, dragOrigin_);
        for (int32_t index : dragOriginSelection_)
            segment->SetFlagsAt(index, kSegFlagSelected, true);
        // The flags were set directly on the segment, past the model, so the model has to collect
        // its list of selected indexes anew.
        model_->RebuildSelection();
        Post(kSelectionChanged);
    }
    // Comes last because it clears dragChanged_, which the branch above depends on.
    EndDrag();
    update();
    return true;
}

// Common start of the drags, the band and the audition. Callers set what is particular to their
// state themselves: SelectToolDown the reference tick and row beforehand, BeginCreate the creation
// row afterwards.
void CRynSegmentDataCtrl::BeginDrag(int state, int32_t x, int32_t y, const RynGridHit& hit, const KepRect& clip)
{
    CVrxTraceScope trace(kFileId, 27);
    // Idle stands for "no drag" in every handler, so a drag in that state could neither be moved
    // nor ended.
    if (state == kIdle) {
        AssertFail(3648);
        return;
    }
    // The clip must be stored before ConfinePointer, which works from dragClip_ and not from an
    // argument.
    dragClip_ = clip;
    ConfinePointer();
    mouseState_ = state;
    hit_ = hit;
    dragStart_ = KepPoint{x, y};
    dragPoint_ = dragStart_;
    dragChanged_ = false;
    copyDone_ = false;
    dragOrigin_.clear();
    // The whole segment is kept as text, before any step of the drag has touched it; CancelDrag
    // reads it back.
    if (state_->segment != nullptr)
        state_->segment->ToText(dragOrigin_);
    dragOriginSelection_ = model_->GetSelection();
    update();
    // The pointer shows the drag at once (the audition pointer for a middle press).
    UpdateCursor(x, y, QGuiApplication::keyboardModifiers());
}

// Returns all drag state to idle without touching the segment or telling the parent. Handlers that
// need dragChanged_, creationRow_ or hit_ must read them before this call.
void CRynSegmentDataCtrl::EndDrag()
{
    CVrxTraceScope trace(kFileId, 28);
    if (mouseState_ == kIdle) {
        AssertFail(3732);
        return;
    }
    if (scrollTimer_) {
        KillTimer(kScrollTimer);
        scrollTimer_ = false;
    }
    // The state is idle before the cursor is chosen below, so that UpdateCursor tests what lies
    // under the pointer instead of showing the finished drag.
    mouseState_ = kIdle;
    creationRow_ = KEP_NONE;
    dragClip_ = KepRect{};
    clip_.Release();
    hit_ = RynGridHit{};
    dragChanged_ = false;
    editBegun_ = false;
    update();
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (rect().contains(at))
        UpdateCursor(at.x(), at.y(), QGuiApplication::keyboardModifiers());
}

// Runs at the start of a drag and again after each automatic scroll step, since the clip moves
// with the content. An empty clip leaves the pointer free.
void CRynSegmentDataCtrl::ConfinePointer()
{
    CVrxTraceScope trace(kFileId, 73);
    if (dragClip_.Width() <= 0 || dragClip_.Height() <= 0) {
        clip_.Release();
        return;
    }
    // With a scroll bar 16 pixels wide, grow is 8: in a client area 400 wide, a clip from -50 to
    // 500 is cut to -8 to 408. Those few pixels outside are what starts the scroll timer.
    const int32_t grow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) / 2;
    const int32_t left = std::max(dragClip_.left, -grow);
    const int32_t top = std::max(dragClip_.top, -grow);
    const int32_t right = std::min(dragClip_.right, width() + grow);
    const int32_t bottom = std::min(dragClip_.bottom, height() + grow);
    // A clip scrolled wholly out of reach leaves nothing to hold the pointer to, so it is set free
    // rather than confined to an empty area.
    if (right <= left || bottom <= top) {
        clip_.Release();
        return;
    }
    clip_.Confine(QRect(left, top, right - left, bottom - top));
}

// Turns the model's limits, given as ticks to the left and right and rows up and down, into a
// pixel rectangle around the press. An empty result means that the pointer is not held.
KepRect CRynSegmentDataCtrl::SelectionClip(int state, int32_t x, int32_t referenceY, const RynGridHit& hit) const
{
    CVrxTraceScope trace(kFileId, 74);
    // Limits start at the largest value: no drag goes further than the segment and its rows.
    const int32_t rowHeight = layout_->GetRowHeight();
    // Four quarter notes beyond the segment's length is the furthest a limit may count. Clamping
    // to it before the conversion to pixels keeps very large limits out of the coordinate sums.
    const int32_t maxTicks = layout_->GetLength() + layout_->GetResolution() * 4;
    const auto across = [&](int32_t ticks) { return layout_->TicksToPixels(std::clamp(ticks, 0, maxTicks)); };
    const auto rows = [&](int32_t count) { return std::clamp(count, 0, layout_->GetRows()) * rowHeight; };
    const CRynSegment* segment = state_ != nullptr ? state_->segment : nullptr;
    // A curve point moves up and down only: the clip is one pixel column wide and reaches one
    // pixel past the curve's range on both sides.
    if (state == kBendPoint) {
        CRynPitchBend curve;
        int32_t left = 0;
        int32_t middle = 0;
        int32_t range = 0;
        if (segment == nullptr || hit.index == KEP_NONE || hit.index >= segment->GetCount() ||
            !model_->GetBendCurve(*segment->GetEvent(hit.index), segment->GetTime(hit.index), GetScrollX(),
                                  GetScrollY(), curve, left, middle, range))
            return KepRect{};
        return KepRect{x, middle - range - 1, x + 1, middle + range + 1};
    }
    // A timing drag moves sideways only, so the clip is one pixel high.
    if (state == kTiming) {
        int32_t low = 0;
        int32_t high = 0;
        if (segment == nullptr || hit.index == KEP_NONE || hit.index >= segment->GetCount())
            return KepRect{};
        model_->GetEventRows(*segment->GetEvent(hit.index), low, high);
        // TimingMove turns pointer travel into a shift by the factor 2 / voices, so the travel
        // allowed here is the limit times voices / 2. With 3 rows and a limit of 40 ticks the
        // pointer may go 60 ticks, which gives 60 * 2 / 3 = 40 again. The product is formed in 64
        // bits so that it cannot overflow.
        const int32_t voices = std::max(1, high - low + 1);
        const KepRect limits = model_->GetTimingLimits(hit.handle);
        const int32_t left = across(int32_t(int64_t(std::clamp(limits.left, 0, maxTicks)) * voices / 2));
        const int32_t right = across(int32_t(int64_t(std::clamp(limits.right, 0, maxTicks)) * voices / 2));
        return KepRect{x - left - 1, referenceY, x + right + 1, referenceY + 1};
    }
    // Moving and copying shift the whole selection and share the move limits; what remains here is
    // resizing, whose limits depend on the handle.
    const bool body = state == kMoving || state == kCopying;
    const KepRect limits = body ? model_->GetMoveLimits() : model_->GetResizeLimits(hit.handle);
    KepRect clip{x - across(limits.left), referenceY - rows(limits.top), x + across(limits.right),
                 referenceY + rows(limits.bottom)};
    // The rectangle's far edges are exclusive, and pixels round to ticks and rows, so a small
    // margin is left around the limits. Handles 2 and 6 work up and down, the others sideways, and
    // the margins differ accordingly.
    if (body) {
        clip = KepRect{clip.left - 1, clip.top - 1, clip.right + 1, clip.bottom + 1};
    } else if (hit.handle == 2 || hit.handle == 6) {
        clip = KepRect{clip.left, clip.top - 1, clip.right + 1, clip.bottom + 1};
    } else {
        clip = KepRect{clip.left - 2, clip.top, clip.right + 2, clip.bottom + 1};
    }
    return clip;
}

// Starts at most one thing per press. A drag or a held arrow key blocks a new press with any of
// the three buttons, so two edits cannot run into each other.
void CRynSegmentDataCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 29);
    const int32_t x = int32_t(event->position().x());
    const int32_t y = int32_t(event->position().y());
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (recordDisplay_)
        return;
    if (event->button() == Qt::LeftButton) {
        if (!CanEdit() || mouseState_ != kIdle || keyEditKey_ != 0)
            return;
        setFocus(Qt::MouseFocusReason);
        // In the Track view a click on the strip only reports the song position; a dialog
        // has no song position to move, so there the press edits as anywhere else.
        if (InRect(model_->GetStripRect(Client(), GetScrollX(), GetScrollY()), x, y) &&
            qobject_cast<QDialog*>(window()) == nullptr) {
            // View ticks count from the start of the segment, so the layout's start is added to
            // get a song tick. It is stored before the notification, because the parent fetches it
            // with TakeClickedTick.
            clickedTick_ = layout_->ViewXToTick(x, GetScrollX()) + layout_->GetStart();
            Send(kStripClicked);
            return;
        }
        // With a creation tool in hand, a press on the selection or with Shift still selects and
        // drags. The hit test is skipped when the tool is 0 or Shift is held, so SelectToolDown
        // does not rely on this hit and tests for itself.
        RynGridHit hit;
        if (state_->tool == 0 || shift ||
            model_->HitTestSelection(hit, x, y, Client(), GetScrollX(), GetScrollY(), handleUnit_))
            SelectToolDown(x, y, shift, ctrl);
        else
            BeginCreate(x, y, shift);
        return;
    }
    // Auditioning changes nothing, so it asks for a valid layout but not for CanEdit, and a
    // read-only segment can be listened to.
    if (event->button() == Qt::MiddleButton) {
        // Audition: the row under the pointer sounds while the button is held.
        if (state_ == nullptr || state_->segment == nullptr || mouseState_ != kIdle || keyEditKey_ != 0 ||
            layout_ == nullptr || !layout_->IsValid())
            return;
        // The row is not clamped here, unlike in ListenMove: a press outside the rows or the
        // segment's length starts nothing.
        const int32_t row = layout_->ViewYToRow(y, GetScrollY());
        const int32_t tick = layout_->ViewXToTick(x, GetScrollX());
        if (row == KEP_NONE || tick < 0 || tick >= layout_->GetLength())
            return;
        BeginDrag(kListening, x, y, RynGridHit{}, model_->GetDataRect(false, Client(), GetScrollX(), GetScrollY()));
        // Remembered so that ListenMove sounds again only when the row or the harmony item differs
        // from the one already sounding.
        listenRow_ = row;
        listenItem_ = HarmonyItemAt(tick);
        if (auditionHook_)
            auditionHook_(row, tick);
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (state_ == nullptr || state_->segment == nullptr || mouseState_ != kIdle || keyEditKey_ != 0 ||
            layout_ == nullptr || !layout_->IsValid())
            return;
        // Events are looked for only when the segment may be edited and is filled with events;
        // otherwise the press is treated as one on empty space.
        bool onEvent = false;
        if (!state_->readOnly && state_->segment->GetFillMode() == CRynSegment::kFillEvents) {
            RynGridHit hit;
            // A press on the body of the selection leaves the selection alone, so the menu applies
            // to all of it. Otherwise the event under the pointer is selected alone, or toggled
            // with Shift; the event menu opens even if Shift has just deselected it.
            if (model_->HitTestSelection(hit, x, y, Client(), GetScrollX(), GetScrollY(), handleUnit_) &&
                hit.attribute == 0) {
                onEvent = true;
            } else {
                const int index = model_->EventAtPoint(x, y, Client(), GetScrollX(), GetScrollY());
                if (index != KEP_NONE) {
                    if (!shift)
                        model_->SelectAll(false);
                    model_->SetSelected(index, shift ? !model_->IsSelected(index) : true);
                    update();
                    Post(kSelectionChanged);
                    onEvent = true;
                }
            }
        }
        // The order of these tests matters. Outside the data area the tool menu opens even with a
        // tool in hand; inside it, an event wins over the tool. On empty space the first right
        // click only puts the tool back to 0, and the next one opens the tool menu.
        if (!InRect(model_->GetDataRect(false, Client(), GetScrollX(), GetScrollY()), x, y)) {
            Post(kToolMenu);
        } else if (onEvent) {
            Post(kEventMenu);
        } else if (state_->tool != 0) {
            state_->tool = 0;
            UpdateCursor(x, y, event->modifiers());
            Post(kToolReset);
        } else {
            Post(kToolMenu);
        }
    }
}

// Decides from the handle under the pointer whether the press selects, opens a band or drags the
// selection. A press that changes an event's selection does no more than that.
void CRynSegmentDataCtrl::SelectToolDown(int32_t x, int32_t y, bool shift, bool ctrl)
{
    CVrxTraceScope trace(kFileId, 30);
    // Whether Ctrl copies is settled at the press; pressing or releasing it later does not turn a
    // move into a copy.
    const bool copy = ctrl && model_->CanCopyDrag();
    RynGridHit hit;
    model_->HitTestSelection(hit, x, y, Client(), GetScrollX(), GetScrollY(), handleUnit_);
    int state = kBand;
    int32_t referenceY = y;
    const int32_t rowHeight = layout_->GetRowHeight();
    if (hit.index != KEP_NONE && hit.attribute == RYN_ATTR_BEND_CURVE) {
        // Dragging a curve point changes only that point; the selection stays.
        BeginDrag(kBendPoint, x, y, hit, SelectionClip(kBendPoint, x, y, hit));
        return;
    }
    // Handle 0 is the body of a selected event. The others are edges, or timing handles when the
    // hit carries the timing attribute.
    if (hit.index != KEP_NONE && hit.handle == 0) {
        state = copy ? kCopying : kMoving;
    } else if (hit.index != KEP_NONE && hit.attribute == RYN_ATTR_TIMING) {
        state = kTiming;
    } else if (hit.index != KEP_NONE) {
        state = kResizing;
        // The pointer is on the line between two rows when it takes an upper (2) or lower (6)
        // edge. Half a row inwards gives the row that belongs to the event; DragMove shifts the
        // pointer in the same way, so both compare like with like.
        if (hit.handle == 2)
            referenceY += rowHeight - rowHeight / 2;
        else if (hit.handle == 6)
            referenceY -= rowHeight / 2;
    }
    // These hold the position the selection has been moved to so far, not the press: DragMove
    // advances them by what it really applied.
    referenceTick_ = layout_->ViewXToTick(x, GetScrollX());
    referenceRow_ = layout_->ViewYToRowClamped(referenceY, GetScrollY());
    if (state == kBand || hit.handle == 0) {
        const int index = model_->EventAtPoint(x, y, Client(), GetScrollX(), GetScrollY());
        // Empty space drops the selection unless Shift is held, and the band opens from here.
        if (index == KEP_NONE) {
            if (!shift) {
                model_->SelectAll(false);
                update();
                Post(kSelectionChanged);
            }
        } else {
            bool changed = false;
            const bool selected = model_->IsSelected(index);
            if (!shift && !selected)
                changed |= model_->SelectAll(false);
            // Shift toggles the event under the pointer; without it the event ends up selected,
            // and the others are dropped if it was not selected before.
            const bool wanted = shift ? !selected : true;
            changed |= model_->SetSelected(index, wanted);
            // A changed selection ends the press without a drag. An unselected event thus takes
            // one press to select and another to move, and a small slip of the hand while
            // selecting moves nothing.
            if (changed) {
                if (wanted && model_->GetSelectedCount() == 1)
                    PlaySelected();
                update();
                Post(kSelectionChanged);
                return;
            }
        }
    }
    // A band may reach over the whole scrolling area; an edit only as far as its limits allow.
    const KepRect clip = state == kBand ? KepRect{-GetScrollX(), -GetScrollY(),
                                                  width() + layout_->GetMaxScrollX() - GetScrollX(),
                                                  height() + layout_->GetMaxScrollY() - GetScrollY()}
                                        : SelectionClip(state, x, referenceY, hit);
    BeginDrag(state, x, y, hit, clip);
    // The band alone sets the cursor bar at the press, and only on a row; edits set it when they
    // finish.
    if (state == kBand && layout_->ViewYToRow(y, GetScrollY()) != KEP_NONE)
        SetCursorBarOf(layout_->TickToBar(layout_->ViewXToTick(x, GetScrollX())));
}

// Makes the new event at the press and keeps it in newEvent_, outside the segment, until CreateUp
// inserts it.
void CRynSegmentDataCtrl::BeginCreate(int32_t x, int32_t y, bool shift)
{
    CVrxTraceScope trace(kFileId, 31);
    if (newEvent_ != nullptr) {
        AssertFail(3770);
        return;
    }
    // A press outside the data area creates nothing and just drops the selection.
    if (!InRect(model_->GetDataRect(false, Client(), GetScrollX(), GetScrollY()), x, y)) {
        model_->SelectAll(false);
        update();
        Post(kSelectionChanged);
        return;
    }
    const int32_t row = layout_->ViewYToRowClamped(y, GetScrollY());
    int32_t tick = std::max(0, layout_->ViewXToTick(x, GetScrollX()));
    if (layout_->GetView().snap != 0)
        tick = layout_->SnapTick(tick, false);
    // The model may give no event for this tool and row; then nothing has been sent yet and no
    // drag begins.
    newEvent_ = model_->CreateToolEvent(state_->tool, row);
    if (newEvent_ == nullptr)
        return;
    newEventTick_ = tick;
    // The new event only grows to the right, and a tone range downwards.
    const int32_t bottom = KindHasToneRange(state_->tool) ? layout_->RowToViewY(0, GetScrollY()) : y + 1;
    // Row 0 is the lowest row, so for a tone range the clip reaches down to its lower line. For
    // other kinds it is a single pixel high and the pointer can only travel sideways, at most one
    // segment length from the start.
    const KepRect clip{x, y, layout_->TickToViewX(tick + layout_->GetLength(), GetScrollX()), bottom};
    // Clearing the flag makes this creation an edit of its own. The parent hears of it at the
    // press, while the segment is still unchanged, and CreateUp sends the matching kEditEnded.
    editBegun_ = false;
    BeginEditOnce();
    BeginDrag(kCreating, x, y, RynGridHit{}, clip);
    editBegun_ = true;
    creationRow_ = row;
    Post(kRowMarkChanged);
    if (!shift) {
        model_->SelectAll(false);
        Post(kSelectionChanged);
    }
    update();
}

// Recomputes the new event's end, and its low tone if it has a tone range, from the pointer at
// every step. The start and the row of the press stay as they were.
void CRynSegmentDataCtrl::CreateMove(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 32);
    if (newEvent_ == nullptr) {
        AssertFail(4096);
        return;
    }
    dragPoint_ = KepPoint{x, y};
    CRynSegmentEvent facade;
    facade.AttachKernel(newEvent_.get());
    // A tone range grows downwards from the row the press started on: the pointer is held at or
    // below it, so Low Tone never passes High Tone.
    int32_t row = layout_->ViewYToRowClamped(y, GetScrollY());
    if (creationRow_ != KEP_NONE)
        row = std::min(row, creationRow_);
    // The end lies at least one tick after the start, so the length cannot become 0 or negative:
    // with the start at 480 and the pointer at 400, the end is 481 before snapping.
    int32_t end = std::max(newEventTick_ + 1, layout_->ViewXToTick(x, GetScrollX()));
    if (layout_->GetView().snap != 0)
        end = layout_->SnapTick(end, true);
    const int32_t duration = end - newEventTick_;
    const bool tone = facade.HasToneRange();
    const bool rowChanged = tone && facade.GetLowTone() != row;
    facade.AttachKernel(nullptr);
    if (duration != facade.GetDuration() || rowChanged) {
        // The values are written through an event with a kernel of its own and then copied into
        // newEvent_, which stays the same object for the lane and the painting.
        CRynSegmentEvent owner;
        owner.SetKernel(newEvent_.get());
        if (rowChanged)
            owner.SetLowTone(row);
        owner.SetDuration(duration);
        newEvent_->Copy(*owner.GetOwnedKernel());
    }
    update();
    Post(kDragStep);
}

// Ends the creation: the event leaves newEvent_ first, then the drag is closed, and only then is
// the event inserted. EndDrag thus runs with no event under creation left.
void CRynSegmentDataCtrl::CreateUp()
{
    CVrxTraceScope trace(kFileId, 33);
    std::unique_ptr<CKepEventKernel> created = std::move(newEvent_);
    const int32_t tick = newEventTick_;
    newEventTick_ = KEP_NONE;
    EndDrag();
    Post(kRowMarkChanged);
    if (created == nullptr)
        return;
    // Flagged before the insertion, so that it arrives in the segment already selected.
    created->SetFlags(kSegFlagSelected, true);
    // The hook is called with the new index instead of going through PlaySelected: with Shift at
    // the press older events are still selected, and a selection of several would stay silent.
    const int index = model_->InsertEvent(tick, *created);
    if (index != KEP_NONE && playHook_)
        playHook_(index);
    SetCursorBarOf(layout_->TickToBar(tick));
    Send(kEditEnded);
    Post(kEventCreated);
    Post(kSelectionChanged);
    update();
}

// Moves, copies or resizes the selection in steps, each counted from what the steps before it have
// reached. The limits are fetched anew every time, as they shrink and grow with the selection's
// position.
void CRynSegmentDataCtrl::DragMove(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 34);
    const int handle = hit_.handle;
    const int32_t t = layout_->ViewXToTick(x, GetScrollX());
    const int32_t rowHeight = layout_->GetRowHeight();
    // Handles 2 and 6 sit on the edge between rows; half a row inwards finds the row of the event
    // itself, as in SelectToolDown.
    int32_t pointerY = y;
    if (handle == 2)
        pointerY += rowHeight / 2;
    else if (handle == 6)
        pointerY -= rowHeight / 2;
    const int32_t r = layout_->ViewYToRowClamped(pointerY, GetScrollY());
    const KepRect limits = handle != 0 ? model_->GetResizeLimits(handle) : model_->GetMoveLimits();
    // Handles 4 and 8 work in time alone, so moving the pointer up or down has no effect on them.
    int32_t rowDelta = 0;
    if (r != referenceRow_ && handle != 4 && handle != 8)
        rowDelta = CRynEventGridModel::ClampRowDelta(r - referenceRow_, limits);
    const int32_t tickDelta = model_->ComputeDragTickDelta(handle, t, referenceTick_, limits);
    if (tickDelta != 0 || rowDelta != 0) {
        // The references advance by the applied deltas, not to the pointer. If the pointer is 5
        // rows up and the limits allow 3, the reference rises by 3; the selection then stands
        // still until the pointer comes back across that row.
        referenceRow_ += rowDelta;
        referenceTick_ += tickDelta;
        BeginEditOnce();
        if (mouseState_ == kResizing) {
            model_->ResizeSelection(handle, tickDelta, rowDelta);
        } else {
            // The copy flag is passed just for the first applied step of a copying drag. The steps
            // after it move what that step produced; otherwise each of them would leave another
            // copy behind.
            model_->MoveSelection(tickDelta, rowDelta, mouseState_ == kCopying && !copyDone_);
            copyDone_ = true;
        }
        dragChanged_ = true;
    }
    dragPoint_ = KepPoint{x, y};
    update();
    Post(kDragStep);
}

// Only the height counts: the point keeps its place in time, and the x of dragPoint_ stays too.
void CRynSegmentDataCtrl::BendPointMove(int32_t y)
{
    CVrxTraceScope trace(kFileId, 35);
    const CRynSegment* segment = state_->segment;
    // The index was taken at the press, so it is checked against the present count before the
    // event is read.
    if (segment == nullptr || hit_.index == KEP_NONE || hit_.index >= segment->GetCount())
        return;
    CRynPitchBend curve;
    int32_t left = 0;
    int32_t middle = 0;
    int32_t range = 0;
    const int32_t tick = segment->GetTime(hit_.index);
    if (!model_->GetBendCurve(*segment->GetEvent(hit_.index), tick, GetScrollX(), GetScrollY(), curve, left, middle,
                              range))
        return;
    const int16_t value = CRynEventGridModel::BendValueAt(y, middle, range);
    const std::vector<uint8_t>& bytes = segment->GetEvent(hit_.index)->GetDataArray();
    // Each point takes two bytes, high byte first: point 3 is in bytes 6 and 7, and the bytes 0x1F
    // 0x40 read as 8000. An unchanged value returns before BeginEditOnce, so a pointer that rests
    // on its value starts no edit.
    const size_t at = size_t(2 * hit_.point);
    if (at + 1 >= bytes.size() || int16_t(uint16_t(bytes[at] << 8 | bytes[at + 1])) == value)
        return;
    // The snapshot for undo is taken before the first change.
    BeginEditOnce();
    model_->SetBendPoint(hit_.index, hit_.point, value);
    dragChanged_ = true;
    dragPoint_ = KepPoint{dragPoint_.x, y};
    update();
    Post(kDragStep);
}

// Common end of moving, copying, resizing, timing and curve drags. Without a change no kEditBegins
// went out, so no kEditEnded is sent either.
void CRynSegmentDataCtrl::DragUp()
{
    CVrxTraceScope trace(kFileId, 36);
    const bool changed = dragChanged_;
    if (changed) {
        SetCursorBarOf(model_->GetSelectionBar());
        Send(kEditEnded);
    }
    // This also runs when nothing moved, so a plain click on the one selected event sounds it.
    if (model_->GetSelectedCount() == 1)
        PlaySelected();
    EndDrag();
}

void CRynSegmentDataCtrl::BandUp()
{
    CVrxTraceScope trace(kFileId, 37);
    if (model_->SelectInBand(GetDragRect(), GetScrollX(), GetScrollY()))
        Post(kSelectionChanged);
    EndDrag();
}

// Called for real mouse moves and by DragScrollStep, so a drag goes on while the view scrolls
// under a resting pointer.
void CRynSegmentDataCtrl::HandleMove(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 38);
    // Comes before the read-only test, because auditioning is allowed there as well.
    if (mouseState_ == kListening) {
        ListenMove(x, y);
        return;
    }
    if (state_ == nullptr || state_->readOnly)
        return;
    switch (mouseState_) {
    case kBand:
        dragPoint_ = KepPoint{x, y};
        update();
        break;
    case kCreating:
        CreateMove(x, y);
        break;
    case kMoving:
    case kCopying:
    case kResizing:
        DragMove(x, y);
        break;
    case kTiming:
        TimingMove(x, y);
        break;
    case kBendPoint:
        BendPointMove(y);
        break;
    default:
        break;
    }
}

void CRynSegmentDataCtrl::ListenMove(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 39);
    // A new row, or the same row under another chord, sounds again.
    const int32_t row = layout_->ViewYToRowClamped(y, GetScrollY());
    // Held to the segment's last tick; the inner maximum keeps the bounds in order when the length
    // is 0.
    const int32_t tick = std::clamp(layout_->ViewXToTick(x, GetScrollX()), 0, std::max(0, layout_->GetLength() - 1));
    const int32_t item = HarmonyItemAt(tick);
    if (row != listenRow_ || item != listenItem_) {
        listenRow_ = row;
        listenItem_ = item;
        if (auditionHook_)
            auditionHook_(row, tick);
    }
}

// Without a harmony this is KEP_NONE for every tick, and then a change of row alone makes
// ListenMove sound again.
int32_t CRynSegmentDataCtrl::HarmonyItemAt(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 71);
    const CRynLinkContext* context = layout_ != nullptr ? layout_->GetHarmony() : nullptr;
    return context != nullptr ? context->FindItem(tick) : KEP_NONE;
}

// Shifts the timing by the pointer's travel times 2 / rows, the reverse of the reckoning in
// SelectionClip. Handles other than 1 count the travel with the opposite sign.
void CRynSegmentDataCtrl::TimingMove(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 40);
    const int handle = hit_.handle;
    const int32_t t = layout_->ViewXToTick(x, GetScrollX());
    // The press in ticks is worked out anew at each step. That holds after scrolling, since
    // DragScrollStep moves dragStart_ along with the content.
    const int32_t s = layout_->ViewXToTick(dragStart_.x, GetScrollX());
    const KepRect limits = model_->GetTimingLimits(handle);
    if (t != referenceTick_ && hit_.index != KEP_NONE) {
        int32_t low = 0;
        int32_t high = 0;
        model_->GetEventRows(*state_->segment->GetEvent(hit_.index), low, high);
        const int32_t voices = std::max(1, high - low + 1);
        // Both totals are measured from the press, and their difference is what remains to be
        // applied, so rounding does not add up over many small steps. With 3 rows, a pointer now
        // 60 ticks from the press and 30 at the last shift, m is 40, o is 20 and 20 ticks are
        // applied.
        int32_t m = MulDiv(t - s, 2, voices);
        int32_t o = MulDiv(referenceTick_ - s, 2, voices);
        if (handle != 1) {
            m = -m;
            o = -o;
        }
        // With the sign turned, the left and right limits change places as well.
        const int32_t delta = handle == 1 ? std::clamp(m - o, -limits.left, limits.right)
                                          : std::clamp(m - o, -limits.right, limits.left);
        // The reference stays put while the result is 0, so pointer steps too small to count add
        // up until they do.
        if (delta != 0) {
            BeginEditOnce();
            referenceTick_ = t;
            model_->ShiftTiming(delta);
            dragChanged_ = true;
        }
    }
    dragPoint_ = KepPoint{x, y};
    update();
    Post(kDragStep);
}

// Holds the pointer to the clip, runs the scroll timer, then updates the cursor, the drag and the
// hovered row. The row tip comes last because it depends on the hovered row.
void CRynSegmentDataCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 41);
    if (layout_ == nullptr || !layout_->IsValid())
        return;
    QPoint point = event->position().toPoint();
    if (mouseState_ != kIdle)
        point = clip_.Hold(*this, point);
    const int32_t x = point.x();
    const int32_t y = point.y();
    if (mouseState_ != kIdle) {
        // Scrolling goes by timer, since a pointer resting outside the grid sends no more moves.
        // The flag keeps further moves from setting the timer again and lets EndDrag stop it.
        const bool outside = !InRect(Client(), x, y);
        if (outside && !scrollTimer_) {
            SetTimer(kScrollTimer, 100);
            scrollTimer_ = true;
        } else if (!outside && scrollTimer_) {
            KillTimer(kScrollTimer);
            scrollTimer_ = false;
        }
    }
    // A move to a new point pops the tip; it shows again once the pointer rests, sooner after one shown.
    const QPoint at(x, y);
    // An event for the point already known neither hides the tip nor starts its delay again.
    const bool realMove = at != lastMouse_;
    bool tipWasShown = false;
    if (realMove && rowTips_) {
        lastMouse_ = at;
        // Has to be asked before the tip is hidden, as it decides below between the short and the
        // long delay.
        tipWasShown = QToolTip::isVisible();
        HideTipNow();
        tipTimer_.stop();
    }
    UpdateCursor(x, y, event->modifiers());
    HandleMove(x, y);
    const int32_t row = layout_->ViewYToRow(y, GetScrollY());
    // While recording the rows show what is played, not where the pointer is.
    if (row != hoveredRow_ && !recordDisplay_) {
        // The hover timer runs only after the pointer has entered a row; it takes the mark away
        // when the pointer leaves without another move event.
        hoveredRow_ = row;
        Post(kRowMarkChanged);
        if (row != KEP_NONE)
            SetTimer(kHoverTimer, 100);
    }
    if (realMove && rowTips_ && !recordDisplay_ && hoveredRow_ != KEP_NONE)
        tipTimer_.start(tipWasShown ? kTipReshowMs : kTipInitialMs);
}

// The button that started the state has to end it: the middle one stops the audition, the left one
// finishes the other states. Releasing the left button while auditioning changes nothing.
void CRynSegmentDataCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 42);
    if (event->button() == Qt::MiddleButton && mouseState_ == kListening) {
        if (auditionHook_)
            auditionHook_(KEP_NONE, KEP_NONE);
        listenRow_ = KEP_NONE;
        listenItem_ = KEP_NONE;
        EndDrag();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // After a press that only selected, the state is idle and the release falls through to the
    // default.
    switch (mouseState_) {
    case kBand:
        BandUp();
        break;
    case kCreating:
        CreateUp();
        break;
    case kMoving:
    case kCopying:
    case kResizing:
    case kTiming:
    case kBendPoint:
        DragUp();
        break;
    default:
        break;
    }
}

// The hover timer compares the global pointer position with the client area. Outside it the row
// mark is cleared; inside but off the rows the timer just stops, since mouseMoveEvent has already
// updated the mark.
void CRynSegmentDataCtrl::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 43);
    if (id == kHoverTimer) {
        const QPoint point = mapFromGlobal(QCursor::pos());
        if (!InRect(Client(), point.x(), point.y())) {
            hoveredRow_ = KEP_NONE;
            Post(kRowMarkChanged);
            KillTimer(kHoverTimer);
        } else if (layout_->ViewYToRow(point.y(), GetScrollY()) == KEP_NONE) {
            KillTimer(kHoverTimer);
        }
    } else if (id == kScrollTimer) {
        DragScrollStep();
    }
}

// One step of automatic scrolling: the view scrolls, everything kept in client coordinates
// follows, and the drag is carried on at the held pointer.
void CRynSegmentDataCtrl::DragScrollStep()
{
    CVrxTraceScope trace(kFileId, 44);
    const QPoint point = mapFromGlobal(QCursor::pos());
    const int32_t x = point.x();
    const int32_t y = point.y();
    // Pixels scrolled for each pixel beyond the edge, growing with the zoom: a zoom of 100 gives
    // 4, so a pointer 5 pixels outside scrolls 20 pixels a step. At least 1, so that a small zoom
    // still scrolls.
    const int32_t sx = std::max(1, MulDiv(layout_->GetView().horizontalZoom, 4, 100));
    const int32_t sy = std::max(1, MulDiv(layout_->GetView().verticalZoom, 4, 100));
    const int32_t mx = layout_->GetMaxScrollX();
    const int32_t my = layout_->GetMaxScrollY();
    // Positive deltas move the content towards the end, as ScrollBy's dx and dy do.
    int32_t dx = 0;
    int32_t dy = 0;
    // The step is cut to what is left to scroll. The shifts below rely on this, because they
    // assume that the content really moved by dx and dy.
    if (x < 0 && GetScrollX() > 0)
        dx = std::min(GetScrollX(), sx * -x);
    else if (x >= width() && GetScrollX() < mx)
        dx = -std::min(mx - GetScrollX(), sx * (x - width() + 1));
    if (y < 0 && GetScrollY() > 0)
        dy = std::min(GetScrollY(), sy * -y);
    else if (y >= height() && GetScrollY() < my)
        dy = -std::min(my - GetScrollY(), sy * (y - height() + 1));
    if (dx == 0 && dy == 0)
        return;
    ScrollBy(dx, dy, true);
    // The start point belongs to the content, so it moves along; a band keeps its corner on the
    // same tick and row even when that is out of view.
    dragStart_.x += dx;
    dragStart_.y += dy;
    // The clip follows the content; the pointer is held to it again.
    if (dragClip_.Width() > 0 && dragClip_.Height() > 0) {
        dragClip_ = KepRect{dragClip_.left + dx, dragClip_.top + dy, dragClip_.right + dx, dragClip_.bottom + dy};
        ConfinePointer();
    }
    // Must follow the shift of the clip, or the pointer would be held to where the limits were
    // before the scroll.
    const QPoint held = clip_.Hold(*this, point);
    HandleMove(held.x(), held.y());
    // Painted at once and not queued, so that the picture keeps up with the scroll steps.
    repaint();
}

// Shows what a press would do here, so its tests mirror mousePressEvent and SelectToolDown; a
// change to one side needs the same change on the other. During a drag it shows the drag itself.
void CRynSegmentDataCtrl::UpdateCursor(int32_t x, int32_t y, Qt::KeyboardModifiers modifiers)
{
    CVrxTraceScope trace(kFileId, 45);
    if (layout_ == nullptr || !layout_->IsValid() || state_ == nullptr || state_->segment == nullptr)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // A creation tool shows its own cursor (0: the tool has none).
    int toolCursor = 0;
    // Listening, or over the position strip of the Track view: the pointing hand.
    const bool onStrip = InRect(model_->GetStripRect(Client(), GetScrollX(), GetScrollY()), x, y) &&
                         qobject_cast<QDialog*>(window()) == nullptr;
    const auto handleShape = [](int handle, bool copy) {
        // Handles run from 0 to 8: the body is 0, 2 and 6 pull up or down, and the rest pull
        // sideways.
        if (handle > 8) {
            AssertFail(3276);
            return Qt::ArrowCursor;
        }
        if (handle == 0)
            return copy ? Qt::DragCopyCursor : Qt::SizeAllCursor;
        return handle == 2 || handle == 6 ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    };
    if (mouseState_ == kListening && !recordDisplay_) {
        shape = Qt::PointingHandCursor;
    } else if (!state_->readOnly && !recordDisplay_) {
        const bool shift = (modifiers & Qt::ShiftModifier) != 0;
        const bool copy = (modifiers & Qt::ControlModifier) != 0 && model_->CanCopyDrag();
        RynGridHit hit;
        if (mouseState_ == kCreating) {
            shape = Qt::CrossCursor;
            toolCursor = model_->GetToolCursor(state_->tool);
        } else if (mouseState_ == kBendPoint) {
            shape = Qt::SizeVerCursor;
        } else if (mouseState_ >= kMoving && mouseState_ <= kTiming) {
            // The range test above takes in moving, copying, resizing and timing by their order in
            // MouseState, so a new state put between them would be caught as well. The handle
            // comes from the press, since the events shift under the pointer.
            shape = handleShape(hit_.handle, mouseState_ == kCopying);
        } else if (mouseState_ == kIdle) {
            // A curve point comes first, then the selection's handles, then the tool, then other
            // events. With Shift the body of a selected event falls through to the pointing hand,
            // because such a press toggles the event instead of moving it.
            const bool found = model_->HitTestSelection(hit, x, y, Client(), GetScrollX(), GetScrollY(), handleUnit_);
            if (found && hit.attribute == RYN_ATTR_BEND_CURVE)
                shape = Qt::SizeVerCursor;
            else if (found && (hit.handle != 0 || !shift))
                shape = handleShape(hit.handle, copy);
            else if (state_->tool != 0 && model_->GetToolCursor(state_->tool) != 0 && !shift &&
                     InRect(model_->GetDataRect(false, Client(), GetScrollX(), GetScrollY()), x, y))
                toolCursor = model_->GetToolCursor(state_->tool);
            else if (onStrip || model_->EventAtPoint(x, y, Client(), GetScrollX(), GetScrollY()) != KEP_NONE)
                shape = Qt::PointingHandCursor;
        }
    }
    if (toolCursor != 0)
        setCursor(RynToolCursor(toolCursor));
    else
        setCursor(shape);
}

void CRynSegmentDataCtrl::SelectAllEvents(bool select)
{
    CVrxTraceScope trace(kFileId, 46);
    if (model_->SelectAll(select))
        update();
}

// Returns without a sound or kEditEnded when the model reports no change.
void CRynSegmentDataCtrl::ChangeVelocity(bool louder)
{
    CVrxTraceScope trace(kFileId, 47);
    if (!CanEdit() || !model_->HasSelection())
        return;
    // Goes out before the model is asked, because by the time its answer is known the events are
    // already changed. The other commands below keep the same order.
    Send(kEditBegins);
    // Events already at the end of the range change nothing, and then no undo step is made.
    if (!model_->ChangeVelocity(louder))
        return;
    PlaySelected();
    SetCursorBarOf(model_->GetSelectionBar());
    update();
    Send(kEditEnded);
}

void CRynSegmentDataCtrl::AdjustSelection(const RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 48);
    if (!CanEdit() || !model_->HasSelection())
        return;
    const RynAdjustRequest request = RynAdjustRequestFromParams(params);
    // A record that asks for nothing ends here, before the parent hears of an edit.
    if (request.code == 0)
        return;
    Send(kEditBegins);
    // A seed taken from the running clock, so that applying the same record again usually starts
    // from another one.
    const auto seed = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
    if (!model_->AdjustSelection(request, seed))
        return;
    SetCursorBarOf(model_->GetSelectionBar());
    // The events under a resting pointer may have moved, so the cursor is chosen again without
    // waiting for a mouse move.
    ChooseCursorHere();
    update();
    Send(kEditEnded);
}

void CRynSegmentDataCtrl::ConvertSelection(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 49);
    if (!CanEdit() || !model_->HasSelection())
        return;
    Send(kEditBegins);
    // Without defaults of its own the part kind's built-in tool defaults fill in the values.
    const CKepEventKernel* defaults =
        state_->defaultPresent ? &state_->defaultEvent : BuiltInToolDefaults(int((kind >> 24) & 0x0F));
    if (!model_->ConvertSelection(kind, defaults))
        return;
    PlaySelected();
    SetCursorBarOf(model_->GetSelectionBar());
    update();
    Send(kEditEnded);
}

void CRynSegmentDataCtrl::DeleteSelection()
{
    CVrxTraceScope trace(kFileId, 50);
    if (!CanEdit() || mouseState_ != kIdle || !model_->HasSelection())
        return;
    Send(kEditBegins);
    // Read before the deletion: afterwards nothing is selected that could give a bar.
    const int32_t bar = model_->GetSelectionBar();
    model_->DeleteSelection();
    SetCursorBarOf(bar);
    ChooseCursorHere();
    update();
    Send(kEditEnded);
}

// Sends both edit codes even for an empty array, and returns false in that case.
bool CRynSegmentDataCtrl::PasteEvents(const CKepEventArray& events)
{
    CVrxTraceScope trace(kFileId, 51);
    Send(kEditBegins);
    // A drag or held key still refers to events by their index and to the old selection; it is
    // dropped before the paste changes both.
    CancelEdit();
    model_->PasteEvents(events);
    update();
    Send(kEditEnded);
    return events.GetCount() > 0;
}

// Steps from the first selected event backwards or from the last one forwards, and leaves a single
// event selected. With 5 events, going forwards from index 4 gives 5 and wraps to 0; backwards
// from 0 gives -1 and wraps to 4.
void CRynSegmentDataCtrl::SelectNext(bool backwards)
{
    CVrxTraceScope trace(kFileId, 52);
    const CRynSegment* segment = state_ != nullptr ? state_->segment : nullptr;
    if (segment == nullptr || !model_->HasSelection())
        return;
    // This refers to the model's own list, so the target is worked out before SelectAll empties
    // it.
    const std::vector<int32_t>& selection = model_->GetSelection();
    const int count = segment->GetCount();
    int target = backwards ? selection.front() - 1 : selection.back() + 1;
    if (target < 0)
        target = count - 1;
    if (target >= count)
        target = 0;
    // The only event of a segment is its own neighbour; it is neither selected again nor sounded.
    if (selection.size() == 1 && selection.front() == target)
        return;
    model_->SelectAll(false);
    model_->SetSelected(target, true);
    ScrollEventIntoView(target, backwards);
    PlaySelected();
    update();
    Post(kSelectionChanged);
}

// One press or auto-repeat of an arrow key is one step. A step is taken whole or not at all: with
// 100 ticks free to the left and a step of 120, the selection stays where it is.
void CRynSegmentDataCtrl::KeyMove(int key, bool ctrl)
{
    CVrxTraceScope trace(kFileId, 53);
    const KepRect limits = model_->GetMoveLimits();
    int32_t rowDelta = 0;
    int32_t tickDelta = 0;
    if (key == Qt::Key_Up && limits.top >= 1) {
        rowDelta = 1;
    } else if (key == Qt::Key_Down && limits.bottom >= 1) {
        rowDelta = -1;
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const bool right = key == Qt::Key_Right;
        const int32_t step = model_->ComputeKeyStep(right, ctrl, false);
        if (right && limits.right >= step)
            tickDelta = step;
        else if (!right && limits.left >= step)
            tickDelta = -step;
    }
    if (rowDelta == 0 && tickDelta == 0)
        return;
    BeginEditOnce();
    model_->MoveSelection(tickDelta, rowDelta, false);
    keyEditChanged_ = true;
    // A new row means a new sound; a move in time alone stays silent.
    if (rowDelta != 0)
        PlaySelected();
    FollowKeyMove(tickDelta, rowDelta);
    update();
}

// Scrolls in time only, and not at all when the event is already wholly in view.
void CRynSegmentDataCtrl::ScrollEventIntoView(int32_t index, bool backwards)
{
    CVrxTraceScope trace(kFileId, 70);
    const CRynSegment* segment = state_ != nullptr ? state_->segment : nullptr;
    if (segment == nullptr || index < 0 || index >= segment->GetCount() || layout_ == nullptr || !layout_->IsValid())
        return;
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(segment->GetEvent(index)));
    const int32_t start = segment->GetTime(index);
    const int32_t end = start + std::max(0, facade.GetDuration());
    facade.AttachKernel(nullptr);
    const int32_t left = layout_->ViewXToTick(0, GetScrollX());
    const int32_t right = layout_->ViewXToTick(width(), GetScrollX());
    if (start >= left && end < right)
        return;
    // Half a quarter note of room at the edge it is brought to.
    const int32_t q = layout_->GetResolution() / 2;
    const int32_t span = right - left;
    // Example with a quarter of 480 ticks, so q = 240, and a view of 0 to 3840: an event from 4000
    // to 4480 fits and lies right of the middle, so its end decides. newLeft is 4480 + 240 - 3840
    // = 880, and the end stands 240 ticks before the right edge at 4720.
    const bool fits = end - start < span - 2 * q;
    const bool startFirst = fits ? (start + end) / 2 < (left + right) / 2 : !backwards;
    const int32_t newLeft = startFirst ? start - q : end + q - span;
    // ScrollBy counts positive when the content moves right, hence the minus sign for a view that
    // goes forwards.
    ScrollBy(-layout_->TicksToPixels(newLeft - left), 0, true);
}

void CRynSegmentDataCtrl::FollowKeyMove(int32_t tickDelta, int32_t rowDelta)
{
    CVrxTraceScope trace(kFileId, 69);
    // The view follows when more of the selection lies beyond the edge it moves to than
    // inside the view and beyond the other edge together.
    KepRect area = Client();
    const int32_t rowHeight = layout_->GetRowHeight();
    const int32_t half = layout_->GetZ();
    // A border inside the client area counts as beyond the edge, so the view follows a little
    // early. In a window too small for two borders the whole client area is used, as the rest
    // would be empty.
    if (area.Height() > 2 * rowHeight && area.Width() > 2 * half)
        area = KepRect{area.left + half, area.top + rowHeight, area.right - half, area.bottom - rowHeight};
    int64_t before = 0, inside = 0, after = 0, above = 0, within = 0, below = 0;
    const CRynSegment* segment = state_->segment;
    for (int32_t index : model_->GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        int32_t low = 0;
        int32_t high = 0;
        if (!model_->GetEventRows(event, low, high))
            continue;
        CRynSegmentEvent facade;
        facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
        const int32_t tick = segment->GetTime(index);
        const int32_t x1 = layout_->TickToViewX(tick, GetScrollX());
        const int32_t x2 = layout_->TickToViewX(tick + std::max(0, facade.GetDuration()), GetScrollX());
        facade.AttachKernel(nullptr);
        // RowToViewY gives a row's lower line, so the top of the highest row is the lower line of
        // the row above it, capped at the row count.
        const int32_t y1 = layout_->RowToViewY(std::min(high + 1, layout_->GetRows()), GetScrollY());
        const int32_t y2 = layout_->RowToViewY(low, GetScrollY());
        // Shares the stretch from..to out among the parts before lo, between lo and hi, and after
        // hi. For 90 to 130 with lo 100 and hi 120 this adds 10, 20 and 10.
        const auto split = [](int32_t from, int32_t to, int32_t lo, int32_t hi, int64_t& out1, int64_t& in,
                              int64_t& out2) {
            out1 += std::max(0, std::min(to, lo) - from);
            in += std::max(0, std::min(to, hi) - std::max(from, lo));
            out2 += std::max(0, to - std::max(from, hi));
        };
        split(x1, x2, area.left, area.right, before, inside, after);
        split(y1, y2, area.top, area.bottom, above, within, below);
    }
    // Only the edge in the direction of the move counts, so moving back towards the view never
    // scrolls away from it.
    const bool followX = (tickDelta < 0 && before > inside + after) || (tickDelta > 0 && after > before + inside);
    const bool followY = (rowDelta > 0 && above > within + below) || (rowDelta < 0 && below > above + within);
    // Scrolls by just the distance moved, which leaves the selection at the same place on the
    // screen.
    if (followX)
        ScrollBy(-layout_->TicksToPixels(tickDelta), 0, true);
    if (followY)
        ScrollBy(0, rowDelta * rowHeight, true);
}

// Left and right work through handle 4, up and down through handle 6, so the keys always pull the
// same two edges. As in KeyMove, a step that does not fit within the limits is not taken.
void CRynSegmentDataCtrl::KeyResize(int key, bool ctrl)
{
    CVrxTraceScope trace(kFileId, 54);
    const int handle = key == Qt::Key_Left || key == Qt::Key_Right ? 4 : 6;
    const KepRect limits = model_->GetResizeLimits(handle);
    int32_t tickDelta = 0;
    int32_t toneDelta = 0;
    if (handle == 4) {
        const bool right = key == Qt::Key_Right;
        const int32_t step = model_->ComputeKeyStep(right, ctrl, true);
        if (right && limits.right >= step)
            tickDelta = step;
        else if (!right && limits.left >= step)
            tickDelta = -step;
    } else if (key == Qt::Key_Up && limits.top >= 1) {
        toneDelta = 1;
    } else if (key == Qt::Key_Down && limits.bottom >= 1) {
        toneDelta = -1;
    }
    if (tickDelta == 0 && toneDelta == 0)
        return;
    BeginEditOnce();
    model_->ResizeSelection(handle, tickDelta, toneDelta);
    keyEditChanged_ = true;
    PlaySelected();
    update();
}

// Closes the edit on key release or loss of focus. A key that met a limit and moved nothing sends
// no kEditEnded, just as it sent no kEditBegins.
void CRynSegmentDataCtrl::EndKeyEdit()
{
    CVrxTraceScope trace(kFileId, 55);
    if (keyEditKey_ != 0 && keyEditChanged_) {
        SetCursorBarOf(model_->GetSelectionBar());
        Send(kEditEnded);
    }
    keyEditKey_ = 0;
    keyEditChanged_ = false;
    editBegun_ = false;
}

// A key that is not used here is ignored at the end, so that Qt offers it to the parent. Escape
// without a drag takes that way too.
void CRynSegmentDataCtrl::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 56);
    const int key = event->key();
    if (key == Qt::Key_Escape && mouseState_ != kIdle) {
        CancelDrag();
        return;
    }
    // The editor takes every key but Escape: Enter while working in the grid does not press
    // the default button of the dialog around it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // While recording the grid only shows what is played.
    if (mouseState_ != kIdle || !CanEdit() || recordDisplay_) {
        event->ignore();
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // With Ctrl held, Tab does not step through the events, even while some are selected.
        if (model_->HasSelection() && !ctrl) {
            SelectNext(shift || key == Qt::Key_Backtab);
            return;
        }
        // Without a selection Tab goes to the editor, which passes it on to the lane.
        if (auto* editor = dynamic_cast<CRynSegmentCtrl*>(parentWidget())) {
            editor->FocusFromGrid();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Until the first arrow key is released, another one does nothing: keyEditKey_ names the
        // one key whose release ends the edit.
        if (keyEditKey_ != 0 && keyEditKey_ != key)
            return;
        if (!model_->HasSelection())
            return;
        // Set even if the step then changes nothing; mouse presses are refused until this key is
        // up again.
        keyEditKey_ = key;
        if (shift)
            KeyResize(key, ctrl);
        else
            KeyMove(key, ctrl);
        return;
    case Qt::Key_Delete:
        DeleteSelection();
        return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
        // What a press would do changes with Shift and Ctrl: the pointer shows it at once.
        UpdateCursorFromKey(key, true, event->modifiers());
        break;
    default:
        break;
    }
    event->ignore();
}

void CRynSegmentDataCtrl::UpdateCursorFromKey(int key, bool down, Qt::KeyboardModifiers modifiers)
{
    CVrxTraceScope trace(kFileId, 72);
    const Qt::KeyboardModifier changed = key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    // Qt's modifier flags in an event for a modifier key cannot be relied on to count that key
    // itself, so its bit is set or cleared by hand.
    modifiers.setFlag(changed, down);
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (rect().contains(at) && isVisible())
        UpdateCursor(at.x(), at.y(), modifiers);
}

void CRynSegmentDataCtrl::keyReleaseEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 57);
    // Auto-repeat also delivers releases while the key is still down. Ending the edit on those
    // would split one held key into many edits.
    if (!event->isAutoRepeat() && event->key() == keyEditKey_) {
        EndKeyEdit();
        return;
    }
    if ((event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) && mouseState_ == kIdle && CanEdit() &&
        !recordDisplay_)
        UpdateCursorFromKey(event->key(), false, event->modifiers());
    event->ignore();
}

// Returning false makes Qt hand the Tab key to keyPressEvent, where the stepping is done;
// otherwise the focus moves on in the usual way.
bool CRynSegmentDataCtrl::focusNextPrevChild(bool next)
{
    CVrxTraceScope trace(kFileId, 58);
    // Tab steps through the events while some are selected, else hands the keys to the lane.
    if (mouseState_ == kIdle && CanEdit() && !recordDisplay_ &&
        dynamic_cast<CRynSegmentCtrl*>(parentWidget()) != nullptr)
        return false;
    // Reached when the parent is not the segment editor: Tab is then taken only while events are
    // selected.
    if (model_->HasSelection() && mouseState_ == kIdle && CanEdit())
        return false;
    return CKepScrollCtrl::focusNextPrevChild(next);
}

void CRynSegmentDataCtrl::wheelEvent(QWheelEvent* event)
{
    CVrxTraceScope trace(kFileId, 59);
    if (layout_ == nullptr || !layout_->IsValid() || recordDisplay_)
        return;
    // A notch (120) moves a line; finer wheels move their share of it.
    const int32_t delta = event->angleDelta().y();
    // Left to the parent, since the grid itself has no use for the wheel with Ctrl.
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        event->ignore();
        return;
    }
    // Shift turns the wheel sideways, three lines for a notch instead of one.
    if ((event->modifiers() & Qt::ShiftModifier) != 0)
        ScrollBy(wheelX_.Take(delta, layout_->GetLineX() * 3), 0, true);
    else
        ScrollBy(0, wheelY_.Take(delta, layout_->GetLineY()), true);
    // The rows move under a resting pointer, so a tip shown or pending would name the wrong row.
    if (rowTips_) {
        tipTimer_.stop();
        HideTipNow();
    }
    event->accept();
}

std::string CRynSegmentDataCtrl::GetRowTip() const
{
    CVrxTraceScope trace(kFileId, 60);
    if (!rowTips_ || layout_ == nullptr || hoveredRow_ == KEP_NONE)
        return std::string();
    const std::vector<std::string>& labels = layout_->GetRowLabels();
    // A row without a label has no tip; the hovered row can lie beyond the list of labels.
    if (hoveredRow_ < 0 || size_t(hoveredRow_) >= labels.size())
        return std::string();
    // The size of the tip's text buffer.
    constexpr size_t kLongest = 79;
    // The labels are in code page 1252 with one byte for each character, so the cut cannot split
    // one.
    return labels[size_t(hoveredRow_)].substr(0, kLongest);
}

// Takes over Qt's tooltip request while row tips are on and reports it as handled, even when there
// is nothing to show.
bool CRynSegmentDataCtrl::event(QEvent* event)
{
    CVrxTraceScope trace(kFileId, 61);
    if (event->type() != QEvent::ToolTip || !rowTips_)
        return CKepScrollCtrl::event(event);
    // The grid keeps its own delays: a request while one runs waits for it.
    if (!tipTimer_.isActive())
        ShowRowTip();
    return true;
}

// The x is negative, since the header lies left of the grid: a header 80 wide with a margin of 4
// gives -80 / 4 - 4 = -24. Without a valid layout or a hovered row it is the null point.
QPoint CRynSegmentDataCtrl::GetTipPoint() const
{
    CVrxTraceScope trace(kFileId, 66);
    if (layout_ == nullptr || !layout_->IsValid() || hoveredRow_ == KEP_NONE)
        return QPoint();
    // Over the header's keys, level with the row, so that it does not hide the events.
    const int32_t x = -layout_->GetHeaderRect().Width() / 4 - layout_->GetMargin();
    // RowToViewY gives the lower line of the row, so half a row height upwards is its middle.
    const int32_t y = layout_->RowToViewY(hoveredRow_, GetScrollY()) - layout_->GetRowHeight() / 2;
    return QPoint(x, y);
}

void CRynSegmentDataCtrl::ShowRowTip()
{
    CVrxTraceScope trace(kFileId, 67);
    const std::string tip = recordDisplay_ ? std::string() : GetRowTip();
    // While recording, or off the labelled rows, a tip still standing is taken away.
    if (tip.empty()) {
        QToolTip::hideText();
        return;
    }
    // The row names come in the program's interface font.
    QToolTip::setFont(VrxGetAppFont(false, false));
    const QPoint at = mapToGlobal(GetTipPoint());
    KepShowTipAt(at, QString::fromStdString(Cp1252ToUtf8(tip)), this, kTipShownMs);
}

void CRynSegmentDataCtrl::HideTipNow()
{
    CVrxTraceScope trace(kFileId, 68);
    // Qt lets a tip fade out; the pointer's move takes it away at once.
    KepHideTipNow();
}

void CRynSegmentDataCtrl::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 62);
    CKepScrollCtrl::focusInEvent(event);
    update();
}

void CRynSegmentDataCtrl::focusOutEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 63);
    CKepScrollCtrl::focusOutEvent(event);
    // A drag that loses the window leaves the segment as it was.
    if (mouseState_ != kIdle)
        CancelDrag();
    // Unlike a drag, moves made with the arrow keys are kept and reported as a finished edit; the
    // release of the key would go elsewhere.
    EndKeyEdit();
    update();
}

void CRynSegmentDataCtrl::GetLaneValues(RynLaneValues& out) const
{
    CVrxTraceScope trace(kFileId, 64);
    // The event under creation is not in the segment and has no time of its own there, so its tick
    // is passed along.
    if (newEvent_ != nullptr)
        model_->DescribeEvent(out, newEventTick_, *newEvent_);
    else
        model_->GetSelectionAttributes(out);
}

// Returns whether anything changed, and sends neither kEditBegins nor kEditEnded itself.
bool CRynSegmentDataCtrl::ApplyLaneValues(const RynLaneValues& values)
{
    CVrxTraceScope trace(kFileId, 65);
    if (!CanEdit() || !model_->HasSelection())
        return false;
    const uint32_t kind = model_->GetSelectedKind();
    // Without defaults set in the state, bits 24 to 27 of the kind pick the built-in ones:
    // 0x03000000 picks number 3.
    const CKepEventKernel* defaults =
        state_->defaultPresent ? &state_->defaultEvent : BuiltInToolDefaults(int((kind >> 24) & 0x0F));
    const RynLaneApplied applied = model_->ApplyAttributes(values, defaults);
    if (!applied.changed)
        return false;
    if (applied.firstTick != KEP_NONE) {
        // A moved event stays in sight: at half the width when it went out of it.
        const int32_t x = layout_->TickToViewX(applied.firstTick, GetScrollX());
        // An event starting in the last quarter note of the view counts as out of sight. With a
        // width of 800 and a quarter of 50 pixels, x = 780 lies beyond 750, and scrolling by 400 -
        // 780 = -380 brings it to 400.
        const int32_t quarter = layout_->TicksToPixels(layout_->GetResolution());
        if (x < 0 || x > width() - quarter)
            ScrollBy(width() / 2 - x, 0, true);
    }
    PlaySelected();
    SetCursorBarOf(model_->GetSelectionBar());
    if (applied.kindChanged)
        Post(kDragStep);
    update();
    return true;
}
