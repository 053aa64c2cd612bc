// The song commands that ask a dialog first: insert and delete bars, section markers, tempo
// and volume changes, going to a place and selecting a range. Each edit is one undo step,
// opened only after the dialog was confirmed.
#include "music/views/RynSongZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepView.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/app/RynApp.h"
#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynSong.h"
#include "music/compiler/RynPasteStyleData.h"
#include "music/compiler/RynStyle.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"
#include "music/settings/RynConfigManager.h"
#include "framework/app/KepApp.h"
#include "music/song/RynPasteClipData.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionClipboard.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songedits/AdjustChoice.h"
#include "music/tracks/RynControlArray.h"
#include "music/views/RynSongCommands.h"

#include <algorithm>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3154; // the song zone's commands, functions from 11 on
// Stands for no bar. As the smallest 32-bit value it becomes 0 in the clamps below, so a missing
// first bar turns into the section's first bar.
constexpr int32_t kNone = INT32_MIN;
constexpr int kItemEmptySegments = 211;
constexpr int kItemRepeatSegments = 212;

int32_t HiddenSetting(int item)
{
    CVrxTraceScope trace(kFileId, 41);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr && store->GetHiddenSettings() != nullptr
        ? store->GetHiddenSettings()->GetItem(uint16_t(item))
        : 0;
}

// Without an app or configuration the value is dropped silently, and HiddenSetting then goes on
// returning 0.
void SetHiddenSetting(int item, int32_t value)
{
    CVrxTraceScope trace(kFileId, 42);
    if (CRynApp* app = GetRynApp(); app != nullptr && app->GetMusicConfig() != nullptr)
        app->GetMusicConfig()->SetHiddenItem(item, value);
}

// The substyles that every style of the section's tracks provides; none when a track's style
// cannot be loaded or no track has one.
uint16_t CommonSubstyles(const CRynSection& section)
{
    CVrxTraceScope trace(kFileId, 43);
    std::vector<std::string> names;
    section.GetParts().GetStyleNames(names);
    CRynApp* app = GetRynApp();
    CRynStyleManager* styles = app != nullptr ? app->GetStyleManager() : nullptr;
    // Without a style manager the mask is 0, the same answer as for tracks that share no substyle.
    return styles != nullptr ? styles->GetCommonSubstyles(names) : 0;
}

std::string PartName(const CRynSection& section, int track)
{
    CVrxTraceScope trace(kFileId, 44);
    // The track number is turned into the part's id first, because parts are looked up by id. A
    // negative number or an id without a part gives an empty name.
    const RynPartRecord* part = track >= 0 ? section.GetParts().Lookup(section.GetTrackId(track)) : nullptr;
    return part != nullptr ? part->name : std::string();
}
} // namespace

// Tells whether a command can ask its question. The command methods below call GetDialogs()
// without testing the result, so this must have been answered with true before they are reached.
bool CRynSongZone::HasDialog(int id)
{
    CVrxTraceScope trace(kFileId, 45);
    const CRynSongDialogs* dialogs = CRynSong::GetDialogs();
    return dialogs != nullptr && dialogs->HasDialog(id);
}

void CRynSongZone::InsertBarsCommand()
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSection* section = Section();
    int first = kNone;
    int last = kNone;
    GetSelectedBars(first, last, false);
    // The inner maximum keeps the upper limit at 0 for a section without bars, since std::clamp
    // needs a limit that is not below the lower one.
    first = std::clamp(first, 0, std::max(section->GetBarCount() - 1, 0));
    // With no last bar selected the dialog is offered a span of one bar.
    const RynBarsRequest request { section->GetBarCount(), section->GetDescriptor().pickupBars, first,
        last == kNone ? first : last, section->GetMeter() };
    RynInsertBarsChoice choice;
    if (!CRynSong::GetDialogs()->InsertBars(request, choice))
        return;
    // The position is taken before the insertion moves the bars. A choice equal to the bar count
    // means adding at the end: with 8 bars, bar 8 has no start of its own, so the section's length
    // is used.
    const int32_t start
        = choice.bar < section->GetBarCount() ? section->GetTimeline().GetBarStart(choice.bar) : section->GetLength();
    BeginEdit(106, false);
    section->InsertBars(choice.bar, choice.count, choice.timeSig);
    RynSongSelection after;
    GetSelection(after);
    // The cursor's segment number may now name a cell elsewhere in its track: it goes to the
    // first inserted bar of its track, inside the new range, so the grid shows the new bars.
    const int bar = std::min(choice.bar, section->GetBarCount() - 1);
    if (after.cursor.track >= 0 && bar >= 0)
        after.cursor = section->CellAtBar(after.cursor.track, bar, false);
    // The new range covers just the inserted bars in all tracks. Two bars of 4/4 at 480 ticks a
    // quarter take 2 * 1920 = 3840 ticks, so a start of 7680 gives an end of 11520.
    after.range = { start, 0, start + choice.count * GetBarTicks(choice.timeSig, section->GetTicksPerQuarter()),
        section->GetTrackCount() - 1 };
    EndEdit(false, after);
    Song()->SetModifiedFlag(true);
    // 3 lays the song out again, which is needed here because the number of bars has changed.
    SetSelection(3, kRynNoneCellRange, after);
}

void CRynSongZone::DeleteBarsCommand()
{
    CVrxTraceScope trace(kFileId, 12);
    CRynSection* section = Section();
    int first = kNone;
    int last = kNone;
    GetSelectedBars(first, last, false);
    const int highest = std::max(section->GetBarCount() - 1, 0);
    first = std::clamp(first, 0, highest);
    // Both ends are forced into the section, and the last bar never comes before the first. With 8
    // bars, a selection from 6 to 12 becomes 6 to 7.
    last = last == kNone ? first : std::clamp(last, first, highest);
    const RynBarsRequest request { section->GetBarCount(), section->GetDescriptor().pickupBars, first, last, 0 };
    RynDeleteBarsChoice choice;
    if (!CRynSong::GetDialogs()->DeleteBars(request, choice))
        return;
    RynSongSelection before;
    GetSelection(before);
    BeginEdit(107, false);
    section->DeleteBars(choice.firstBar, choice.lastBar, choice.exceptSpan);
    Song()->UpdateFormulaSets();
    RynSongSelection after;
    // When all but the span is deleted, the cursor goes to bar 0. Otherwise it goes to the bar
    // that moved into the gap, or to the last one left: deleting bars 6 and 7 of 8 leaves 6 bars,
    // and min(6, 5) gives bar 5.
    const int bar = choice.exceptSpan ? 0 : std::min(choice.firstBar, section->GetBarCount() - 1);
    // The cell is looked up after the deletion, as older segment numbers may no longer fit. The
    // track comes from the selection read before it, with a missing track replaced by track 0.
    after.cursor = section->CellAtBar(std::max(before.cursor.track, 0), std::max(bar, 0), false);
    EndEdit(false, after);
    Song()->SetModifiedFlag(true);
    SetSelection(3, kRynNoneCellRange, after);
}

void CRynSongZone::SectionMarkerCommand()
{
    CVrxTraceScope trace(kFileId, 13);
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    // The marker belongs to the cursor's bar, not to the selected range; a cursor without a bar
    // uses bar 0.
    const int bar = std::clamp(selection.cursor.bar, 0, std::max(section->GetBarCount() - 1, 0));
    const CRynControlArray& bars = section->GetBarArray();
    RynMarkerRequest request;
    request.pickupBars = section->GetDescriptor().pickupBars;
    request.bar = bar;
    request.substyleMask = CommonSubstyles(*section);
    request.styleDocument = Song()->IsStyle();
    request.defaultKey = bars.GetKeyBefore(bar + 1, section->GetKey());
    request.marker = bars.GetMarkerEvent(bar);
    // The old key is kept in a variable because the edit overwrites it, and the choice of
    // redrawing below compares the two.
    const uint16_t keyBefore = bars.GetMarkerKey(bar);
    CKepEventKernel marker;
    RynMarkerChoice choice;
    if (!CRynSong::GetDialogs()->SectionMarker(request, marker, choice))
        return;
    BeginEdit(108, false);
    // A null event stands for no marker, which is how the dialog's answer to remove one reaches
    // the section.
    section->SetBarControl(bar, RYN_SEG_SECTION_MARKER, choice.present ? &marker : nullptr);
    EndEdit(false, selection);
    Song()->SetModifiedFlag(true);
    // A new key or line start lays the song out again; other changes redraw the section.
    const bool relayout = choice.newLineChanged || section->GetBarArray().GetMarkerKey(bar) != keyBefore;
    SetSelection(relayout ? 3 : 2, section->GetWholeRange(true), RynSongSelection {});
}

// Tempo and volume share this code; the flag picks the base value, the undo code, the kind of
// event and how the event is made. The dialog answers with one change for each bar of its span.
void CRynSongZone::ChangeCommand(bool tempo)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynSection* section = Section();
    int first = kNone;
    int last = kNone;
    GetSelectedBars(first, last, false);
    const int highest = std::max(section->GetBarCount() - 1, 0);
    first = std::clamp(first, 0, highest);
    last = last == kNone ? first : std::clamp(last, first, highest);
    RynChangeRequest request;
    request.tempo = tempo;
    request.pickupBars = section->GetDescriptor().pickupBars;
    request.firstBar = first;
    request.lastBar = last;
    request.baseValue = tempo ? section->GetTempo() : section->GetVolume();
    // The request only borrows the section's bar array, and it is used for the dialog before the
    // edit begins.
    request.bars = &section->GetBarArray();
    RynChangeChoice choice;
    // The list must have exactly one entry for each bar, as the loop below indexes it by bar -
    // firstBar. Bars 4 to 7 need 7 - 4 + 1 = 4 entries; an answer of another size is dropped
    // before a step opens.
    if (!CRynSong::GetDialogs()->ChangeTempoOrVolume(request, choice)
        || int(choice.changes.size()) != choice.lastBar - choice.firstBar + 1)
        return;
    RynSongSelection selection;
    GetSelection(selection);
    BeginEdit(tempo ? 109 : 110, false);
    const uint32_t kind = tempo ? RYN_SEG_TEMPO_CHANGE : RYN_SEG_VOLUME_CHANGE;
    for (int32_t bar = choice.firstBar; bar <= choice.lastBar; ++bar) {
        const RynBarChange& change = choice.changes[size_t(bar - choice.firstBar)];
        CRynSegmentEvent event;
        const CKepEventKernel* record = nullptr;
        // A bar in mode kRynChangeNone gets a null record, which stands for no change at that bar.
        // Otherwise the record is handed over while the event that made it still exists, so the
        // event must stay inside the loop beside it.
        if (change.mode != kRynChangeNone)
            record = tempo ? event.MakeTempoChange(change.mode, change.step, change.ramp)
                           : event.MakeVolumeChange(change.mode, change.step, change.ramp);
        section->SetBarControl(bar, kind, record);
    }
    EndEdit(false, selection);
    Song()->SetModifiedFlag(true);
    const CRynTimeSigArray& timeline = section->GetTimeline();
    const RynCellRange span { timeline.GetBarStart(choice.firstBar), 0, timeline.GetBarStart(choice.lastBar + 1),
        section->GetTrackCount() - 1 };
    // 2 redraws the given span without laying the song out again: no bar was added, removed or
    // resized.
    SetSelection(2, span, selection);
}

// Three commands share one dialog. The id only decides which entry is preferred, and plain
// kGoToLocation prefers neither. Nothing in the song changes, so no undo step is opened.
void CRynSongZone::GoToCommand(int id)
{
    CVrxTraceScope trace(kFileId, 15);
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    RynGotoRequest request;
    request.pickupBars = section->GetDescriptor().pickupBars;
    request.barCount = section->GetBarCount();
    section->GetMarkerText(request.markers, 0);
    request.bar = std::max(selection.cursor.bar, 0);
    request.preferBar = id == kGoToBar;
    request.preferMarker = id == kGoToMarker;
    int32_t bar = 0;
    if (!CRynSong::GetDialogs()->GoToLocation(request, bar))
        return;
    RynSongSelection after;
    // The answer is held to the section's bars, and the cursor stays in its track. The new
    // selection is given no range, so the old one is dropped.
    after.cursor
        = section->CellAtBar(std::max(selection.cursor.track, 0), std::clamp(bar, 0, request.barCount - 1), false);
    SetSelection(1, kRynNoneCellRange, after);
}

// Gathers what the range and adjust dialogs both need. The first bar falls back to the cursor's
// bar and is held inside the section, while the last bar is passed on as found, so it may still
// say that there is none.
void CRynSongZone::GetSpanSetup(RynBarSpanSetup& span) const
{
    CVrxTraceScope trace(kFileId, 46);
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    int first = kNone;
    int last = kNone;
    GetSelectedBars(first, last, false);
    span.pickups = section->GetDescriptor().pickupBars;
    span.bars = section->GetBarCount();
    section->GetMarkerText(span.markers, 0);
    span.first = std::clamp(first == kNone ? selection.cursor.bar : first, 0, std::max(span.bars - 1, 0));
    span.last = last;
}

void CRynSongZone::SelectRangeCommand()
{
    CVrxTraceScope trace(kFileId, 16);
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    RynBarSpanSetup span;
    GetSpanSetup(span);
    // A range within one track does not count as several, and neither does the absence of a range.
    const bool severalTracks = !IsNoneRange(selection.range) && selection.range.lastTrack > selection.range.firstTrack;
    const int track = std::max(selection.cursor.track, 0);
    RynRangeChoice choice;
    if (!CRynSong::GetDialogs()->SelectRange(span, PartName(*section, track), severalTracks, choice))
        return;
    const CRynTimeSigArray& timeline = section->GetTimeline();
    RynSongSelection after;
    // Either all tracks are taken, or the cursor's track stands as both first and last. The end is
    // the start of the bar after the last chosen one, so that the last bar is included whole.
    after.range = { timeline.GetBarStart(choice.firstBar), choice.allTracks ? 0 : track,
        timeline.GetBarStart(choice.lastBar + 1), choice.allTracks ? section->GetTrackCount() - 1 : track };
    after.cursor = section->CellAtBar(track, choice.firstBar, false);
    SetSelection(1, kRynNoneCellRange, after);
}

// Runs all adjust commands through one dialog, whose answer names the operation, the bars and the
// part. The undo code comes from the operation answered, not from the command id.
void CRynSongZone::AdjustCommand(int id)
{
    CVrxTraceScope trace(kFileId, 17);
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    RynBarSpanSetup span;
    GetSpanSetup(span);
    const bool singleTrack = IsNoneRange(selection.range) || selection.range.lastTrack == selection.range.firstTrack;
    RynAdjustParams params;
    if (!CRynSong::GetDialogs()->Adjust(id, GetCurrentTrack(), singleTrack, *section, span, params))
        return;
    BeginEdit(AdjustUndoKind(params.operation), false);
    RynCellRange changed = section->Adjust(params);
    // A transposition also goes to the song, inside the same step. The section is then redrawn
    // whole, and the range that Adjust returned is discarded.
    if (params.operation == RYN_ADJUST_TRANSPOSE) {
        RynSongTranspose transpose;
        transpose.partId = params.option;
        // The start becomes a yes or no: bars 4 to 7 give true with end bar 7, while bars 0 to 7
        // give false because the span begins with the section.
        transpose.fromBar = params.rangeStart > 0;
        transpose.endBar = params.rangeEnd;
        transpose.semitones = params.value1;
        Song()->TransposeSong(transpose);
        changed = section->GetWholeRange(true);
    }
    Song()->UpdateFormulaSets();
    // The bar positions are read after the adjustment, so the new range fits the section as it is
    // now.
    const CRynTimeSigArray& timeline = section->GetTimeline();
    // An option of 0 means all tracks. Otherwise it is a part's id, and if no track has that id
    // the range below covers all tracks too.
    const int track = params.option != 0 ? section->FindTrack(params.option) : KEP_NONE;
    RynSongSelection after = selection;
    after.range = { timeline.GetBarStart(params.rangeStart), track != KEP_NONE ? track : 0,
        timeline.GetBarStart(params.rangeEnd + 1), track != KEP_NONE ? track : section->GetTrackCount() - 1 };
    // The cursor stays on its bar, in the cell that holds the bar now (a shift or stretch of the
    // chords moves cell boundaries); a span chosen away from the cursor takes the cursor along,
    // to its first bar.
    if (!section->IsCellInRange(after.cursor, after.range)) {
        const int cursorTrack = track != KEP_NONE ? track : std::max(selection.cursor.track, 0);
        const bool barInSpan = selection.cursor.bar >= params.rangeStart && selection.cursor.bar <= params.rangeEnd;
        // For a span of bars 4 to 7, a cursor on bar 5 stays on bar 5 and a cursor on bar 2 moves
        // to bar 4.
        after.cursor = section->CellAtBar(cursorTrack, barInSpan ? selection.cursor.bar : params.rangeStart, false);
    }
    EndEdit(false, after);
    Song()->SetModifiedFlag(true);
    SetSelection(2, changed, after);
}

void CRynSongZone::ChangeStyleTo(const std::string& styleName)
{
    CVrxTraceScope trace(kFileId, 47);
    // Id 0 is none of the style commands; the given name decides the style offered, and the dialog
    // still asks before anything changes.
    ChangeStyleCommand(0, &styleName);
}

void CRynSongZone::ChangeStyleCommand(int id, const std::string* styleName)
{
    CVrxTraceScope trace(kFileId, 18);
    CRynSong* song = Song();
    CRynSection* section = Section();
    const CRynSongSettings& settings = song->GetSongSettings();
    const uint16_t track = GetCurrentTrack();
    const bool perTrack = (settings.styleFlags & CRynSongSettings::kApplyToEachTrack) != 0;
    // Tested here as well as in UpdateCommand, because ChangeStyleTo comes in without that check.
    // Here the song's own flag for styles per track decides whether the part's kind matters, not
    // the command that was given.
    if (IsPlaying() || LocksStructure() || settings.isStyle
        || (perTrack && KindHasAutostyle(GetKindTraits(track >> 8)) == 0))
        return;
    const RynPartRecord* part = settings.GetParts().Lookup(track);
    RynSongSelection selection;
    GetSelection(selection);
    RynStyleChangeRequest request;
    // A given name wins, then the track's own style for the track command, then the song's main
    // style. A track command without a part therefore offers the main style.
    request.styleName = styleName != nullptr                             ? *styleName
                        : id == kChangeTrackStyle && part != nullptr ? part->styleName
                                                                     : settings.GetMainStyleName();
    request.part = part;
    // The chooser names a track's own style in the colour the track's text has.
    request.trackTextElement = part != nullptr ? settings.GetPartColourId(track) : 0;
    const int bar = std::clamp(selection.cursor.bar, 0, std::max(section->GetBarCount() - 1, 0));
    const uint8_t substyle = section->GetBarArray().GetMarkerSubstyle(bar);
    // A bar whose marker gives no substyle reports 0, and the dialog is offered substyle 1
    // instead.
    request.substyle = substyle != 0 ? substyle : 1;
    request.styleFlags = settings.styleFlags;
    request.emptySegments = HiddenSetting(kItemEmptySegments) != 0;
    request.repeatSegments = HiddenSetting(kItemRepeatSegments) != 0;
    // A name from the style list leaves the scope to the user; a command presets it.
    request.preset = styleName != nullptr ? -1 : id == kChangeTrackStyle ? 1 : 0;
    RynStyleChangeChoice choice;
    if (!CRynSong::GetDialogs()->ChangeStyle(request, choice))
        return;
    // The two options are stored only when the user changed them, and before the undo step opens,
    // so undoing the style change does not take them back.
    if (choice.emptySegments != request.emptySegments)
        SetHiddenSetting(kItemEmptySegments, choice.emptySegments ? 1 : 0);
    if (choice.repeatSegments != request.repeatSegments)
        SetHiddenSetting(kItemRepeatSegments, choice.repeatSegments ? 1 : 0);
    // Edits still pending are closed first, so that they don't become part of the style change.
    CommitEdits();
    // The song shows again without the dialog before the change, which may take a while.
    if (CKepView* view = GetView())
        view->UpdateNow();
    BeginEdit(125, true);
    song->ChangeStyle(track, choice.styleName.c_str(), choice.styleFlags, choice.emptySegments, choice.repeatSegments);
    EndEdit(true, {});
    // The new style may alter the layout throughout, so the song is laid out again around the
    // selection held before the dialog.
    SetSelection(3, kRynNoneCellRange, selection);
}

// Gives the area a command should work on: the selected range if there is one, otherwise the
// cursor's cell as a range. Without a section it is the empty range, which callers must test for.
RynCellRange CRynSongZone::SelectedArea() const
{
    CVrxTraceScope trace(kFileId, 48);
    RynSongSelection selection;
    GetSelection(selection);
    if (!IsNoneRange(selection.range))
        return selection.range;
    const CRynSection* section = Section();
    return section != nullptr ? section->CellToRange(selection.cursor) : kRynNoneCellRange;
}

void CRynSongZone::PasteStyleCommand()
{
    CVrxTraceScope trace(kFileId, 19);
    CRynSong* song = Song();
    CRynSection* section = Section();
    const RynCellRange area = SelectedArea();
    if (IsPlaying() || LocksStructure() || IsNoneRange(area))
        return;
    RynPasteStyleRequest request;
    const CRynSongParts& parts = section->GetParts();
    for (int i = 0; i < parts.GetCount(); ++i)
        request.parts.push_back(*parts.GetAt(i));
    request.firstTrack = std::max(0, area.firstTrack);
    request.lastTrack = area.lastTrack;
    request.meter = song->GetSongSettings().GetMeter();
    RynPasteStyleChoice choice;
    if (!CRynSong::GetDialogs()->PasteStyle(request, choice))
        return;
    CRynApp* app = GetRynApp();
    CRynStyleManager* styles = app != nullptr ? app->GetStyleManager() : nullptr;
    // The shared pointer keeps the style alive while the paste data is built from it. A style that
    // cannot be had ends the command here, with nothing changed.
    const std::shared_ptr<const CRynStyle> style = styles != nullptr ? styles->GetStyle(choice.styleName) : nullptr;
    if (!style)
        return;
    RynPasteStyleValues values;
    values.code = choice.fragment;
    values.fitRange = choice.keepScope;
    values.loop = choice.repeat;
    // The dialog asks what to leave out, while the values say what to include, so this answer is
    // reversed.
    values.melody = !choice.omitMelody;
    CRynPasteStyleData data;
    data.Build(*section, area, *style, values, choice.merge);
    // If the style yields nothing for the chosen area, the command ends before a step is opened.
    if (data.tracks.empty())
        return;
    const int32_t barsBefore = section->GetBarCount();
    // One step: the paste, and the parts' ranges widened to what the pasted cells sound.
    CommitEdits();
    song->GetUndoManager().BeginTransaction(CRynPasteStyleData::kUndoCode, GetCurrentSection(), kRynNoneCell, area,
                                            nullptr);
    RynCellRange pasted;
    section->Paste(data, pasted);
    std::vector<RynTrackEntry> tracks;
    // A track of the paste data that the section doesn't have is left out of the widening.
    for (const RynPasteTrack& track : data.tracks)
        if (const int index = section->FindTrack(track.partId); index >= 0)
            tracks.push_back({track.partId, section->GetTrackArray(index)});
    song->WidenTrackRanges(tracks, GetCurrentSection());
    song->GetUndoManager().EndTransaction(GetCurrentSection(), kRynNoneCell, pasted, nullptr);
    song->SetModifiedFlag(true);
    RynSongSelection after;
    GetSelection(after);
    // A paste that changed the number of bars needs a new layout; otherwise redrawing the pasted
    // cells is enough.
    SetSelection(section->GetBarCount() != barsBefore ? 3 : 2, pasted, after);
}

// Pastes the clipboard's cells as one undo step, in three stages: the text is loaded and checked,
// the dialog's choices reshape the data, and only then is the section changed. A return during the
// first two leaves the song as it was.
void CRynSongZone::PasteCommand(bool special)
{
    CVrxTraceScope trace(kFileId, 20);
    CRynSong* song = Song();
    CRynSection* section = Section();
    std::string text;
    if (song == nullptr || section == nullptr || IsPlaying() || !GetSectionClipboardText(text))
        return;
    RynSongSelection selection;
    GetSelection(selection);
    const RynCellRange cursorRange = section->CellToRange(selection.cursor);
    CRynPasteClipData data;
    // The cursor's cell is the target. The selected area serves only when the cursor names no
    // cell.
    data.Load(text, *section, song->IsStyle(), IsNoneRange(cursorRange) ? SelectedArea() : cursorRange);
    // Another program may have put anything under the format: what does not read is refused
    // whole, with its reason.
    if (!data.CheckFailure(true))
        return;
    // Paste Special always asks. A plain paste asks only when the data leaves something to choose.
    // The dialog writes its answers into data, which the steps below read.
    if ((special || data.NeedsOptions()) && !CRynSong::GetDialogs()->PasteChoices(data, song->GetSongSettings()))
        return;
    // These steps alter the paste data and not the section, so they run before the undo step
    // opens. They must follow the dialog, whose answers decide which of them are needed.
    if (data.NeedsMeterFit())
        data.FitToTargetMeter();
    if (data.useRepeatRenderings || data.useAutostyleRenderings)
        data.UseRenderings();
    if (data.fitChoice == 1 || data.fitChoice == 2)
        data.ApplyFitChoice();
    const int32_t barsBefore = section->GetBarCount();
    CommitEdits();
    // The step records cursor and range as they were before the paste; EndTransaction gets those
    // that follow from it, so each direction has its own selection.
    song->GetUndoManager().BeginTransaction(special ? 104 : 103, GetCurrentSection(), selection.cursor,
                                            selection.range, nullptr);
    RynCellRange target;
    // Two ranges come back: the result is what must be redrawn, target is where the paste landed
    // and becomes the new selection.
    RynCellRange changed = section->Paste(data, target);
    const bool chords = data.NeedsFormulas(true);
    const bool scales = data.NeedsFormulas(false);
    // If only one of the two formula sets is needed, null is passed for the other. With neither,
    // the song's sets are brought up to date from the pasted cells.
    if (chords || scales)
        song->SetSongFormulas(chords ? data.GetFormulas(true) : nullptr, scales ? data.GetFormulas(false) : nullptr);
    else
        song->UpdateFormulaSets();
    std::vector<RynTrackEntry> tracks;
    for (const uint16_t id : data.targetIds)
        if (const int index = id != 0 ? section->FindTrack(id) : -1; index >= 0)
            tracks.push_back({id, section->GetTrackArray(index)});
    // The tracks whose parts were widened are redrawn with the pasted cells.
    if (const RynCellRange widened = song->WidenTrackRanges(tracks, GetCurrentSection()); !IsNoneRange(widened)) {
        if (IsNoneRange(changed)) {
            changed = widened;
        } else {
            // The two ranges are joined into the smallest one that holds both. Ticks 0 to 1920 in
            // tracks 2 to 3, with ticks 960 to 3840 in tracks 1 to 2, give ticks 0 to 3840 in
            // tracks 1 to 3.
            changed.firstPosition = std::min(changed.firstPosition, widened.firstPosition);
            changed.lastPosition = std::max(changed.lastPosition, widened.lastPosition);
            changed.firstTrack = std::min(changed.firstTrack, widened.firstTrack);
            changed.lastTrack = std::max(changed.lastTrack, widened.lastTrack);
        }
    }
    RynSongSelection next;
    // If the paste landed nowhere, the selection stays at its default, and that is also what the
    // undo step records as its end.
    if (!IsNoneRange(target)) {
        next.cursor = section->CellAt(std::max(0, target.firstTrack), target.firstPosition);
        next.range = target;
    }
    // Closed only after the cells, formulas and part ranges are all changed, so that one undo
    // takes back the whole paste.
    song->GetUndoManager().EndTransaction(GetCurrentSection(), next.cursor, next.range, nullptr);
    song->SetModifiedFlag(true);
    SetSelection(section->GetBarCount() != barsBefore ? 3 : 2, changed, next);
}
