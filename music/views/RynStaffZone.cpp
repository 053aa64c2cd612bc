/*
 * Ties a staff control to the song's stored staff settings and to the song view's playback and
 * selection. Staff commands are described by StaffCommandState, which serves both the menu state
 * and the check before execution, and ids it does not know go on to CRynSongZone. Settings are
 * changed through ChangeSettings, which edits a copy and stores it inside an undo transaction.
 * Notices from the staff control arrive through OnControlCommand and become song commands,
 * selection updates or playback. The staff pointer is borrowed and mostly used without a null
 * test, so the control must stay valid while the zone is in use.
 */
#include "music/views/RynStaffZone.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/frame/KepCmdUI.h"
#include "music/basics/PartKindTraits.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/song/RynSongSettings.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynControlArray.h"
#include "music/views/RynStaffCtrl.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongView.h"
#include "platform/core/MulDiv.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepMenuUtility.h"

#include <QMenu>

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 3162;
constexpr int kEscape = 59107;
constexpr int kKerningValue = 59170;
constexpr int kStaveSizeValue = 59171;
constexpr int kStaveBarsValue = 59172;
constexpr int kQuantValue = 59173;
constexpr int kClefValue = 59174;
constexpr int kPriorCell = 59813;
constexpr int kNextCell = 59814;
constexpr int kZoomToWidth = 59840;
constexpr int kZoomToHeight = 59856;
constexpr int kAutoResolution = 59873;
constexpr int kFirstQuant = 59874;
constexpr int kLastQuant = 59880;
constexpr int kFirstClef = 59884;
constexpr int kLastClef = 59887;
constexpr int kResetStaveBars = 59888;
constexpr int kFirstStaveBars = 59889;
constexpr int kLastStaveBars = 59896;
constexpr int kWrapStaves = 59901;
constexpr int kFixedBars = 59902;
constexpr uint32_t kStaffIcon = 9579;
constexpr uint16_t kStaffSettingsChange = 140;
constexpr int kDynamicMenu = 60145;

// The step of a horizontal (kerning) or vertical (stave size) zoom command, or -1.
int ZoomStepOf(int id, bool horizontal)
{
    CVrxTraceScope trace(kFileId, 27);
    const int first = int(GetZoomCommand(0, horizontal));
    // Each direction owns 13 ids in a row, first to first + 12, matching the 13 steps
    // FillDynamicMenu adds. Any other id gives -1, so the callers' test for 0 or more falls
    // through to their next case.
    return id >= first && id <= first + 12 ? ZoomCommandToIndex(uint32_t(id), horizontal) : -1;
}

} // namespace

CRynStaffZone::CRynStaffZone(CRynSongView* view, CRynStaffCtrl* staff)
    : CRynSongZone(view)
    , staff_(staff)
{
}

CRynStaffZone::~CRynStaffZone() = default;

// The pointer refers to the song's own settings, not to a copy, so values needed after a change
// should be read before it.
const CRynStaffSettings* CRynStaffZone::Settings() const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynSong* song = Song();
    return song != nullptr ? &song->GetStaffSettings() : nullptr;
}

int CRynStaffZone::ClefItem() const
{
    CVrxTraceScope trace(kFileId, 7);
    const CRynStaffSettings* settings = Settings();
    const uint16_t track = staff_->GetCurrentTrackId();
    const int kind = RynTrackKind(track);
    // Track 0 and kinds other than 2 and 4 take no clef. Callers must compare the result with
    // KEP_NONE before using it as an item index.
    if (settings == nullptr || track == 0 || (kind != 2 && kind != 4)) return KEP_NONE;
    return settings->FindItem(track);
}

// The change runs at once and sees only the copy; without a song it does not run at all. Values
// are not compared here, so callers must filter out changes that would alter nothing, or an undo
// step is recorded for them.
template <typename Change> void CRynStaffZone::ChangeSettings(Change change)
{
    CVrxTraceScope trace(kFileId, 8);
    CRynSong* song = Song();
    if (song == nullptr) return;
    CRynStaffSettings copy;
    copy.CopyFrom(song->GetStaffSettings(), true);
    change(copy);
    CRynUndoManager& undo = song->GetUndoManager();
    // Begin and End must enclose SetStaffSettings so that the change belongs to one undo step. The
    // empty cell and range say that no song position is involved.
    undo.BeginTransaction(kStaffSettingsChange, GetCurrentSection(), kRynNoneCell, kRynNoneCellRange, nullptr);
    song->SetStaffSettings(copy);
    undo.EndTransaction(GetCurrentSection(), kRynNoneCell, kRynNoneCellRange, nullptr);
}

void CRynStaffZone::OnViewFocus(QWidget*)
{
    CVrxTraceScope trace(kFileId, 9);
    if (staff_ != nullptr && staff_->isVisible()) staff_->setFocus();
}

void CRynStaffZone::OnActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 1);
    const CRynSongView* view = GetSongView();
    // A solo track is passed only during playback; when stopped, state and track are both 0, the
    // same pair that OnPlayStopped sends for reason 0.
    staff_->SetPlayState(IsPlaying() ? 1 : 0, IsPlaying() ? view->GetSoloTrack() : 0);
    CRynSongZone::OnActivate(group, entry);
    // Restoring comes before the track notice below, which reads the current track from the staff
    // control.
    RestoreSelection();
    // The staff bar shows the current part from the start.
    OnCurrentTrackChanged();
    staff_->setFocus();
}

bool CRynStaffZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 10);
    if (CRynSongZone::OnControlCommand(id, code)) return true;
    if (id == staff_->GetDlgCtrlID()) return OnStaffNotify(code);
    return false;
}

// Returns true when the code is known, even if a play request had no effect. The four command
// codes run through the virtual ExecuteCommand with its enabled check on, so a derived zone can
// step in.
bool CRynStaffZone::OnStaffNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSongView* view = GetSongView();
    const CRynSection* section = Section();
    auto playCell = [&](const StaffCell& cell, bool solo) {
        // Play requests are ignored while the view is already playing, without a section, or when
        // the cell has no bar.
        if (view->IsPlaying() || section == nullptr || cell.bar < 0) return;
        // A cell without a track of its own, such as track -1, plays from track 0.
        const int track = std::max(cell.track, 0);
        const RynCell at = section->CellAtBar(track, cell.bar, false);
        view->PlayBar(GetCurrentSection(), track, at.segment, cell.bar, solo, 0);
    };
    switch (code) {
    case CRynStaffCtrl::kNotifyPublisher:
        return ExecuteCommand(rynsongcmd::kPublisher, false);
    case CRynStaffCtrl::kNotifyProtection:
        return ExecuteCommand(rynsongcmd::kProtection, false);
    case CRynStaffCtrl::kNotifyMarker:
        return ExecuteCommand(rynsongcmd::kSectionMarker, false);
    case CRynStaffCtrl::kNotifyClear:
        return ExecuteCommand(rynsongcmd::kClear, false);
    case CRynStaffCtrl::kNotifyCursor:
    case CRynStaffCtrl::kNotifySelection:
        // The base method is named on purpose: this class's own SetSelection would write the
        // cursor and range back into the staff control that has just reported them.
        CRynSongZone::SetSelection(1, kRynNoneCellRange, RynSongSelection {});
        OnCurrentTrackChanged();
        AfterSelection();
        return true;
    case CRynStaffCtrl::kNotifyPlayCell:
        // A plain play request plays without solo, while Enter and audition play the track solo.
        // Audition also uses its own cell instead of the cursor's.
        playCell(staff_->GetCurrentCell(), false);
        return true;
    case CRynStaffCtrl::kNotifyEnter:
        playCell(staff_->GetCurrentCell(), true);
        return true;
    case CRynStaffCtrl::kNotifyAudition:
        playCell(staff_->GetAuditionCell(), true);
        return true;
    default:
        return false;
    }
}

void CRynStaffZone::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids)
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSongZone::GetStatusPanes(texts, ids);
    // The text below is written into pane 0, so that pane must exist even when the base zone
    // supplied none.
    if (texts.empty()) {
        texts.emplace_back();
        ids.push_back(0);
    }
    std::string text;
    // Pane 0 shows the first that applies: the playback status, the size of a selection larger
    // than one cell, or the layout status of the staff.
    if (GetSongView()->IsPlaying()) {
        text = GetSongView()->GetStatusText();
    } else if (!GetSelectionText(text)) {
        std::string format = KepLoadString(10572);
        if (format.empty()) format = "Staff: %s";
        const std::string status = staff_->GetLayoutStatusText();
        char buffer[256];
        // The loaded format must hold exactly one %s. Longer results are cut to 255 characters
        // plus the terminator.
        std::snprintf(buffer, sizeof buffer, format.c_str(), status.c_str());
        text = buffer;
    }
    texts[0] = text;
    ids[0] = 0;
}

// When it returns false the text is left untouched, and GetStatusPanes then falls back to the
// layout status.
bool CRynStaffZone::GetSelectionText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 12);
    const StaffRange range = staff_->GetSelection();
    if (range.IsNone()) return false;
    // Both ends belong to the range, so bars 4 to 7 give 7 - 4 + 1 = 4 bars.
    const int bars = range.lastBar - range.firstBar + 1;
    // A negative first track stands for the whole height of the section, so all its parts are
    // counted.
    const int tracks = range.firstTrack < 0 && Section() != nullptr ? Section()->GetParts().GetCount()
                                                                     : range.lastTrack - range.firstTrack + 1;
    if (bars == 1 && tracks == 1) return false;
    CKepApp* app = KepGetApp();
    std::string format = app != nullptr ? app->LoadExpandedString(10568) : std::string();
    if (format.empty()) format = "Selection:  %d Bars x %d Tracks";
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format.c_str(), bars, tracks);
    text = buffer;
    return true;
}

int CRynStaffZone::AutoResolution() const
{
    CVrxTraceScope trace(kFileId, 13);
    const CRynStaffSettings* settings = Settings();
    const CRynSection* section = Section();
    // A divisor of 4 is the answer whenever nothing can be measured: no song, no section, no
    // suitable track or no grid found.
    if (settings == nullptr || section == nullptr) return 4;
    std::vector<uint16_t> tracks;
    for (int i = 0; i < settings->GetItemCount(); ++i) {
        const StaffTrackItem& item = settings->GetItem(i);
        const int kind = RynTrackKind(item.trackId);
        const uint32_t traits = GetKindTraits(kind);
        // Only active staff items whose kind has both notes and sound take part, and kind 5 is
        // left out in any case.
        if (item.active && kind != 5 && KindHasNotes(traits) && KindHasSound(traits)) tracks.push_back(item.trackId);
    }
    std::vector<int32_t> divisors;
    for (int i = 0; i < 7; ++i) divisors.push_back(StaffQuantDivisor(i));
    // The result is a position in the divisor list, not a divisor. An index of 2, for example,
    // returns the third entry, and an index outside 0 to 6 returns 4.
    const int32_t index = tracks.empty() ? KEP_NONE : section->FindBestGrid(tracks, divisors);
    return index >= 0 && index < 7 ? divisors[size_t(index)] : 4;
}

void CRynStaffZone::OnPlayStarted(bool restart)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynSongZone::OnPlayStarted(restart);
    // On a restart the staff control keeps its present play state.
    if (!restart) staff_->SetPlayState(1, GetSongView()->GetSoloTrack());
}

void CRynStaffZone::OnPlayPosition()
{
    CVrxTraceScope trace(kFileId, 15);
    const CRynSongView* view = GetSongView();
    // The staff control gets the new bar and tick before the base zone handles the same step.
    staff_->SetPlayPosition(view->GetPositionBar(), view->GetPositionTick());
    CRynSongZone::OnPlayPosition();
}

void CRynStaffZone::OnPlayStopped(int reason, int command)
{
    CVrxTraceScope trace(kFileId, 16);
    // A nonzero reason leaves the staff in state 2 instead of the plain stopped state 0; the solo
    // track is cleared in both cases.
    staff_->SetPlayState(reason != 0 ? 2 : 0, 0);
    CRynSongZone::OnPlayStopped(reason, command);
}

uint16_t CRynStaffZone::GetCurrentSection() const {
    CVrxTraceScope trace(kFileId, 17);
    return staff_->GetSectionId();
}

uint16_t CRynStaffZone::GetCurrentTrack() const {
    CVrxTraceScope trace(kFileId, 18);
    return staff_->GetCurrentTrackId();
}

// The unnamed last argument has no effect here: the span comes from the staff control alone.
bool CRynStaffZone::GetSelectedBars(int& first, int& last, bool) const {
    CVrxTraceScope trace(kFileId, 19);
    return staff_->GetBarSpan(first, last);
}

void CRynStaffZone::GetSelection(RynSongSelection& selection) const
{
    CVrxTraceScope trace(kFileId, 20);
    // Cleared first, so that the early return and the bounds tests below leave an empty cursor or
    // range and not the caller's old values.
    selection = RynSongSelection {};
    const CRynSection* section = Section();
    if (section == nullptr || !staff_->HasSection()) return;
    const StaffCell cursor = staff_->GetCurrentCell();
    // The cursor may lie past the end of the section, so its bar is checked before the lookup; a
    // negative track counts as track 0.
    if (cursor.bar >= 0 && cursor.bar < section->GetBarCount())
        selection.cursor = section->CellAtBar(std::max(cursor.track, 0), cursor.bar, false);
    // Without a selected range the control answers the cursor's cell, as the grid does: the
    // edit commands then act on that one bar of that track.
    const StaffRange range = staff_->GetSelection();
    // The staff control counts in bars while the song selection uses positions. Both ends must lie
    // inside the section before they are converted through the bar array.
    if (range.firstBar >= 0 && range.firstBar <= range.lastBar && range.lastBar < section->GetBarCount()) {
        const CRynControlArray& bars = section->GetBarArray();
        selection.range = {bars.GetStart(range.firstBar), std::max(range.firstTrack, 0),
                           bars.GetRange(range.lastBar).last, std::max(range.lastTrack, 0)};
    }
}

void CRynStaffZone::SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection)
{
    CVrxTraceScope trace(kFileId, 3);
    // TakeRefreshLevel may answer another level. The staff control follows the answer, while the
    // base zone is passed the level the caller gave.
    const uint16_t given = level;
    level = TakeRefreshLevel(level);
    // Levels 0 to 3 are valid. A higher one is reported and nothing is updated, neither the staff
    // nor the base zone.
    if (level > 3) {
        AssertFail(470);
        return;
    }
    const CRynSection* section = Section();
    StaffCell cell;
    StaffRange range;
    if (section != nullptr && !selection.cursor.IsNone()) cell = {selection.cursor.track, selection.cursor.bar};
    if (section != nullptr && !IsNoneRange(selection.range)) {
        const CRynControlArray& bars = section->GetBarArray();
        const int first = bars.IndexAt(selection.range.firstPosition);
        // The last position is one past the range. If bars were 16 positions long, a range of 32
        // to 64 would cover bars 2 and 3: position 63 finds bar 3, where 64 would already find bar
        // 4.
        const int last = bars.IndexAt(selection.range.lastPosition - 1);
        // If either end lies in no bar, the range stays empty and only the cursor is carried over.
        if (first != KEP_NONE && last != KEP_NONE)
            range = {first, selection.range.firstTrack, last, selection.range.lastTrack};
    }
    // Levels 2 and 3 reset cursor and range even when both are empty. Lower levels keep the
    // control's state, make sure its layout exists and repaint only at level 1.
    if (level >= 2) {
        staff_->ResetCursorAndSelection(cell, range);
    } else {
        staff_->EnsureLayout();
        if (level == 1) staff_->update();
        (void)redraw;
        // An empty cursor leaves the control's own cursor alone. A range that does not contain the
        // cursor is dropped, and just the cursor is set.
        if (!cell.IsNone() && cell.bar >= 0) staff_->SetCursorAndSelection(cell, range.Contains(cell) ? range : StaffRange {}, false);
    }
    CRynSongZone::SetSelection(given, redraw, selection);
    AfterSelection();
}

// Returns true when the id is a staff command and the state has been filled in, and false when the
// base zone should decide. Without a song every id counts as unknown. ExecuteCommand relies on the
// same answers, so a new staff command needs an entry here to be run at all.
bool CRynStaffZone::StaffCommandState(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 21);
    const CRynStaffSettings* settings = Settings();
    if (settings == nullptr) return false;
    const int id = ui.m_nID;
    const bool fixed = settings->m_fixedBars;
    const int clefItem = ClefItem();
    if (const int step = ZoomStepOf(id, true); step >= 0) {
        // Kerning and bars per line exclude each other: fixed bars turn the kerning commands off
        // and the stave bar commands on.
        ui.Enable(!fixed);
        ui.SetCheck(settings->m_kerning == GetZoomStep(step) ? 1 : 0);
        return true;
    }
    if (const int step = ZoomStepOf(id, false); step >= 0) {
        ui.Enable(true);
        ui.SetCheck(settings->m_staveSize == GetZoomStep(step) ? 1 : 0);
        return true;
    }
    if (id >= kFirstQuant && id <= kLastQuant) {
        ui.Enable(true);
        ui.SetCheck(settings->m_quant == StaffQuantDivisor(StaffQuantIndexFromCommand(id)) ? 1 : 0);
        return true;
    }
    if (id >= kFirstClef && id <= kLastClef) {
        // Without a track that can take a clef the command is still recognised, but disabled and
        // unchecked.
        ui.Enable(clefItem != KEP_NONE);
        ui.SetCheck(clefItem != KEP_NONE && settings->GetItem(clefItem).clef == StaffClefFromCommand(id) ? 1 : 0);
        return true;
    }
    if (id >= kFirstStaveBars && id <= kLastStaveBars) {
        ui.Enable(fixed);
        ui.SetCheck(fixed && settings->m_staveBars == StaveBarsFromCommand(id) ? 1 : 0);
        return true;
    }
    switch (id) {
    case kEscape: ui.Enable(true); return true;
    // The value commands carry the setting itself in the check field instead of 0 or 1, so a
    // kerning of 100 arrives as 100.
    case kKerningValue: ui.Enable(!fixed); ui.SetCheck(settings->m_kerning); return true;
    case kStaveSizeValue: ui.Enable(true); ui.SetCheck(settings->m_staveSize); return true;
    case kStaveBarsValue: ui.Enable(fixed); ui.SetCheck(settings->m_staveBars); return true;
    case kQuantValue: ui.Enable(true); ui.SetCheck(settings->m_quant); return true;
    case kClefValue:
        ui.Enable(clefItem != KEP_NONE);
        // INT32_MIN means that there is no clef. Clefs set by this class are cast to uint16_t and
        // so cannot be negative.
        ui.SetCheck(clefItem != KEP_NONE ? settings->GetItem(clefItem).clef : INT32_MIN);
        return true;
    case kPriorCell:
    // Stepping from bar to bar is off during playback.
    case kNextCell: ui.Enable(!IsPlaying()); return true;
    case kZoomToWidth: ui.Enable(!fixed); return true;
    case kZoomToHeight:
    case kAutoResolution: ui.Enable(true); return true;
    case kResetStaveBars: ui.Enable(fixed); return true;
    case kWrapStaves: ui.Enable(true); ui.SetCheck(settings->m_multiLine ? 1 : 0); return true;
    case kFixedBars: ui.Enable(true); ui.SetCheck(fixed ? 1 : 0); return true;
    default: return false;
    }
}

bool CRynStaffZone::UpdateCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 22);
    if (StaffCommandState(ui)) return true;
    return CRynSongZone::UpdateCommand(ui);
}

// Runs a staff command in three steps: take its state, stop if it is disabled, then change the
// settings or the cursor. Commands that would change nothing are passed to the base zone.
bool CRynStaffZone::ExecuteCommand(int id, bool skipCheck)
{
    CVrxTraceScope trace(kFileId, 4);
    // A state object without a menu item behind it, filled by the same code that serves the menus.
    CKepCmdUI state(id);
    const bool staffCommand = StaffCommandState(state);
    if (!staffCommand) return CRynSongZone::ExecuteCommand(id, skipCheck);
    // A disabled staff command counts as handled, so it does not reach the base zone. With
    // skipCheck set this test is left out, which is why several cases below look at their
    // conditions again.
    if (!skipCheck && !state.GetEnabled()) return true;
    const CRynStaffSettings* settings = Settings();
    const CRynSection* section = Section();
    if (settings == nullptr) return CRynSongZone::ExecuteCommand(id, true);
    // Taken when the setting already has the wanted value, so no empty undo step is recorded. The
    // base zone is told to skip its check because the state was already examined here.
    auto passOn = [&] { return CRynSongZone::ExecuteCommand(id, true); };
    if (const int index = ZoomStepOf(id, true); index >= 0) {
        if (settings->m_fixedBars || state.GetCheck() == 1) return passOn();
        // The step is worked out before the transaction, so the change only has to store a
        // finished number.
        const int32_t step = GetZoomStep(index);
        ChangeSettings([&](CRynStaffSettings& s) { s.m_kerning = step; });
        return true;
    }
    if (const int index = ZoomStepOf(id, false); index >= 0) {
        if (state.GetCheck() == 1) return passOn();
        const int32_t step = GetZoomStep(index);
        ChangeSettings([&](CRynStaffSettings& s) { s.m_staveSize = step; });
        return true;
    }
    if (id >= kFirstQuant && id <= kLastQuant) {
        const int divisor = StaffQuantDivisor(StaffQuantIndexFromCommand(id));
        if (divisor == settings->m_quant) return passOn();
        ChangeSettings([&](CRynStaffSettings& s) { s.m_quant = divisor; });
        return true;
    }
    if (id >= kFirstClef && id <= kLastClef) {
        const int item = ClefItem();
        // The item is looked up again because the change needs its index, and a check of 1 means
        // the track already has this clef.
        if (item == KEP_NONE || state.GetCheck() == 1) return passOn();
        const uint16_t clef = uint16_t(StaffClefFromCommand(id));
        ChangeSettings([&](CRynStaffSettings& s) { s.SetItemClef(item, clef); });
        return true;
    }
    if (id >= kFirstStaveBars && id <= kLastStaveBars) {
        if (!settings->m_fixedBars || state.GetCheck() == 1) return passOn();
        const int32_t bars = StaveBarsFromCommand(id);
        ChangeSettings([&](CRynStaffSettings& s) { s.m_staveBars = bars; });
        return true;
    }
    switch (id) {
    case kEscape:
        // Escape is used up only when there was a selection to drop; otherwise it goes on to the
        // base zone.
        if (staff_->DropSelection()) return true;
        return passOn();
    case kPriorCell:
    case kNextCell: {
        const StaffCell cell = staff_->GetCurrentCell();
        // From bar 5 the commands lead to bar 6 or 4. In a section of 8 bars the step from bar 7
        // gives 8, which is out of range, so the command is passed on and the cursor stays.
        const int bar = cell.bar + (id == kNextCell ? 1 : -1);
        if (section == nullptr || cell.bar < 0 || bar < 0 || bar >= section->GetBarCount()) return passOn();
        staff_->SetCurrentCell({cell.track, bar}, false, true);
        return true;
    }
    case kZoomToWidth:
        // Despite its id this resets the kerning to 100 and measures nothing, unlike the height
        // command below, which asks the staff control for a fitting size.
        if (settings->m_kerning == 100) return passOn();
        ChangeSettings([](CRynStaffSettings& s) { s.m_kerning = 100; });
        return true;
    case kZoomToHeight: {
        // The fitting size is stored as an ordinary stave size, so it does not follow later
        // changes of the window by itself.
        const int32_t size = staff_->GetFitStaveSize();
        if (size == settings->m_staveSize) return passOn();
        ChangeSettings([&](CRynStaffSettings& s) { s.m_staveSize = size; });
        return true;
    }
    case kAutoResolution: {
        const int divisor = AutoResolution();
        if (divisor == settings->m_quant) return passOn();
        ChangeSettings([&](CRynStaffSettings& s) { s.m_quant = divisor; });
        return true;
    }
    case kResetStaveBars: {
        // The automatic bar count is likewise written as a fixed number.
        const int bars = staff_->GetAutoBarsPerLine();
        if (bars == settings->m_staveBars) return passOn();
        ChangeSettings([&](CRynStaffSettings& s) { s.m_staveBars = bars; });
        return true;
    }
    case kWrapStaves:
        // A toggle always changes the value, so there is no comparison before it.
        ChangeSettings([](CRynStaffSettings& s) { s.m_multiLine = !s.m_multiLine; });
        return true;
    case kFixedBars:
        ChangeSettings([](CRynStaffSettings& s) { s.m_fixedBars = !s.m_fixedBars; });
        // The zone menu holds either the kerning or the bars per line submenu depending on this
        // setting, so the frame has to be brought in line after the switch.
        if (CKepApp* app = KepGetApp()) app->SyncFrameToZone();
        return true;
    default:
        // The value commands end here: they have a state to show but no action in this class.
        return passOn();
    }
}

// Inserts the staff items directly after the placeholder entry and then lets the base zone fill in
// its part. For another entry, a bad position or a missing song, only the base zone acts.
void CRynStaffZone::FillDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 23);
    const CRynStaffSettings* settings = Settings();
    if (menu == nullptr || settings == nullptr) {
        CRynSongZone::FillDynamicMenu(menu, position);
        return;
    }
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size() || KepMenuCommandId(actions[position]) != kDynamicMenu) {
        CRynSongZone::FillDynamicMenu(menu, position);
        return;
    }
    CKepApp* app = KepGetApp();
    auto load = [&](int id, const char* fallback) {
        const std::string text = app != nullptr ? app->LoadExpandedString(id) : std::string();
        return text.empty() ? std::string(fallback) : text;
    };
    // The entry after the placeholder serves as the anchor: everything is inserted before it and
    // so keeps its order. When the placeholder is last the anchor is null, and Qt then appends.
    QAction* before = position + 1 < actions.size() ? actions[position + 1] : nullptr;
    auto place = [&](QAction* action) {
        // The helper appends new commands at the end of the menu, so each one is taken out and put
        // back before the anchor.
        menu->removeAction(action);
        menu->insertAction(before, action);
    };
    // A submenu from "title|item format|extra item": one item per value, then the extra one.
    auto submenu = [&](int stringId, const char* fallback, const std::vector<int32_t>& values,
                       const std::vector<int>& commands, int extraCommand) {
        // The anchor's index is looked up for each submenu, since earlier insertions have moved
        // it; -1 stands for no anchor.
        AddCommandSubmenu(menu, before != nullptr ? int(menu->actions().indexOf(before)) : -1,
                          load(stringId, fallback), values, commands, extraCommand);
    };
    menu->insertSeparator(before);
    place(KepAppendMenuCommand(menu, kWrapStaves, load(10533, "&Wrap Staves")));
    place(KepAppendMenuCommand(menu, kFixedBars, load(10534, "&Fixed #Bar#s")));
    menu->insertSeparator(before);
    std::vector<int32_t> steps;
    std::vector<int> vertical, horizontal;
    // Both command lists run parallel to the steps, so entry i of each must belong to step i.
    for (int i = 0; i < 13; ++i) {
        steps.push_back(GetZoomStep(i));
        vertical.push_back(int(GetZoomCommand(i, false)));
        horizontal.push_back(int(GetZoomCommand(i, true)));
    }
    submenu(10529, "Sta&ve Size|%d%%|&Reset", steps, vertical, kZoomToHeight);
    if (!settings->m_fixedBars) {
        submenu(10530, "&Kerning|%d%%|&Reset", steps, horizontal, kZoomToWidth);
    } else {
        std::vector<int32_t> bars;
        std::vector<int> commands;
        // Bar counts 1 to 8 match the eight command ids from kFirstStaveBars to kLastStaveBars.
        for (int n = 1; n <= 8; ++n) {
            bars.push_back(n);
            commands.push_back(StaveBarsCommandId(n));
        }
        submenu(10531, "Stav&e #Bar#s|%d/Line|&Reset", bars, commands, kResetStaveBars);
    }
    std::vector<int32_t> divisors;
    std::vector<int> quants;
    for (int i = 0; i < 7; ++i) {
        divisors.push_back(StaffQuantDivisor(i));
        quants.push_back(StaffQuantCommandId(i));
    }
    submenu(10532, "&Resolution|Qtn/%d|&Auto", divisors, quants, kAutoResolution);
    // Remembers which variant was built, so that OnSettingsNotify can tell when the menu no longer
    // fits the setting.
    menuFixedBars_ = settings->m_fixedBars ? 1 : 0;
    // The new items all went in after the placeholder, so its position is still right for the base
    // zone.
    CRynSongZone::FillDynamicMenu(menu, position);
}

bool CRynStaffZone::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 24);
    // These notices are only observed here; the base zone still receives them and its answer is
    // returned.
    if (id == rynsongcmd::kNoticeSongStructure || id == kRynNoticeStaffChanged || id == kRynNoticeStaffSame)
        OnSettingsNotify(id);
    return CRynSongZone::OnCmdMsg(id);
}

int CRynStaffZone::OnSettingsNotify(int code)
{
    CVrxTraceScope trace(kFileId, 25);
    // The song's staff settings notices count too: an undo of "Fixed Bars" sends only those.
    if (code != rynsongcmd::kNoticeSongStructure && code != kRynNoticeStaffChanged && code != kRynNoticeStaffSame)
        return 0;
    const CRynStaffSettings* settings = Settings();
    // The remembered value is -1 until a menu has been filled, which matches neither 0 nor 1, so a
    // notice before that brings the frame in line as well.
    if (settings == nullptr || menuFixedBars_ == (settings->m_fixedBars ? 1 : 0)) return 0;
    if (CKepApp* app = KepGetApp()) app->SyncFrameToZone();
    return 0;
}

void CRynStaffZone::UpdateCommandIcons()
{
    CVrxTraceScope trace(kFileId, 26);
    CRynSongZone::UpdateCommandIcons();
    CRynApp* app = GetRynApp();
    CKepIconManager* icons = app != nullptr ? app->GetIconManager() : nullptr;
    const CRynSongSettings* song = app != nullptr ? app->GetCurrentSongSettings() : nullptr;
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    const uint16_t trackId = GetCurrentTrack();
    // The base icons are already updated at this point. If the icon manager, the song or display
    // settings, or a current track is missing, the staff icon keeps its present colour.
    if (icons == nullptr || song == nullptr || display == nullptr || trackId == 0) return;
    const uint32_t icon = kStaffIcon;
    // The part stores a colour id, which the display settings turn into the actual colour. The
    // count of 1 belongs to the single icon id whose address is passed.
    icons->SetIconVariant(1, &icon, display->GetColor(song->GetPartColourId(trackId)));
}
