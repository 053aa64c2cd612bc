/*
 * Turns mouse, keyboard, timer and context-menu events on a staff view into a cursor cell, a
 * selected range of bars and tracks, and notifications to the owner. Pointer positions become
 * cells through HitCell, pairs of cells become ranges through MakeRange, and SetCurrentCell and
 * SetSelection then store, repaint and announce the result. A non-empty selection has to contain
 * the cursor, so code that changes both moves the cursor first. Drags share a mode, an anchor and
 * the last pointer position, which the auto-scroll timer replays as mouse moves. While a song
 * plays, most input is ignored and user scrolling is refused.
 */
#include "music/views/RynStaffCtrl.h"
#include "framework/app/KepFrame.h"
#include "framework/frame/KepMenu.h"
#include "music/grid/controls/RynGridCursors.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {
// Paired in each trace scope with a number that belongs to one method here, so a new method needs
// a number not yet used.
constexpr uint16_t kFileId = 3161;
constexpr int kMenuString = 10537;
constexpr int kProtectionTip = 10508;
constexpr int kPublisherTip = 10427;
// Fallback labels, split at '|'. Their order must match the non-zero entries of kCommands in
// contextMenuEvent, seven of each.
constexpr const char* kMenuText = "Cu&t|&Copy|&Paste|&Insert #Bar#s...|&Delete #Bar#s...|C&lear|Select T&racks";
} // namespace

// Adds the scroll offset to a client position before asking the drawer. On success the cell has
// one of three forms: track -1 with a bar for a whole bar column, a track with bar KEP_NONE for a
// whole track row, or both set for a single cell. On failure the cell is left empty, because it is
// reset before anything can return.
bool CRynStaffCtrl::HitCell(StaffCell& cell, int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 7);
    cell = StaffCell {};
    if (section_ == nullptr) return false;
    int line = KEP_NONE, bar = KEP_NONE;
    const bool hit = drawer_.HitTest(line, bar, x + GetScrollX(), y + GetScrollY());
    if (line == KEP_NONE) return false;
    const int track = LineToTrack(line);
    if (track == KEP_NONE) return false;
    // A miss that still names a bar is rejected, while a miss with a line but no bar goes on and
    // becomes a track row.
    if (!hit && bar != KEP_NONE) return false;
    cell = {track, bar};
    return true;
}

// Orders two cells into a range; the form of the first one decides its kind. Note the field order:
// a cell is {track, bar}, a range is {firstBar, firstTrack, lastBar, lastTrack}. With 4 parts,
// {-1, 5} and {2, 3} give {3, 0, 5, 3}, that is bars 3 to 5 over all tracks. With 8 bars, {2,
// KEP_NONE} and {0, 4} give {0, 0, 7, 2}.
StaffRange CRynStaffCtrl::MakeRange(const StaffCell& a, const StaffCell& b) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (section_ == nullptr) return {};
    const int parts = section_->GetParts().GetCount();
    const int bars = section_->GetBarCount();
    if (a.track == -1 && a.bar >= 0 && b.bar >= 0)
        return {std::min(a.bar, b.bar), 0, std::max(a.bar, b.bar), parts - 1};
    if (a.bar == KEP_NONE && a.track >= 0 && b.track >= 0)
        return {0, std::min(a.track, b.track), bars - 1, std::max(a.track, b.track)};
    if (a.track < 0 || a.bar < 0 || b.track < 0 || b.bar < 0) {
        AssertFail(1876);
        return {};
    }
    return {std::min(a.bar, b.bar), std::min(a.track, b.track), std::max(a.bar, b.bar), std::max(a.track, b.track)};
}

// Requests a repaint of the range bar by bar, since neighbouring bars may lie on different systems
// of the page. An empty range, a missing layout or a track without a line falls back to repainting
// the whole control.
void CRynStaffCtrl::InvalidateRange(const StaffRange& range)
{
    CVrxTraceScope trace(kFileId, 8);
    if (range.IsNone() || section_ == nullptr || !drawer_.IsLaidOut()) {
        update();
        return;
    }
    const int firstLine = TrackToLine(range.firstTrack);
    const int lastLine = TrackToLine(range.lastTrack);
    if (firstLine == KEP_NONE || lastLine == KEP_NONE) {
        update();
        return;
    }
    // One staff space is added on all four sides, hence twice that in width and height, so that
    // ink reaching past the cell is repainted too.
    const int32_t u = drawer_.GetStaffSpace();
    for (int bar = range.firstBar; bar <= range.lastBar; ++bar) {
        // The lines are put in order again here, as a higher track need not map to a higher line.
        KepRect r = drawer_.GetCellSpanRect(bar, std::min(firstLine, lastLine), bar, std::max(firstLine, lastLine), true);
        update(r.left - GetScrollX() - u, r.top - GetScrollY() - u, r.Width() + 2 * u, r.Height() + 2 * u);
    }
}

// Moves the cursor, repaints its old and new place and scrolls it into view. The selection
// survives if keepSelection is set and it contains the new cell; otherwise it is cleared, which
// keeps the cursor inside any selection.
void CRynStaffCtrl::SetCurrentCell(const StaffCell& cell, bool keepSelection, bool notify)
{
    CVrxTraceScope trace(kFileId, 1);
    // Has to be taken before cursor_ changes, or the old cursor frame would stay on screen.
    const KepRect before = ClientCellRect(cursor_);
    cursor_ = cell;
    cursorTrackId_ = GetCurrentTrackId();
    // Listeners hear of the new cursor while the old selection is still in place; a change of
    // selection is announced separately afterwards.
    if (notify) Notify(kNotifyCursor);
    if (!(keepSelection && selection_.Contains(cell))) SetSelection(StaffRange {});
    const KepRect after = ClientCellRect(cursor_);
    update(before.left - 2, before.top - 2, before.Width() + 4, before.Height() + 4);
    update(after.left - 2, after.top - 2, after.Width() + 4, after.Height() + 4);
    const int line = TrackToLine(cell.track);
    if (line != KEP_NONE) EnsureVisible(line, cell.bar);
}

// Stores and announces a selection. A range without the cursor is refused, so callers must move
// the cursor first.
void CRynStaffCtrl::SetSelection(const StaffRange& range)
{
    CVrxTraceScope trace(kFileId, 3);
    StaffRange next = range;
    if (!next.IsNone() && !next.Contains(cursor_)) {
        AssertFail(1265);
        return;
    }
    // A range of just the cursor cell is stored as no selection: with the cursor at track 2, bar
    // 5, the range {5, 2, 5, 2} becomes empty. Code that tests selection_.IsNone() relies on this
    // to recognise a single cell.
    if (next == StaffRange {cursor_.bar, cursor_.track, cursor_.bar, cursor_.track}) next = StaffRange {};
    // Setting the same selection again neither repaints nor notifies, so drag moves within one
    // cell stay silent.
    if (next == selection_) return;
    InvalidateRange(selection_);
    InvalidateRange(next);
    selection_ = next;
    Notify(kNotifySelection);
}

// Selects one bar across all tracks. The cursor keeps its track, or takes track 0 if it has none,
// and moves into the bar first because SetSelection refuses a range without it.
void CRynStaffCtrl::SelectBarColumn(int bar, bool notify)
{
    CVrxTraceScope trace(kFileId, 4);
    if (section_ == nullptr || bar < 0 || bar >= section_->GetBarCount()) {
        AssertFail(1346);
        return;
    }
    const int track = std::max(cursor_.track, 0);
    if (bar != cursor_.bar || cursor_.track < 0) SetCurrentCell({track, bar}, false, notify);
    SetSelection({bar, 0, bar, section_->GetParts().GetCount() - 1});
}

// The counterpart of SelectBarColumn for one track over all bars: the cursor keeps its bar, or
// takes bar 0, and changes track before the range is set.
void CRynStaffCtrl::SelectTrackRow(int track, bool notify)
{
    CVrxTraceScope trace(kFileId, 5);
    if (section_ == nullptr || track < 0 || track >= section_->GetParts().GetCount()) {
        AssertFail(1378);
        return;
    }
    const int bar = std::max(cursor_.bar, 0);
    if (track != cursor_.track) SetCurrentCell({track, bar}, false, notify);
    SetSelection({0, track, section_->GetBarCount() - 1, track});
}

// Sets both in the order SetSelection needs. If the range equals the current selection,
// SetCurrentCell is asked to keep it, which avoids clearing and setting it again.
void CRynStaffCtrl::SetCursorAndSelection(const StaffCell& cell, const StaffRange& range, bool notify)
{
    CVrxTraceScope trace(kFileId, 6);
    if (section_ == nullptr) return;
    SetCurrentCell(cell, range == selection_, notify);
    // Compares with selection_ anew, as SetCurrentCell may just have cleared it. An empty range
    // needs nothing more here.
    if (!(range == selection_) && !range.IsNone()) {
        if (!range.Contains(cell)) {
            AssertFail(491);
            return;
        }
        SetSelection(range);
    }
}

// Writes cursor and selection directly, then lays the view out again. Nothing is checked against
// the section or against each other, so the caller must pass a range that contains the cell. If
// both are empty, the present ones stay and the layout alone is redone.
void CRynStaffCtrl::ResetCursorAndSelection(const StaffCell& cell, const StaffRange& range)
{
    CVrxTraceScope trace(kFileId, 9);
    bool changed = false;
    if (section_ != nullptr && (!cell.IsNone() || !range.IsNone())) {
        cursor_ = cell;
        cursorTrackId_ = GetCurrentTrackId();
        selection_ = range == StaffRange {cell.bar, cell.track, cell.bar, cell.track} ? StaffRange {} : range;
        changed = true;
    }
    Relayout(true);
    // Sent after the layout, so listeners see the new geometry. No separate selection notification
    // follows.
    if (changed) Notify(kNotifyCursor);
}

// Returns true only if there was a selection to clear and the control was visible and had the
// focus, which lets the caller tell whether the request was used up here.
bool CRynStaffCtrl::DropSelection()
{
    CVrxTraceScope trace(kFileId, 10);
    if (!isVisible() || section_ == nullptr || !hasFocus() || selection_.IsNone()) return false;
    SetSelection(StaffRange {});
    return true;
}

// Starts one of two drags. The middle button, or left with Control, auditions cells (mode 2); the
// plain left button selects (mode 1). A left press outside the cells can still hit a banner icon,
// which notifies without starting a drag.
void CRynStaffCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    if (section_ == nullptr || playing_ || dragMode_ != 0) return;
    const int32_t x = int32_t(event->position().x());
    const int32_t y = int32_t(event->position().y());
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && control)) {
        setFocus(Qt::MouseFocusReason);
        // Cleared so that the first cell under the pointer counts as new. BeginDrag must come
        // before the direct call to mouseMoveEvent, which does nothing for the audition while the
        // mode is 0.
        audition_ = StaffCell {};
        BeginDrag(2, event->button());
        mouseMoveEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    StaffCell cell;
    if (!HitCell(cell, x, y)) {
        // The icon rectangles are in page coordinates, so the scroll offset is added to the
        // pointer. Right and bottom edges lie outside.
        const int32_t vx = x + GetScrollX();
        const int32_t vy = y + GetScrollY();
        auto inside = [&](const KepRect& r) { return vx >= r.left && vx < r.right && vy >= r.top && vy < r.bottom; };
        if (protected_ && inside(drawer_.GetBannerIconRect(false)))
            Notify(kNotifyProtection);
        else if (published_ && inside(drawer_.GetBannerIconRect(true)))
            Notify(kNotifyPublisher);
        return;
    }
    if (cell.track == -1) {
        SelectBarColumn(cell.bar, true);
        // The anchor keeps the form of the pressed cell, and MakeRange later reads from it whether
        // the drag selects columns, rows or a block.
        anchor_ = {-1, cell.bar};
    } else if (cell.bar == KEP_NONE) {
        SelectTrackRow(cell.track, true);
        anchor_ = {cell.track, KEP_NONE};
    } else if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        // Shift extends from the cursor, which stays where it is and so is inside the range. No
        // drag begins and the anchor is unchanged.
        SetSelection(MakeRange(cursor_, cell));
        return;
    } else {
        SetCurrentCell(cell, false, true);
        anchor_ = cell;
    }
    BeginDrag(1, Qt::LeftButton);
    UpdatePointer(x, y, control);
    // Tested after the selection is settled: a column or row that spans several cells has left a
    // selection and is not played.
    if (selection_.IsNone()) Notify(kNotifyPlayCell);
}

// Records the mode and the button that must end the drag, then grabs the mouse and confines the
// pointer to the page rectangle. mouseReleaseEvent undoes all of this.
void CRynStaffCtrl::BeginDrag(int mode, Qt::MouseButton button)
{
    CVrxTraceScope trace(kFileId, 30);
    dragMode_ = mode;
    dragButton_ = button;
    grabMouse();
    const KepRect page = PageRect();
    clip_.Confine(QRect(page.left, page.top, page.Width(), page.Height()));
}

// Updates the pointer shape on any move, then carries on a running drag. timerEvent and
// mousePressEvent also call it directly.
void CRynStaffCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    // Kept in a member because timerEvent needs the position when the mouse itself is still.
    lastPointer_ = dragMode_ != 0 ? clip_.Hold(*this, event->position().toPoint()) : event->position().toPoint();
    UpdatePointer(lastPointer_.x(), lastPointer_.y(), (event->modifiers() & Qt::ControlModifier) != 0);
    if (section_ == nullptr || dragMode_ == 0) return;
    CheckAutoScroll(lastPointer_.x(), lastPointer_.y());
    StaffCell cell;
    const bool hit = HitCell(cell, lastPointer_.x(), lastPointer_.y());
    if (dragMode_ == 2) {
        if (!hit || cell.track < 0 || cell.bar == KEP_NONE) cell = StaffCell {};
        // Notifies once on entering a cell. Leaving the cells empties audition_, so coming back to
        // the same cell notifies again.
        if (!(cell == audition_)) {
            audition_ = cell;
            if (!cell.IsNone()) Notify(kNotifyAudition);
        }
        return;
    }
    if (!hit) return;
    // Stays empty if the pointer is over something that does not fit the anchor, such as a row
    // heading during a column drag. For a block, anchor {1, 4} and cell {3, 2} give bars 2 to 4
    // and tracks 1 to 3.
    StaffRange range;
    if (anchor_.track == -1) {
        if (cell.bar != KEP_NONE) range = MakeRange(anchor_, cell);
    } else if (anchor_.bar == KEP_NONE) {
        if (cell.track >= 0) range = MakeRange(anchor_, cell);
    } else if (cell.track >= 0 && cell.bar != KEP_NONE) {
        range = MakeRange(anchor_, cell);
    }
    if (!range.IsNone() && range.Contains(cursor_))
        SetSelection(range);
    else if (cell == anchor_)
        SetSelection(StaffRange {});
}

void CRynStaffCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    // Only the button that started the drag ends it.
    if (dragMode_ == 0 || event->button() != dragButton_) return;
    clip_.Release();
    releaseMouse();
    // Reset before UpdatePointer, which would otherwise still choose a drag shape.
    dragMode_ = 0;
    dragButton_ = Qt::NoButton;
    StopAutoScroll();
    UpdatePointer(int32_t(event->position().x()), int32_t(event->position().y()),
                  (event->modifiers() & Qt::ControlModifier) != 0);
}

// Picks the mouse pointer for a client position. During a selection drag the anchor decides the
// shape, so a column drag keeps the bar pointer even over single cells. Otherwise the order of the
// tests counts: the audition hand comes before columns, cells and rows, and the banner icons come
// last.
void CRynStaffCtrl::UpdatePointer(int32_t x, int32_t y, bool control)
{
    CVrxTraceScope trace(kFileId, 14);
    if (section_ == nullptr || playing_) {
        unsetCursor();
        return;
    }
    StaffCell cell;
    const bool hit = HitCell(cell, x, y);
    const bool column = hit && cell.track == -1;
    const bool row = hit && cell.track >= 0 && cell.bar == KEP_NONE;
    const bool inCell = hit && cell.track >= 0 && cell.bar != KEP_NONE;
    // The song grid's cursors: 8328 a bar, 8329 a track, 8326 a cell, 8330 nowhere to drag
    // to, 4224 the hand.
    int shape = 0;
    if (dragMode_ == 1) {
        if (anchor_.track == -1)
            shape = hit && cell.bar != KEP_NONE ? 8328 : 8330;
        else if (anchor_.bar == KEP_NONE)
            shape = hit && cell.track >= 0 ? 8329 : 8330;
        else
            shape = inCell ? 8326 : 8330;
    } else if (dragMode_ == 2 || (control && rect().contains(x, y))) {
        shape = 4224;
    } else if (column) {
        shape = 8328;
    } else if (inCell) {
        shape = 8326;
    } else if (row) {
        shape = 8329;
    } else {
        const int32_t vx = x + GetScrollX();
        const int32_t vy = y + GetScrollY();
        auto inside = [&](const KepRect& r) { return vx >= r.left && vx < r.right && vy >= r.top && vy < r.bottom; };
        if ((protected_ && inside(drawer_.GetBannerIconRect(false))) ||
            (published_ && inside(drawer_.GetBannerIconRect(true))))
            shape = 4224;
    }
    if (shape == 0)
        unsetCursor();
    else
        setCursor(RynGridCursor(shape));
}

// Starts the timer when the pointer enters a band half a scroll bar wide along the page edges, and
// stops it when the pointer leaves. The band lies inside the page because a drag is confined to
// it. With half at 8 and a page from 0 to 600, x = 595 is in the band, as it is not below 592.
void CRynStaffCtrl::CheckAutoScroll(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 15);
    const int32_t half = style()->pixelMetric(QStyle::PM_ScrollBarExtent) / 2;
    const KepRect client = PageRect();
    const bool inside = x >= client.left + half && x < client.right - half && y >= client.top + half &&
                        y < client.bottom - half;
    if (!inside && autoScrollTimer_ == 0)
        autoScrollTimer_ = startTimer(100);
    else if (inside)
        StopAutoScroll();
}

// May be called with no timer running; an id of 0 means none.
void CRynStaffCtrl::StopAutoScroll()
{
    CVrxTraceScope trace(kFileId, 16);
    if (autoScrollTimer_ != 0) killTimer(autoScrollTimer_);
    autoScrollTimer_ = 0;
}

// Scrolls one step while the pointer rests in the edge band, then extends the drag to whatever has
// moved beneath it.
void CRynStaffCtrl::timerEvent(QTimerEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    if (event->timerId() != autoScrollTimer_) {
        CKepScrollCtrl::timerEvent(event);
        return;
    }
    if (dragMode_ == 0) {
        StopAutoScroll();
        return;
    }
    const int32_t half = style()->pixelMetric(QStyle::PM_ScrollBarExtent) / 2;
    const KepRect client = PageRect();
    const KepRect inner {client.left + half, client.top + half, client.right - half, client.bottom - half};
    // At least 1, so that a staff space of zero cannot reduce the step to nothing.
    const int32_t u = std::max<int32_t>(1, drawer_.GetStaffSpace());
    const KepSize size = drawer_.GetLayoutSize();
    const QPoint p = lastPointer_;
    // A positive step shows what lies above or left of the view, a negative one what lies below
    // or right of it, no further than the laid-out page reaches.
    int32_t dx = 0, dy = 0;
    if (p.y() < inner.top)
        dy = std::min((inner.top - p.y()) * u, GetScrollY());
    else if (p.y() >= inner.bottom)
        dy = -std::min((p.y() - inner.bottom) * u, std::max<int32_t>(0, size.cy - client.Height() - GetScrollY()));
    if (p.x() < inner.left)
        dx = std::min((inner.left - p.x()) * u, GetScrollX());
    else if (p.x() >= inner.right)
        dx = -std::min((p.x() - inner.right) * u, std::max<int32_t>(0, size.cx - client.Width() - GetScrollX()));
    if (dx == 0 && dy == 0) return;
    ScrollBy(dx, dy, true);
    // The pointer has not moved but the page has, so a move at the same spot is replayed to pick
    // up the new cell.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    mouseMoveEvent(&move);
    repaint();
}

// Gives the tip for the banner icon under a client position, or an empty string where there is
// none. The fixed texts serve when no application object exists.
std::string CRynStaffCtrl::GetTipText(const QPoint& at) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (playing_ || section_ == nullptr)
        return {};
    const int32_t vx = at.x() + GetScrollX();
    const int32_t vy = at.y() + GetScrollY();
    auto inside = [&](const KepRect& r) { return vx >= r.left && vx < r.right && vy >= r.top && vy < r.bottom; };
    CKepApp* app = KepGetApp();
    if (protected_ && inside(drawer_.GetBannerIconRect(false)))
        return app != nullptr ? app->LoadExpandedString(kProtectionTip) : "Song Protection";
    if (published_ && inside(drawer_.GetBannerIconRect(true)))
        return app != nullptr ? app->LoadExpandedString(kPublisherTip) : "Song Publisher";
    return {};
}

// Qt uses Tab for focus changes inside QWidget::event, before keyPressEvent would see it, so the
// key is caught here. With Control or Alt it takes the normal way.
bool CRynStaffCtrl::event(QEvent* e)
{
    CVrxTraceScope trace(kFileId, 19);
    // Tab steps the cursor through the selection instead of moving the focus on.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
            keyPressEvent(key);
            return true;
        }
    }
    return CKepScrollCtrl::event(e);
}

// Returns false for a refused user scroll; scrolling requested by the program passes at any time.
bool CRynStaffCtrl::ScrollBy(int32_t dx, int32_t dy, bool fromUser)
{
    CVrxTraceScope trace(kFileId, 20);
    // While a song plays the staff follows the played bar on its own.
    if (fromUser && (playing_ || section_ == nullptr))
        return false;
    return CKepScrollCtrl::ScrollBy(dx, dy, fromUser);
}

void CRynStaffCtrl::keyReleaseEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepScrollCtrl::keyReleaseEvent(event);
    // Key events carry no mouse position, so it is read from the system to refresh the pointer
    // shape.
    const QPoint p = mapFromGlobal(QCursor::pos());
    // Some systems still report Control as held in its own release.
    UpdatePointer(p.x(), p.y(), (event->modifiers() & Qt::ControlModifier) != 0 && event->key() != Qt::Key_Control);
}

// Reacts to bar columns only. Qt delivers the second press here instead of to mousePressEvent, so
// it starts no drag.
void CRynStaffCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 22);
    if (section_ == nullptr || protected_ || event->button() != Qt::LeftButton) return;
    StaffCell cell;
    if (HitCell(cell, int32_t(event->position().x()), int32_t(event->position().y())) && cell.track == -1 &&
        cell.bar != KEP_NONE)
        Notify(kNotifyMarker);
}

// Moves the cursor or selection to the clicked place, then shows the menu and sends the chosen
// command to the window. A click inside the selection keeps it and moves just the cursor. In a
// protected song the selection still follows the click, but no menu opens.
void CRynStaffCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    CVrxTraceScope trace(kFileId, 23);
    if (section_ == nullptr || playing_ || dragMode_ != 0) return;
    StaffCell cell;
    if (HitCell(cell, event->pos().x(), event->pos().y())) {
        if (cell.track == -1)
            SelectBarColumn(cell.bar, true);
        else if (cell.bar == KEP_NONE)
            SelectTrackRow(cell.track, true);
        else if (!GetSelection().Contains(cell))
            SetCurrentCell(cell, false, true);
        else if (!(cell == cursor_))
            SetCurrentCell(cell, true, true);
    }
    // Painted at once, so the new selection shows before the menu's own event loop takes over.
    repaint();
    setFocus(Qt::MouseFocusReason);
    if (protected_) return;
    // Zero stands for a separator and uses up no label, so the fourth label, Insert, goes with
    // 59913 and not with the 0 before it.
    static constexpr int kCommands[] = {57635, 57634, 57637, 0, 59913, 59914, 0, 57632, 0, 59809};
    CKepApp* app = KepGetApp();
    std::string items = app != nullptr ? app->LoadExpandedString(kMenuString) : std::string();
    if (items.empty()) items = kMenuText;
    QMenu menu(this);
    size_t start = 0;
    for (int command : kCommands) {
        if (command == 0) {
            menu.addSeparator();
            continue;
        }
        const size_t bar = items.find('|', start);
        std::string text = items.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // Once the labels run out, start rests at the end of the string, where substr gives an
        // empty text instead of throwing.
        start = bar == std::string::npos ? items.size() : bar + 1;
        if (app != nullptr) text = app->ExpandPlaceholders(text);
        // Converted because QString::fromStdString expects UTF-8. The command number travels as
        // the action's data and is read back after the menu closes.
        menu.addAction(QString::fromStdString(Cp1252ToUtf8(text)))->setData(command);
    }
    // The menu belongs to the main window: its route says which items are available.
    KepTakeMenuCommandsFromData(&menu);
    if (auto* frame = dynamic_cast<CKepFrame*>(window()))
        frame->UpdateMenuState(&menu);
    // Drawn as the program's own menus are; in the workspace colours unless the control
    // lies inside a popup window.
    CKepMenu look(0);
    look.Attach(&menu);
    look.MakeOwnerDraw();
    if (!window()->isWindow() || (window()->windowFlags() & Qt::Popup) != Qt::Popup) {
        CKepApp* settings = KepGetApp();
        look.SetColorScheme(uint16_t(settings != nullptr ? settings->GetGeneralItem(108, 1) : 1));
    }
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen != nullptr) KepSendCommand(window(), chosen->data().toInt());
}

// Works out where a key takes the cell. It returns true only if the cell changed and leaves it
// untouched otherwise. The caller must make sure that section_ is set.
bool CRynStaffCtrl::MoveCursorByKey(int key, bool control, StaffCell& cell) const
{
    CVrxTraceScope trace(kFileId, 24);
    const int bars = section_->GetBarCount();
    const int parts = section_->GetParts().GetCount();
    StaffCell next = cell;
    const int system = next.bar >= 0 && next.bar < bars ? drawer_.FindSystem(next.bar) : KEP_NONE;
    switch (key) {
    case Qt::Key_Left:
        if (next.bar <= 0) return false;
        --next.bar;
        break;
    case Qt::Key_Right:
        if (next.bar >= bars - 1) return false;
        ++next.bar;
        break;
    case Qt::Key_Up:
        if (next.track > 0) {
            --next.track;
        } else {
            // Above the first track the cell goes on to the last track of the neighbouring system.
            // With 4 parts, {0, 9} and neighbour bar 5 give {3, 5}; Key_Down does the reverse.
            const int bar = drawer_.GetNeighbourBar(next.bar, false);
            if (bar == KEP_NONE) return false;
            next = {parts - 1, bar};
        }
        break;
    case Qt::Key_Down:
        if (next.track < parts - 1) {
            ++next.track;
        } else {
            const int bar = drawer_.GetNeighbourBar(next.bar, true);
            if (bar == KEP_NONE) return false;
            next = {0, bar};
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int bar = drawer_.GetNeighbourBar(next.bar, key == Qt::Key_PageDown);
        if (bar == KEP_NONE) return false;
        // Only a bar right under this one: past the end of a shorter system there is none.
        const KepRect from = drawer_.GetBarRect(next.bar);
        const KepRect to = drawer_.GetBarRect(bar);
        // With the current bar from 100 to 200 the middle is 150: a target from 120 to 180 is
        // accepted, one from 200 to 300 is not.
        const int32_t middle = (from.left + from.right) / 2;
        if (middle < to.left || middle >= to.right) return false;
        next.bar = bar;
        break;
    }
    case Qt::Key_Home:
        // Goes to the start of the bar's own system, or to the first bar of the section with
        // Control or when no system is known.
        next.bar = control || system == KEP_NONE ? 0 : drawer_.GetSystemBar(system, true);
        break;
    case Qt::Key_End:
        next.bar = control || system == KEP_NONE ? bars - 1 : drawer_.GetSystemBar(system, false);
        break;
    default:
        return false;
    }
    if (next == cell) return false;
    cell = next;
    return true;
}

// Grows or shrinks the selection while the cursor stays put. The edge away from the cursor moves:
// with the cursor at bar 3 and bars 3 to 6 selected, Left takes 6 to 5 and shrinks it to 3 to 5.
// With the cursor at bar 6, Left takes 3 to 2 and grows it to 2 to 6. Anchor and moving cell are
// opposite corners, so the other direction keeps its extent.
void CRynStaffCtrl::ExtendByKey(int key, bool control)
{
    CVrxTraceScope trace(kFileId, 25);
    const StaffRange r = GetSelection();
    StaffCell anchor;
    StaffCell moving;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        if (cursor_.bar == r.firstBar && r.lastBar > r.firstBar) {
            anchor = {r.firstTrack, r.firstBar};
            moving = {r.lastTrack, r.lastBar};
        } else {
            anchor = {r.firstTrack, r.lastBar};
            moving = {r.lastTrack, r.firstBar};
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
    case Qt::Key_PageDown:
        if (cursor_.bar == r.lastBar && r.lastBar > r.firstBar) {
            anchor = {r.firstTrack, r.lastBar};
            moving = {r.lastTrack, r.firstBar};
        } else {
            anchor = {r.firstTrack, r.firstBar};
            moving = {r.lastTrack, r.lastBar};
        }
        break;
    case Qt::Key_Up:
        if (cursor_.track == r.firstTrack && r.lastTrack > r.firstTrack) {
            anchor = {r.firstTrack, r.lastBar};
            moving = {r.lastTrack, r.firstBar};
        } else {
            anchor = {r.lastTrack, r.firstBar};
            moving = {r.firstTrack, r.lastBar};
        }
        break;
    case Qt::Key_Down:
        if (cursor_.track == r.lastTrack && r.lastTrack > r.firstTrack) {
            anchor = {r.lastTrack, r.lastBar};
            moving = {r.firstTrack, r.firstBar};
        } else {
            anchor = {r.firstTrack, r.firstBar};
            moving = {r.lastTrack, r.lastBar};
        }
        break;
    default:
        return;
    }
    if (anchor.track < 0 || moving.track < 0) return;
    StaffCell moved = moving;
    if (!MoveCursorByKey(key, control, moved)) {
        if (selection_.IsNone()) ScrollToCurrentCell();
        return;
    }
    const StaffRange range = MakeRange(anchor, moved);
    // A range that would lose the cursor is dropped quietly here, before SetSelection could
    // assert.
    if (range.Contains(cursor_)) {
        SetSelection(range);
        // Follows the corner that moved, not the cursor, which may be far from it.
        const int line = TrackToLine(moved.track);
        if (line != KEP_NONE) EnsureVisible(line, moved.bar);
    }
}

// Steps bar by bar through the selection, or the whole section if there is none, then on to the
// next track, wrapping at the ends. With bars 2 to 4 and tracks 0 to 1, forward leads from {0, 4}
// to {1, 2} and from {1, 4} back to {0, 2}. Needs section_ to be set.
void CRynStaffCtrl::TabStep(bool forward)
{
    CVrxTraceScope trace(kFileId, 26);
    const StaffRange r = selection_.IsNone()
                             ? StaffRange {0, 0, section_->GetBarCount() - 1, section_->GetParts().GetCount() - 1}
                             : selection_;
    StaffCell next = cursor_;
    if (forward) {
        if (next.bar < r.lastBar) {
            ++next.bar;
        } else {
            next.bar = r.firstBar;
            next.track = next.track < r.lastTrack ? next.track + 1 : r.firstTrack;
        }
    } else {
        if (next.bar > r.firstBar) {
            --next.bar;
        } else {
            next.bar = r.lastBar;
            next.track = next.track > r.firstTrack ? next.track - 1 : r.lastTrack;
        }
    }
    // Asks to keep the selection, which always contains the new cell as the step stays within its
    // bounds.
    if (!(next == cursor_)) SetCurrentCell(next, true, true);
}

// Handles editing and Tab keys first, so Shift has no effect on them, then extends with Shift or
// moves the cursor without it. Keys go to the base class if there is no section or cursor, or
// during playback or a drag.
void CRynStaffCtrl::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 27);
    {
        const QPoint p = mapFromGlobal(QCursor::pos());
        // Control's own press may arrive without the modifier set, so the key is tested as well.
        UpdatePointer(p.x(), p.y(), (event->modifiers() & Qt::ControlModifier) != 0 || event->key() == Qt::Key_Control);
    }
    if (section_ == nullptr || playing_ || dragMode_ != 0 || cursor_.bar < 0) {
        CKepScrollCtrl::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Nothing is cleared here; the owner acts on the notification.
        Notify(kNotifyClear);
        return;
    case Qt::Key_Tab:
        TabStep(true);
        return;
    case Qt::Key_Backtab:
        TabStep(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Notify(kNotifyEnter);
        return;
    case Qt::Key_Escape:
        SetSelection(StaffRange {});
        return;
    default:
        break;
    }
    if (shift) {
        ExtendByKey(key, control);
        return;
    }
    StaffCell cell = cursor_;
    if (cell.track < 0) cell.track = 0;
    // A plain move drops the selection. A navigation key that cannot move is swallowed, so it does
    // not reach the base class; other unhandled keys do.
    if (MoveCursorByKey(key, control, cell))
        SetCurrentCell(cell, false, true);
    else if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down &&
             key != Qt::Key_Home && key != Qt::Key_End && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        CKepScrollCtrl::keyPressEvent(event);
}

void CRynStaffCtrl::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 28);
    CKepScrollCtrl::focusInEvent(event);
    // Makes up for a layout that has not been done yet, before the repaint is requested.
    if (section_ != nullptr && !drawer_.IsLaidOut()) Relayout(false);
    update();
}

void CRynStaffCtrl::focusOutEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 29);
    CKepScrollCtrl::focusOutEvent(event);
    update();
}
