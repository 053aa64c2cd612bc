// The record dialog's live display: notes drawn while they are played and the rows whose
// keys are held on the input device.
#include "music/recording/dialogs/RynSegmentRecordDlg.h"

#include "music/events/RynSegment.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/song/RynSegmentFactory.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicTrack.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2253;
}  // namespace

// Lays the live notes over what the take would store. Finished and still held notes go through one
// temporary track, are converted to the cell's kind and are then inserted with the live mark.
// Returns null without a cell or when the take yields no segment.
std::unique_ptr<CRynSegment> CRynSegmentRecordDlg::BuildShownSegment() const
{
    CVrxTraceScope trace(kFileId, 50);
    if (cell_ == nullptr)
        return nullptr;
    const RynTakeMarks marks{kMarkPrevious, kMarkStored, kMarkCapture};
    std::unique_ptr<CRynSegment> shown =
        take_.BuildSegment(*cell_, keepOriginal_, request_.partSetting, settings_.joinTones, &marks);
    if (shown == nullptr)
        return nullptr;
    // A repeat or autostyle cell shows as plain events: what it plays is not kept by a recording,
    // so it is not drawn either.
    shown->SetFillMode(CRynSegment::kFillEvents);
    // Live notes become events of the cell's kind the same way a capture does.
    CRynMusicTrack track;
    CRynMusicEvent note;
    const auto add = [&](const LiveNote& live) {
        // A note drawn right after its key went down has start equal to end, so it gets a length
        // of 1 tick instead of 0.
        track.Insert(live.start, note.SetNote(live.row, live.velocity, std::max(1, live.end - live.start)), false);
    };
    for (const LiveNote& live : held_)
        if (live.start != KEP_NONE)
            add(live);
    for (const LiveNote& live : finished_)
        add(live);
    if (track.IsEmpty())
        return shown;
    // The conversion runs in a segment of its own, with the cell's length and resolution, so that
    // only the live notes are converted and marked.
    std::unique_ptr<CRynSegment> notes = RynCreateSegment(cell_->GetKind());
    notes->SetLength(cell_->GetLength(), cell_->GetResolution());
    notes->FromRecording(track, request_.partSetting);
    for (int i = 0; i < notes->GetCount(); ++i) {
        const int at = shown->Insert(notes->GetTime(i), notes->GetEvent(i), false);
        if (at >= 0)
            shown->SetFlagsAt(at, kMarkLive, true);
    }
    return shown;
}

// Turns the last shown position into ticks from the cell's first bar, or KEP_NONE outside the
// cell. The end is exclusive: with a length of 1920, tick 1919 counts and 1920 does not.
int32_t CRynSegmentRecordDlg::PlayTickInCell() const
{
    CVrxTraceScope trace(kFileId, 51);
    if (lastPosition_.bar == KEP_NONE || lastPosition_.tick == KEP_NONE || lastPosition_.bar < request_.placement.firstBar)
        return KEP_NONE;
    const int32_t tick = MakeTiming().PositionToTick(lastPosition_) - BarStart(request_.placement.firstBar);
    return tick >= 0 && tick < request_.cellLength ? tick : KEP_NONE;
}

// Each row holds one sounding note. A second press on a row, even from another key, first finishes
// the note there, and a release only finishes it. Outside the cell nothing changes, so a release
// there leaves the note held.
void CRynSegmentRecordDlg::RecordNote(uint8_t row, bool down, uint8_t velocity, uint8_t key)
{
    CVrxTraceScope trace(kFileId, 52);
    const int32_t tick = PlayTickInCell();
    if (row >= 128 || tick == KEP_NONE)
        return;
    LiveNote& live = held_[row];
    if (live.start != KEP_NONE) {
        live.end = std::max(live.end, tick);
        finished_.push_back(live);
        live = LiveNote();
    }
    if (down)
        live = LiveNote{tick, tick, velocity, key, row};
    ShowSegment();
}

// Grows held notes up to the play position and redraws only if one grew. A note ending at 600
// stays so at tick 590.
void CRynSegmentRecordDlg::ExtendLiveNotes(int32_t tick)
{
    CVrxTraceScope trace(kFileId, 53);
    if (tick == KEP_NONE)
        return;
    bool changed = false;
    for (LiveNote& live : held_) {
        if (live.start != KEP_NONE && tick > live.end) {
            live.end = tick;
            changed = true;
        }
    }
    if (changed)
        ShowSegment();
}

// OnLiveInput finds a release's row through the current key map. A held note whose key now maps
// elsewhere would miss its release, so it is finished here.
void CRynSegmentRecordDlg::ReleaseMissingNotes(const CKepMidiMap& keyMap, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 54);
    for (LiveNote& live : held_) {
        if (live.start == KEP_NONE || keyMap.GetAt(live.key) == live.row)
            continue;
        live.end = std::max(live.end, tick);
        finished_.push_back(live);
        live = LiveNote();
    }
    ShowSegment();
}

bool CRynSegmentRecordDlg::HasLiveNotes() const
{
    CVrxTraceScope trace(kFileId, 55);
    return !finished_.empty() ||
           std::any_of(held_.begin(), held_.end(), [](const LiveNote& live) { return live.start != KEP_NONE; });
}

// Held notes go too: a key still down is not drawn again until its next press. Redrawing is left
// to the caller.
void CRynSegmentRecordDlg::ClearLiveNotes()
{
    CVrxTraceScope trace(kFileId, 56);
    held_.fill(LiveNote());
    finished_.clear();
}

// Rows are rebuilt from scratch on every call, so null masks clear them all. Keys mapped to 128 or
// above have no row.
void CRynSegmentRecordDlg::ShowHeldRows(const uint16_t* masks)
{
    CVrxTraceScope trace(kFileId, 57);
    if (control_ == nullptr || control_->GetHeader() == nullptr)
        return;
    std::array<uint8_t, 128> rows{};
    for (int key = 0; key < 128; ++key) {
        const uint8_t row = maps_.keyMap.GetAt(uint8_t(key));
        if (masks != nullptr && (masks[key] & inputChannels_) != 0 && row < 128)
            rows[row] = 1;
    }
    control_->GetHeader()->SetHeldRows(rows);
}
