// The song commands of the song zones: when each is enabled, and what it does. Commands whose
// dialogs the program does not have are disabled, not run half-way.
#include "music/views/RynSongZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/app/RynApp.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/services/RynStyleManager.h"
#include "music/events/RynTimeSigArray.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionClipboard.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/views/RynSongCommands.h"
#include "music/songedits/AdjustChoice.h"
#include "music/views/RynSongView.h"

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3154;
constexpr int kItemTimeLocation = 210;
constexpr int kItemClearWarning = 232;
constexpr uint32_t kProtectEdit = 4;
constexpr uint32_t kProtectCopy = 256;
constexpr int kPublisherPage = 60080;
constexpr uint16_t kMetronomeTrack = 0xFF00;

// Returns 0 when the app, its music configuration or the hidden settings are absent, so a caller
// can't tell a missing store from an item that is switched off. The id is narrowed to 16 bits for
// the lookup.
int32_t HiddenItem(int id)
{
    CVrxTraceScope trace(kFileId, 34);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr && store->GetHiddenSettings() != nullptr ? store->GetHiddenSettings()->GetItem(uint16_t(id))
                                                                     : 0;
}
// The exchange wizard works on the one section of a song laid out in fixed tracks; a song of
// several sections has no single section to exchange in.
bool CanExchangeTracks(const CRynSong& song)
{
    CVrxTraceScope trace(kFileId, 51);
    // UpdateCommand asks this to enable the command and ExecuteCommand asks it again before the
    // exchange, because a caller that skips the enabling check would otherwise get past it.
    return song.GetSongSettings().HasTrackLayout() && song.GetSections().GetCount() == 1;
}
} // namespace

// Fills the style list's text, colour, enabled state and names. It uses Song() without a null
// test, so it may be called only once a song is known to exist; UpdateCommand calls it after its
// own test for that.
void CRynSongZone::UpdateStyleIndicator(CKepCmdUI& ui, uint16_t track, uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 35);
    const CRynSong* song = Song();
    const CRynSongSettings& settings = song->GetSongSettings();
    // The list is shut while playing, in a song that is itself a style, and while the structure is
    // locked. ChangeStyleCommand tests the same conditions again, since a name picked from the
    // list reaches it without passing through UpdateCommand.
    bool enabled = !IsPlaying() && !settings.isStyle && !LocksStructure();
    if ((settings.styleFlags & CRynSongSettings::kApplyToEachTrack) != 0) {
        // Styles per track: the list shows the current part's style, in the part's colour.
        enabled = enabled && KindHasAutostyle(traits) != 0;
        const RynPartRecord* part = settings.GetParts().Lookup(track);
        // A track without a part record shows an empty name, and its colour stays 0 because the
        // lookup below also requires a part.
        ui.SetText(part != nullptr ? part->styleName : std::string());
        KepColor colour = 0;
        CKepApp* app = KepGetApp();
        const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
        const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
        if (display != nullptr && part != nullptr)
            colour = display->GetColor(settings.GetPartColourId(track));
        ui.SetColor(int32_t(colour));
    } else {
        ui.SetText(settings.GetMainStyleName());
        ui.SetColor(0);
    }
    ui.Enable(enabled);
    // The names of the styles folder, handed over only when they changed since the bar's copy.
    CRynApp* app = GetRynApp();
    if (CRynStyleManager* styles = app != nullptr ? app->GetStyleManager() : nullptr) {
        // The stamp says which state of the list the bar already holds. SyncStyleList takes it by
        // reference, and when it reports a change, names and stamp are stored together; a list
        // stored without its stamp would be handed over again at the next update.
        int32_t stamp = ui.GetListStamp();
        std::vector<std::string> names;
        if (styles->SyncStyleList(stamp, names)) {
            ui.SetList(names);
            ui.SetListStamp(stamp);
        }
    }
}

// The result says whether the id is known here, not whether the command is enabled: a known but
// disabled command still gives true, and an unknown id is disabled and gives false. Without a song
// or section the result is true for any id, with Escape alone enabled.
bool CRynSongZone::UpdateCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 1);
    const int id = ui.m_nID;
    CRynSong* song = Song();
    CRynSongView* view = GetSongView();
    const bool playing = IsPlaying();
    // The view is used before the test for a missing song, so it must exist even when the zone has
    // no song to show.
    const int playCommand = view->GetPlayCommand();
    const uint16_t track = RuleTrack();
    // The kind of a track sits in the high byte of its id: a track 0x0203 is looked up as kind 2.
    const uint32_t traits = GetKindTraits(track >> 8);
    const bool noSong = song == nullptr || Section() == nullptr;
    // Sets the enabled state and the check mark together, so a case that names no check clears an
    // old one. It returns true so that a case can end with it.
    const auto set = [&ui](bool enabled, int check = 0) {
        ui.Enable(enabled);
        ui.SetCheck(check);
        return true;
    };
    if (noSong)
        return id == kEscape ? set(true) : set(false);
    const CRynSongSettings& settings = song->GetSongSettings();
    // A play command is refused while another play command runs, and carries a check mark
    // while it runs itself.
    const auto playRule = [&](bool allowed) {
        // With kPlay running, kPlay stays enabled and checked while kPlayBar is disabled. When
        // nothing is playing the first test falls away, so a play command that was asked for but
        // does not play yet leaves the others enabled and unchecked.
        return set(allowed && !(playing && playCommand != id), playing && playCommand == id ? 1 : 0);
    };
    switch (id) {
    case kClear:
    case kCopy:
    case kCut:
    case kSelectAll:
    case kSelectNone:
    case kSelectTracks:
    case kSelectBars:
    case kGoToStart:
        return set(!playing);
    case kEscape:
        return set(true);
    case kLocation: {
        RynSongSelection selection;
        // The bar in the location text comes from the cursor, not from the selected range.
        GetSelection(selection);
        set(true);
        ui.SetText(view->GetLocationText(GetCurrentSection(), selection.cursor.bar));
        return true;
    }
    case kStyleIndicator:
        UpdateStyleIndicator(ui, track, traits);
        return true;
    case kTimeLocation:
        return set(true, HiddenItem(kItemTimeLocation) != 0 ? 1 : 0);
    case kPlay:
    case kPlayBar:
        return playRule(true);
    case kPlaySpecial:
        return playRule(CRynSongView::HasPlaySpecialChooser());
    case kPlaySolo:
    case kPlayBarSolo:
        return playRule(KindHasNotes(traits) != 0);
    case kPause:
        // Pause needs a running playback, and the check mark appears when the view also reports
        // that it is paused.
        return set(playing, playing && view->IsPaused() ? 1 : 0);
    case kStop:
        return set(playing);
    case kMetronome:
        return set(true, settings.metronome ? 1 : 0);
    case kProtection:
        return set(true, settings.protectionFlags != 0 ? 1 : 0);
    case kSongSetup:
        return set(true);
    case kExchangeTracks:
        // Three things must hold: nothing plays, the parts include melody or rhythm, and the song
        // is one section in fixed tracks.
        return set(!playing && settings.GetParts().HasMelodyOrRhythm() && CanExchangeTracks(*song));
    case kPublisher:
        return set(settings.publisher != 0);
    case kConvertMeter:
        return set(!playing);
    case kTrackSetup:
        // Track 0 means that no part is at hand, so there is nothing to set up.
        return set(track != 0);
    case kFirstTool:
    case kFirstTool + 1:
    case kFirstTool + 2:
    case kFirstTool + 3:
    case kFirstTool + 6:
    case kFirstTool + 7:
        return set(true); // the zone opens these theory tools itself
    case kFirstTool + 4:
    case kGuitarChord:
    case kNextChord:
    case kFirstTool + 9:
        // These tools are run by the app and not by the zone, so the app decides whether they are
        // available.
        return set(CRynApp::CanRunTool(id));
    case kGoToLocation:
    case kGoToBar:
    case kGoToMarker:
    case kSelectRange:
    case kTempoChange:
    case kVolumeChange:
    case kSectionMarker:
    case kInsertBars:
        // These commands do nothing but act on a dialog's answer, and their methods call the
        // dialogs object without testing it. HasDialog here is what keeps them from being reached
        // without one.
        return set(!playing && HasDialog(id));
    case kFirstAdjust:
    case kFirstAdjust + 1:
    case kFirstAdjust + 2:
    case kFirstAdjust + 3:
    case kFirstAdjust + 4:
    case kFirstAdjust + 5:
    case kLastAdjust:
    case kNormalize:
        return set(!playing && Section()->GetParts().IsAdjustable(0, AdjustOperationFromCommand(id)) && HasDialog(id));
    case kChangeSongStyle:
    case kChangeTrackStyle: {
        const bool perTrack = id == kChangeTrackStyle;
        return set(!playing && !settings.isStyle && !LocksStructure()
                   && (!perTrack || KindHasAutostyle(traits) != 0) && HasDialog(id));
    }
    case kDeleteBars: {
        const CRynSection* section = Section();
        // Pickup bars don't count, and one main bar must remain. A section of 2 bars with 1 pickup
        // has 1 main bar and disables the command; with 3 bars and 1 pickup it is enabled.
        const int mainBars = section->GetBarCount() - section->GetDescriptor().pickupBars;
        return set(!playing && mainBars > 1 && HasDialog(id));
    }
    case kPasteStyle: {
        // A track of the selection must be able to hold a style's accompaniment.
        const RynCellRange area = SelectedArea();
        bool styled = false;
        // One suitable track is enough. An empty area never enters the loop, and track numbers
        // past the section's last track are skipped before their id is read.
        for (int t = std::max(0, area.firstTrack); !IsNoneRange(area) && t <= area.lastTrack; ++t)
            styled = styled || (t < Section()->GetTrackCount()
                                && KindHasAutostyle(GetKindTraits(Section()->GetTrackId(t) >> 8)) != 0);
        return set(!playing && styled && HasDialog(id));
    }
    case kPaste:
        return set(!playing && IsSectionClipboardAvailable());
    case kPasteSpecial:
        return set(!playing && IsSectionClipboardAvailable() && HasDialog(id));
    case kMute:
        // The part must have notes and a track id other than 0. The check mark repeats both
        // conditions, so IsPartMuted is not asked about a track that cannot be muted.
        return set(KindHasNotes(traits) != 0 && track != 0,
                   KindHasNotes(traits) != 0 && track != 0 && song->IsPartMuted(track) ? 1 : 0);
    default:
        set(false);
        return false;
    }
}

// Runs a command and returns true when it is dealt with. A disabled command counts as dealt with,
// so an unknown id gives true when the check is made and can give false only when skipCheck is
// set. Because skipCheck passes over the enabling rules, the cases test edit protection and the
// clipboard themselves.
bool CRynSongZone::ExecuteCommand(int id, bool skipCheck)
{
    CVrxTraceScope trace(kFileId, 2);
    if (!skipCheck) {
        CKepCmdUI ui(id);
        UpdateCommand(ui);
        if (!ui.GetEnabled())
            return true;
    }
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr)
        return false;
    CRynSongView* view = GetSongView();
    RynSongSelection selection;
    GetSelection(selection);
    switch (id) {
    case kClear:
        // Protection is asked before anything is changed or any dialog opens. The editing cases
        // below keep the same order, so a refused command leaves no undo step behind.
        if (song->CheckEditAllowed(kProtectEdit, true))
            ClearRange(false);
        return true;
    case kCopy:
        if (song->CheckEditAllowed(kProtectCopy, true))
            section->CopyToClipboard(selection.range);
        return true;
    case kCut:
        // Cutting needs both permissions, 256 | 4 = 260, and erases only after the copy has
        // succeeded. In the other order a failed copy would lose the cells.
        if (song->CheckEditAllowed(kProtectCopy | kProtectEdit, true) && section->CopyToClipboard(selection.range))
            ClearRange(true);
        return true;
    case kSelectAll:
        Select(true, true);
        return true;
    case kSelectNone:
        Select(false, false);
        return true;
    case kSelectTracks:
        Select(false, true);
        return true;
    case kSelectBars:
        Select(true, false);
        return true;
    case kGoToStart: {
        RynSongSelection start;
        // The cursor goes to the beginning of the track it is in. The new selection is built
        // afresh, so the old range is not carried along.
        start.cursor = {selection.cursor.track, 0, 0};
        SetSelection(1, kRynNoneCellRange, start);
        return true;
    }
    case kTimeLocation:
        // The new value is the opposite of what HiddenItem reports: 0 becomes 1, and any other
        // value becomes 0.
        if (CRynApp* app = GetRynApp(); app != nullptr && app->GetMusicConfig() != nullptr)
            app->GetMusicConfig()->SetHiddenItem(kItemTimeLocation, HiddenItem(kItemTimeLocation) != 0 ? 0 : 1);
        return true;
    case kPlay:
    case kPlaySpecial:
        Play(id == kPlaySpecial);
        return true;
    case kPlaySolo:
        PlaySolo();
        return true;
    case kPlayBar:
    case kPlayBarSolo:
        PlayBarCommand(id);
        return true;
    case kPause:
        view->TogglePause();
        return true;
    case kStop:
        view->StopPlayback();
        return true;
    case kMetronome:
        // The first argument is the code of the undo step, the second marks it as a step of the
        // whole song. EndEdit must be given the same flag as the BeginEdit it closes.
        BeginEdit(111, true);
        song->ToggleMetronome();
        EndEdit(true, {});
        // The levels are sent after the toggle, so that the view passes on the new state.
        view->SendTrackLevels(kMetronomeTrack, false);
        return true;
    case kSongSetup:
        // The song sheet's OK and Apply each land in this one song-level step.
        BeginEdit(105, true);
        song->OnSongSetup();
        EndEdit(true, {});
        return true;
    case kProtection:
        BeginEdit(139, true);
        song->ShowProtection();
        EndEdit(true, {});
        return true;
    case kExchangeTracks:
        // 6 is kProtectEdit (4) together with bit 2, so the exchange asks for more than a plain
        // edit does.
        if (CanExchangeTracks(*song) && song->CheckEditAllowed(6, true)) {
            BeginEdit(131, false);
            song->ExchangeTracks();
            EndEdit(false, selection);
            SetSelection(3, kRynNoneCellRange, selection);
        }
        return true;
    case kPublisher:
        if (CKepApp* app = KepGetApp()) {
            app->ShowNetworkZone();
            app->PostAppCommand(kPublisherPage, true);
        }
        return true;
    case kConvertMeter:
        if (song->CheckEditAllowed(kProtectEdit, true)) {
            // The place is remembered as a tick, taken before the conversion. The conversion may
            // divide the track into other cells, and the cursor's old segment number would then
            // point elsewhere.
            const int32_t tick = section->GetCellRange(selection.cursor).first;
            BeginEdit(141, false);
            song->ConvertMeter();
            RynSongSelection after;
            // The section is fetched again, as the conversion may have put another in its place;
            // the earlier pointer is not used from here on. Without a section or a cursor track
            // the cursor stays at its default.
            if (CRynSection* converted = Section(); converted != nullptr && selection.cursor.track != KEP_NONE)
                after.cursor = converted->CellAt(selection.cursor.track, tick);
            EndEdit(false, after);
            SetSelection(3, kRynNoneCellRange, after);
        }
        return true;
    case kTrackSetup:
        // The part's setup is one song-level step; the sheet's bar tests play the cursor's bar.
        BeginEdit(112, true);
        // A cursor without a bar has a negative bar number, which is raised to bar 0 for the bar
        // tests.
        song->SetupPart(RuleTrack(), GetCurrentSection(), std::max(0, selection.cursor.bar), 0);
        EndEdit(true, {});
        return true;
    case kInsertBars:
        if (song->CheckEditAllowed(kProtectEdit, true))
            InsertBarsCommand();
        return true;
    case kDeleteBars:
        if (song->CheckEditAllowed(kProtectEdit, true))
            DeleteBarsCommand();
        return true;
    case kSectionMarker:
        if (song->CheckEditAllowed(kProtectEdit, true))
            SectionMarkerCommand();
        return true;
    case kTempoChange:
    case kVolumeChange:
        if (song->CheckEditAllowed(kProtectEdit, true))
            ChangeCommand(id == kTempoChange);
        return true;
    case kGoToLocation:
    case kGoToBar:
    case kGoToMarker:
        GoToCommand(id);
        return true;
    case kFirstAdjust:
    case kFirstAdjust + 1:
    case kFirstAdjust + 2:
    case kFirstAdjust + 3:
    case kFirstAdjust + 4:
    case kFirstAdjust + 5:
    case kLastAdjust:
    case kNormalize:
        if (song->CheckEditAllowed(kProtectEdit, true))
            AdjustCommand(id);
        return true;
    case kSelectRange:
        SelectRangeCommand();
        return true;
    case kChangeSongStyle:
    case kChangeTrackStyle:
        ChangeStyleCommand(id);
        return true;
    case kPasteStyle:
        if (song->CheckEditAllowed(kProtectEdit, true))
            PasteStyleCommand();
        return true;
    case kPaste:
    case kPasteSpecial:
        // The clipboard is tested again because its content can change after the command was
        // enabled, and because skipCheck may have passed over that test.
        if (IsSectionClipboardAvailable() && song->CheckEditAllowed(kProtectEdit, true))
            PasteCommand(id == kPasteSpecial);
        return true;
    case kMute: {
        // The track is read once, so the part that is toggled and the part whose levels are sent
        // are the same.
        const uint16_t track = RuleTrack();
        BeginEdit(113, true);
        song->ToggleMute(track);
        EndEdit(true, {});
        view->SendTrackLevels(track, false);
        return true;
    }
    default:
        // The zone's own theory tools come first, then the tools of the app. Pending edits are
        // committed before an app tool runs, so the tool finds the song up to date.
        if (OpenTheoryTool(id))
            return true;
        if (CRynApp::IsToolCommand(id)) {
            CommitEdits();
            if (CRynApp* app = GetRynApp())
                app->RunTool(id);
            return true;
        }
        // The location and style indicators have nothing to execute but count as handled; other
        // ids left over are reported as not handled.
        return id == kLocation || id == kStyleIndicator;
    }
}

// One command serves as resume, stop and start. A paused playback goes on, one that runs or has
// been asked for is stopped, and only with neither is a new one started. The paused test must come
// first, or a paused playback could be stopped instead of resumed.
void CRynSongZone::Play(bool special)
{
    CVrxTraceScope trace(kFileId, 36);
    CRynSongView* view = GetSongView();
    int first = KEP_NONE;
    int last = KEP_NONE;
    GetSelectedBars(first, last, special);
    CKepApp* app = KepGetApp();
    if (view->IsPaused()) {
        view->TogglePause();
    } else if (view->IsPlaying() || view->GetPlayCommand() != 0) {
        view->StopPlayback();
    } else if (app != nullptr && view->CheckOutput()) {
        RynSongSelection selection;
        GetSelection(selection);
        view->StartPlayback(GetCurrentSection(), selection.cursor.track, std::max(0, selection.cursor.bar), first,
                            last, special, false);
    }
}

// Follows the same three steps as Play but ignores the selected bars: it starts at the cursor's
// bar and passes KEP_NONE as the last bar, with the final argument asking for the solo.
void CRynSongZone::PlaySolo()
{
    CVrxTraceScope trace(kFileId, 37);
    CRynSongView* view = GetSongView();
    CKepApp* app = KepGetApp();
    RynSongSelection selection;
    GetSelection(selection);
    // A play asked for and not yet heard to start is stopped too, as Play stops it: starting
    // another would leave the first one's end to end the second one's state.
    if (view->IsPaused())
        view->TogglePause();
    else if (view->IsPlaying() || view->GetPlayCommand() != 0)
        view->StopPlayback();
    else if (app != nullptr && view->CheckOutput())
        view->StartPlayback(GetCurrentSection(), selection.cursor.track, std::max(0, selection.cursor.bar),
                            selection.cursor.bar, KEP_NONE, false, true);
}

void CRynSongZone::PlayBarCommand(int command)
{
    CVrxTraceScope trace(kFileId, 38);
    CRynSongView* view = GetSongView();
    CKepApp* app = KepGetApp();
    RynSongSelection selection;
    GetSelection(selection);
    // Repeating the command that is running stops it. Any other case goes on to start the bar,
    // which relies on UpdateCommand to keep bar commands disabled while another play command runs.
    if (view->GetPlayCommand() == command)
        view->StopPlayback();
    else if (app != nullptr && view->CheckOutput())
        view->PlayBar(GetCurrentSection(), selection.cursor.track, selection.cursor.segment,
                      std::max(0, selection.cursor.bar), true, command);
}

// Erases the selected range as one undo step, for both Clear and Cut. For Cut, the caller must
// have copied the cells already, since nothing is copied here.
void CRynSongZone::ClearRange(bool cut)
{
    CVrxTraceScope trace(kFileId, 39);
    CRynSong* song = Song();
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    // The warning comes before BeginEdit, so Cancel can simply return with no step open. Without
    // an app there is no one to ask and the range is erased.
    if (section->CutsSpecialCell(selection.range)) {
        CKepApp* app = KepGetApp();
        if (app != nullptr && app->ConfirmOption(kItemClearWarning, 0x0001 | 0x0040, kKepIdOk) == kKepIdCancel)
            return;
    }
    BeginEdit(cut ? 102 : 101, false);
    const RynCellRange changed = section->EraseRange(selection.range);
    // The formula sets are brought up to date inside the step, before EndEdit closes it.
    song->UpdateFormulaSets();
    EndEdit(false, selection);
    song->SetModifiedFlag(true);
    // When the erase touched no cell there is nothing to redraw.
    if (!IsNoneRange(changed))
        SetSelection(2, changed, RynSongSelection{});
}

// The two flags form four commands: both select everything, neither selects nothing, bars alone
// takes the selected bars through all tracks, and tracks alone takes the selected tracks from
// start to end.
void CRynSongZone::Select(bool bars, bool tracks)
{
    CVrxTraceScope trace(kFileId, 40);
    CRynSection* section = Section();
    int first = KEP_NONE;
    int last = KEP_NONE;
    GetSelectedBars(first, last, false);
    if (last == KEP_NONE)
        last = first;
    RynSongSelection current;
    GetSelection(current);
    RynSongSelection next;
    next.cursor = current.cursor;
    if (bars && first != KEP_NONE) {
        const CRynTimeSigArray& timeline = section->GetTimeline();
        // A range runs up to, but not including, its last position, so bars 2 to 3 reach from the
        // start of bar 2 to the start of bar 4. The track numbers, by contrast, include the last
        // one.
        next.range = {timeline.GetBarStart(first), 0, timeline.GetBarStart(last + 1), section->GetTrackCount() - 1};
    } else if (tracks) {
        next.range = current.range;
    }
    // Widens the tracks found above to the full length. With both flags set, the range already
    // spans all tracks, so this makes it the whole section. With no range selected, tracks alone
    // leaves the range empty.
    if (tracks && !IsNoneRange(next.range)) {
        next.range.firstPosition = 0;
        next.range.lastPosition = section->GetLength();
    }
    if (!bars && !tracks)
        next.range = kRynNoneCellRange;
    SetSelection(1, kRynNoneCellRange, next);
}
