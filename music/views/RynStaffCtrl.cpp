/*
 * Lays out one section of a song as staff notation, paints it, and keeps a cursor cell, a
 * selection and a play marker in step with it. SetSection stores the section and its colours,
 * Relayout has the drawer arrange them for the current page, and PaintContent draws from that
 * result. The drawer answers in layout coordinates, so code that needs client positions subtracts
 * the scroll offsets. Cells name parts by index while the drawer numbers lines, and LineToTrack
 * and TrackToLine convert between the two through track ids. Cell lookups, scrolling and the
 * marker need a finished layout, and several methods return early without one.
 */
#include "music/views/RynStaffCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepConfigManager.h"
#include "music/app/RynApp.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynPlayMarker.h"
#include "music/notation/RynStaffSettings.h"
#include "music/notation/RynStaffTrack.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/song/RynSection.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/staff/RynStaffDC.h"
#include "music/staff/RynStaffFollow.h"
#include "music/staff/RynStaffGraphics.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepRestingTip.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/KepReadableText.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 3160;
// The ceiling for enlarged staves only: a song whose own stave size is already above it keeps that
// size in ReadableSettings.
constexpr int32_t kMaxShownStaveSize = 400;
constexpr uint16_t kBackgroundElement = 213;
constexpr uint16_t kMarkerElement = 219;
constexpr int kSelectionTint = 75; // percent of the way from the track colour to the background
constexpr int kBlackKeysItem = 202;
constexpr int kSmoothSymbolsItem = 215;

// The fallback also covers the time when there is no application object.
int32_t GeneralItem(int item, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(item, fallback) : fallback;
}

// The settings every layout falls back on when the song has none.
const CRynStaffSettings& DefaultStaffSettings()
{
    CVrxTraceScope trace(kFileId, 5);
    // Built once on first use and never freed, so the returned reference stays valid for the life
    // of the process.
    static CRynStaffSettings* settings = [] {
        auto* s = new CRynStaffSettings;
        s->SetDefaults();
        return s;
    }();
    return *settings;
}
} // namespace

// The marker has to exist before RefreshColors runs at the end, because that method uses marker_
// without a null test. No section is set yet, so no layout happens here.
CRynStaffCtrl::CRynStaffCtrl(QWidget* parent)
    : CKepScrollCtrl(true, parent)
{
    CVrxTraceScope trace(kFileId, 6);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background of such a widget, so PaintContent has to cover the whole
    // update rectangle, even with no section.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    marker_ = new CRynPlayMarker(this);
    marker_->Create(this, kMarkerId);
    // The banner icons name themselves half a second after the pointer rests on them, for five
    // seconds, in the small interface font.
    new KepRestingTip(
        this, [this](const QPoint& at) { return QString::fromStdString(Cp1252ToUtf8(GetTipText(at))); },
        [] { return VrxGetAppFont(false, false); }, 500, 500, 5000);
    RefreshColors();
}

// Defined here rather than in the header because the unique_ptr members point to types the header
// only declares, and deleting them needs the full definitions.
CRynStaffCtrl::~CRynStaffCtrl() = default;

// The style argument is ignored and the result is always true. Qt hides a widget when setParent is
// called, so show() has to come after it.
bool CRynStaffCtrl::Create(uint32_t, const KepRect& rect, QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 7);
    setParent(parent);
    KepSetControlId(this, id);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    show();
    return true;
}

// Only the pointer is kept, so the settings must outlive their use here. Null makes Display() fall
// back to the application's settings.
void CRynStaffCtrl::SetDisplaySettings(const CKepDisplaySettings* display)
{
    CVrxTraceScope trace(kFileId, 8);
    display_ = display;
    RefreshColors();
}

// Tries the settings given to this control, then the application's store, then a private set built
// on first need. The last step means the result is not null, even before the application has any
// settings.
const CKepDisplaySettings* CRynStaffCtrl::Display() const
{
    CVrxTraceScope trace(kFileId, 9);
    if (display_ != nullptr) return display_;
    if (CKepApp* app = KepGetApp())
        if (const CKepConfigManager* store = app->GetSettingsStore())
            if (const CKepDisplaySettings* display = store->GetDisplaySettings()) return display;
    if (!ownDisplay_) {
        auto* self = const_cast<CRynStaffCtrl*>(this);
        self->ownDisplay_ = std::make_unique<CRynDisplaySettings>();
        self->ownDisplay_->Init(0, 0);
    }
    return ownDisplay_.get();
}

void CRynStaffCtrl::Notify(uint16_t code) {
    CVrxTraceScope trace(kFileId, 10);
    KepPostNotify(this, code);
}

// Both lists need exactly one entry per part, since they are indexed by part. The checks come
// before any member changes, so a rejected call leaves the previous section in place. The section
// itself is not copied and must stay alive until it is replaced or ClearSection is called.
void CRynStaffCtrl::SetSection(const CRynSection* section, const std::vector<uint16_t>& colours,
                               const std::vector<uint16_t>& shades, bool isProtected, bool reset)
{
    CVrxTraceScope trace(kFileId, 1);
    if (section == nullptr) {
        AssertFail(293);
        return;
    }
    const size_t parts = size_t(section->GetParts().GetCount());
    if (colours.size() != parts) {
        AssertFail(297);
        return;
    }
    if (shades.size() != parts) {
        AssertFail(298);
        return;
    }
    section_ = section;
    colours_ = colours;
    shades_ = shades;
    protected_ = isProtected;
    // The layout comes first: with reset set, ValidateCurrentCell scrolls to the top left, which
    // has to override the scrolling Relayout does towards the old cursor.
    Relayout(true);
    ValidateCurrentCell(reset);
    update();
}

// The cursor goes back to none, so the next SetSection puts it on the first cell even when no
// reset is asked for.
void CRynStaffCtrl::ClearSection()
{
    CVrxTraceScope trace(kFileId, 11);
    section_ = nullptr;
    drawer_.Reset(true);
    cursor_ = StaffCell {};
    selection_ = StaffRange {};
    update();
}

void CRynStaffCtrl::SetTitle(const std::string& caption, bool published, const std::vector<std::string>& credits)
{
    CVrxTraceScope trace(kFileId, 12);
    caption_ = caption;
    published_ = published;
    credits_ = credits;
    update();
}

uint16_t CRynStaffCtrl::GetSectionId() const {
    CVrxTraceScope trace(kFileId, 13);
    return section_ != nullptr ? section_->GetDescriptor().id : 0;
}

// With no marked range the cursor cell is returned as a range of one cell, so callers need no
// separate case. HasSelectionRange tells the two apart.
StaffRange CRynStaffCtrl::GetSelection() const
{
    CVrxTraceScope trace(kFileId, 14);
    if (section_ == nullptr) return {};
    if (!selection_.IsNone()) return selection_;
    return {cursor_.bar, cursor_.track, cursor_.bar, cursor_.track};
}

// Returns true only for a marked range. A single bar counts as a span only if it covers all the
// parts: with five parts, bar 3 on tracks 1 to 2 gives first 3 and last none, while the same bar
// on tracks 0 to 4 gives 3 and 3.
bool CRynStaffCtrl::GetBarSpan(int& first, int& last) const
{
    CVrxTraceScope trace(kFileId, 15);
    if (!selection_.IsNone()) {
        first = selection_.firstBar;
        last = selection_.lastBar;
        const bool allTracks = selection_.firstTrack <= 0 && section_ != nullptr &&
                               selection_.lastTrack >= section_->GetParts().GetCount() - 1;
        if (first == last && !allTracks) last = KEP_NONE;
        return true;
    }
    first = cursor_.bar;
    last = KEP_NONE;
    return false;
}

// 0 means no part, which is also the answer when the cursor stands for a whole bar column (track
// -1).
uint16_t CRynStaffCtrl::GetCurrentTrackId() const
{
    CVrxTraceScope trace(kFileId, 16);
    if (section_ == nullptr || cursor_.track < 0 || cursor_.track >= section_->GetParts().GetCount()) return 0;
    return section_->GetParts().GetAt(cursor_.track)->trackId;
}

// Three outcomes: a part index, -1 for the line whose track id is 0, or KEP_NONE when the line is
// out of range or its id is not among the section's parts.
int CRynStaffCtrl::LineToTrack(int line) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (section_ == nullptr || line < 0 || line >= drawer_.GetTrackCount()) return KEP_NONE;
    const uint16_t id = drawer_.GetTrackId(line);
    if (id == 0) return -1;
    const int index = section_->GetParts().Find(id);
    return index >= 0 ? index : KEP_NONE;
}

int CRynStaffCtrl::TrackToLine(int track) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (section_ == nullptr) return KEP_NONE;
    // The whole column is represented by the line with id 0. If the layout has no such line, the
    // top line stands in, so a column cursor still has a position.
    if (track == -1) {
        const int line = drawer_.FindTrack(0);
        return line != INT32_MIN ? line : (drawer_.GetTrackCount() > 0 ? 0 : KEP_NONE);
    }
    if (track < 0 || track >= section_->GetParts().GetCount()) return KEP_NONE;
    const int line = drawer_.FindTrack(section_->GetParts().GetAt(track)->trackId);
    return line != INT32_MIN ? line : KEP_NONE;
}

KepRect CRynStaffCtrl::PageRect() const {
    CVrxTraceScope trace(kFileId, 19);
    return GetAvailableClientRect();
}

// The side margin is taken off the height twice, and multi-line layouts use 85 percent of the
// rest. A page of 1000 by 800 has margin 50, leaving 700 and then 595. The drawer's answer is
// divided by the readable scale because layout multiplies by it again: 120 at scale 150 becomes
// 80. The result stays within 25 to 140.
int32_t CRynStaffCtrl::GetFitStaveSize() const
{
    CVrxTraceScope trace(kFileId, 20);
    const KepRect page = PageRect();
    const int32_t margin = MulDiv(page.Width(), 5, 100);
    const bool multi = staffSettings_ != nullptr ? staffSettings_->m_multiLine : true;
    const int32_t partGap = staffSettings_ != nullptr ? staffSettings_->m_partGap : 100;
    const int32_t usable = MulDiv(page.Height() - 2 * margin, multi ? 85 : 100, 100);
    // The size that fills the height as the staves are shown.
    return std::clamp<int32_t>(MulDiv(drawer_.FitStaveSize(usable, partGap), 100, ReadableScale(page)), 25, 140);
}

std::string CRynStaffCtrl::GetLayoutStatusText() const
{
    CVrxTraceScope trace(kFileId, 21);
    std::string format = KepLoadString(10372);
    // A loaded text has to take two int values in this order, ignored events first and octaved
    // events second. Results longer than the buffer are cut off.
    if (format.empty()) format = "%d ignored events, %d octaved events";
    char text[160];
    std::snprintf(text, sizeof text, format.c_str(), int(drawer_.GetEventCount(true)),
                  int(drawer_.GetEventCount(false)));
    return text;
}

int32_t CRynStaffCtrl::ReadableScale(const KepRect& page)
{
    CVrxTraceScope trace(kFileId, 44);
    // Staves fitted to a small window would shrink below the interface text on a scaled
    // screen: at the standard size a staff space keeps two thirds of the text's height, and
    // the view scrolls.
    const int32_t readable = std::max(1, KepReadableTextHeight() * 2 / 3);
    int32_t scale = 100;
    // Tries sizes in steps of 5 until the staff space is tall enough or the ceiling is reached.
    // With a text height of 18 the goal is 12; if size 145 gives 11 and size 150 gives 12, the
    // scale is 150.
    while (scale < kMaxShownStaveSize && CRynStaffGraphics::StaffSpaceFor(scale, page.Width(), page.Height(), 0) < readable)
        scale += 5;
    return scale;
}

// The reference is either to the source settings or to shownSettings_, which the next call may
// overwrite, so it should not be kept beyond the current layout.
const CRynStaffSettings& CRynStaffCtrl::ReadableSettings(const KepRect& page)
{
    CVrxTraceScope trace(kFileId, 22);
    const CRynStaffSettings& settings = staffSettings_ != nullptr ? *staffSettings_ : DefaultStaffSettings();
    // Every chosen size is shown by the same scale, so each zoom step still changes the staves.
    const int32_t scale = ReadableScale(page);
    // At scale 150 a size of 100 becomes 150, and 300 would become 450 but stops at 400. A size of
    // 450 has itself as its limit and stays 450, so enlarging never makes staves smaller than
    // chosen.
    const int32_t size = std::min(MulDiv(settings.m_staveSize, scale, 100),
                                  std::max(kMaxShownStaveSize, settings.m_staveSize));
    if (size == settings.m_staveSize)
        return settings;
    if (!shownSettings_)
        shownSettings_ = std::make_unique<CRynStaffSettings>();
    // The copy comes before the new size, which it would otherwise overwrite. The song's own
    // settings are never changed.
    shownSettings_->CopyFrom(settings, true);
    shownSettings_->m_staveSize = size;
    return *shownSettings_;
}

// A full pass lays out the song from the section. The short pass only arranges the systems again,
// and is used when the page, colours or arrangement changed. Both read the current page size and
// then restore the scroll position, so this can be called at any time, also with no section.
void CRynStaffCtrl::Relayout(bool full)
{
    CVrxTraceScope trace(kFileId, 2);
    const QWidget* top = window();
    const QWidget* parent = parentWidget();
    const int32_t widest = std::max(top != nullptr ? top->width() : 0, parent != nullptr ? parent->width() : 0);
    // The width is always even, so UpdateMarker can put half of it on each side of the play
    // position. A window 1920 wide gives 1920 / 400 = 4 and a marker 8 wide.
    markerWidth_ = 2 * std::max<int32_t>(1, widest / 400);
    const KepRect page = PageRect();
    const int32_t margin = MulDiv(page.Width(), 5, 100);
    // 0.15 percent of width plus height: a page of 1200 by 800 gives a cursor frame 3 lines thick.
    frameThickness_ = MulDiv(page.Width() + page.Height(), 1500, 1000000);
    if (section_ == nullptr) {
        drawer_.Reset(true);
        update();
        return;
    }
    const CRynStaffSettings& settings = ReadableSettings(page);
    // Layout needs a drawing context but runs outside painting, so a one-pixel bitmap supplies
    // one.
    KepBitmap probe(1, 1);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(probe);
    // The short pass works on a song the drawer already holds, so a drawer without one gets the
    // full pass whatever the caller asked for.
    if (full || !drawer_.HasSong()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        drawer_.LayoutSong(*dc, 0, *section_, KEP_NONE, KEP_NONE, colours_, 0, 0, page.Width(), page.Height(), margin,
                           margin, settings, settings, uint16_t(GeneralItem(kBlackKeysItem, 0)), Display(), nullptr);
        // Qt stacks override cursors, so each set needs exactly one restore.
        QApplication::restoreOverrideCursor();
    } else {
        drawer_.LayoutSystems(*dc, colours_, 0, 0, page.Width(), page.Height(), margin, margin,
                              &section_->GetParts(), settings, settings.m_trackColor, Display(), nullptr);
    }
    // A new layout can move a part to another line, so the marker's line is looked up again before
    // it is used for scrolling below.
    FindMarkerLine();
    // Read before the scroll sizes change and applied again afterwards, so a relayout keeps the
    // reader's place unless the play bar or cursor then has to be brought into view.
    const int32_t oldX = GetScrollX();
    const int32_t oldY = GetScrollY();
    const KepSize size = drawer_.GetLayoutSize();
    const int32_t step = std::max<int32_t>(1, 2 * drawer_.GetStaffSpace());
    SetScrollSizes(size.cx, size.cy, step, step);
    ScrollTo(oldX, oldY);
    if (playing_ && playBar_ >= 0 && playBar_ < section_->GetBarCount())
        EnsureVisible(markerLine_, playBar_);
    else if (!playing_ && cursor_.bar >= 0)
        ScrollToCurrentCell();
    update();
}

void CRynStaffCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 23);
    CKepScrollCtrl::OnSize();
    // PaintContent hands this bitmap and its size to the magnifier, so it has to follow the
    // widget's size. The minimum of 1 avoids an empty bitmap while the widget has no area.
    work_.Create(std::max(width(), 1), std::max(height(), 1));
    // Relayout sets the scroll sizes, which can show or hide scroll bars and so resize the view
    // again. The first test stops that from starting another layout inside the running one.
    if (!IsUpdatingScrollBars() && section_ != nullptr && drawer_.HasSong()) Relayout(false);
}

void CRynStaffCtrl::moveEvent(QMoveEvent* event)
{
    CVrxTraceScope trace(kFileId, 45);
    CKepScrollCtrl::moveEvent(event);
    update();
}

// Does the least work that leaves a usable layout, and none if one is already there.
void CRynStaffCtrl::EnsureLayout()
{
    CVrxTraceScope trace(kFileId, 24);
    if (section_ != nullptr) {
        if (!drawer_.HasSong())
            Relayout(true);
        else if (!drawer_.IsLaidOut())
            Relayout(false);
    }
    update();
}

void CRynStaffCtrl::RefreshColors()
{
    CVrxTraceScope trace(kFileId, 25);
    const CKepDisplaySettings* display = Display();
    const CKepDisplayElement* element = display != nullptr ? display->GetElement(kMarkerElement) : nullptr;
    marker_->SetMarkerColor(display != nullptr ? display->GetColor(kMarkerElement) : 0xFF0000,
                            element != nullptr && element->Is3D());
    ClearTileCache();
    // Colours and display settings are passed into the layout, so new ones need the systems pass
    // and not just a repaint.
    if (section_ != nullptr) Relayout(false);
    update();
}

void CRynStaffCtrl::RefreshTiles()
{
    CVrxTraceScope trace(kFileId, 26);
    ClearTileCache();
    update();
}

// Repaints only the two icon areas. Their rectangles are in layout coordinates and are shifted by
// the scroll position for update().
void CRynStaffCtrl::RefreshBannerIcons()
{
    CVrxTraceScope trace(kFileId, 27);
    ClearTileCache();
    if (section_ == nullptr || !drawer_.IsLaidOut()) return;
    for (const bool right : {false, true}) {
        const KepRect r = drawer_.GetBannerIconRect(right);
        if (r.Width() > 0 && r.Height() > 0)
            update(r.left - GetScrollX(), r.top - GetScrollY(), r.Width(), r.Height());
    }
}

void CRynStaffCtrl::RefreshAll()
{
    CVrxTraceScope trace(kFileId, 28);
    ClearTileCache();
    Relayout(true);
}

void CRynStaffCtrl::RefreshLayout() {
    CVrxTraceScope trace(kFileId, 29);
    Relayout(true);
}

void CRynStaffCtrl::RefreshArrangement()
{
    CVrxTraceScope trace(kFileId, 30);
    ClearTileCache();
    Relayout(false);
}

// The play position is dropped before the layout, because Relayout would otherwise scroll to the
// old bar if a song is playing. playing_ itself is left alone.
void CRynStaffCtrl::ResetPlayAndLayout()
{
    CVrxTraceScope trace(kFileId, 31);
    ClearTileCache();
    playBar_ = KEP_NONE;
    playTick_ = KEP_NONE;
    marker_->MoveMarker({});
    Relayout(true);
}

void CRynStaffCtrl::ResetPlayAndArrangement()
{
    CVrxTraceScope trace(kFileId, 32);
    ClearTileCache();
    playBar_ = KEP_NONE;
    playTick_ = KEP_NONE;
    marker_->MoveMarker({});
    if (section_ != nullptr) Relayout(false);
    update();
}

// Keeps the cursor on the same part when parts are added, removed or reordered, by looking up the
// remembered track id. If part 2 moves to index 3, the cursor follows. If its part is gone, the
// index is kept but limited to the last part, so index 5 with two parts left becomes 1. The
// selection is always dropped, since its indexes may no longer name the same parts.
void CRynStaffCtrl::ValidateCurrentCell(bool reset)
{
    CVrxTraceScope trace(kFileId, 33);
    if (section_ == nullptr) return;
    StaffCell cell = cursor_;
    const int parts = section_->GetParts().GetCount();
    // A whole-column cursor (track -1) also lands here and becomes the first cell.
    if (reset || cell.track < 0 || cell.bar < 0) {
        cell = {0, 0};
        if (reset) ScrollTo(0, 0);
    } else {
        const int index = section_->GetParts().Find(cursorTrackId_);
        if (index >= 0)
            cell.track = index;
        else if (cell.track > parts - 1)
            cell.track = parts - 1;
        cell.bar = std::min(cell.bar, section_->GetBarCount() - 1);
    }
    cursor_ = cell;
    cursorTrackId_ = GetCurrentTrackId();
    selection_ = StaffRange {};
}

// An empty rectangle means the cell cannot be placed: no layout, a bar out of range, or a part
// without a line.
KepRect CRynStaffCtrl::ClientCellRect(const StaffCell& cell) const
{
    CVrxTraceScope trace(kFileId, 34);
    if (section_ == nullptr || !drawer_.IsLaidOut() || cell.bar < 0 || cell.bar >= section_->GetBarCount()) return {};
    const int line = TrackToLine(cell.track);
    if (line == KEP_NONE) return {};
    KepRect rect = drawer_.GetCellRect(line, cell.bar);
    // A whole-column cell takes its left and right from the line found for it but its top and
    // bottom from the full bar.
    if (cell.track == -1) {
        const KepRect bar = drawer_.GetBarRect(cell.bar);
        rect.top = bar.top;
        rect.bottom = bar.bottom;
    }
    return {rect.left - GetScrollX(), rect.top - GetScrollY(), rect.right - GetScrollX(), rect.bottom - GetScrollY()};
}

// Scrolls only as far as needed to show a bar, or a cell of it when a line is given. Rectangles
// are widened by two staff spaces on each side so that the target does not touch the edge.
void CRynStaffCtrl::EnsureVisible(int line, int bar)
{
    CVrxTraceScope trace(kFileId, 35);
    if (section_ == nullptr || !drawer_.IsLaidOut() || bar < 0 || bar >= section_->GetBarCount()) return;
    if (drawer_.GetSystemCount() == 0) return;
    const int32_t u = drawer_.GetStaffSpace();
    const KepRect client = PageRect();
    KepRect b = drawer_.GetBarRect(bar);
    b = {b.left - GetScrollX() - 2 * u, b.top - GetScrollY() - 2 * u, b.right - GetScrollX() + 2 * u,
         b.bottom - GetScrollY() + 2 * u};
    KepRect target = b;
    if (line != KEP_NONE && line >= 0 && line < drawer_.GetTrackCount()) {
        KepRect c = drawer_.GetCellRect(line, bar);
        c = {c.left - GetScrollX() - 2 * u, c.top - GetScrollY() - 2 * u, c.right - GetScrollX() + 2 * u,
             c.bottom - GetScrollY() + 2 * u};
        // A cell already in full view causes no scrolling, even if other parts of its bar are cut
        // off.
        if (c.left >= client.left && c.right <= client.right && c.top >= client.top && c.bottom <= client.bottom)
            return;
        // The whole bar is preferred when it fits the page with room to spare. Otherwise only the
        // cell is aimed at, because a tall bar could not be shown completely.
        target = b.Height() + 4 * u < client.Height() ? b : c;
    }
    // Scrolls a little past the edge so the next small move needs no scrolling. With a staff space
    // of 8 the extra is 32: a target starting at -50 on a page starting at 0 moves right by 82.
    const int32_t step = 2 * std::max<int32_t>(1, 2 * u);
    int32_t dx = 0, dy = 0;
    // ScrollBy moves the notation: right and down for positive values.
    if (target.left < client.left)
        dx = client.left - target.left + step;
    else if (target.right > client.right)
        dx = client.right - target.right - step;
    if (target.top < client.top)
        dy = client.top - target.top + step;
    else if (target.bottom > client.bottom)
        dy = client.bottom - target.bottom - step;
    // The last argument marks this as the control's own scrolling; the user's is held back during
    // playback.
    if (dx != 0 || dy != 0) ScrollBy(dx, dy, false);
}

void CRynStaffCtrl::ScrollToCurrentCell()
{
    CVrxTraceScope trace(kFileId, 36);
    if (section_ == nullptr) return;
    const int line = TrackToLine(cursor_.track);
    if (line != KEP_NONE) EnsureVisible(line, cursor_.bar);
}

// The layout is made sure of first, as moving the cursor needs it. The play bar is read for state
// 2 before it is cleared, and the marker's line is looked up only after the new track id is set.
void CRynStaffCtrl::SetPlayState(int state, uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 37);
    EnsureLayout();
    if (state == 2 && playBar_ >= 0 && section_ != nullptr) {
        SetCurrentCell({cursor_.track, playBar_}, false, true);
        selection_ = StaffRange {};
    } else {
        // Starting playback or going idle keeps the cursor if it is still valid, but drops the
        // selection.
        ValidateCurrentCell(false);
    }
    playBar_ = KEP_NONE;
    playTick_ = KEP_NONE;
    marker_->MoveMarker({});
    playing_ = state == 1;
    markerTrackId_ = playing_ ? trackId : 0;
    FindMarkerLine();
    // Tiles are cached only during playback, when following the song scrolls the view again and
    // again.
    SetTileCache(playing_, playing_ ? 4 : 0);
    if (!playing_) ScrollToCurrentCell();
    update();
}

// KEP_NONE stands for no single part, and UpdateMarker then asks for a staff rectangle without
// naming a line.
void CRynStaffCtrl::FindMarkerLine()
{
    CVrxTraceScope trace(kFileId, 38);
    const int line = markerTrackId_ != 0 ? drawer_.FindTrack(markerTrackId_) : INT32_MIN;
    markerLine_ = line != INT32_MIN ? line : KEP_NONE;
}

void CRynStaffCtrl::SetPlayPosition(int bar, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 39);
    if (section_ == nullptr || !drawer_.IsLaidOut()) return;
    // A staff that shows no part has no bar to mark.
    if (drawer_.GetSystemCount() == 0) {
        marker_->MoveMarker({});
        return;
    }
    // A position past the last bar hides the marker and forgets the play position.
    if (bar >= section_->GetBarCount()) {
        playBar_ = KEP_NONE;
        playTick_ = KEP_NONE;
        marker_->MoveMarker({});
        return;
    }
    // Positions before the start count as the start. The view then jumps to bar 0 directly instead
    // of using the follow rules.
    if (bar < 0 || (bar == 0 && tick == 0)) {
        if (playBar_ == 0 && playTick_ == 0) return;
        playBar_ = 0;
        playTick_ = 0;
        EnsureVisible(markerLine_, 0);
    } else {
        if (bar == playBar_ && tick == playTick_) return;
        // Has to run before playBar_ and playTick_ are replaced, because it reads the old values
        // to tell whether this is the first position.
        const KepPoint delta = GetFollowScroll(bar, tick);
        playBar_ = bar;
        playTick_ = tick;
        if ((delta.x != 0 || delta.y != 0) && ScrollBy(delta.x, delta.y, false)) update();
    }
    // The marker is placed in client coordinates, so this comes after any scrolling.
    UpdateMarker();
}

int CRynStaffCtrl::MagnifyFactor(int32_t staffSpace)
{
    CVrxTraceScope trace(kFileId, 40);
    // "Smooth Staff Symbols": symbols of small staves are drawn larger and averaged down.
    CKepApp* app = KepGetApp();
    const bool smooth = app != nullptr && app->GetGeneralItem(kSmoothSymbolsItem, 0) != 0;
    // Staff spaces of 1 to 7 are drawn three times larger, 8 to 15 twice, and 16 or more at their
    // own size.
    if (!smooth || staffSpace < 1 || staffSpace > 15) return 1;
    return staffSpace <= 7 ? 3 : 2;
}

// Gathers the page, scroll position, bar and system into one input, with rectangles in client
// coordinates, and leaves the decision to RynStaffFollowScroll. Without MIDI settings it uses mode
// 1 and a step of 1.
KepPoint CRynStaffCtrl::GetFollowScroll(int bar, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 41);
    RynStaffFollowInput in;
    const CRynMidiSettings* midi = nullptr;
    if (CRynApp* app = GetRynApp())
        if (const CRynConfigManager* store = app->GetMusicConfig()) midi = store->GetMidiSettings();
    in.mode = midi != nullptr ? int(midi->scroll) : 1;
    in.resolution = drawer_.GetResolution();
    in.step = midi != nullptr ? midi->GetDisplayStep(in.resolution) : 1;
    in.first = playBar_ < 0 || playTick_ < 0;
    in.wrapped = drawer_.IsWrapped();
    const KepRect page = PageRect();
    const KepSize size = drawer_.GetLayoutSize();
    // Wrapped systems run down the page, so height decides whether there is anything to scroll.
    // One long line is judged by its width.
    in.canScroll = in.wrapped ? size.cy > page.Height() : size.cx > page.Width();
    in.client = page;
    in.scrollX = GetScrollX();
    in.scrollY = GetScrollY();
    in.staffSpace = drawer_.GetStaffSpace();
    in.bar = bar;
    in.tick = tick;
    const KepRect column = drawer_.GetBarRect(bar);
    in.barColumn = {column.left - in.scrollX, column.top - in.scrollY, column.right - in.scrollX,
                    column.bottom - in.scrollY};
    // Length comes from the difference of two bar starts: 3840 and 7680 give 3840 ticks. The
    // drawer therefore has to answer for the bar after the last one too.
    in.barTicks = drawer_.GetBarStart(bar + 1) - drawer_.GetBarStart(bar);
    for (int system = 0; system < drawer_.GetSystemCount(); ++system) {
        const int first = drawer_.GetSystemBar(system, true);
        const int last = drawer_.GetSystemBar(system, false);
        // Only the system holding the bar fills in the system fields; if none does, they keep
        // their defaults.
        if (bar < first || bar > last) continue;
        const KepRect box = drawer_.GetSystemRect(system);
        in.system = {box.left - in.scrollX, box.top - in.scrollY, box.right - in.scrollX, box.bottom - in.scrollY};
        in.systemTicks = drawer_.GetBarStart(last + 1) - drawer_.GetBarStart(first);
        in.firstBarOfSystem = bar == first;
        break;
    }
    return RynStaffFollowScroll(in);
}

void CRynStaffCtrl::UpdateMarker()
{
    CVrxTraceScope trace(kFileId, 42);
    if (playBar_ < 0 || playTick_ < 0) {
        marker_->MoveMarker({});
        return;
    }
    KepRect r = markerLine_ != KEP_NONE ? drawer_.GetStaffRect(markerLine_, playBar_)
                                        : drawer_.GetStaffRect(INT32_MIN, playBar_);
    // playTick_ counts from the start of its bar, while GetTickX expects ticks from the start of
    // the section, so the bar's start is added.
    const int32_t x = drawer_.GetTickX(drawer_.GetBarStart(playBar_) + playTick_) - GetScrollX();
    const int32_t w = markerWidth_;
    // With x at 300 and a width of 8 the marker covers 296 to 304.
    marker_->MoveMarker({x - w / 2, r.top - GetScrollY() + 1, x - w / 2 + w, r.bottom - GetScrollY()});
}

// colours_ holds display element numbers, not colours, and they are resolved at each call so
// changed settings show at once. An unknown part gets a neutral grey.
KepColor CRynStaffCtrl::TrackColor(int track) const
{
    CVrxTraceScope trace(kFileId, 43);
    const CKepDisplaySettings* display = Display();
    if (display == nullptr || track < 0 || track >= int(colours_.size())) return 0xC0C0C0;
    return display->GetColor(colours_[size_t(track)]);
}

// Paints from back to front: background, banner, then for each system the selection tint, cursor
// frame, notation and focus ring. The offsets passed in, not the current scroll position, place
// the content, so the same code can paint an area that is not at the current scroll position.
void CRynStaffCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t offsetY)
{
    CVrxTraceScope trace(kFileId, 3);
    const CKepDisplaySettings* display = Display();
    const KepColor background = display != nullptr ? display->GetColor(kBackgroundElement) : 0xFFFFFF;
    // The staff background as the user set it up: its colour, or its picture, which scrolls
    // with the notation.
    const CKepDisplayElement* element = display != nullptr ? display->GetElement(kBackgroundElement) : nullptr;
    CKepApp* app = KepGetApp();
    if (app != nullptr && element != nullptr && element->GetImage() != 0)
        app->DrawElementBackground(dc, -offsetX, -offsetY, rect, *element, false);
    else
        dc.FillSolidRect(rect, background);
    if (section_ == nullptr || !drawer_.IsLaidOut()) return;
    drawer_.SetIconProvider(Icons());
    drawer_.DrawBanner(dc, offsetX, offsetY, caption_, protected_, published_, credits_);
    CRynStaffDC staff;
    const int factor = MagnifyFactor(drawer_.GetStaffSpace());
    // At factor 1 no work bitmap is passed and symbols go straight to the target. EndMagnify below
    // closes what is begun here.
    staff.BeginMagnify(&dc, factor > 1 ? &work_ : nullptr, work_.Width(), work_.Height(), factor);
    const CRynStaffSettings& settings = staffSettings_ != nullptr ? *staffSettings_ : DefaultStaffSettings();
    const int32_t u = drawer_.GetStaffSpace();
    const StaffRange range = GetSelection();
    const bool focused = hasFocus();
    // Selected cells are tinted toward what the staff shows behind them: its colour, or white
    // over a picture, whose element colour is no colour the user sees.
    const bool pictured = element != nullptr && element->GetImage() != 0;
    const KepColor tintBase = pictured ? KepColor(0xFFFFFF) : background;
    for (int system = 0; system < drawer_.GetSystemCount(); ++system) {
        KepRect box = drawer_.GetSystemRect(system);
        // Three staff spaces above and below are included because notes and signs can reach beyond
        // the staves; without them a partial repaint could cut such marks off.
        box = {box.left - offsetX - 1, box.top - offsetY - 3 * u, box.right - offsetX + 1, box.bottom - offsetY + 3 * u};
        if (box.right <= rect.left || box.left >= rect.right || box.bottom <= rect.top || box.top >= rect.bottom)
            continue;
        int first = drawer_.GetSystemBar(system, true);
        int last = drawer_.GetSystemBar(system, false);
        if (!drawer_.IsWrapped()) {
            // One long line: only the bars under the update rectangle, and one more each side.
            const int32_t middle = (drawer_.GetSystemRect(system).top + drawer_.GetSystemRect(system).bottom) / 2;
            int left = KEP_NONE, right = KEP_NONE;
            for (int bar = first; bar <= last; ++bar) {
                const KepRect b = drawer_.GetBarRect(bar);
                // With bars 100 wide and an update area from 250 to 450, left becomes bar 2 and
                // right bar 4, so bars 1 to 5 are drawn. The extra bar on each side covers signs
                // that cross a bar line.
                if (left == KEP_NONE && b.right > rect.left + offsetX) left = bar;
                if (b.left < rect.right + offsetX) right = bar;
            }
            (void)middle;
            first = std::max(first, (left == KEP_NONE ? first : left) - 1);
            last = std::min(last, (right == KEP_NONE ? last : right) + 1);
        }
        // Stays at this value when nothing in the system is tinted. Otherwise DrawRange receives
        // the colour of the last tinted line.
        KepColor fill = KepColor(-1);
        if (!playing_) {
            // Only the part of the selection inside this system is tinted; a range that does not
            // reach it gives from greater than to.
            const int from = std::max(first, range.firstBar);
            const int to = std::min(last, range.lastBar);
            if (from <= to) {
                for (int line = 0; line < drawer_.GetTrackCount(); ++line) {
                    const int track = LineToTrack(line);
                    // A range starting at track -1 covers every line. Otherwise the line of id 0,
                    // whose track is -1, is left out.
                    if (range.firstTrack != -1 && (track < range.firstTrack || track > range.lastTrack)) continue;
                    KepColor colour = TrackColor(track < 0 ? 0 : track);
                    const int difference = std::abs(int(KepRed(colour)) - int(KepRed(tintBase))) +
                                           std::abs(int(KepGreen(colour)) - int(KepGreen(tintBase))) +
                                           std::abs(int(KepBlue(colour)) - int(KepBlue(tintBase)));
                    // A track colour almost equal to the base would vanish if tinted towards it,
                    // so it is darkened by 10 percent instead. Channel differences of 3, 4 and 2
                    // add up to 9, which is below the limit of about 13.
                    if (difference < MulDiv(5, 256, 100)) colour = BlendColors(colour, 0, 10);
                    // A tint of the track's colour: its notes, drawn in that colour, stay readable.
                    else colour = BlendColors(colour, tintBase, kSelectionTint);
                    KepRect cells = drawer_.GetCellSpanRect(from, line, to, line, false);
                    cells = {cells.left - offsetX, cells.top - offsetY, cells.right - offsetX, cells.bottom - offsetY};
                    dc.FillSolidRect(cells, colour);
                    fill = colour;
                }
            }
        }
        const bool cursorHere = !playing_ && cursor_.bar >= first && cursor_.bar <= last;
        KepRect frame;
        if (cursorHere) {
            frame = ClientCellRect(cursor_);
            // ClientCellRect has already subtracted the scroll position, so that is added back
            // before the offsets of this paint call are applied.
            frame = {frame.left + GetScrollX() - offsetX, frame.top + GetScrollY() - offsetY,
                     frame.right + GetScrollX() - offsetX, frame.bottom + GetScrollY() - offsetY};
            const KepPen pen {PS_SOLID, 1, TrackColor(std::max(cursor_.track, 0))};
            const KepPen oldPen = dc.SelectPen(pen);
            const KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
            KepRect ring = frame;
            // The pen is one unit wide, so a thick frame is built from nested rectangles: with
            // thickness 3 and left at 10, the edges lie at 10, 11 and 12.
            for (int32_t k = 0; k < frameThickness_; ++k) {
                dc.Rectangle(ring);
                ring = {ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
            }
            dc.SelectBrush(oldBrush);
            dc.SelectPen(oldPen);
        }
        // Drawn after the tint and frame so that neither covers the notes.
        drawer_.DrawRange(staff, first, last, system == 0, background, fill, range.firstBar, range.lastBar, settings,
                          offsetX, offsetY);
        if (cursorHere && focused) {
            KepRect inner {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
            const KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
            KepPen oldPen = dc.SelectPen(KepPen {PS_SOLID, 1, TrackColor(std::max(cursor_.track, 0))});
            dc.Rectangle(inner);
            // PS_ALTERNATE sets every other pixel, so over the solid rectangle the ring shows two
            // colours in turn and stands out on light and dark cells. The pen to restore is the
            // one saved before, not the one this call replaces.
            dc.SelectPen(KepPen {PS_ALTERNATE, 1, KepGetSysColor(COLOR_HIGHLIGHTTEXT)});
            dc.Rectangle(inner);
            dc.SelectPen(oldPen);
            dc.SelectBrush(oldBrush);
        }
    }
    staff.EndMagnify();
}
