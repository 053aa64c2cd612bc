// The Record command of the section zones: the record dialog for the cell at the cursor, its
// result stored as one edit so that Undo removes the whole take. Chord and scale cells go to
// the pattern record window.
#include "music/views/RynCellPlacement.h"
#include "music/views/RynSectionZone.h"

#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/recording/dialogs/RynSegmentRecordDlg.h"
#include "music/recording/model/RynRecordEdit.h"
#include "music/settings/RynConfigManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynLinkContext.h"
#include "music/views/RynSongView.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2089;
}  // namespace

namespace {

constexpr uint32_t kProtectRecord = 4;
// Another instance records: this one waits.
constexpr uint32_t kRecordingActivity = 202;
constexpr int kMsgNoMidiInput = 10376;
constexpr int kItemSlowThru = 234;
constexpr int32_t kSlowThruMs = 151;
constexpr int kItemDialogWidth = 208;
constexpr int kItemDialogHeight = 209;

} // namespace

bool CRynSectionZone::CanRecordSegment() const
{
    CVrxTraceScope trace(kFileId, 8);
    const CRynSection* section = Section();
    CRynApp* app = GetRynApp();
    if (section == nullptr || IsPlaying() || app == nullptr || app->IsMutexEngaged(kRecordingActivity))
        return false;
    const RynCell cell = grid_->GetCursor();
    if (cell.track == KEP_NONE || cell.segment == KEP_NONE || cell.track >= section->GetTrackCount() ||
        section->GetSegment(cell.track, cell.segment) == nullptr)
        return false;
    // Kinds that make notes, and the harmony kinds. Without a MIDI input the command still
    // runs and says what to set up.
    const int kind = section->GetTrackId(cell.track) >> 8;
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5;
}

bool CRynSectionZone::CheckRecordInput() const
{
    CVrxTraceScope trace(kFileId, 9);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return false;
    if (!app->IsMidiInOpen()) {
        app->ShowMessage(kMsgNoMidiInput, {}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    const CRynConfigManager* store = app->GetMusicConfig();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    if (midi != nullptr && midi->GetThruLatency() >= kSlowThruMs &&
        app->ConfirmOption(kItemSlowThru, kKepMbYesNo | kKepMbIconQuestion, kKepIdYes) != kKepIdYes)
        return false;
    return true;
}

void CRynSectionZone::RecordSegment()
{
    CVrxTraceScope trace(kFileId, 10);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr || !CanRecordSegment())
        return;
    CommitEdits();
    // Other instances see that this one records.
    CRynApp* app = GetRynApp();
    app->SetMutexEngaged(kRecordingActivity, true);
    if (CanRecordPattern())
        RecordPattern();
    else if (song->CheckEditAllowed(kProtectRecord, true) && CheckRecordInput())
        RecordCell();
    app->SetMutexEngaged(kRecordingActivity, false);
}

void CRynSectionZone::RecordCell()
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSong* song = Song();
    CRynSection* section = Section();
    const RynCell cell = grid_->GetCursor();
    const uint16_t trackId = section->GetTrackId(cell.track);
    const CRynSegment* segment = section->GetSegment(cell.track, cell.segment);
    const RynPartRecord* part = section->GetParts().Lookup(trackId);
    if (segment == nullptr || part == nullptr)
        return;
    RynRecordRequest request;
    request.cell = segment;
    request.part = part;
    const CKepEventKernel* linkedRange = section->GetParts().GetLinkedRange(trackId);
    request.partSetting = linkedRange != nullptr ? linkedRange : &part->rangeSetting;
    CRynLinkContext harmony;
    if (part->secondLink != 0 &&
        section->LinkTrack(harmony, part->secondLink, section->GetSegmentRange(cell.track, cell.segment)))
        request.harmony = &harmony;
    // The harmony is drawn in its own track's colours, as in the Track view.
    SetHarmonyColours(harmony, part->secondLink);
    request.placement = RynCellPlacement(*section, cell);
    request.currentBar = cell.bar;
    request.sectionId = section->GetDescriptor().id;
    request.trackId = trackId;
    request.partImage = song->GetSongSettings().GetPartIconId(trackId);
    request.colourElement = GetGrid()->GetTrackElement(trackId, true);
    request.backgroundElement = GetGrid()->GetTrackElement(trackId, false);
    request.usedChannels = song->GetSongSettings().GetUsedChannelMask();
    const KepRange span = section->GetSegmentRange(cell.track, cell.segment);
    request.cellStart = span.first;
    request.cellLength = segment->GetLength();
    request.tempoMap = &section->GetTempoMap();
    request.barTicks = section->GetBarTicks();
    request.partName = part->name;
    request.partChannel = part->channel;
    // Part Setup shows the part in its colours and resets it to its defaults.
    RynPartContext partContext;
    song->GetPartContext(partContext, trackId);
    request.partContext = &partContext;
    // The part sheet of Part Setup knows the notes the part plays outside the cell.
    CKepMidiMap usedNotes;
    song->CollectPartNotes(usedNotes, trackId, request.sectionId, cell.segment);
    request.usedNotes = &usedNotes;
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    if (const CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr) {
        request.width = hidden->GetItem(kItemDialogWidth);
        request.height = hidden->GetItem(kItemDialogHeight);
    }

    CRynSegmentRecordDlg dialog(GetSongView());
    dialog.SetSegment(request);
    SetRecordingThru(true);
    const int answer = dialog.DoModal();
    SetRecordingThru(false);
    // The size is kept whatever the answer.
    if (store != nullptr && dialog.IsSizeChanged()) {
        store->SetHiddenItem(kItemDialogWidth, dialog.GetDialogSize().width());
        store->SetHiddenItem(kItemDialogHeight, dialog.GetDialogSize().height());
    }
    // The view chosen while recording is kept whatever the answer, as the editor's own is.
    if (dialog.IsViewChanged())
        StoreRecordView(trackId, dialog.GetViewSettings());
    if (answer == IDOK)
        StoreTake(dialog, cell, trackId);
    // The grid's cursor follows the bar the dialog moved to, whatever the answer.
    if (dialog.IsBarChanged() && dialog.GetCurrentBar() != KEP_NONE)
        grid_->SetSelection(section->CellAtBar(cell.track, dialog.GetCurrentBar(), false), kRynNoneCellRange, true);
}

void CRynSectionZone::StoreTake(const CRynSegmentRecordDlg& dialog, const RynCell& cell, uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 12);
    CRynSong* song = Song();
    CRynSection* section = Section();
    std::unique_ptr<CRynSegment> recorded = dialog.GetSegment();
    if (song == nullptr || section == nullptr || recorded == nullptr)
        return;
    RynSongSelection before;
    CRynSectionZone::GetSelection(before);
    const RynRecordEditPlace place{GetCurrentSection(), before.cursor, before.range};
    const uint16_t partId = trackId;
    // The part set up during recording goes into the same undo step as the take.
    std::function<void()> partChange;
    if (dialog.IsPartChanged())
        partChange = [song, partId, &dialog] { song->ReplacePart(partId, dialog.GetPart()); };
    const RynCellRange range = RynStoreRecordedCell(*section, song->GetUndoManager(), place, cell.track, cell.segment,
                                                    *recorded, partChange);
    RaiseOtherRefreshLevels(2);
    song->SetModifiedFlag(true);
    grid_->InvalidateRange(range);
}

void CRynSectionZone::SetRecordingThru(bool recording)
{
    CVrxTraceScope trace(kFileId, 14);
    if (CRynApp* app = GetRynApp())
        app->ApplyThru(recording);
}

void CRynSectionZone::StoreRecordView(uint16_t trackId, const RynSegmentView& view)
{
    CVrxTraceScope trace(kFileId, 13);
    if (CRynApp* app = GetRynApp())
        app->SetSegmentView(trackId, &view);
}
