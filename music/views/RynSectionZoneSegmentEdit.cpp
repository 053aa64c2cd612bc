// The section zone's Edit Segment command for the cells of rhythm, melody, drum and lyric
// tracks: the cell in the segment edit dialog, written back as one undoable edit on OK.
#include "music/views/RynCellPlacement.h"
#include "music/views/RynSectionZone.h"

#include "common/VrxTraceScope.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongSettings.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/segment/controls/RynSegmentEditDlg.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSegmentFactory.h"
#include "music/tracks/RynLinkContext.h"
#include "music/views/RynSongView.h"

#include <algorithm>

namespace {
// Runs the modal editor for the cell under the cursor and writes its result back between one
// BeginEdit and EndEdit. EditSegment relies on CanEditSegment for its preconditions, hands chord
// and scale cells to EditPatternSegment, and gathers the placement, linked harmony, view, tool
// defaults and window size before the dialog opens. On OK the old and new cells are compared as
// text, so an unchanged cell with an unchanged part makes no edit. What the user set up in the
// dialog itself is stored afterwards, on Cancel as well.
constexpr uint16_t kFileId = 2333;
constexpr uint32_t kProtectEdit = 4;
constexpr uint32_t kProtectCopy = 256;
constexpr int kOpEditSegment = 118;
constexpr int kItemDialogWidth = 206;
constexpr int kItemDialogHeight = 207;
// The display element a muted part's harmony stands on.
constexpr uint16_t kMutedBackground = 231;
} // namespace

void CRynSectionZone::SetHarmonyColours(CRynLinkContext& harmony, uint16_t linkedId) const
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynSong* song = Song();
    // The tests run left to right, so the mute state is asked only for a nonzero id that the
    // song's parts contain. Muting changes the background element alone; the foreground stays the
    // track's.
    const bool muted = linkedId != 0 && song != nullptr &&
                       song->GetSongSettings().GetParts().Lookup(linkedId) != nullptr && song->IsPartMuted(linkedId);
    harmony.SetColorElements(grid_->GetTrackElement(linkedId, true),
                             muted ? kMutedBackground : grid_->GetTrackElement(linkedId, false));
}

// Checks the cursor's position and the track's kind, not that the cell exists, so callers still
// test GetSegment for null.
bool CRynSectionZone::CanEditSegment() const
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynSection* section = Section();
    if (section == nullptr || IsPlaying())
        return false;
    const RynCell cell = grid_->GetCursor();
    // The track index is checked against the section before it is used to look up the track id
    // below.
    if (cell.track == KEP_NONE || cell.segment == KEP_NONE || cell.track >= section->GetTrackCount())
        return false;
    const int kind = section->GetTrackId(cell.track) >> 8;
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6;
}

void CRynSectionZone::EditSegment()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr || !CanEditSegment())
        return;
    const RynCell cell = grid_->GetCursor();
    const uint16_t trackId = section->GetTrackId(cell.track);
    // Kinds 1 and 3 leave here, so the rest of the method deals with kinds 2, 4, 5 and 6 only.
    if ((trackId >> 8) == 1 || (trackId >> 8) == 3)
        return EditPatternSegment();
    const CRynSegment* segment = section->GetSegment(cell.track, cell.segment);
    const RynPartRecord* part = section->GetParts().Lookup(trackId);
    if (segment == nullptr || part == nullptr)
        return;
    SegmentPlacement placement = RynCellPlacement(*section, cell);
    // A cursor bar outside the cell falls back to the cell's first bar on either side: for a cell
    // on bars 8 to 11, bar 9 stays 9, while 3 and 14 both become 8.
    const int32_t cursorBar =
        cell.bar >= placement.firstBar && cell.bar <= placement.lastBar ? cell.bar : placement.firstBar;
    CRynLinkContext harmony;
    // Stays false when the part has no second link or the link cannot be made; the dialog then
    // gets a null harmony, although the local object is still set up below.
    const bool linked = part->secondLink != 0 &&
                        section->LinkTrack(harmony, part->secondLink, section->GetSegmentRange(cell.track, cell.segment));
    harmony.SetLinkFlags(uint16_t(part->linkFlags & RYN_LINK2_GROUP));
    SetHarmonyColours(harmony, part->secondLink);

    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    // Built-in values stand in until the settings supply their own, so the dialog has a view and
    // tool defaults even without a settings store.
    RynSegmentView view = DefaultSegmentView();
    const CKepEventKernel* defaults = nullptr;
    if (store != nullptr)
        if (const CRynSegmentSettings* settings = store->GetSegmentSettings()) {
            view = settings->GetView(trackId);
            defaults = settings->GetToolDefaults(trackId);
        }
    if (defaults == nullptr)
        defaults = BuiltInToolDefaults(trackId >> 8);
    CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
    // A size of 0 is passed when there are no hidden settings to read it from.
    const int32_t width = hidden != nullptr ? hidden->GetItem(kItemDialogWidth) : 0;
    const int32_t height = hidden != nullptr ? hidden->GetItem(kItemDialogHeight) : 0;
    const bool copyAllowed = !song->GetSongSettings().HasProtection(kProtectCopy, false);

    CRynSegmentEditDlg dialog(GetSongView());
    dialog.SetSegment(segment, *part, section->GetParts().GetLinkedRange(trackId), placement,
                      linked ? &harmony : nullptr, width, height, cursorBar, view, defaults, copyAllowed);
    RynPartContext partContext;
    song->GetPartContext(partContext, trackId);
    CKepMidiMap usedNotes;
    song->CollectPartNotes(usedNotes, trackId, placement.sectionId, cell.segment);
    dialog.SetPartContext(partContext, &usedNotes);
    const int result = dialog.DoModal();
    // Permission is asked only after OK, so a cell can be opened and looked at in a song that
    // refuses edits. A refusal skips the write but not the storing of view, bar and size below.
    if (result == IDOK && dialog.GetSegment() != nullptr && song->CheckEditAllowed(kProtectEdit, true)) {
        // The event flags are cleared on a clone, leaving the dialog's own segment as it is, and
        // before the text comparison so that the compared cell is the one stored.
        std::unique_ptr<CRynSegment> copy = RynCloneSegment(*dialog.GetSegment());
        for (int i = 0; i < copy->GetCount(); ++i)
            copy->GetEvent(i)->ClearFlags();
        std::string before;
        std::string after;
        segment->ToText(before);
        copy->ToText(after);
        // Counted before the edit, because the comparison further down uses it to notice that the
        // edit changed the number of cells.
        const int cellsBefore = section->GetSegmentCount(cell.track);
        if (before != after || dialog.IsPartChanged()) {
            BeginEdit(kOpEditSegment, false);
            // Part Setup's changes go into the same step as the segment's.
            if (dialog.IsPartChanged())
                song->ReplacePart(trackId, dialog.GetPart());
            // Starts as the cursor's cell and is passed to SetEditedSegment to be updated. When
            // only the part changed that call is skipped, and the index still names the right
            // cell.
            int edited = cell.segment;
            RynCellRange changed = before != after
                                       ? section->SetEditedSegment(cell.track, cell.segment, *copy, edited)
                                       : section->GetWholeRange(false);
            // A part set up anew shows along its whole track.
            if (dialog.IsPartChanged())
                UnionCellRect(changed, RynCellRange{0, cell.track, section->GetLength(), cell.track});
            // Either sign is enough: a new index, or a different cell count with the index
            // unchanged.
            if (edited != cell.segment || section->GetSegmentCount(cell.track) != cellsBefore) {
                // The edited bars became a cell of their own: the cursor goes with them.
                int firstBar = 0;
                int lastBar = 0;
                section->GetSegmentBars(cell.track, edited, firstBar, lastBar);
                // The cursor keeps its bar when the edited cell covers it and otherwise takes the
                // nearest one: for bars 4 to 6, bar 2 becomes 4 and bar 9 becomes 6.
                grid_->SetSelection(RynCell{cell.track, edited, std::clamp(cell.bar, firstBar, lastBar)},
                                    kRynNoneCellRange, true);
            }
            // Read after the cursor has moved, so the edit step ends with the new position.
            RynSongSelection now;
            GetSelection(now);
            EndEdit(false, now);
            song->SetModifiedFlag(true);
            grid_->InvalidateRange(changed);
            SetSelection(2, changed, RynSongSelection{});
        }
    }
    // The view, the tool defaults, the bar and the size are kept whatever the answer.
    if (app != nullptr && dialog.IsViewChanged())
        app->SetSegmentView(trackId, &dialog.GetViewSettings());
    // Tool defaults are stored per track id, outside the edit step, so they are kept even when the
    // cell is not written.
    if (app != nullptr && dialog.IsDefaultsChanged())
        app->SetSegmentDefinition(trackId, dialog.GetEventDefaults());
    // Runs after the edit and so has the last word on the cursor. The cell is looked up again by
    // bar, because the edit may have shifted the cell indexes.
    if (dialog.IsBarChanged() && dialog.GetCurrentBar() != KEP_NONE) {
        const RynCell moved = section->CellAtBar(cell.track, dialog.GetCurrentBar(), false);
        grid_->SetSelection(moved, kRynNoneCellRange, true);
    }
    // Written to the same two items the size was read from, and only after a resize.
    if (store != nullptr && dialog.IsSizeChanged()) {
        store->SetHiddenItem(kItemDialogWidth, dialog.GetDialogSize().width());
        store->SetHiddenItem(kItemDialogHeight, dialog.GetDialogSize().height());
    }
}
