// Keyboard, mouse, selection, typed names and the play position of the song grid.
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/grid/controls/RynGridCursors.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepRectArray.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/frame/KepDialogBar.h"
#include "framework/frame/KepMenu.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/foundation/KepValueMap.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/grid/controls/RynPartnerPatterns.h"
#include "framework/settings/KepConfigManager.h"
#include "music/app/RynApp.h"
#include "music/grid/controls/RynPlayMarker.h"
#include "music/grid/drawer/GridRects.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynControlArray.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepEdgePaint.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxMessageBox.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/UiDefs.h"

#include <QCursor>
#include <QGuiApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QStyle>
#include <QImage>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>

#include <algorithm>

namespace {
// Every function here opens a CVrxTraceScope with this id and a number of its own. The numbers 1
// to 50 are taken, in no particular order, so a new function needs one that is not among them.
constexpr uint16_t kFileId = 3135;
constexpr int kBadNameString = 10958;
constexpr int kMenuString = 10356;
constexpr int kEditTip = 10276;
constexpr uint16_t kLinkShown = 0x08;
constexpr int kProtectionTip = 10508;
constexpr int kPublisherTip = 10427;
constexpr int kAutoScrollTimer = 1;
// Used when string 10356 loads empty. OpenContextMenu cuts the text at each bar sign and pairs the
// pieces by position with the nonzero entries of kCommands, so the nine items here and the nine
// commands there must keep the same order.
constexpr const char* kMenuText = "Cu&t|&Copy|&Paste|&Insert #Bar#s...|&Delete #Bar#s...|&Split Segments|&Join "
                                  "Segments|C&lear|Select T&racks";
constexpr const char* kBadNameText
    = "\"%s\" is not a chord or scale name. Type a root note (A to G, with # or b) followed by a chord or "
      "scale type, for example Am7, F/A or G7sus4; two names, such as Gm7 C7, put two chords into the cell.";
constexpr int kTooShortString = 10959;
constexpr const char* kTooShortText = "The cell is too short to take the two names \"%s\": type one name, or make "
                                      "the cell longer first.";

// Answers 0 both for an item that is not set and when there is no application object, so a caller
// cannot tell the two apart.
int32_t GeneralItem(int item)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(item, 0) : 0;
}

// The loaded string wins and the built-in text steps in when it is empty. The typed name replaces
// the first %s by plain text replacement, not by printf formatting; a string without %s is
// returned as it is.
std::string TypedNameMessage(int stringId, const char* fallback, const std::string& typed)
{
    CVrxTraceScope trace(kFileId, 10);
    std::string text;
    if (CKepApp* app = KepGetApp())
        text = app->LoadExpandedString(stringId);
    if (text.empty())
        text = fallback;
    const size_t field = text.find("%s");
    if (field != std::string::npos)
        text.replace(field, 2, typed);
    return text;
}

std::string BadNameMessage(const std::string& typed)
{
    CVrxTraceScope trace(kFileId, 11);
    return TypedNameMessage(kBadNameString, kBadNameText, typed);
}

std::string TooShortMessage(const std::string& typed)
{
    CVrxTraceScope trace(kFileId, 12);
    return TypedNameMessage(kTooShortString, kTooShortText, typed);
}

bool IsNameCharacter(char c)
{
    CVrxTraceScope trace(kFileId, 13);
    // Type names are the user's own: every Windows-1252 letter and sign may be in one (the
    // bytes that code page leaves undefined and the no-break space are not).
    const auto b = static_cast<uint8_t>(c);
    // The test runs on the unsigned byte because plain char may be signed: the letter é is 0xE9,
    // which as a signed char is -23 and would miss every range below. Callers convert from UTF-8
    // to Windows-1252 first, so one character is one byte here.
    if (b >= 0x80)
        return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D && b != 0xA0;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' || c == '/'
           || c == '+' || c == '(' || c == ')' || c == ' ' || c == '-';
}

// The keys that move the cursor out of the cell a name is typed into.
bool LeavesCell(int key)
{
    CVrxTraceScope trace(kFileId, 14);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
} // namespace

// Moving the cursor and the range ---------------------------------------------------------

void CRynSectionCtrl::SetCursorCell(const RynCell& cell, bool keepRange, bool notify)
{
    CVrxTraceScope trace(kFileId, 5);
    if (section_ == nullptr)
        return;
    // A cell that does not exist in the section is a caller's mistake: it asserts and leaves
    // cursor and range untouched. Callers that compute a target, such as MoveCursorByKey, check it
    // themselves beforehand.
    if (!section_->IsCellValid(cell.track, cell.segment, cell.bar)) {
        AssertFail(1404);
        return;
    }
    // The cursor is stored before the range is looked at, because SetRange checks a new range
    // against cursor_. The track id is kept beside it, as the track number alone says nothing
    // about which track it was.
    cursor_ = cell;
    cursorTrackId_ = section_->GetTrackId(cell.track);
    if (notify)
        Notify(RYN_SCN_CURSOR);
    // Keeps the rule that a stored range contains the cursor. With keepRange the range survives a
    // move inside it, as for Tab; a move out of it drops the range all the same. Without keepRange
    // it is dropped in either case.
    if (!keepRange || (!IsNoneRange(range_) && !section_->IsCellInRange(cell, range_)))
        SetRange(kRynNoneCellRange);
    EnsureBarVisible(cursor_.bar);
    PlaceButtons();
    update();
}

// Stores the selected range. A range is half open in time and inclusive in tracks: {0, 2, length,
// 2} is the whole of track 2. It must contain the cursor or be none, so callers move the cursor
// first.
void CRynSectionCtrl::SetRange(const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 6);
    if (section_ == nullptr)
        return;
    if (!IsNoneRange(range) && !section_->IsCellInRange(cursor_, range)) {
        AssertFail(1448);
        return;
    }
    // A range that covers just the cursor's own cell is stored as none. Other code relies on this:
    // IsNoneRange(range_) means that nothing beyond one cell is selected, which decides whether a
    // click plays the cell and whether Escape belongs to the dialog.
    const RynCellRange stored = gridrect::SameRange(range, OneCellRange(cursor_)) ? kRynNoneCellRange : range;
    // An unchanged range sends no notification. Drags call this on each pointer move, so without
    // the test the parent would get RYN_SCN_RANGE again for every pixel moved within one cell.
    if (gridrect::SameRange(stored, range_))
        return;
    range_ = stored;
    update();
    PlaceButtons();
    Notify(RYN_SCN_RANGE);
}

// Selects one bar across all tracks. The notify argument governs the cursor notification alone; a
// changed range is announced by SetRange in any case.
void CRynSectionCtrl::SelectBar(int bar, bool notify)
{
    CVrxTraceScope trace(kFileId, 7);
    if (section_ == nullptr || bar < 0 || bar >= section_->GetBarCount()) {
        AssertFail(1534);
        return;
    }
    // The cursor goes into the bar first, staying on its track, since SetRange refuses a range
    // that does not hold it. A cursor already in the bar stays on its cell.
    if (bar != cursor_.bar)
        SetCursorCell(section_->CellAtBar(cursor_.track, bar, cursor_.bar >= bar), false, notify);
    const CRynTimeSigArray& timeline = section_->GetTimeline();
    // The range ends where the next bar starts, so bar 2 runs from GetBarStart(2) up to, but not
    // including, GetBarStart(3). For the last bar this asks the timeline for the start of the bar
    // after it.
    SetRange({timeline.GetBarStart(bar), 0, timeline.GetBarStart(bar + 1), section_->GetTrackCount() - 1});
}

void CRynSectionCtrl::SelectTrack(int track, bool notify)
{
    CVrxTraceScope trace(kFileId, 8);
    if (section_ == nullptr || track < 0 || track >= section_->GetTrackCount()) {
        AssertFail(1568);
        return;
    }
    if (track != cursor_.track) {
        // The cursor keeps its place in time when it changes track: the new cell is the one on the
        // target track that covers the first tick of the old cell.
        const RynCell cell = section_->CellAt(track, section_->GetCellRange(cursor_).first);
        if (!cell.IsNone())
            SetCursorCell(cell, false, notify);
    }
    SetRange({0, track, section_->GetLength(), track});
}

// Keyboard ----------------------------------------------------------------------------------

bool CRynSectionCtrl::event(QEvent* e)
{
    CVrxTraceScope trace(kFileId, 15);
    // A name being typed takes its characters (a scale name's spaces too) before any key of
    // the window can: Space then types instead of playing.
    if (e->type() == QEvent::ShortcutOverride && !typing_.empty()) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of firing a shortcut; the character itself is added later in keyPressEvent. Combinations
        // with Ctrl or Alt are left alone, so shortcuts such as Ctrl+C still work while a name is
        // typed.
        auto* key = static_cast<QKeyEvent*>(e);
        const std::string text = Utf8ToCp1252(key->text().toStdString());
        if (text.size() == 1 && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
            IsNameCharacter(text[0])) {
            e->accept();
            return true;
        }
    }
    // The grid wants every key, Tab included; in a dialog Tab takes a typed name into its
    // cell and goes on to the dialog's next control, so that its buttons stay in reach.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab has to be caught here, because QWidget::event would use it to move the focus
            // before keyPressEvent saw it. During a drag it goes to keyPressEvent even in a
            // dialog, where it is swallowed, so the focus cannot leave in the middle of the drag.
            if (qobject_cast<const QDialog*>(window()) == nullptr || dragMode_ != 0) {
                keyPressEvent(key);
                return true;
            }
            if (!typing_.empty())
                CommitTyping();
            // CommitTyping empties typing_ when it succeeds. Text still there means the name was
            // refused, and then the focus stays so that the user can correct it. Backtab and
            // Shift+Tab both go backward.
            if (typing_.empty())
                focusNextPrevChild(key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) == 0);
            return true;
        }
    }
    return CKepScrollCtrl::event(e);
}

// Tests the candidates from the top of the picture down: the edit button, the title's two icons,
// then the cell under the point. The first hit decides, and while the song plays there is no tip
// at all.
std::string CRynSectionCtrl::ToolTipAt(const QPoint& pos) const
{
    CVrxTraceScope trace(kFileId, 16);
    if (playing_ || section_ == nullptr)
        return {};
    CKepApp* app = KepGetApp();
    const auto text = [app](int id, const char* fallback) {
        const std::string loaded = app != nullptr ? app->LoadExpandedString(id) : std::string();
        return loaded.empty() ? std::string(fallback) : loaded;
    };
    if (editButton_->isVisible() && editButton_->geometry().contains(pos))
        return text(kEditTip, "Edit Segment");
    // The button was tested in the control's own coordinates; the drawer works in content
    // coordinates, so the scroll offset is added from here on.
    const int32_t x = pos.x() + GetScrollX();
    const int32_t y = pos.y() + GetScrollY();
    // The title's icons: the lock opens the protection, the other the publisher's page.
    if (interactive_ && captionProtected_ && gridrect::Contains(drawer_.GetBannerIconRect(false), x, y))
        return text(kProtectionTip, "Song Protection");
    if (interactive_ && captionPublished_ && gridrect::Contains(drawer_.GetBannerIconRect(true), x, y))
        return text(kPublisherTip, "Song Publisher");
    RynCell cell;
    // HitTestCell also reports headers: track -1 stands for a bar header and bar KEP_NONE for a
    // track label. Neither has a segment to measure, so both leave here.
    if (!drawer_.HitTestCell(cell, x, y) || cell.track < 0 || cell.bar == KEP_NONE)
        return {};
    // A cell whose text does not fit shows it whole.
    const CRynSegment* segment = section_->GetSegment(cell.track, cell.segment);
    if (segment == nullptr)
        return {};
    const KepRect cellRect = drawer_.GetSegmentCellRect(cell);
    const KepRect textRect = drawer_.GetCellTextRect(cellRect);
    // The one-pixel image exists to give the device context something to work on; the label is
    // measured with it and nothing is painted.
    QImage probe(1, 1, QImage::Format_RGB32);
    KepPainterDC dc(probe);
    // Measured as the cell draws it: its height, the track's font and the chosen note naming.
    CKepRectArray cells;
    cells.Add(cellRect);
    RynCellDrawRequest request;
    request.dc = &dc;
    request.cells = &cells;
    if (size_t(cell.track) < trackColors_.size())
        request.font = drawer_.GetTrackFont(trackColors_[size_t(cell.track)]);
    // Without a font for the track's colour the label is measured at 70 percent of the row height,
    // at least 1: a row of 20 gives 14.
    if (request.font.height == 0)
        request.font.height = std::max<int32_t>(1, MulDiv(drawer_.GetRowHeight(), 70, 100));
    // Kinds 1 and 3 are the harmony tracks: kind 1 takes the chord formulas and kind 3 the scale
    // formulas. Other kinds are measured without formulas and with all naming options 0.
    const uint8_t kind = section_->GetTrackArray(cell.track)->GetKind();
    const bool harmony = kind == 1 || kind == 3;
    request.namingB = harmony ? uint16_t(GeneralItem(202)) : 0;
    request.namingA = harmony ? uint16_t(GeneralItem(203)) : 0;
    request.namingC = harmony ? uint32_t(GeneralItem(212)) : 0;
    request.formulas = kind == 1 ? Formulas(true) : (kind == 3 ? Formulas(false) : nullptr);
    return segment->MeasureLabel(request) > textRect.Width() ? segment->GetLabel(request) : std::string();
}

// Works out where a key leads from a cell without moving anything, so MoveCursorByKey can use it
// for the cursor and ExtendRangeByKey for the corner of a range. None means the key leads nowhere.
// Page Up and Page Down need a grid of several lines, and Ctrl changes only Home and End.
RynCell CRynSectionCtrl::KeyTarget(const RynCell& from, int key, bool ctrl) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (section_ == nullptr || from.IsNone())
        return kRynNoneCell;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return drawer_.IsMultiLine() ? drawer_.GetLineNeighbour(from, key == Qt::Key_PageDown) : kRynNoneCell;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Ctrl+Home looks up the cell at tick 0 and Ctrl+End the one at length - 1, because the
        // length itself is already past the last cell.
        if (ctrl)
            return section_->CellAt(from.track, key == Qt::Key_Home ? 0 : section_->GetLength() - 1);
        return drawer_.GetLineEdgeCell(from.track, drawer_.GetLineOfBar(from.bar), key == Qt::Key_End);
    case Qt::Key_Left:
    case Qt::Key_Right:
        return section_->StepCell(from.track, from.segment, from.bar, key == Qt::Key_Right);
    case Qt::Key_Up:
    case Qt::Key_Down:
        return drawer_.GetVerticalNeighbour(from, key == Qt::Key_Down);
    default:
        return kRynNoneCell;
    }
}

void CRynSectionCtrl::MoveCursorByKey(int key, bool ctrl)
{
    CVrxTraceScope trace(kFileId, 18);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Notify(RYN_SCN_ENTER);
        return;
    }
    if (key == Qt::Key_Escape) {
        SetRange(kRynNoneCellRange);
        return;
    }
    const RynCell target = KeyTarget(cursor_, key, ctrl);
    // Checked here because SetCursorCell asserts on a cell that does not exist, while a key at the
    // edge of the grid is ordinary input and should simply do nothing.
    if (!target.IsNone() && section_->IsCellValid(target.track, target.segment, target.bar))
        SetCursorCell(target, false, true);
}

// Grows or shrinks the range with Shift and a key. No anchor is remembered: the fixed corner and
// the moving one are worked out anew from where the cursor's cell lies in the selection. The
// moving corner takes one KeyTarget step and the range is formed again between the two.
void CRynSectionCtrl::ExtendRangeByKey(int key, bool ctrl)
{
    CVrxTraceScope trace(kFileId, 19);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Notify(RYN_SCN_ENTER);
        return;
    }
    if (key == Qt::Key_Escape) {
        SetRange(kRynNoneCellRange);
        EnsureBarVisible(cursor_.bar);
        return;
    }
    const RynCellRange sel = GetSelection();
    const KepRange own = section_->GetCellRange(cursor_);
    auto at = [&](int track, int32_t tick) { return section_->CellAt(track, tick); };
    // The selection's end is exclusive, so one tick is taken off to look up a cell that is still
    // inside it.
    const int32_t lastTick = sel.lastPosition - 1;
    RynCell anchor;
    RynCell corner;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        // If the cursor's cell touches the left edge but not the right one, the range was extended
        // to the right, and Left takes its right edge back: cursor in bar 2 with bars 2 to 4
        // selected gives 2 to 3. Otherwise the left edge moves out: cursor in bar 4 gives bars 1
        // to 4. A selection of the cursor's cell alone takes the second way and grows.
        if (own.first == sel.firstPosition && own.last != sel.lastPosition) {
            anchor = at(sel.firstTrack, sel.firstPosition);
            corner = at(sel.lastTrack, lastTick);
        } else {
            anchor = at(sel.firstTrack, lastTick);
            corner = at(sel.lastTrack, sel.firstPosition);
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
    case Qt::Key_PageDown:
        // The mirror image of Left: a range that reaches left from the cursor gives up its left
        // edge, any other pushes its right edge out.
        if (own.last == sel.lastPosition && own.first != sel.firstPosition) {
            anchor = at(sel.firstTrack, lastTick);
            corner = at(sel.lastTrack, sel.firstPosition);
        } else {
            anchor = at(sel.firstTrack, sel.firstPosition);
            corner = at(sel.lastTrack, lastTick);
        }
        break;
    case Qt::Key_Up:
        // With the cursor on the top track of several, Up draws the bottom edge in: cursor on
        // track 2 and tracks 2 to 4 selected become 2 to 3. Otherwise the top edge moves up. A
        // selection of one track grows, because the second condition fails.
        if (cursor_.track == sel.firstTrack && sel.lastTrack > sel.firstTrack) {
            anchor = at(sel.firstTrack, lastTick);
            corner = at(sel.lastTrack, sel.firstPosition);
        } else {
            anchor = at(sel.lastTrack, sel.firstPosition);
            corner = at(sel.firstTrack, lastTick);
        }
        break;
    case Qt::Key_Down:
        if (cursor_.track == sel.lastTrack && sel.lastTrack > sel.firstTrack) {
            anchor = at(sel.lastTrack, sel.firstPosition);
            corner = at(sel.firstTrack, lastTick);
        } else {
            anchor = at(sel.firstTrack, lastTick);
            corner = at(sel.lastTrack, sel.firstPosition);
        }
        break;
    default:
        if (IsNoneRange(range_))
            EnsureBarVisible(cursor_.bar);
        return;
    }
    const RynCell moved = KeyTarget(corner, key, ctrl);
    // The step led nowhere, as at the edge of the grid: the range stays, and with no range at all
    // the cursor's bar is brought back into view.
    if (anchor.IsNone() || moved.IsNone() || moved == corner) {
        if (IsNoneRange(range_))
            EnsureBarVisible(cursor_.bar);
        return;
    }
    const RynCellRange formed = drawer_.GetCellSpanRange(anchor, moved);
    // SetRange asserts on a range without the cursor, so a shape that would lose it is dropped
    // quietly here.
    if (IsNoneRange(formed) || !section_->IsCellInRange(cursor_, formed))
        return;
    SetRange(formed);
    // The view follows the corner that moved, not the cursor, which may be many bars away at the
    // other end of the range.
    EnsureBarVisible(moved.bar);
}

void CRynSectionCtrl::StepTab(bool backward)
{
    CVrxTraceScope trace(kFileId, 20);
    // With a range, Tab steps from cell to cell inside it and the range stays selected; without
    // one it steps through the section's whole range. If the step finds no other cell, nothing is
    // notified.
    const RynCellRange within = IsNoneRange(range_) ? section_->GetWholeRange(false) : range_;
    const RynCell next = section_->NextCellInRange(within, cursor_, !backward);
    if (!next.IsNone() && next != cursor_)
        SetCursorCell(next, true, true);
}

// Takes a key through its stages in order: Escape that belongs to the window, states in which no
// key counts, a name being typed, and last the normal keys. The order matters, since while a name
// is typed Backspace, Escape and Enter edit or finish the text and must not reach the grid
// commands below.
void CRynSectionCtrl::keyPressEvent(QKeyEvent* e)
{
    CVrxTraceScope trace(kFileId, 1);
    // In a dialog an Escape with nothing to undo here (no typed name, no range) is the
    // dialog's, as is every Escape while the grid plays.
    if (e->key() == Qt::Key_Escape && qobject_cast<const QDialog*>(window()) != nullptr && typing_.empty() &&
        (playing_ || IsNoneRange(range_))) {
        e->ignore();
        return;
    }
    // While the song plays the grid takes no key; Escape goes on to its window, where it stops
    // the play.
    if (playing_ && e->key() == Qt::Key_Escape && dragMode_ == 0) {
        e->ignore();
        return;
    }
    // Accepted although nothing is done, so that the key does not travel on to the parent widget
    // while the grid plays or a drag is under way.
    if (section_ == nullptr || playing_ || dragMode_ != 0 || !IsCursorValid()) {
        e->accept();
        return;
    }
    const int key = e->key();
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    const std::string text = Utf8ToCp1252(e->text().toStdString());
    const bool character = text.size() == 1 && !ctrl && !alt && IsNameCharacter(text[0]);

    if (!typing_.empty()) {
        if (key == Qt::Key_Escape) {
            CancelTyping();
        } else if (key == Qt::Key_Backspace) {
            // One byte is one character in Windows-1252, so removing the last byte cannot cut a
            // letter in half. Taking the last character away ends the typing altogether.
            typing_.pop_back();
            if (typing_.empty())
                CancelTyping();
            update();
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitTyping();
        } else if (character) {
            // A name holds at most 40 characters; further ones are swallowed and not passed on.
            if (typing_.size() < 40)
                typing_ += text;
            update();
        } else if (LeavesCell(key)) {
            // Leaving the cell takes the name into it first; a name that names nothing keeps
            // the cursor in the cell.
            CommitTyping();
            // An empty typing_ tells that the commit went through. Shift counts here for Tab only:
            // an arrow key that leaves the typed cell moves the cursor and does not extend the
            // range.
            if (typing_.empty()) {
                if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                    StepTab(key == Qt::Key_Backtab || shift);
                else
                    MoveCursorByKey(key, ctrl);
            }
        }
        e->accept();
        return;
    }
    // A letter starts a name only on a chord or scale cell of a section that is not protected. A
    // space may stand inside a name but does not begin one.
    if (character && text[0] != ' ' && IsHarmonyCell(cursor_) && !protected_) {
        StartTyping(text);
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        Notify(RYN_SCN_CLEAR);
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        StepTab(key == Qt::Key_Backtab || shift);
    } else if (shift) {
        ExtendRangeByKey(key, ctrl);
    } else {
        MoveCursorByKey(key, ctrl);
    }
    UpdateCursorShapeForKey(key, true, e->modifiers());
    e->accept();
}

void CRynSectionCtrl::keyReleaseEvent(QKeyEvent* e)
{
    CVrxTraceScope trace(kFileId, 21);
    // Ctrl let go ends the audition look of the pointer, without a mouse move.
    UpdateCursorShapeForKey(e->key(), false, e->modifiers());
    CKepScrollCtrl::keyReleaseEvent(e);
}

void CRynSectionCtrl::UpdateCursorShapeForKey(int key, bool down, Qt::KeyboardModifiers modifiers)
{
    CVrxTraceScope trace(kFileId, 22);
    if (section_ == nullptr || dragMode_ != 0)
        return;
    // The key's own modifier counts as it will be once the key has acted.
    if (key == Qt::Key_Control)
        modifiers.setFlag(Qt::ControlModifier, down);
    // A key event carries no pointer position, so it is asked of the system. With the pointer
    // outside the control the shape is left alone.
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (!rect().contains(at))
        return;
    UpdateCursorShape(at.x() + GetScrollX(), at.y() + GetScrollY(), modifiers);
}

// Typed names -----------------------------------------------------------------------------

void CRynSectionCtrl::StartTyping(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 23);
    typing_ = text;
    PlaceButtons();
    update();
}

void CRynSectionCtrl::CancelTyping()
{
    CVrxTraceScope trace(kFileId, 24);
    if (typing_.empty())
        return;
    typing_.clear();
    PlaceButtons();
    update();
}

// Turns the typed text into a value for the parent. On success typing_ is empty afterwards; on
// failure it keeps the text, and callers test just that to decide whether the cursor or the focus
// may move on. With reportBadName false a refused name stays without any message.
void CRynSectionCtrl::CommitTyping(bool reportBadName)
{
    CVrxTraceScope trace(kFileId, 2);
    if (typing_.empty() || !IsCursorValid())
        return;
    const uint8_t kind = section_->GetTrackArray(cursor_.track)->GetKind();
    const CRynFormulaSettings* formulas = Formulas(kind == 1);
    // A type that the song does not use yet is still a name: the program's own table of
    // types (the options' chord or scale types, active or not) knows it.
    CRynApp* app = GetRynApp();
    const CRynFormulaSettings* known =
        app != nullptr && app->GetMusicConfig() != nullptr ? app->GetMusicConfig()->GetFormulaSettings(kind == 1) : nullptr;
    // The song's own types are tried first, then the program's table. Either table may be missing;
    // with neither, no name can be read.
    const auto parse = [formulas, known](std::string_view text, RynHarmonyName& result) {
        return (formulas != nullptr && RynParseHarmonyName(text, *formulas, result)) ||
               (known != nullptr && RynParseHarmonyName(text, *known, result));
    };
    RynHarmonyName name;
    RynHarmonyName second;
    // Two names put two chords (or scales) into the cell, each into one half of it.
    const bool oneName = parse(typing_, name);
    // The text is split only after it failed as one name, so a single name containing a space is
    // not cut. "Gm7 C7" fails as a whole and is then read as Gm7 in name and C7 in second.
    const bool twoNames = !oneName && RynSplitHarmonyNames(typing_, parse, name, second);
    if (!oneName && !twoNames) {
        if (!reportBadName)
            return;
        lastMessage_ = BadNameMessage(typing_);
        ShowBadName(lastMessage_);
        return;
    }
    // Two names need a point where the cell can be cut in the middle. Without one both are refused
    // and the text stays, so that the user can shorten it to one name.
    if (twoNames && section_->GetMiddleSplit(cursor_.track, cursor_.segment) == KEP_NONE) {
        if (!reportBadName)
            return;
        lastMessage_ = TooShortMessage(typing_);
        ShowBadName(lastMessage_);
        return;
    }
    // Cleared before the parent is told: if the parent's answer takes the focus away,
    // focusOutEvent commits again and must find nothing left to commit.
    typing_.clear();
    chosenValue_ = name.pattern;
    // The name and the flags are in place before NotifyValue, since the parent may read them
    // through GetTypedValue as soon as it hears of the value.
    typed_ = name;
    typedValid_ = true;
    second_ = second;
    secondValid_ = twoNames;
    NotifyValue(cursor_);
    PlaceButtons();
    update();
}

void CRynSectionCtrl::ShowBadName(const std::string& message)
{
    CVrxTraceScope trace(kFileId, 25);
    if (CKepApp* app = KepGetApp())
        app->DoMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

// Mouse -------------------------------------------------------------------------------------

void CRynSectionCtrl::mousePressEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 3);
    // dragMode_ is 0 for no drag, 1 for selecting a range, 2 for moving a boundary and 3 for
    // auditioning. While one drag runs, a press of another button is swallowed and cannot start a
    // second.
    if (section_ == nullptr || playing_ || dragMode_ != 0) {
        e->accept();
        return;
    }
    // A click elsewhere takes the typed name into its cell first, while the cursor is still on it.
    // If the name is refused the whole click is dropped, so that the cursor does not leave the
    // unfinished text.
    CommitTyping();
    if (!typing_.empty()) {
        e->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int32_t x = int32_t(e->position().x()) + GetScrollX();
    const int32_t y = int32_t(e->position().y()) + GetScrollY();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    if (e->button() == Qt::MiddleButton || (e->button() == Qt::LeftButton && ctrl)) {
        if (!interactive_)
            return;
        // Set before ConfinePointer, which reads the mode to choose the area that holds the
        // pointer.
        dragMode_ = 3;
        ConfinePointer();
        // Forgetting the last auditioned cell makes the cell under the press count as new, even
        // when it is the one heard before.
        auditionCell_ = kRynNoneCell;
        UpdateCursorShape(x, y, e->modifiers());
        RynCell cell;
        if (drawer_.HitTestCell(cell, x, y) && cell.track >= 0 && cell.bar != KEP_NONE) {
            auditionCell_ = cell;
            Notify(RYN_SCN_AUDITION);
        }
        return;
    }
    if (e->button() == Qt::RightButton) {
        OpenContextMenu(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (!protected_) {
        RynCellRange limits;
        int32_t boundary = KEP_NONE;
        // Boundaries are tested before cells: a boundary lies at the edge of a cell, and the cell
        // test would otherwise claim the press and select.
        if (drawer_.HitTestBoundary(limits, boundary, x, y, range_, 1)) {
            dragMode_ = 2;
            boundaryLimits_ = limits;
            grabTick_ = boundary;
            // No place is shown yet. The limits and the grabbed tick must be stored by now,
            // because ConfinePointer and StepBoundary below work from them.
            lastDrawnTick_ = KEP_NONE;
            ConfinePointer();
            StepBoundary(x, y);
            return;
        }
    }
    RynCell cell;
    if (!drawer_.HitTestCell(cell, x, y)) {
        if (captionProtected_ && gridrect::Contains(drawer_.GetBannerIconRect(false), x, y))
            Notify(RYN_SCN_PROTECTION);
        else if (captionPublished_ && gridrect::Contains(drawer_.GetBannerIconRect(true), x, y))
            Notify(RYN_SCN_PUBLISHER);
        return;
    }
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    if (cell.track == -1) {
        SelectBar(cell.bar, true);
    } else if (cell.bar == KEP_NONE) {
        SelectTrack(cell.track, true);
    } else if (shift) {
        // Shift and a click span the range from the cursor to the clicked cell and leave the
        // cursor where it is. No drag begins.
        const RynCellRange formed = drawer_.GetCellSpanRange(cursor_, cell);
        if (!IsNoneRange(formed))
            SetRange(formed);
        return;
    } else {
        // The cursor moves before the chooser opens, as OpenChooser works on the cursor's cell.
        // The first call then opens the list and the second gives it the focus.
        SetCursorCell(cell, false, true);
        if (chooserEnabled_ && IsHarmonyCell(cell) && InChooserStrip(cell, x)) {
            OpenChooser(true);
            OpenChooser(false);
            return;
        }
    }
    dragMode_ = 1;
    // The anchor may be a bar header or a track label as well as a cell; DragStep and
    // UpdateCursorShape tell from it whether the drag selects bars, tracks or cells.
    dragAnchor_ = cell;
    ConfinePointer();
    // Nothing beyond one cell selected (a track or bar of one cell too): the cell plays.
    if (IsNoneRange(range_))
        Notify(RYN_SCN_PLAYCELL);
}

void CRynSectionCtrl::mouseMoveEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 26);
    if (section_ == nullptr) {
        unsetCursor();
        return;
    }
    // During a drag the position comes from the clip, which holds it in the confined area;
    // otherwise it is the event's own.
    const QPoint point = dragMode_ != 0 ? clip_.Hold(*this, e->position().toPoint()) : e->position().toPoint();
    const int32_t x = point.x() + GetScrollX();
    const int32_t y = point.y() + GetScrollY();
    UpdateCursorShape(x, y, e->modifiers());
    if (dragMode_ == 2) {
        StepBoundary(x, y);
        return;
    }
    if (dragMode_ == 0)
        return;
    // Outside the view's inner rectangle a range or audition drag scrolls by itself.
    const KepRect inner = InnerView();
    if (gridrect::Contains(inner, point.x(), point.y()))
        KillTimer(kAutoScrollTimer);
    else if (!HasTimer(kAutoScrollTimer))
        SetTimer(kAutoScrollTimer, 100);
    DragStep(x, y);
}

// The view less half a scroll bar's width on each side: with 16 pixels, 8 are taken off each edge.
// The pointer is confined to the view during a drag, so this strip inside it is where automatic
// scrolling can be asked for.
KepRect CRynSectionCtrl::InnerView() const
{
    CVrxTraceScope trace(kFileId, 27);
    const int32_t inset = style()->pixelMetric(QStyle::PM_ScrollBarExtent) / 2;
    const KepRect view = ViewRect();
    return {view.left + inset, view.top + inset, view.right - inset, view.bottom - inset};
}

// Needs dragMode_ and, for a boundary, boundaryLimits_ to be set already. For a boundary the area
// is the overlap of the view and the limits: a view from 0 to 800 and limits from 200 to 1000 hold
// the pointer between 200 and 800. If nothing overlaps, the pointer is let go.
void CRynSectionCtrl::ConfinePointer()
{
    CVrxTraceScope trace(kFileId, 50);
    KepRect area = ViewRect();
    if (dragMode_ == 2) {
        const KepRect limits = ToView(drawer_.GetRangeRect(boundaryLimits_));
        if (limits.Width() > 0 && limits.Height() > 0)
            area = {std::max(area.left, limits.left), std::max(area.top, limits.top),
                    std::min(area.right, limits.right), std::min(area.bottom, limits.bottom)};
    }
    if (area.Width() > 0 && area.Height() > 0)
        clip_.Confine(QRect(area.left, area.top, area.Width(), area.Height()));
    else
        clip_.Release();
}

void CRynSectionCtrl::DragStep(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 28);
    RynCell cell;
    const bool hit = drawer_.HitTestCell(cell, x, y);
    // A range dragged from a cell spans cells only: over a bar header or a track label it waits.
    const bool anchorIsCell = dragAnchor_.track >= 0 && dragAnchor_.bar != KEP_NONE;
    const bool onCell = cell.track >= 0 && cell.bar != KEP_NONE;
    if (dragMode_ == 1 && hit && (onCell || !anchorIsCell)) {
        const RynCellRange formed = drawer_.GetCellSpanRange(dragAnchor_, cell);
        // The cursor stays where the press put it, and a range without it is not taken. Coming
        // back to the anchor's cell clears the range, which is how a drag can be undone before the
        // button is released.
        if (!IsNoneRange(formed) && section_->IsCellInRange(cursor_, formed))
            SetRange(formed);
        else if (cell == dragAnchor_)
            SetRange(kRynNoneCellRange);
    } else if (dragMode_ == 3) {
        const RynCell target = hit && cell.track >= 0 && cell.bar != KEP_NONE ? cell : kRynNoneCell;
        // Notified once for each cell entered. Leaving the cells stores none, so returning to the
        // same cell plays it again.
        if (target != auditionCell_) {
            auditionCell_ = target;
            if (!target.IsNone())
                Notify(RYN_SCN_AUDITION);
        }
    }
}

void CRynSectionCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 29);
    // The left button ends every drag, the middle one only the audition it started.
    const bool ends = e->button() == Qt::LeftButton || (e->button() == Qt::MiddleButton && dragMode_ == 3);
    if (dragMode_ == 0 || !ends)
        return;
    KillTimer(kAutoScrollTimer);
    // Read before the clip is released, so the drop point is still held inside the allowed area.
    const QPoint point = clip_.Hold(*this, e->position().toPoint());
    clip_.Release();
    const int32_t x = point.x() + GetScrollX();
    const int32_t y = point.y() + GetScrollY();
    if (dragMode_ == 2) {
        // One more step with the final position, since the button may come up at a place for which
        // no move event arrived.
        StepBoundary(x, y);
        FinishBoundary();
    }
    dragMode_ = 0;
    // The pointer shows at once what a click would now do where it was let go.
    if (section_ != nullptr)
        UpdateCursorShape(x, y, e->modifiers());
}

void CRynSectionCtrl::StepBoundary(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 30);
    // The boundary moves in sixths of a quarter note. With 120 ticks to the quarter the step is
    // 20: tick 50 is exactly half way and goes to 40, tick 51 goes to 60.
    const int32_t snap = std::max<int32_t>(1, section_->GetTicksPerQuarter() / 6);
    int32_t tick = drawer_.TickAtPoint(x, y);
    if (tick == KEP_NONE) {
        // Off the grid the boundary stays at the last valid place.
        return;
    }
    // Nearest multiple of the snap step; an exact half rounds down.
    int32_t steps = tick / snap;
    if ((tick - steps * snap) * 2 > snap)
        ++steps;
    tick = steps * snap;
    // A tick outside the limits comes back in whole steps, so it stays on the snap grid even when
    // the limits are not on it: with limits 30 to 95 and a step of 20, tick 20 becomes 40 and tick
    // 120 becomes 80. If no grid point lies between the limits, as with 42 to 58, there is no
    // valid place.
    if (tick < boundaryLimits_.firstPosition) {
        while (tick < boundaryLimits_.firstPosition)
            tick += snap;
        if (tick > boundaryLimits_.lastPosition)
            tick = KEP_NONE;
    } else if (tick > boundaryLimits_.lastPosition) {
        while (tick > boundaryLimits_.lastPosition)
            tick -= snap;
        if (tick < boundaryLimits_.firstPosition)
            tick = KEP_NONE;
    }
    // With no valid place the last one stands, and an unchanged one causes no repaint.
    if (tick != KEP_NONE && tick != lastDrawnTick_) {
        lastDrawnTick_ = tick;
        update();
    }
}

void CRynSectionCtrl::FinishBoundary()
{
    CVrxTraceScope trace(kFileId, 31);
    // Nothing is sent when the boundary ends where it was grabbed or had no valid place. Otherwise
    // the parent gets the tracks, the old tick and the signed distance: from 480 to 440 is -40.
    // The move is stored first because the parent fetches it with GetBoundaryMove.
    if (lastDrawnTick_ != KEP_NONE && lastDrawnTick_ != grabTick_) {
        boundaryMove_ = {boundaryLimits_.firstTrack, boundaryLimits_.lastTrack, grabTick_, lastDrawnTick_ - grabTick_};
        Notify(RYN_SCN_BOUNDARY);
    }
    lastDrawnTick_ = KEP_NONE;
    dragMode_ = 0;
    clip_.Release();
    update();
}

void CRynSectionCtrl::UpdateCursorShape(int32_t x, int32_t y, Qt::KeyboardModifiers modifiers)
{
    CVrxTraceScope trace(kFileId, 32);
    if (playing_ || section_ == nullptr) {
        unsetCursor();
        return;
    }
    RynCell cell;
    const bool onCell = drawer_.HitTestCell(cell, x, y);
    const bool onBar = onCell && cell.track == -1;
    const bool onTrack = onCell && cell.track >= 0 && cell.bar == KEP_NONE;
    const bool onGridCell = onCell && cell.track >= 0 && cell.bar != KEP_NONE;
    if (dragMode_ == 1) {
        // A range drag shows what it would take in: bars, tracks or cells, or nothing.
        const bool fromBar = dragAnchor_.track == -1;
        const bool fromTrack = !fromBar && dragAnchor_.bar == KEP_NONE;
        const bool fits = fromBar ? onBar : fromTrack ? onTrack : onGridCell;
        setCursor(RynGridCursor(fits ? (fromBar ? 8328 : fromTrack ? 8329 : 8326) : 8330));
        return;
    }
    RynCellRange limits;
    int32_t boundary = KEP_NONE;
    // The first match wins, so an edge shows the sizing shape before the cell it belongs to is
    // considered. The boundary is looked for only with no drag under way; during a boundary drag
    // the shape stays even where the pointer is off the edge.
    if (dragMode_ == 2 || (dragMode_ == 0 && !protected_ && drawer_.HitTestBoundary(limits, boundary, x, y, range_, 1)))
        setCursor(Qt::SizeHorCursor);
    else if (dragMode_ == 3 || (modifiers & Qt::ControlModifier) != 0)
        setCursor(RynGridCursor(4224));
    else if (onTrack)
        setCursor(RynGridCursor(8329));
    else if (onBar)
        setCursor(RynGridCursor(8328));
    else if (onGridCell)
        setCursor(RynGridCursor(chooserEnabled_ && IsHarmonyCell(cell) && InChooserStrip(cell, x) ? 8327 : 8326));
    else if ((captionProtected_ && gridrect::Contains(drawer_.GetBannerIconRect(false), x, y)) ||
             (captionPublished_ && gridrect::Contains(drawer_.GetBannerIconRect(true), x, y)))
        setCursor(RynGridCursor(4224));
    else
        unsetCursor();
}

int CRynSectionCtrl::ChooseFromMenu(QMenu& menu, const QPoint& globalPos)
{
    CVrxTraceScope trace(kFileId, 33);
    const QAction* chosen = menu.exec(globalPos);
    // 0 is free to mean that nothing was chosen, because in the command table of OpenContextMenu 0
    // marks a separator and is given to no item.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

void CRynSectionCtrl::OpenContextMenu(const QPoint& globalPos)
{
    CVrxTraceScope trace(kFileId, 34);
    if (protected_)
        return;
    const int32_t x = mapFromGlobal(globalPos).x() + GetScrollX();
    const int32_t y = mapFromGlobal(globalPos).y() + GetScrollY();
    RynCell cell;
    if (drawer_.HitTestCell(cell, x, y)) {
        if (cell.track == -1) {
            SelectBar(cell.bar, true);
        } else if (cell.bar == KEP_NONE) {
            SelectTrack(cell.track, true);
        } else {
            // A right click inside the selection keeps it, so that the command applies to the
            // whole range; the cursor merely moves to the clicked cell. A click outside selects
            // that cell alone.
            const RynCellRange selection = GetSelection();
            if (!section_->IsCellInRange(cell, selection))
                SetCursorCell(cell, false, true);
            else if (cell != cursor_)
                SetCursorCell(cell, true, true);
        }
    }
    setFocus(Qt::MouseFocusReason);
    // The items of string 10356 with their commands in order; the separators take no item.
    static constexpr int kCommands[] = {57635, 57634, 57637, 0, 59913, 59914, 0, 59970, 59971, 0, 57632, 0, 59809};
    std::string items;
    CKepApp* app = KepGetApp();
    if (app != nullptr)
        items = app->LoadExpandedString(kMenuString);
    if (items.empty())
        items = kMenuText;
    QMenu menu(this);
    size_t start = 0;
    for (int command : kCommands) {
        if (command == 0) {
            menu.addSeparator();
            continue;
        }
        // Takes the next piece of the text for each command. If the text has fewer pieces than
        // there are commands, start stays at its end and the remaining items get empty names;
        // surplus pieces are ignored.
        const size_t bar = items.find('|', start);
        std::string text = items.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        start = bar == std::string::npos ? items.size() : bar + 1;
        // Placeholders such as #Bar# are filled in while the text is still Windows-1252; it
        // becomes UTF-8 afterwards for Qt.
        if (app != nullptr)
            text = app->ExpandPlaceholders(text);
        QAction* action = menu.addAction(QString::fromStdString(Cp1252ToUtf8(text)));
        action->setData(command);
    }
    // The main window's route decides which items are available, as for its own menus.
    KepTakeMenuCommandsFromData(&menu);
    // A dialog showing a grid (the Import Midi wizard) runs none of them: they show greyed, and
    // none reaches the song behind the dialog.
    const bool inDialog = qobject_cast<const QDialog*>(window()) != nullptr;
    if (auto* frame = dynamic_cast<CKepFrame*>(window()))
        frame->UpdateMenuState(&menu);
    else if (inDialog)
        for (QAction* action : menu.actions())
            action->setEnabled(action->isSeparator());
    // Drawn as the program's own menus are; outside a dialog in the workspace colours.
    CKepMenu look(0);
    look.Attach(&menu);
    if (!inDialog)
        look.SetColorScheme(CKepDialogBar::GetLook().scheme);
    const int command = ChooseFromMenu(menu, globalPos);
    if (command != 0 && !inDialog)
        KepSendCommand(window(), command);
}

// Qt sends this in place of the second press, so mousePressEvent does not run for it and the
// second click starts no drag. Track labels have no action here, and cells have one only while the
// chooser is enabled.
void CRynSectionCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 35);
    if (section_ == nullptr || playing_ || protected_ || e->button() != Qt::LeftButton)
        return;
    const int32_t x = int32_t(e->position().x()) + GetScrollX();
    const int32_t y = int32_t(e->position().y()) + GetScrollY();
    // A double click on a chord or scale boundary opens nothing: it is about the boundary.
    RynCellRange limits;
    int32_t boundary = KEP_NONE;
    if (drawer_.HitTestBoundary(limits, boundary, x, y, range_, 1))
        return;
    RynCell cell;
    if (!drawer_.HitTestCell(cell, x, y))
        return;
    if (cell.track == -1)
        Notify(RYN_SCN_MARKER);
    else if (cell.bar != KEP_NONE && chooserEnabled_)
        Notify(RYN_SCN_EDIT);
}

void CRynSectionCtrl::wheelEvent(QWheelEvent* e)
{
    CVrxTraceScope trace(kFileId, 36);
    // While the song plays the wheel does nothing, here or in the windows around the grid.
    if (section_ == nullptr || playing_) {
        e->accept();
        return;
    }
    CKepScrollCtrl::wheelEvent(e);
}

void CRynSectionCtrl::focusInEvent(QFocusEvent* e)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepScrollCtrl::focusInEvent(e);
    PlaceButtons();
    update();
}

void CRynSectionCtrl::focusOutEvent(QFocusEvent* e)
{
    CVrxTraceScope trace(kFileId, 38);
    // A name typed into a cell goes into it when the focus moves elsewhere; one that names
    // nothing stays typed (a message now would take the focus again).
    CommitTyping(false);
    CKepScrollCtrl::focusOutEvent(e);
    PlaceButtons();
    update();
}

void CRynSectionCtrl::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 39);
    if (id != kAutoScrollTimer) {
        CKepScrollCtrl::OnTimer(id);
        return;
    }
    // A timer still ticking after the drag ended, or during a boundary drag, stops itself here.
    if (dragMode_ != 1 && dragMode_ != 3) {
        KillTimer(kAutoScrollTimer);
        return;
    }
    // The pointer may rest in the margin without sending move events, so its position is asked of
    // the system at each tick.
    const QPoint point = mapFromGlobal(QCursor::pos());
    const KepRect inner = InnerView();
    const int32_t h = drawer_.GetRowHeight();
    const int32_t u = drawer_.GetUnitWidth();
    const int32_t maxX = std::max(0, drawer_.GetExtent().cx - ViewRect().Width());
    const int32_t maxY = std::max(0, drawer_.GetExtent().cy - ViewRect().Height());
    int32_t dx = 0;
    int32_t dy = 0;
    // Positive offsets scroll toward the start and negative ones toward the end. The speed grows
    // with the distance from the inner edge: with a row height of 20 and the pointer 3 pixels
    // above it, 15 pixels are scrolled. GetScrollY() and maxY bound the step, so with 10 pixels
    // left it is 10.
    if (point.y() < inner.top && GetScrollY() > 0)
        dy = std::min(GetScrollY(), (h / 4) * (inner.top - point.y()));
    else if (point.y() >= inner.bottom && GetScrollY() < maxY)
        dy = std::max((h / 4) * -(point.y() - inner.bottom + 1), GetScrollY() - maxY);
    if (point.x() < inner.left && GetScrollX() > 0)
        dx = std::min(GetScrollX(), (u / 2) * (inner.left - point.x()));
    else if (point.x() >= inner.right && GetScrollX() < maxX)
        dx = std::max((u / 2) * -(point.x() - inner.right + 1), GetScrollX() - maxX);
    if (dx == 0 && dy == 0)
        return;
    ScrollBy(dx, dy, true);
    // As a move of the pointer: the content under it changed.
    UpdateCursorShape(point.x() + GetScrollX(), point.y() + GetScrollY(), QGuiApplication::keyboardModifiers());
    // Run after the scroll with the new offsets, so the range or the audition takes in the cell
    // that has just come under the pointer.
    DragStep(point.x() + GetScrollX(), point.y() + GetScrollY());
    // Painted at once and not queued with update(), so that each scroll step is seen while the
    // drag goes on.
    repaint();
}

bool CRynSectionCtrl::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 40);
    if (id == kEditButtonId) {
        Notify(RYN_SCN_EDIT);
        return true;
    }
    if (id == kChooserId) {
        static constexpr std::pair<uint16_t, int> kKeys[] = {
            {KEP_DC_TAB, Qt::Key_Tab},         {KEP_DC_UP, Qt::Key_Up},     {KEP_DC_DOWN, Qt::Key_Down},
            {KEP_DC_LEFT, Qt::Key_Left},       {KEP_DC_RIGHT, Qt::Key_Right}, {KEP_DC_PAGEUP, Qt::Key_PageUp},
            {KEP_DC_PAGEDOWN, Qt::Key_PageDown}, {KEP_DC_HOME, Qt::Key_Home}, {KEP_DC_END, Qt::Key_End}};
        for (const auto& [chooserCode, key] : kKeys) {
            if (code == chooserCode) {
                // The drop control reports its navigation keys as codes. They become key presses
                // without modifiers and run through keyPressEvent, so they obey the same rules as
                // keys pressed in the grid itself.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                keyPressEvent(&press);
                return true;
            }
        }
        switch (code) {
        case KEP_DC_KILLFOCUS:
            if (GetChooserList() == nullptr || !GetChooserList()->hasFocus())
                PlaceButtons();
            return true;
        case KEP_DC_DROPDOWN: OpenChooser(true); return true;
        case KEP_DC_DROPRELEASE: OpenChooser(false); return true;
        case KEP_DH_SECOND:
            // A value that is merely being looked at is announced as a preview: it goes through
            // Notify and not NotifyValue, so it is not handed over as the value for a cell.
            chosenValue_ = uint32_t(holder_->GetSecondValue());
            typedValid_ = false;
            Notify(RYN_SCN_PREVIEW);
            return true;
        case KEP_DH_VALUE:
            // A cancelled list gives back the value it opened with: the cell is written again
            // only when a pick changed it meanwhile.
            if (!holder_->IsCancelling() || chooserPicked_) {
                chosenValue_ = uint32_t(holder_->GetValue());
                typedValid_ = false;
                // The value belongs to the cell the list was opened on, even if the cursor has
                // moved since.
                NotifyValue(chooserCell_);
                // A pick sets the flag and writing the old value back clears it. After a pick and
                // a cancel the cell is therefore restored once, and a further value of the same
                // cancel changes nothing.
                chooserPicked_ = !holder_->IsCancelling();
            }
            chooser_->setFocus();
            return true;
        case KEP_DH_CLOSED:
            if (!chooser_->hasFocus())
                PlaceButtons();
            return true;
        case KEP_DH_COMMITTED: chooser_->setFocus(); return true;
        default: return true;
        }
    }
    return CKepScrollCtrl::OnCommand(id, code, lParam);
}

// Play position -----------------------------------------------------------------------------

void CRynSectionCtrl::SetPlayPosition(int bar, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 41);
    if (section_ == nullptr)
        return;
    // Past the last bar the position is forgotten and the marker gets an empty rectangle. The next
    // position then counts as a jump in GetFollowScroll.
    if (bar >= drawer_.GetBarCount()) {
        playBar_ = KEP_NONE;
        playTick_ = KEP_NONE;
        marker_->MoveMarker({});
        return;
    }
    if (bar < 0 || (bar == 0 && tick == 0)) {
        // The start may be reported many times over. Once the marker stands there nothing is done,
        // so the view is not pulled back to bar 0 again.
        if (playBar_ == 0 && playTick_ == 0)
            return;
        playBar_ = 0;
        playTick_ = 0;
        EnsureBarVisible(0);
        MoveMarker();
        return;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    // Asked before playBar_ and playTick_ change, since it reads the old position to tell a jump
    // from steady playing. The marker is placed last, because its rectangle depends on the scroll
    // offset.
    GetFollowScroll(bar, tick, dx, dy);
    if (dx != 0 || dy != 0)
        ScrollBy(dx, dy, false);
    playBar_ = bar;
    playTick_ = tick;
    MoveMarker();
}

KepRect CRynSectionCtrl::MarkerRect() const
{
    CVrxTraceScope trace(kFileId, 42);
    if (playBar_ == KEP_NONE || playTick_ == KEP_NONE || section_ == nullptr)
        return {};
    const int tracks = section_->GetTrackCount();
    // A first row that the section does not have falls back to the top track, and a row count of 0
    // means all rows from the first one down.
    const int first = markerFirstRow_ < tracks ? markerFirstRow_ : 0;
    const int rows = markerRowCount_ != 0 ? markerRowCount_ : tracks - first;
    KepRect rect = drawer_.GetCellRect(first, playBar_);
    rect.bottom += (rows - 1) * drawer_.GetRowHeight();
    rect = ToView(rect);
    const int32_t length = std::max<int32_t>(1, drawer_.GetBarLength(playBar_));
    // The bar's width is shared out by ticks and the marker centred on the result. In a bar 200
    // pixels wide starting at 100, tick 240 of 960 lies at 150, and a marker 2 wide covers 149 to
    // 151. The length is at least 1, so the division holds.
    const int32_t x = rect.left + MulDiv(playTick_, rect.Width(), length) - markerWidth_ / 2;
    return {x, rect.top + 1, x + markerWidth_, rect.bottom};
}

void CRynSectionCtrl::MoveMarker() {
    CVrxTraceScope trace(kFileId, 43);
    marker_->MoveMarker(MarkerRect());
}

// Works out how far the view must scroll to follow the play position, in the signs of ScrollBy:
// negative moves on toward the end. Mode 0 turns pages, the other modes glide a little at each
// call, and 0, 0 leaves the view alone.
void CRynSectionCtrl::GetFollowScroll(int bar, int32_t tick, int32_t& dx, int32_t& dy) const
{
    CVrxTraceScope trace(kFileId, 44);
    dx = dy = 0;
    int mode = 1;
    int32_t step = std::max<int32_t>(1, section_->GetTicksPerQuarter() / 4);
    if (CRynApp* app = GetRynApp())
        if (const auto* store = dynamic_cast<const CRynConfigManager*>(app->GetSettingsStore()))
            if (const CRynMidiSettings* midi = store->GetMidiSettings()) {
                // The stored mode is forced into 0 to 2 and the step to at least 1, as the step
                // divides several distances below. Without settings it glides in mode 1.
                mode = std::clamp(int(midi->scroll), 0, 2);
                step = std::max(1, midi->GetDisplayStep(section_->GetTicksPerQuarter()));
            }
    const KepRect view = ViewRect();
    const KepRect barRect = ToView(drawer_.GetBarRect(bar, 1));
    const int32_t length = std::max<int32_t>(1, drawer_.GetBarLength(bar));
    const int32_t px = barRect.left + MulDiv(barRect.Width(), tick, length);
    const int32_t u = drawer_.GetUnitWidth();
    const int32_t h = drawer_.GetRowHeight();
    const bool jump = playBar_ == KEP_NONE || playTick_ == KEP_NONE;
    const bool start = bar == 0 && tick == 0;
    if (!drawer_.IsMultiLine()) {
        if (RangeX() <= 0)
            return;
        // The position may run to five sixths of the width; then the view moves so that it stands
        // at one sixth. With a width of 600 and the position at 510, dx is 100 - 510 = -410.
        if (mode == 0) {
            const int32_t v = view.Width() / 6;
            if (px < 0 || px > 5 * v)
                dx = v - px;
            return;
        }
        const int32_t c = view.Width() / 2;
        if (jump) {
            dx = c - px;
            return;
        }
        // Gliding keeps the position between 8 units from the left edge and the middle. Each step
        // is a base speed plus a share of the remaining distance, capped at that distance so that
        // it does not overshoot. With u 24, step 4 and the middle at 300, a position of 400 gives
        // 24 + 50 = 74, while 340 gives 44, cut to 40.
        const int32_t w = start ? -GetScrollX() - 4 * u : px - 8 * u;
        const int32_t a = 2 * MulDiv(u, 2, step);
        if (w < 0)
            dx = std::min(a - w / step, -w);
        else if (px > c)
            dx = -std::min(a + 2 * (px - c) / step, px - c);
        return;
    }
    if (drawer_.GetExtent().cy <= view.Height())
        return;
    const int line = drawer_.GetLineOfBar(bar);
    const KepRect lineRect = ToView(drawer_.GetLineRect(line));
    const int32_t g = drawer_.GetLineGap();
    int32_t j = lineRect.top - g;
    const int32_t height = lineRect.bottom - j;
    const int32_t centre = view.Height() / 2;
    if (mode == 0) {
        // If the line is not wholly in view, it is scrolled to stand one line gap below the top.
        if (j < 0 || lineRect.bottom > view.bottom)
            dy = g - lineRect.top;
        else if (drawer_.GetLineBar(line, true) == bar && tick == 0) {
            // As a line begins below the middle of the view, the view moves on by whole lines,
            // rounded up: with a line height of 100, an excess of 30 scrolls 100 and one of 130
            // scrolls 200.
            const int32_t m = (j + lineRect.bottom) / 2 - centre;
            if (m > 0)
                dy = -((m - 1) / height + 1) * height;
        }
        return;
    }
    const int32_t k = MulDiv(height, 2, std::max<int32_t>(1, drawer_.GetEighthsPerLine() * step));
    j = start ? -GetScrollY() : j - h;
    if (j < 0) {
        dy = std::min(3 * k - j / step, -j);
    } else if (j > 0) {
        j += height / 2;
        if (mode == 2)
            j += MulDiv(height, px - lineRect.left, std::max<int32_t>(1, lineRect.Width()));
        if (j > centre) {
            // A jump goes straight to the middle, while steady playing approaches it in steps
            // capped at the remaining distance. With k 2, step 4 and 80 pixels to go, that is 20 +
            // 6 = 26.
            if (jump)
                dy = centre - j;
            else
                dy = -std::min((j - centre) / step + 3 * k, j - centre);
        }
    }
}

// The chord and scale list -----------------------------------------------------------------

QWidget* CRynSectionCtrl::GetChooserList() const
{
    CVrxTraceScope trace(kFileId, 45);
    // The holder names the control its open list belongs to, so the list is returned only when it
    // is this chooser's.
    return (holder_ && holder_->IsOpen()) && holder_->GetOwnerId() == kChooserId ? holder_->GetList() : nullptr;
}

bool CRynSectionCtrl::InChooserStrip(const RynCell& cell, int32_t x) const
{
    CVrxTraceScope trace(kFileId, 46);
    const int32_t b = chooser_->GetButtonWidth(drawer_.GetRowHeight());
    const KepRect rect = drawer_.GetSegmentCellRect(cell);
    // The strip is one button wide at the right end of the cell, and exists only in cells wider
    // than two buttons, so that room to click the cell itself remains. With a button of 16, a cell
    // from 100 to 180 opens the list from 164 on; a cell 30 wide has no strip.
    return rect.Width() > 2 * b && x >= rect.right - b;
}

void CRynSectionCtrl::CancelChooser(bool committed)
{
    CVrxTraceScope trace(kFileId, 47);
    if ((holder_ && holder_->IsOpen()) && holder_->GetOwnerId() == kChooserId)
        holder_->CancelDrop(committed);
}

// With true it opens the list below the cursor's cell, with false it moves the focus into a list
// that is already open. Opening is refused while another list is open or when the cursor is not on
// a chord or scale cell.
void CRynSectionCtrl::OpenChooser(bool open)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!open) {
        if (GetChooserList() != nullptr)
            holder_->FocusList();
        return;
    }
    if (!holder_ || holder_->IsOpen() || !IsCursorValid() || !IsHarmonyCell(cursor_))
        return;
    const bool chords = section_->GetTrackArray(cursor_.track)->GetKind() == 1;
    const CRynSegment* own = section_->GetSegment(cursor_.track, cursor_.segment);
    // A segment may resolve to another one. The list then opens on the pattern of the resolved
    // segment, and flag 0x200 is set only when the segment stands for itself.
    const CRynSegment* effective = section_->ResolveSegment(cursor_.track, cursor_.segment);
    if (effective == nullptr)
        effective = own;
    // Static because the request passes its address and the list stays open after this method
    // returns; a local would be gone by then. The same holds for counts and listFont below. It is
    // emptied at each opening so that no mark of an earlier cell remains.
    static RynMatrixDropData listData;
    listData = {};
    listData.formulas = Formulas(chords);
    if (listData.formulas == nullptr || own == nullptr)
        return;
    // The types that fit the other harmony track, when this part shows that link.
    static CKepValueMap counts;
    const RynPartnerMarks marks =
        RynFindPartnerPatterns(*section_, cursor_.track, cursor_.segment, chords, kLinkShown, *listData.formulas, counts);
    if (marks.found) {
        listData.counts = &counts;
        listData.dotsMode = 1;
        listData.referenceRoot = uint8_t(marks.reference);
        listData.countColor = marks.colour;
    }
    const uint16_t flags = uint16_t(0x100 | (own == effective ? 0x200 : 0));
    // Below the cell, as wide as the longest names need; upward when the window ends first.
    KepRect cell = ToView(drawer_.GetSegmentCellRect(cursor_));
    cell.top += 1;
    cell.right += 1;
    QWidget* main = window();
    const QPoint origin = mapTo(main, QPoint(0, 0));
    // Sized and written in the interface font.
    static QFont listFont;
    listFont = VrxGetAppFont(false, false);
    const QFontMetrics metrics(listFont);
    const int listWidth = (chords ? 48 : 51) * (metrics.averageCharWidth() + 3);
    const int listBottom = cell.top + 12 * (metrics.height() + 3) + 36;
    QRect rect(origin.x() + cell.left, origin.y() + cell.bottom, listWidth, listBottom - cell.bottom);
    bool downward = true;
    // The list flips above the cell when it would pass the window's lower edge and there is room
    // above. Moving it up by its own height and the cell's puts its lower edge at the cell's top.
    if (rect.bottom() >= main->height() && rect.top() - rect.height() > 0) {
        rect.translate(0, -(rect.height() + cell.Height()));
        downward = false;
    }
    // Past the right side of the window the list is moved left until its right edge meets the
    // cell's, but only if its left edge stays inside the window.
    if (rect.right() >= main->width() && rect.left() - (listWidth - cell.Width()) >= 0)
        rect.translate(-(listWidth - cell.Width()), 0);
    KepDropOpen request;
    request.rect = rect;
    request.parent = main;
    request.ownerId = kChooserId;
    request.dropDown = downward;
    request.makeList = [](QWidget* holder, int) { return new CRynMatrixCtrl(holder); };
    request.fillFlags = flags;
    request.font = &listFont;
    request.select = true;
    request.value = int32_t(effective->GetPattern());
    request.listData = &listData;
    // Remembered before the list opens, so that the first value it reports already finds its cell
    // and a flag that belongs to this opening.
    chooserCell_ = cursor_;
    chooserPicked_ = false;
    holder_->Open(request);
    update();
}

// Pictures ----------------------------------------------------------------------------------

QImage CRynSectionCtrl::RenderImage(double pixelRatio)
{
    CVrxTraceScope trace(kFileId, 48);
    EnsureLayout();
    // The image is sized in device pixels: a control 800 wide at a ratio of 1.5 gives 1200.
    QImage image(int(width() * pixelRatio), int(height() * pixelRatio), QImage::Format_RGB32);
    {
        // Drawn at device resolution through the mapping, so fonts and lines are made for it.
        KepPainterDC dc(image);
        if (pixelRatio != 1.0) {
            constexpr int32_t kUnit = 1000;
            // The mapping makes 1000 logical units 1500 pixels at a ratio of 1.5, so the drawing
            // code goes on using the control's own coordinates.
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(kUnit, kUnit);
            dc.SetViewportExt(int32_t(kUnit * pixelRatio), int32_t(kUnit * pixelRatio));
        }
        OnDraw(dc);
    }
    // Set after the drawing, because a QPainter begun on an image that already carries a ratio
    // scales by it on its own, which would add to the mapping above.
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

void CRynSectionCtrl::paintEvent(QPaintEvent* e)
{
    CVrxTraceScope trace(kFileId, 49);
    // Painted at the screen's pixel ratio so that lines and text stay crisp when scaled.
    const QImage image = RenderImage(devicePixelRatioF());
    QPainter painter(this);
    // The source rectangle is given in the image's pixels: at a ratio of 1.5 an update area at 10,
    // 10 of 100 by 20 is taken from 15, 15 with 150 by 30, so each pixel is copied unscaled.
    painter.drawImage(e->rect(), image, QRectF(e->rect().topLeft() * image.devicePixelRatio(),
                                                e->rect().size() * image.devicePixelRatio()));
    KepPaintEdges(painter, image);
}
