// The harmony follow-up of section edits and the edit protocol's shared steps.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSectionEdit.h"
#include "music/song/RynSectionRefex.h"
#include "music/tracks/RynHarmonyChange.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2341;
constexpr uint16_t kChordTrack = 0x0100;
constexpr uint16_t kScaleTrack = 0x0300;

// KEP_NONE is tested by itself, so a track that was not found can never pass for a row.
bool InRows(int index, int first, int last)
{
    CVrxTraceScope trace(kFileId, 3);
    return index != KEP_NONE && index >= first && index <= last;
}
} // namespace

// Copies the chord and scale tracks as they stand before an edit, so that FollowHarmony can later
// compare old harmony with new. A track is copied only when parts follow it through a harmony
// link, and a holder left null makes FollowHarmony skip that pass. Both holders must come in
// empty, because a second snapshot would replace the state before the edit with a later one.
void CRynSection::SnapshotHarmony(std::unique_ptr<CRynSegmentArray>& chords, std::unique_ptr<CRynSegmentArray>& scales,
                                  int firstRow, int lastRow) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (chords || scales) {
        AssertFail(4369);
        return;
    }
    if (firstRow < 0 || firstRow > lastRow || lastRow >= GetTrackCount()) {
        AssertFail(4370);
        return;
    }
    const int chord = FindTrack(kChordTrack);
    int scale = FindTrack(kScaleTrack);
    const bool chordIn = InRows(chord, firstRow, lastRow);
    bool scaleIn = InRows(scale, firstRow, lastRow);
    std::vector<uint16_t> followers;
    if (chordIn) {
        if (m_parts->GetLinkedParts(followers, kChordTrack, RYN_LINK_HARMONY, false) > 0) {
            chords = m_tracks[size_t(chord)]->CreateLike();
            chords->CopyFrom(*m_tracks[size_t(chord)]);
        }
        // An edit of the chord row alone can still need the scale copy: with chords in row 0,
        // scales in row 1 and only row 0 edited, the harmony bit between the two tracks decides.
        // Without that bit the chord copy is enough.
        if (!scaleIn) {
            if ((m_parts->GetLinkFlags(kChordTrack, kScaleTrack) & RYN_LINK_HARMONY) == 0)
                return;
            if (scale == KEP_NONE) {
                AssertFail(4395);
                return;
            }
            scaleIn = true;
        }
    }
    if (!chordIn && !scaleIn)
        return;
    // The scale row is valid here, since either InRows accepted it or the KEP_NONE test above did.
    if (m_parts->GetLinkedParts(followers, kScaleTrack, RYN_LINK_HARMONY, false) > 0) {
        scales = m_tracks[size_t(scale)]->CreateLike();
        scales->CopyFrom(*m_tracks[size_t(scale)]);
    }
}

// Lets the parts linked to a changed harmony adapt between start and end, and returns the union of
// the cells that changed. The live track supplies the new harmony and the snapshot the old one, so
// this must run after the edit has been written.
RynCellRange CRynSection::FollowHarmony(int32_t start, int32_t end, const CRynSegmentArray* chords,
                                        const CRynSegmentArray* scales, const std::vector<uint16_t>& excluded)
{
    CVrxTraceScope trace(kFileId, 2);
    RynCellRange result = kRynNoneCellRange;
    if (start >= end)
        return result;
    std::vector<const CRynSegmentArray*> melodies;
    for (int i = 0; i < GetTrackCount(); ++i) {
        if (RynTrackKind(GetTrackId(i)) == 4)
            melodies.push_back(m_tracks[size_t(i)].get());
    }
    // Chords go first and scales second; the pass number tells the follower which of the two it is
    // answering.
    const struct {
        const CRynSegmentArray* copy;
        uint16_t source;
        int32_t pass;
    } passes[2] = {{chords, kChordTrack, 0}, {scales, kScaleTrack, 1}};
    for (const auto& pass : passes) {
        if (pass.copy == nullptr)
            continue;
        const int source = FindTrack(pass.source);
        if (source == KEP_NONE) {
            AssertFail(4469);
            continue;
        }
        std::vector<uint16_t> followers;
        m_parts->GetLinkedParts(followers, pass.source, RYN_LINK_HARMONY, false);
        for (uint16_t id : followers) {
            if (std::find(excluded.begin(), excluded.end(), id) != excluded.end())
                continue;
            const int track = FindTrack(id);
            if (track == KEP_NONE) {
                AssertFail(4490);
                continue;
            }
            RynHarmonyChange change;
            change.test = 1;
            change.pass = pass.pass;
            change.span = {start, end};
            change.part = m_parts->GetAt(track);
            change.harmony = m_tracks[size_t(source)].get();
            change.oldHarmony = pass.copy;
            // Melody arrays go along with the chord pass only; the scale pass gets a count of 0
            // and a null pointer.
            change.melodyCount = pass.pass == 0 ? int32_t(melodies.size()) : 0;
            change.melodyArrays = pass.pass == 0 && !melodies.empty() ? melodies.data() : nullptr;
            change.formulas = m_refex ? m_refex->GetFormulaSet(uint32_t(RynTrackKind(id))) : nullptr;
            CRynSegmentArray& follower = *m_tracks[size_t(track)];
            // The first call only tests. A follower that would not change is skipped before
            // RecordTrack, and one that would is recorded before the second call, with test set to
            // 0, writes to it.
            if (follower.RefreshFromContext(change).IsNone())
                continue;
            RecordTrack(track);
            change.test = 0;
            IncludeSpanOnTrack(result, follower.RefreshFromContext(change), track);
        }
    }
    return result;
}

// Opens an edit by taking the harmony snapshots. The rows are clamped first because
// SnapshotHarmony asserts on rows outside the section: with 4 tracks, rows -1 to 9 become 0 to 3.
// In a batch no snapshot is taken, so FinishFollowUp then has nothing to follow.
void CRynSection::BeginEdit(EditScope& scope, int firstRow, int lastRow)
{
    CVrxTraceScope trace(kFileId, 4);
    if (m_batch || GetTrackCount() == 0)
        return;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, GetTrackCount() - 1);
    if (firstRow > lastRow)
        return;
    SnapshotHarmony(scope.chords, scope.scales, firstRow, lastRow);
}

// Closes the harmony part of an edit. The snapshots are dropped even when nothing followed, which
// leaves the scope empty as SnapshotHarmony demands.
void CRynSection::FinishFollowUp(EditScope& scope, int32_t start, int32_t end, RynCellRange& result)
{
    CVrxTraceScope trace(kFileId, 5);
    if (scope.HasSnapshot())
        UnionCellRect(result, FollowHarmony(start, end, scope.chords.get(), scope.scales.get(), scope.excluded));
    DeleteSnapshots(scope.chords, scope.scales);
}

void CRynSection::DeleteSnapshots(std::unique_ptr<CRynSegmentArray>& chords, std::unique_ptr<CRynSegmentArray>& scales)
{
    CVrxTraceScope trace(kFileId, 7);
    chords.reset();
    scales.reset();
}

// Rebuilds the renderings of the tracks listed in the scope and widens the result by what they
// changed. It comes after FinishFollowUp, so the renderings are made from followers that have
// already adapted.
void CRynSection::RebuildAfter(EditScope& scope, RynCellRange& result)
{
    CVrxTraceScope trace(kFileId, 6);
    if (m_suspended)
        return;
    // A harmony change reaches beyond the edited rows: the derived scale is updated first, then
    // each melody track (kind 4) joins both lists. AddOnce keeps a track that the edit already
    // listed from being entered twice.
    if (scope.harmonyChanged) {
        UpdateDerivedScale(false);
        for (int i = 0; i < GetTrackCount(); ++i) {
            if (RynTrackKind(GetTrackId(i)) == 4) {
                RynSectionEdit::AddOnce(scope.autostyleTracks, i);
                RynSectionEdit::AddOnce(scope.repeatTracks, i);
            }
        }
    }
    UnionCellRect(result, UpdateAutostyles(&scope.autostyleTracks, false));
    UnionCellRect(result, UpdateRepeats(&scope.repeatTracks, false));
}
