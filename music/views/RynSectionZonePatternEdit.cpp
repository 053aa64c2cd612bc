// The section zone's Edit Segment command for the cells of chord and scale tracks: the cell in
// the pattern sheet, written back as one undoable edit on OK.
#include "music/views/RynSectionZone.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSegmentFactory.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynInverter.h"
#include "music/tools/dialogs/RynPatternSheet.h"
#include "music/tracks/RynLinkContext.h"
#include "music/views/RynSongView.h"

namespace {
constexpr uint16_t kFileId = 2332; // the section zone's Edit Segment, functions from 11 on
constexpr uint32_t kProtectEdit = 4;
constexpr int kOpEditSegment = 118;
constexpr uint16_t kItemPanelSide = 20204;
constexpr uint32_t kChordFirst = 0x20000;

uint32_t PanelSide()
{
    CVrxTraceScope trace(kFileId, 12);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr && store->GetLayoutSettings() != nullptr
        ? store->GetLayoutSettings()->GetItem(kItemPanelSide)
        : 0x80000;
}
} // namespace

void CRynSectionZone::EditPatternSegment()
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr || !CanEditSegment())
        return;
    const RynCell cell = grid_->GetCursor();
    const uint16_t trackId = section->GetTrackId(cell.track);
    const bool scale = (trackId >> 8) == 3;
    // Only chord and scale cells come here; the other kinds open the segment editor.
    if (!scale && (trackId >> 8) != 1) {
        AssertFail(869);
        return;
    }
    const CRynSegment* segment = section->GetSegment(cell.track, cell.segment);
    if (segment == nullptr || !song->CheckEditAllowed(kProtectEdit, true))
        return;

    RynPatternSheetArgs args;
    args.scale = scale;
    const int chordTrack = section->GetParts().FindKind(1);
    const int scaleTrack = section->GetParts().FindKind(3);
    args.chordTrackId = chordTrack != KEP_NONE ? section->GetTrackId(chordTrack) : 0;
    args.scaleTrackId = scaleTrack != KEP_NONE ? section->GetTrackId(scaleTrack) : 0;
    args.cell = segment;
    args.previous = cell.segment > 0 ? section->ResolveSegment(cell.track, cell.segment - 1) : nullptr;
    args.chordFirst = PanelSide() == kChordFirst;
    // The other kind's harmony over the cell's span, when the part links that track (the song's
    // Chord Relations and Scale Relations), as the grid's and the track view's choosers show it.
    CRynLinkContext linked;
    const uint16_t otherId = scale ? args.chordTrackId : args.scaleTrackId;
    if (otherId != 0 && section->GetParts().GetLinkFlags(otherId, trackId) != 0
        && section->LinkTrack(linked, otherId, section->GetSegmentRange(cell.track, cell.segment))
        && linked.GetItemCount() > 0)
        args.linked = &linked;
    CRynInverter inverter;
    if (!scale && section->PrimeInverter(inverter, cell.segment))
        args.voicing = &inverter;

    CRynPatternSheet sheet(GetSongView());
    sheet.SetPattern(args);
    if (sheet.DoModal() != IDOK || sheet.GetSegment() == nullptr)
        return;
    std::unique_ptr<CRynSegment> copy = RynCloneSegment(*sheet.GetSegment());
    copy->SetLength(segment->GetLength(), segment->GetResolution());
    for (int i = 0; i < copy->GetCount(); ++i)
        copy->GetEvent(i)->ClearFlags();
    // A cell the song could not load back is never written.
    if (!copy->Validate())
        return;
    std::string before;
    std::string after;
    segment->ToText(before);
    copy->ToText(after);
    if (before == after)
        return;
    BeginEdit(kOpEditSegment, false);
    const RynCellRange changed = section->SetSegment(cell.track, cell.segment, *copy);
    song->UpdateFormulaSets();
    RynSongSelection now;
    GetSelection(now);
    EndEdit(false, now);
    song->SetModifiedFlag(true);
    grid_->InvalidateRange(changed);
    SetSelection(2, changed, RynSongSelection {});
}
