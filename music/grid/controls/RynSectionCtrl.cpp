/*
 * Shows one song section as a scrolling grid of bars and tracks, with a cursor cell, an optional
 * selected range, a playback marker and a button in the cursor cell. The owner passes a section to
 * SetSection, and UpdateLayout then has drawer_ measure it, sets the scroll sizes and places the
 * buttons; PaintContent and the position queries read that layout. Changes to the section, layout
 * or scroll position first end a name being typed, and most also close an open list. The owner is
 * told of changes by notification codes and collects chosen values from a queue with TakeValue.
 */
#include "music/grid/controls/RynSectionCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepSampleDrawing.h"
#include "music/app/RynApp.h"
#include "music/grid/controls/RynPlayMarker.h"
#include "music/grid/drawer/GridRects.h"
#include "music/events/RynSongParts.h"
#include "music/services/RynStyleManager.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynControlArray.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/ui/KepReadableText.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepRestingTip.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {
constexpr uint16_t kFileId = 3134;
constexpr int kSchemeItem = 108;
constexpr uint16_t kBackgroundElement = 210;
constexpr uint16_t kMarkerElement = 219;
constexpr uint16_t kShadingElement = 243;
constexpr uint32_t kEditImage = 9522;

// Reads a general setting of the program, or gives the fallback when no application object exists.
int32_t GeneralItem(int item, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 6);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(item, fallback) : fallback;
}

// The substyles that every style of the section's parts offers (bit 15 A to bit 12 D); the
// others are drawn grey. All four when there is no style library to ask.
uint16_t OfferedSubstyles(const CRynSection& section)
{
    CVrxTraceScope trace(kFileId, 7);
    CRynApp* app = GetRynApp();
    CRynStyleManager* styles = app != nullptr ? app->GetStyleManager() : nullptr;
    if (styles == nullptr)
        return 0xF000;
    std::vector<std::string> names;
    section.GetParts().GetStyleNames(names);
    return styles->GetCommonSubstyles(names);
}
} // namespace

CRynSectionCtrl::CRynSectionCtrl(QWidget* parent) : CKepScrollCtrl(true, parent)
{
    CVrxTraceScope trace(kFileId, 8);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background before a paint event with this attribute, so the painting
    // has to cover the whole area itself; PaintContent begins by filling its rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    chooser_ = new CKepDropCtrl(true, false, true, this);
    KepSetControlId(chooser_, kChooserId);
    chooser_->hide();
    // Made without a parent, unlike the other controls here, so the destructor has to delete it.
    holder_ = new CKepDropHolder();
    holder_->SetOwner(this);
    editButton_ = new CKepButton(this);
    editButton_->Create("", 0, kEditButtonId);
    // The picture at its own size, fitted into the button as high as the cell.
    editButton_->SetImage(kEditImage, KEP_NONE, KEP_NONE);
    editButton_->hide();
    // One tip for the grid and its edit button: asked for half a second after the pointer
    // rests, shown for five seconds in the interface font.
    auto* tip = new KepRestingTip(
        this, [this](const QPoint& at) { return QString::fromStdString(Cp1252ToUtf8(ToolTipAt(at))); },
        [] { return VrxGetAppFont(false, false); }, 500, 500, 5000);
    tip->Watch(editButton_);
    marker_ = new CRynPlayMarker(this);
    marker_->Create(this, kMarkerId);
    // The buttons wear the user's colour scheme from the start, not only after it changes.
    const uint16_t scheme = uint16_t(GeneralItem(kSchemeItem, 0));
    chooser_->SetColorScheme(scheme);
    editButton_->SetColorScheme(scheme);
    // This has to stay last: it colours marker_, and through UpdateLayout and PlaceButtons it also
    // uses chooser_ and editButton_, which must exist by then.
    OnColorsChanged();
}

CRynSectionCtrl::~CRynSectionCtrl()
{
    CVrxTraceScope trace(kFileId, 9);
    // The holder lives in the main window while a list is open; it goes with the grid.
    delete holder_;
}

bool CRynSectionCtrl::Create(uint32_t, const KepRect& rect, QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 10);
    setParent(parent);
    KepSetControlId(this, id);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // setParent leaves a Qt widget hidden, so it has to be shown again explicitly.
    show();
    UpdateLayout();
    return true;
}

bool CRynSectionCtrl::CreateFromItem(uint32_t, QWidget* parent, int itemId)
{
    CVrxTraceScope trace(kFileId, 11);
    if (!ReplaceItem(parent, itemId))
        return false;
    show();
    UpdateLayout();
    return true;
}

void CRynSectionCtrl::SetDisplaySettings(const CKepDisplaySettings* display)
{
    CVrxTraceScope trace(kFileId, 12);
    display_ = display;
    OnColorsChanged();
}

// Looks first at the settings given by the owner, then at the program's store, and last at a
// default look made on first need. The result is never null, and callers such as PaintContent use
// it without a check.
const CKepDisplaySettings* CRynSectionCtrl::Display() const
{
    CVrxTraceScope trace(kFileId, 13);
    if (display_ != nullptr)
        return display_;
    if (CKepApp* app = KepGetApp())
        if (const CKepConfigManager* store = app->GetSettingsStore())
            if (const CKepDisplaySettings* display = store->GetDisplaySettings())
                return display;
    if (!ownDisplay_) {
        // Without the program's settings the grid keeps a default look of its own.
        auto own = std::make_unique<CRynDisplaySettings>();
        own->Init(0, 0);
        // The default look is made inside a const query, hence the cast; it is then kept, so later
        // calls return the same object.
        const_cast<CRynSectionCtrl*>(this)->ownDisplay_ = std::move(own);
    }
    return ownDisplay_.get();
}

// A formula set carried by the section goes before the application's active one. The result is
// null when the section has none and there is no application.
const CRynFormulaSettings* CRynSectionCtrl::Formulas(bool chords) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (section_ != nullptr)
        if (const CRynFormulaSettings* set = section_->GetFormulaSet(chords))
            return set;
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetActiveFormulas(chords) : nullptr;
}

void CRynSectionCtrl::Notify(uint16_t code) {
    CVrxTraceScope trace(kFileId, 15);
    KepPostNotify(this, code);
}

// The value is queued before the notification goes out, so the receiver finds it with TakeValue.
// Several choices can wait in the queue without overwriting each other. The second value counts as
// valid only if the first typed one is valid too.
void CRynSectionCtrl::NotifyValue(const RynCell& cell)
{
    CVrxTraceScope trace(kFileId, 16);
    values_.push_back({cell, chosenValue_, typedValid_, typed_, typedValid_ && secondValid_, second_});
    Notify(RYN_SCN_VALUE);
}

// Hands out the oldest waiting value first. With an empty queue it returns false and leaves the
// caller's value untouched.
bool CRynSectionCtrl::TakeValue(RynGridValue& value)
{
    CVrxTraceScope trace(kFileId, 17);
    if (values_.empty())
        return false;
    value = values_.front();
    values_.pop_front();
    return true;
}

// Content ---------------------------------------------------------------------------------

void CRynSectionCtrl::SetSection(const CRynSection* section, const std::vector<uint16_t>& trackColors,
                                 const std::vector<uint16_t>& trackBackgrounds, bool isProtected,
                                 int32_t lineQuarters, int32_t lineHeight, bool resetCursor)
{
    CVrxTraceScope trace(kFileId, 1);
    // A song opened in place of another has freed the section shown till now: nothing of it is
    // read again, and a chord picked in it is not carried over.
    const bool sameSection = section == section_;
    // Clearing the pointer here also makes the comparison further down see a new section, which is
    // what empties the queue of values.
    if (!sameSection)
        section_ = nullptr;
    CancelTyping();
    CancelChooser(sameSection);
    if (section == nullptr) {
        AssertFail(364);
        return;
    }
    const size_t tracks = size_t(section->GetTrackCount());
    // Both lists are indexed by track. GetTrackElement checks its index against trackColors_ alone
    // and then may read trackBackgrounds_ with it, so each list must have exactly one entry per
    // track.
    if (trackColors.size() != tracks) {
        AssertFail(367);
        return;
    }
    if (trackBackgrounds.size() != tracks) {
        AssertFail(368);
        return;
    }
    // Values chosen in another section's cells are for that section only.
    if (section != section_)
        values_.clear();
    section_ = section;
    trackColors_ = trackColors;
    trackBackgrounds_ = trackBackgrounds;
    protected_ = isProtected;
    // The song's grid passes its own line settings; the import previews pass shorter, taller
    // lines (seven quarters at 250), which must reach the layout as given.
    eighthsPerLine_ = 2 * std::max<int32_t>(1, lineQuarters);
    // Both line settings are held to at least 1: a height of 0 becomes 1, and a quarter count of 0
    // gives 2 eighths, while 7 quarters give 14.
    lineHeight_ = std::max<int32_t>(1, lineHeight);
    range_ = kRynNoneCellRange;
    const int trackCount = int(tracks);
    if (resetCursor || cursor_.track < 0 || cursor_.segment < 0 || cursor_.bar < 0) {
        cursor_ = {0, 0, 0};
    } else {
        // The cursor follows its track by id, so it stays on the same track when tracks have been
        // moved or inserted. If that track is gone, the old index is kept and limited to the last
        // track: index 5 becomes 2 in a section of three tracks.
        const int remembered = section->FindTrack(cursorTrackId_);
        if (remembered >= 0)
            cursor_.track = remembered;
        cursor_.track = std::min(cursor_.track, trackCount - 1);
        const int lastBar = section->GetBarCount() - 1;
        const int lastSegment = section->GetSegmentCount(cursor_.track) - 1;
        // A cursor beyond the end goes to the last segment of the last bar. One whose numbers are
        // in range but no longer name a cell together goes to the cell at its bar instead.
        if (cursor_.bar > lastBar || cursor_.segment > lastSegment) {
            cursor_.bar = lastBar;
            cursor_.segment = lastSegment;
        } else if (!section->IsCellValid(cursor_.track, cursor_.segment, cursor_.bar)) {
            cursor_ = section->CellAtBar(cursor_.track, cursor_.bar, false);
        }
    }
    // The id is remembered along with the index, for the next call to find the track again.
    cursorTrackId_ = trackCount > 0 ? section->GetTrackId(cursor_.track) : 0;
    Notify(RYN_SCN_CURSOR);
    UpdateLayout();
    update();
}

void CRynSectionCtrl::ClearSection()
{
    CVrxTraceScope trace(kFileId, 18);
    CancelTyping();
    values_.clear();
    section_ = nullptr;
    trackColors_.clear();
    trackBackgrounds_.clear();
    // PlaceButtons offers no button while this is set; the next SetSection passes the real value.
    protected_ = true;
    // 32 eighths make a line of sixteen quarters, in the same unit that SetSection stores.
    eighthsPerLine_ = 32;
    cursor_ = kRynNoneCell;
    range_ = kRynNoneCellRange;
    cursorTrackId_ = 0;
    UpdateLayout();
    update();
}

// Switches the grid between its display modes and its playing state. State 1 means playing; state
// 2 moves the cursor to the bar last played. Every call ends typing, closes the list, hides the
// marker and forgets the play position.
void CRynSectionCtrl::Refresh(bool singleLine, bool interactive, int state, uint16_t markerRows)
{
    CVrxTraceScope trace(kFileId, 2);
    CancelTyping();
    CancelChooser(false);
    // This has to read playBar_ before it is reset below. The cursor keeps its track and drops the
    // selected range, since that belonged to the old place.
    if (state == 2 && playBar_ != KEP_NONE && section_ != nullptr && playBar_ < section_->GetBarCount()) {
        const RynCell cell = section_->CellAtBar(cursor_.track, playBar_, false);
        if (!cell.IsNone()) {
            cursor_ = cell;
            range_ = kRynNoneCellRange;
            Notify(RYN_SCN_CURSOR);
        }
    }
    playBar_ = KEP_NONE;
    playTick_ = KEP_NONE;
    marker_->MoveMarker({});
    const bool modeChanged = singleLine != singleLine_ || interactive != interactive_;
    singleLine_ = singleLine;
    interactive_ = interactive;
    forceWrap_ = false;
    playing_ = state == 1;
    // The number of rows in the high byte, the first row in the low one: 0x100 plus a track's
    // index marks that track alone.
    markerFirstRow_ = playing_ ? uint8_t(markerRows & 0xFF) : 0;
    // For example, 0x0302 marks three rows beginning with row 2. Both numbers are 0 when nothing
    // plays.
    markerRowCount_ = playing_ ? uint8_t(markerRows >> 8) : 0;
    // PlaceButtons reads this, so it must be set before the layout or the buttons are brought up
    // to date below.
    chooserEnabled_ = !playing_ && !singleLine_;
    dragMode_ = 0;
    clip_.Release();
    SetTileCache(playing_, playing_ ? 4 : 0);
    // Only a change of mode needs new measurements. UpdateLayout places the buttons itself, so the
    // other branch does just that part.
    if (modeChanged)
        UpdateLayout();
    else
        PlaceButtons();
    update();
}

void CRynSectionCtrl::SetSelection(const RynCell& cell, const RynCellRange& range, bool notify)
{
    CVrxTraceScope trace(kFileId, 5);
    CancelTyping();
    CancelChooser(false);
    // An invalid cell leaves cursor and range as they were, but typing has already ended and an
    // open list has closed.
    if (section_ == nullptr || !section_->IsCellValid(cell.track, cell.segment, cell.bar))
        return;
    const bool sameRange = gridrect::SameRange(range, range_);
    // A new range must contain the cursor cell; otherwise neither of them changes.
    if (!sameRange && !IsNoneRange(range) && !section_->IsCellInRange(cell, range)) {
        AssertFail(670);
        return;
    }
    SetCursorCell(cell, sameRange, notify);
    if (!sameRange)
        SetRange(range);
}

// Puts back a cursor and range together. Unlike SetSelection it does not turn away an invalid cell
// or require the range to contain it, and it sends the cursor notification each time it gets past
// the first check.
void CRynSectionCtrl::RestoreSelection(const RynCell& cell, const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 19);
    if (section_ == nullptr || (cell.IsNone() && IsNoneRange(range)))
        return;
    // A name typed for the cell the cursor leaves is not taken into the one it lands on.
    CancelTyping();
    cursor_ = cell;
    // A range that covers just the cursor cell is stored as no range. GetSelection turns that back
    // into the one-cell range, and PlaceButtons needs it to offer a button.
    range_ = gridrect::SameRange(range, OneCellRange(cell)) ? kRynNoneCellRange : range;
    // The remembered id changes only for a valid cell, because an invalid one may have no track to
    // ask.
    if (section_->IsCellValid(cell.track, cell.segment, cell.bar))
        cursorTrackId_ = section_->GetTrackId(cell.track);
    UpdateLayout();
    update();
    Notify(RYN_SCN_CURSOR);
}

// Undoes one thing per call, in the order typed name, open list, selected range, and returns true
// if there was one. False tells the caller that nothing was used up here.
bool CRynSectionCtrl::CancelOrClear()
{
    CVrxTraceScope trace(kFileId, 20);
    if (!isVisible() || section_ == nullptr)
        return false;
    if (!typing_.empty()) {
        CancelTyping();
        return true;
    }
    // The holder may have been opened for another control, so only a list that belongs to the
    // chooser is closed.
    if ((holder_ && holder_->IsOpen()) && holder_->GetOwnerId() == kChooserId) {
        CancelChooser(true);
        return true;
    }
    if (hasFocus() && !IsNoneRange(range_)) {
        SetRange(kRynNoneCellRange);
        return true;
    }
    return false;
}

void CRynSectionCtrl::SetTitle(const std::string& caption, bool isProtected, bool published,
                               const std::vector<std::string>& credits)
{
    CVrxTraceScope trace(kFileId, 21);
    caption_ = caption;
    captionProtected_ = isProtected;
    captionPublished_ = published;
    credits_ = credits;
    update();
}

// Queries ---------------------------------------------------------------------------------

uint16_t CRynSectionCtrl::GetSectionId() const {
    CVrxTraceScope trace(kFileId, 22);
    return section_ != nullptr ? section_->GetDescriptor().id : 0;
}

uint16_t CRynSectionCtrl::GetCursorTrack() const
{
    CVrxTraceScope trace(kFileId, 23);
    if (section_ == nullptr || cursor_.track < 0 || cursor_.track >= section_->GetTrackCount())
        return 0;
    return section_->GetTrackId(cursor_.track);
}

RynCellRange CRynSectionCtrl::OneCellRange(const RynCell& cell) const
{
    CVrxTraceScope trace(kFileId, 24);
    return section_ != nullptr ? section_->CellToRange(cell) : kRynNoneCellRange;
}

RynCellRange CRynSectionCtrl::GetSelection() const
{
    CVrxTraceScope trace(kFileId, 25);
    if (section_ == nullptr)
        return kRynNoneCellRange;
    // Without a range the cursor cell counts as the selection.
    return IsNoneRange(range_) ? OneCellRange(cursor_) : range_;
}

// With no range it returns false, with the cursor's bar in first and KEP_NONE in last. With a
// range it returns true, and last is KEP_NONE if the range stays inside one bar on only some of
// the tracks. Bars 4 to 6 give 4 and 6; part of the tracks in bar 4 gives 4 and KEP_NONE; all
// tracks in bar 4 give 4 and 4.
bool CRynSectionCtrl::GetSelectedBars(int& first, int& last) const
{
    CVrxTraceScope trace(kFileId, 26);
    if (IsNoneRange(range_) || section_ == nullptr) {
        first = cursor_.bar;
        last = KEP_NONE;
        return false;
    }
    const CRynTimeSigArray& timeline = section_->GetTimeline();
    first = timeline.FindBar(range_.firstPosition);
    // lastPosition lies just past the range, so without the minus one a range ending on a bar line
    // would take in the following bar.
    last = timeline.FindBar(range_.lastPosition - 1);
    const bool allTracks = range_.firstTrack <= 0 && range_.lastTrack >= section_->GetTrackCount() - 1;
    if (first == last && !allTracks)
        last = KEP_NONE;
    return true;
}

bool CRynSectionCtrl::HasFocusWithin() const
{
    CVrxTraceScope trace(kFileId, 27);
    const QWidget* focus = QApplication::focusWidget();
    // The chooser and the edit button are children of the grid, so the grid still counts as
    // focused when one of them has the focus.
    return focus != nullptr && (focus == this || isAncestorOf(focus));
}

uint16_t CRynSectionCtrl::GetTrackElement(uint16_t trackId, bool colour) const
{
    CVrxTraceScope trace(kFileId, 28);
    if (section_ == nullptr)
        return 0;
    const int track = section_->FindTrack(trackId);
    if (track < 0 || size_t(track) >= trackColors_.size())
        return 0;
    return colour ? trackColors_[size_t(track)] : trackBackgrounds_[size_t(track)];
}

int32_t CRynSectionCtrl::GetRowsTop() const
{
    CVrxTraceScope trace(kFileId, 29);
    if (drawer_.IsMultiLine() || drawer_.GetBarCount() == 0)
        return 0;
    return drawer_.GetBarRect(0, 0).top;
}

// Prefers the first bar that lies wholly in view, then the first that is partly in view, and falls
// back to bar 0. Without a section it returns KEP_NONE.
int CRynSectionCtrl::GetFirstVisibleBar() const
{
    CVrxTraceScope trace(kFileId, 30);
    if (section_ == nullptr)
        return KEP_NONE;
    // Bar rectangles are in content coordinates, so the view is shifted by the scroll position to
    // compare with them.
    const KepRect view = gridrect::Offset(ViewRect(), GetScrollX(), GetScrollY());
    int partly = KEP_NONE;
    for (int bar = 0; bar < drawer_.GetBarCount(); ++bar) {
        const KepRect rect = drawer_.GetBarRect(bar, 1);
        // The intersection equals the bar's rectangle only when no part of the bar is cut off.
        if (gridrect::Intersect(rect, view) == rect)
            return bar;
        if (partly == KEP_NONE && gridrect::Meets(rect, view))
            partly = bar;
    }
    return partly == KEP_NONE ? 0 : partly;
}

// Gives the tick in the middle of the view. This has an answer only for a single line that can
// scroll sideways, otherwise KEP_NONE. Left of the first bar it is 0, and from the end of the last
// bar on it is the section's length.
int32_t CRynSectionCtrl::GetCentreTick() const
{
    CVrxTraceScope trace(kFileId, 31);
    if (section_ == nullptr || drawer_.IsMultiLine() || RangeX() <= 0 || drawer_.GetBarCount() == 0)
        return KEP_NONE;
    const int32_t x = GetScrollX() + ViewRect().Width() / 2;
    const KepRect first = drawer_.GetBarRect(0, 1);
    const KepRect last = drawer_.GetBarRect(drawer_.GetBarCount() - 1, 1);
    if (x < first.left)
        return 0;
    if (x >= last.right)
        return section_->GetLength();
    // One pixel below the top edge, so that the point lies inside the bar and not on its border.
    return drawer_.TickAtPoint(x, first.top + 1);
}

void CRynSectionCtrl::ScrollToTick(int32_t tick)
{
    CVrxTraceScope trace(kFileId, 32);
    if (section_ == nullptr || drawer_.IsMultiLine() || RangeX() <= 0 || drawer_.GetBarCount() == 0)
        return;
    const int32_t x = drawer_.GetTickX(tick, drawer_.GetBarRect(0, 1).top + 1);
    if (x < 0)
        return;
    // A negative dx moves the view to the right. With scroll position 300, half a view of 200 and
    // the tick at 800, dx is -300; the view then starts at 600 and the tick is in its middle.
    ScrollBy(GetScrollX() + ViewRect().Width() / 2 - x, 0, false);
}

// Layout, painting and scrolling ----------------------------------------------------------

KepRect CRynSectionCtrl::ViewRect() const {
    CVrxTraceScope trace(kFileId, 33);
    return GetAvailableClientRect();
}

// Turns content coordinates, as drawer_ gives them, into view coordinates.
KepRect CRynSectionCtrl::ToView(const KepRect& rect) const
{
    CVrxTraceScope trace(kFileId, 34);
    return gridrect::Offset(rect, -GetScrollX(), -GetScrollY());
}

bool CRynSectionCtrl::IsCursorValid() const
{
    CVrxTraceScope trace(kFileId, 35);
    return section_ != nullptr && section_->IsCellValid(cursor_.track, cursor_.segment, cursor_.bar);
}

// Cells on tracks of kind 1 or 3 get the chooser in PlaceButtons; the others get the edit button.
bool CRynSectionCtrl::IsHarmonyCell(const RynCell& cell) const
{
    CVrxTraceScope trace(kFileId, 36);
    if (section_ == nullptr || cell.track < 0 || cell.track >= section_->GetTrackCount())
        return false;
    const CRynSegmentArray* array = section_->GetTrackArray(cell.track);
    return array != nullptr && (array->GetKind() == 1 || array->GetKind() == 3);
}

void CRynSectionCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 37);
    CKepScrollCtrl::OnSize();
    // UpdateLayout sets the scroll sizes, and a size change that arrives while the scroll bars are
    // being adjusted must not start another layout inside the first.
    if (IsUpdatingScrollBars())
        return;
    CancelTyping();
    CancelChooser(true);
    UpdateLayout();
    // While playing, UpdateLayout does not scroll to the cursor, so the bar being played is
    // brought into view here.
    if (playing_ && playBar_ != KEP_NONE)
        EnsureBarVisible(playBar_);
    update();
}

void CRynSectionCtrl::moveEvent(QMoveEvent* event)
{
    CVrxTraceScope trace(kFileId, 38);
    CKepScrollCtrl::moveEvent(event);
    // An open chord or scale list stays where the cell was: it closes, keeping what it chose.
    CancelChooser(true);
    update();
}

// Measures the section for the current size, then sets the scroll range and places the buttons. It
// must run after any change to the section, size, mode, colours or scheme. When not playing it may
// scroll to the cursor's bar, and ScrollBy then ends typing and closes an open list.
void CRynSectionCtrl::UpdateLayout()
{
    CVrxTraceScope trace(kFileId, 3);
    const int32_t widest = std::max(parentWidget() != nullptr ? parentWidget()->width() : 0, window()->width());
    // The width is even and at least 2: a window 1920 wide gives 1920 / 400 = 4, so 8 pixels.
    markerWidth_ = 2 * std::max(1, widest / 400);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the scroll bars is taken off whether they show or not, so their coming and going
    // does not change the line breaks.
    const int32_t boxWidth = std::max(0, width() - extent);
    const int32_t boxHeight = std::max(0, height() - extent);
    const int32_t margin = MulDiv(boxWidth, 5, 100);
    if (section_ != nullptr && boxWidth > 0 && boxHeight > 0) {
        // A one-pixel image is enough here, since the device context serves for measuring and
        // nothing painted on it is kept.
        QImage probe(1, 1, QImage::Format_RGB32);
        KepPainterDC dc(probe);
        drawer_.SetMinimumRowHeight(KepReadableTextHeight());
        drawer_.Layout(dc, CRynSectionDrawer::kScreen, section_, trackColors_, trackBackgrounds_, 0, 0, boxWidth,
                       boxHeight, margin, margin, singleLine_, forceWrap_, eighthsPerLine_, lineHeight_,
                       // The Track view's one line is a navigator: its bars, not the song's banner.
                       interactive_ && !singleLine_,
                       uint16_t(GeneralItem(kSchemeItem, 0)), Display(), nullptr);
    } else {
        drawer_.Reset();
    }
    const KepSize extentSize = drawer_.GetExtent();
    // One scroll step is half a row, and at least one pixel when there are no rows.
    const int32_t step = std::max<int32_t>(1, drawer_.GetRowHeight() / 2);
    SetScrollSizes(extentSize.cx, extentSize.cy, step, step);
    PlaceButtons();
    if (section_ != nullptr && !playing_ && IsCursorValid())
        EnsureBarVisible(cursor_.bar);
}

// Paints from back to front: ground, banner, bar headers, tracks, mismatch marks and finally the
// track labels. The ground is filled even without a section, so an empty grid leaves no old pixels
// behind.
void CRynSectionCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t offsetY)
{
    CVrxTraceScope trace(kFileId, 4);
    const CKepDisplaySettings* display = Display();
    // The background element's picture or colour, its picture laid from the content's origin
    // so that it scrolls with the bars.
    const CKepDisplayElement* ground = display->GetElement(kBackgroundElement);
    if (CKepApp* app = KepGetApp(); app != nullptr && ground != nullptr)
        app->DrawElementBackground(dc, -offsetX, -offsetY, rect, *ground, false);
    else if (ground != nullptr)
        KepPaintElementBackground(dc, rect, ground);
    else
        dc.FillSolidRect(rect, display->GetColor(kBackgroundElement));
    if (section_ == nullptr || !drawer_.HasSection())
        return;
    if (interactive_) {
        drawer_.SetIconProvider(Icons());
        drawer_.DrawBanner(dc, offsetX, offsetY, caption_, captionProtected_, captionPublished_, credits_);
    }
    int first = 0;
    int last = 0;
    // Only the bars that meet the rectangle being painted are drawn.
    if (drawer_.GetVisibleBars(rect, offsetX, offsetY, first, last)) {
        drawer_.DrawBarHeaders(dc, offsetX, offsetY, first, last, GeneralItem(208, 0) != 0,
                               OfferedSubstyles(*section_));
        const bool focused = !playing_ && HasFocusWithin();
        // The width of the button now showing goes to DrawTracks along with the cursor. It is 0
        // while playing, when the cursor and the range are left out as well.
        int32_t buttonWidth = 0;
        if (!playing_ && !editButton_->isHidden())
            buttonWidth = editButton_->width();
        else if (!playing_ && !chooser_->isHidden())
            buttonWidth = chooser_->width();
        const CKepDisplayElement* shading = display->GetElement(kShadingElement);
        drawer_.DrawTracks(dc, offsetX, offsetY, first, last, Formulas(true), Formulas(false),
                           uint16_t(GeneralItem(202, 0)), uint16_t(GeneralItem(203, 0)), uint32_t(GeneralItem(212, 0)),
                           shading != nullptr && shading->Is3D(), playing_ ? kRynNoneCell : cursor_,
                           playing_ ? kRynNoneCellRange : range_, focused, buttonWidth);
        drawer_.DrawMismatchMarks(dc, offsetX, offsetY);
    }
    drawer_.DrawTrackLabels(dc, rect, offsetX, offsetY);
}

void CRynSectionCtrl::PaintOverlay(KepDC& dc, const KepRect&, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 39);
    if (dragMode_ == 2 && lastDrawnTick_ != KEP_NONE) {
        // The boundary being dragged: a line over the tracks it moves on.
        const KepRect limits = drawer_.GetRangeRect(boundaryLimits_);
        // The tick's position is found on the first row of the permitted range and then moved into
        // view coordinates. The frame is three pixels wide around it: x = 100 covers 99 to 102.
        const int32_t x = drawer_.GetTickX(lastDrawnTick_, limits.top) - scrollX;
        if (x >= 0 && !gridrect::IsEmpty(limits))
            dc.DrawFocusRect({x - 1, limits.top + 1 - scrollY, x + 2, limits.bottom - scrollY});
    }
    if (typing_.empty() || !IsCursorValid())
        return;
    // The name being typed, in a box over the cursor cell, cut at the cell's edges.
    KepRect cell = gridrect::Offset(drawer_.GetSegmentCellRect(cursor_), -scrollX, -scrollY);
    cell.top += 1;
    // The saved state is restored at the end, so the clipping, font and text settings made here do
    // not reach later drawing.
    const int level = dc.SaveDC();
    dc.IntersectClipRect(cell);
    dc.FillSolidRect(cell, 0xFFFFFF);
    dc.FrameRect(cell, KepBrush {BS_SOLID, 0x000000});
    KepLogFont font;
    // The letters take 70 percent of the row height: 14 for a row of 20.
    font.height = std::max<int32_t>(1, MulDiv(drawer_.GetRowHeight(), 70, 100));
    dc.SelectFont(font);
    dc.SetTextColor(0x000000);
    dc.SetBkMode(TRANSPARENT);
    KepRect text = drawer_.GetCellTextRect(cell);
    // The added bar stands for the text caret and is not part of typing_. DT_NOPREFIX makes an
    // ampersand show as typed.
    dc.DrawText(typing_ + "|", text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.RestoreDC(level);
}

// The user cannot scroll during playback, but calls from the program still can. When not playing,
// each call also ends typing, closes the list and moves the buttons along with their cell.
bool CRynSectionCtrl::ScrollBy(int32_t dx, int32_t dy, bool fromUser)
{
    CVrxTraceScope trace(kFileId, 40);
    if (playing_ && fromUser)
        return false;
    const bool moved = CKepScrollCtrl::ScrollBy(dx, dy, fromUser);
    if (!playing_) {
        CancelTyping();
        CancelChooser(true);
        PlaceButtons();
    }
    // Only sideways scrolling by the user is reported. ScrollToTick passes false, so an owner that
    // answers this code by scrolling another grid gets no notification back from it.
    if (fromUser && dx != 0)
        Notify(RYN_SCN_HSCROLL);
    update();
    return moved;
}

// Scrolls just far enough to bring a bar into view, plus two steps of space. It does nothing for a
// bar outside the layout.
void CRynSectionCtrl::EnsureBarVisible(int bar)
{
    CVrxTraceScope trace(kFileId, 41);
    if (section_ == nullptr || bar < 0 || bar >= drawer_.GetBarCount())
        return;
    // The whole content already fits, so there is nothing to scroll.
    if (RangeX() <= 0 && PageY() <= 0 && drawer_.GetExtent().cy <= ViewRect().Height())
        return;
    const KepRect view = ViewRect();
    const KepRect rect = ToView(drawer_.GetBarRect(bar, 2));
    const int32_t stepX = std::max<int32_t>(1, drawer_.GetRowHeight() / 2);
    const int32_t stepY = stepX;
    const int32_t rowHeight = drawer_.GetRowHeight();
    int32_t dx = 0;
    int32_t dy = 0;
    // With a row height of 20 a step is 10. A bar 100 pixels left of the view gives dx = 120 and
    // ends up 20 pixels inside it.
    if (rect.left < view.left) {
        dx = (view.left - rect.left) + 2 * stepX;
        // A bar near the start of a line: scrolling only just onto it would cut through the
        // track names left of the line's first bar or leave them just out of view, so when the
        // bar fits in the view with the start of the line, the view goes back to its left edge.
        const int32_t lineStart = drawer_.GetBarRect(0, 2).left;
        // Taken in content coordinates, because it is compared with the view as it would be at
        // scroll position 0.
        const int32_t barRight = drawer_.GetBarRect(bar, 2).right;
        if (GetScrollX() - dx + view.left < lineStart || barRight <= view.right - 2 * stepX)
            dx = GetScrollX();
    } else if (rect.right > view.right)
        dx = (view.right - rect.right) - 2 * stepX;
    // At the bottom a full row is kept free besides the two steps. With the view ending at 400,
    // rows of 20 and the bar ending at 430, dy is 400 - 20 - 430 - 20 = -70, so the bar ends at
    // 360.
    if (rect.top < view.top)
        dy = (view.top - rect.top) + 2 * stepY;
    else if (rect.bottom > view.bottom - rowHeight)
        dy = (view.bottom - rowHeight - rect.bottom) - 2 * stepY;
    if (dx != 0 || dy != 0)
        ScrollBy(dx, dy, false);
}

void CRynSectionCtrl::EnsureCursorVisible()
{
    CVrxTraceScope trace(kFileId, 42);
    if (section_ != nullptr)
        EnsureBarVisible(cursor_.bar);
}

// Shows at most one of the two buttons, in the cursor cell, and hides the other. Neither shows
// while playing, typing, with a range selected or in a protected section. Whatever moves the cell
// or changes one of these conditions must call this again.
void CRynSectionCtrl::PlaceButtons()
{
    CVrxTraceScope trace(kFileId, 43);
    bool showChooser = false;
    bool showEdit = false;
    if (section_ != nullptr && IsCursorValid() && !playing_ && chooserEnabled_ && IsNoneRange(range_) && !protected_
        && typing_.empty()) {
        const KepRect cell = ToView(drawer_.GetSegmentCellRect(cursor_));
        const int32_t b = chooser_->GetButtonWidth(drawer_.GetRowHeight());
        if (IsHarmonyCell(cursor_)) {
            // The cell must be wider than two buttons, so that its text keeps at least as much
            // room as the button takes. A button 18 wide needs a cell of 37 or more.
            if (window()->isEnabled() && cell.Width() > 2 * b) {
                chooser_->setGeometry(cell.right - b + 1, cell.top + 1, b - 1, std::max(0, cell.Height() - 1));
                showChooser = true;
            }
        } else {
            // The edit button is as wide as the cell is high and sits at its right edge, whatever
            // the cell's width.
            const int32_t side = cell.Height();
            editButton_->setGeometry(cell.right - side, cell.top + 1, side, std::max(0, cell.Height() - 1));
            showEdit = true;
        }
    }
    // A button that stays is only moved: hidden, even for a moment, it would pass its focus on
    // to the next control of the window. One that goes hands the focus back to the grid.
    for (auto [button, show] : {std::pair<QWidget*, bool> {chooser_, showChooser}, {editButton_, showEdit}}) {
        if (show) {
            button->show();
            button->update();
        } else if (!button->isHidden()) {
            if (button->hasFocus())
                setFocus(Qt::OtherFocusReason);
            button->hide();
        }
    }
}

// The range is not used: the whole view is marked for painting, and Qt joins several such requests
// into one paint event. The tile cache stays as it is, so changes to what the tiles show need
// RepaintAll.
void CRynSectionCtrl::InvalidateRange(const RynCellRange&) {
    CVrxTraceScope trace(kFileId, 44);
    update();
}

void CRynSectionCtrl::InvalidateCellRange(const RynCellRange&) {
    CVrxTraceScope trace(kFileId, 45);
    update();
}

void CRynSectionCtrl::Repaint() {
    CVrxTraceScope trace(kFileId, 46);
    update();
}

void CRynSectionCtrl::RepaintAll()
{
    CVrxTraceScope trace(kFileId, 47);
    // Tiles hold content that is already painted; without dropping them, old pictures could be
    // shown again.
    ClearTileCache();
    update();
}

void CRynSectionCtrl::RepaintBars() {
    CVrxTraceScope trace(kFileId, 48);
    RepaintAll();
}

// The tiles go in any case, but a repaint is asked for only when the section has bars with factor
// changes.
void CRynSectionCtrl::RepaintFactorBars()
{
    CVrxTraceScope trace(kFileId, 49);
    ClearTileCache();
    if (section_ != nullptr && section_->GetBarArray().HasFactorChanges(true, true))
        update();
}

void CRynSectionCtrl::OnColorsChanged()
{
    CVrxTraceScope trace(kFileId, 50);
    ClearTileCache();
    const CKepDisplaySettings* display = Display();
    const CKepDisplayElement* element = display->GetElement(kMarkerElement);
    // The element's 3D setting decides whether the marker is drawn with darker edges.
    marker_->SetMarkerColor(display->GetColor(kMarkerElement), element != nullptr && element->Is3D());
    // The drawer receives the display settings in its layout, so a repaint alone would not hand it
    // the new ones.
    UpdateLayout();
    update();
}

void CRynSectionCtrl::OnSchemeChanged()
{
    CVrxTraceScope trace(kFileId, 51);
    ClearTileCache();
    // A grid on a dialog's page keeps the buttons it was made with, as the dialog's own controls do.
    if (qobject_cast<const QDialog*>(window()) == nullptr) {
        const uint16_t scheme = uint16_t(GeneralItem(kSchemeItem, 0));
        chooser_->SetColorScheme(scheme);
        editButton_->SetColorScheme(scheme);
    }
    // The layout passes the scheme number to the drawer, so the bars take on the new scheme even
    // where the buttons keep theirs.
    UpdateLayout();
    update();
    editButton_->update();
}
