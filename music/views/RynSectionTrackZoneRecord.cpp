// The Track zone's Record command: the record dialog for the cell at the cursor, its result
// stored as one edit so that Undo removes the whole take.
#include "music/views/RynSectionTrackZone.h"

#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/recording/dialogs/RynSegmentRecordDlg.h"
#include "music/recording/model/RynRecordEdit.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynLinkContext.h"
#include "music/views/RynSongView.h"

namespace {

// The argument RecordSegment gives CheckEditAllowed before the dialog opens.
constexpr uint32_t kProtectRecord = 4;

} // namespace

// Chord and scale cells are settled by CanRecordPattern alone. The tests after it cover kinds 2, 4
// and 5, which need a song that is not playing, an existing segment under the cursor and an open
// MIDI input.
bool CRynSectionTrackZone::CanRecordSegment() const
{
    // Chords and scales record in the pattern record window, with the mouse alone if need be.
    if (CanRecordPattern())
        return true;
    const int kind = CurrentKind();
    CRynSection* section = Section();
    CRynApp* app = GetRynApp();
    if (section == nullptr || !GetGrid()->HasSection() || IsPlaying() || (kind != 2 && kind != 4 && kind != 5))
        return false;
    const RynCell cell = GetGrid()->GetCursor();
    return cell.track != KEP_NONE && cell.segment != KEP_NONE && section->GetSegment(cell.track, cell.segment) != nullptr &&
           app != nullptr && app->IsMidiInOpen();
}

void CRynSectionTrackZone::RecordSegment()
{
    CRynSong* song = Song();
    CRynSection* section = Section();
    // ExecuteCommand leaves out the enabled test when skipCheck is true, so the conditions are
    // tested again here.
    if (song == nullptr || section == nullptr || !CanRecordSegment())
        return;
    // Harmony branches off before the protection test and the request below, which serve the
    // segment dialog alone.
    if (CanRecordPattern()) {
        RecordPattern();
        return;
    }
    // Protection is asked about before the dialog opens, so that a take is not played in first and
    // refused afterwards.
    if (!song->CheckEditAllowed(kProtectRecord, true))
        return;
    const RynCell cell = GetGrid()->GetCursor();
    const CRynSegment* segment = section->GetSegment(cell.track, cell.segment);
    const RynPartRecord* part = section->GetParts().Lookup(currentTrack_);
    if (segment == nullptr || part == nullptr)
        return;
    RynRecordRequest request;
    request.cell = segment;
    request.part = part;
    // A range linked to the track goes before the part's own, so partSetting is filled either way.
    const CKepEventKernel* linkedRange = section->GetParts().GetLinkedRange(currentTrack_);
    request.partSetting = linkedRange != nullptr ? linkedRange : &part->rangeSetting;
    // The request keeps a bare pointer to harmony, so it is declared at this level to outlive
    // DoModal. request.harmony is set only when the part has a second link and LinkTrack succeeds
    // over the cell's range.
    CRynLinkContext harmony;
    if (part->secondLink != 0 &&
        section->LinkTrack(harmony, part->secondLink, section->GetSegmentRange(cell.track, cell.segment)))
        request.harmony = &harmony;
    SegmentPlacement& placement = request.placement;
    placement.resolution = section->GetTicksPerQuarter();
    placement.meter = section->GetMeter();
    placement.segmentKind = segment->GetKind();
    placement.repeatSource = section->GetRepeatSegment(cell.track, cell.segment);
    placement.autostyleSource = section->GetAutostyleSegment(cell.track, cell.segment);
    placement.cellIndex = cell.segment;
    section->GetSegmentBars(cell.track, cell.segment, placement.firstBar, placement.lastBar);
    placement.sectionId = section->GetDescriptor().id;
    placement.pickupBars = section->GetDescriptor().pickupBars;
    placement.timeSigs = &section->GetTimeline();
    request.currentBar = cell.bar;
    request.sectionId = section->GetDescriptor().id;
    request.trackId = currentTrack_;
    request.partImage = song->GetSongSettings().GetPartIconId(currentTrack_);
    request.usedChannels = song->GetSongSettings().GetUsedChannelMask();
    const KepRange span = section->GetSegmentRange(cell.track, cell.segment);
    request.cellStart = span.first;
    request.cellLength = segment->GetLength();
    request.tempoMap = &section->GetTempoMap();
    request.barTicks = section->GetBarTicks();
    request.partName = part->name;
    request.partChannel = part->channel;

    CRynSegmentRecordDlg dialog(GetSongView());
    dialog.SetSegment(request);
    const int answer = dialog.DoModal();
    // The view chosen while recording is kept whatever the answer, as the editor's own is.
    if (dialog.IsViewChanged())
        StoreView(dialog.GetViewSettings());
    if (answer != IDOK)
        return;
    // OK without a segment ends here as well: nothing is stored, and a part changed in the dialog
    // is dropped with it.
    std::unique_ptr<CRynSegment> recorded = dialog.GetSegment();
    if (recorded == nullptr)
        return;
    // The qualified call bypasses the Track zone's own GetSelection and takes the grid's cursor
    // and range as they stood before the edit.
    RynSongSelection before;
    CRynSectionZone::GetSelection(before);
    const RynRecordEditPlace place{GetCurrentSection(), before.cursor, before.range};
    const uint16_t partId = currentTrack_;
    // The part set up during recording goes into the same undo step as the take.
    std::function<void()> partChange;
    // partChange stays empty when the part is untouched. It reads the dialog by reference, so it
    // has to run before this method returns.
    if (dialog.IsPartChanged())
        partChange = [song, partId, &dialog] { song->ReplacePart(partId, dialog.GetPart()); };
    const RynCellRange range = RynStoreRecordedCell(*section, song->GetUndoManager(), place, cell.track, cell.segment,
                                                    *recorded, partChange);
    RaiseOtherRefreshLevels(2);
    song->SetModifiedFlag(true);
    GetGrid()->InvalidateRange(range);
    // Comes after the store, so that the editors are updated from the section as it now stands.
    UpdateEditors(false, nullptr);
}
