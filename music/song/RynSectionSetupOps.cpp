// Making a section from the song settings and keeping it in line with them.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSectionEdit.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynKindArrays.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
// Builds a section from song settings and later reshapes it when they change. Init starts afresh,
// with InitWithBars making the bars from a timeline first, ApplySongSettings edits the existing
// tracks in place, and CopyFrom duplicates another section. All three drop derived data first and
// end with RefreshAll, which brings it back. Throughout, m_tracks and m_parts run in parallel, so
// an index in one must mean the same track in the other.
constexpr uint16_t kFileId = 2165;
constexpr uint16_t kChordTrack = 0x0100;
constexpr uint16_t kScaleTrack = 0x0300;

// True only if a scale track exists, its first link is the chord track and that link carries the
// harmony flag.
bool ScaleFollowsChords(const CRynSongParts& parts)
{
    CVrxTraceScope trace(kFileId, 6);
    const RynPartRecord* scale = parts.Lookup(kScaleTrack);
    return scale != nullptr && scale->firstLink == kChordTrack && (scale->linkFlags & RYN_LINK_HARMONY) != 0;
}

bool IsHarmonyKind(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 7);
    const int32_t kind = RynTrackKind(trackId);
    return kind == 1 || kind == 3;
}
} // namespace

// Gives one cell over the whole length, or cells like those of layout. The result is null if no
// array comes back for the part's kind, and it has no cells laid out when length is 0 or less.
// Reads m_style and m_resolution, so callers set the resolution first.
std::unique_ptr<CRynSegmentArray> CRynSection::NewTrackArray(const RynPartRecord& part, const CRynSegmentArray& layout,
                                                             int32_t length, bool styled, bool oneCell) const
{
    CVrxTraceScope trace(kFileId, 8);
    std::unique_ptr<CRynSegmentArray> array = RynCreateKindArray(RynTrackKind(part.trackId));
    if (!array || length <= 0)
        return array;
    const bool style = m_style != 0;
    if (oneCell)
        array->ResetBars(1, length, m_resolution, styled, style);
    else
        array->ResetLike(layout, styled, style);
    return array;
}

// The parts and descriptor pointers of setup must be set. The bars passed in must not be the
// section's own m_bars, which is emptied before they are copied.
void CRynSection::Init(const RynSectionSetup& setup, const CRynControlArray& bars)
{
    CVrxTraceScope trace(kFileId, 1);
    ResetDerived();
    m_bars->RemoveAll();
    m_tracks.clear();
    m_parts->Copy(*setup.parts);
    m_descriptor = *setup.descriptor;
    m_style = setup.style;
    m_resolution = setup.resolution;
    m_timingStep = setup.timingStep;
    m_meter = setup.meter;
    m_key = setup.key;
    m_tempo = setup.tempo;
    m_volume = setup.volume;
    m_styleFlags = setup.styleFlags;
    m_bars->CopyFrom(bars);
    const int32_t length = m_bars->GetTotalLength();
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const RynPartRecord& part = *m_parts->GetAt(i);
        bool styled = !part.styleName.empty();
        // A list narrows the choice: a part with a style name that is not listed starts with cells
        // laid out like the bars.
        if (styled && setup.styledTracks != nullptr)
            styled = std::find(setup.styledTracks->begin(), setup.styledTracks->end(), part.trackId) !=
                     setup.styledTracks->end();
        // A styled part starts as one cell over the whole section, in a style document too
        // (where its cell is plain).
        m_tracks.push_back(NewTrackArray(part, *m_bars, length, styled, styled));
    }
    RefreshAll();
}

void CRynSection::InitWithBars(const RynSectionSetup& setup, const CRynTimeSigArray& timeline)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynControlArray bars;
    bars.SetTimeSigs(timeline);
    Init(setup, bars);
}

void CRynSection::ApplySongSettings(const RynSectionSetup& setup)
{
    CVrxTraceScope trace(kFileId, 3);
    ResetDerived();
    const CRynSongParts& parts = *setup.parts;
    // Compared before m_parts is changed below, as the old links are gone afterwards.
    const bool followAfresh = ScaleFollowsChords(parts) && !ScaleFollowsChords(*m_parts);

    // Removed tracks go into the undo transaction with their content.
    for (int i = m_parts->GetCount() - 1; i >= 0; --i) {
        const uint16_t id = m_parts->GetAt(i)->trackId;
        if (parts.Find(id) != KEP_NONE)
            continue;
        // Has to come before the erase, while the track still exists.
        if (m_undo != nullptr)
            m_undo->RecordTrackArray(setup.descriptor->id, id, m_tracks[size_t(i)].get());
        m_tracks.erase(m_tracks.begin() + i);
        m_parts->RemoveAt(i);
        m_parts->ClearLinksTo(id);
    }
    const int32_t oldResolution = m_resolution;
    // Bars and tracks must change together, each recorded in its old resolution. The length is
    // taken afterwards, so new tracks are made in the new ticks.
    if (setup.resolution != oldResolution) {
        RecordBars();
        m_bars->ChangeResolution(oldResolution, setup.resolution);
        for (int i = 0; i < GetTrackCount(); ++i) {
            RecordTrack(i);
            m_tracks[size_t(i)]->ChangeResolution(oldResolution, setup.resolution);
        }
    }
    m_resolution = setup.resolution;
    const int32_t length = m_bars->GetTotalLength();
    // Before step j, positions 0 to j - 1 already match the settings. Going from A, B, C to C, A,
    // B, step 0 finds C at 2 and moves it to 0; A and B then stand in place and only get their new
    // records.
    for (int j = 0; j < parts.GetCount(); ++j) {
        const RynPartRecord& part = *parts.GetAt(j);
        const int current = m_parts->Find(part.trackId);
        if (current == KEP_NONE) {
            const CRynSegmentArray* layout = m_bars.get();
            // A new harmony track takes the cells of the nearest harmony track before it, or else
            // of the first one after it. Without one it gets the cells of the bars.
            if (IsHarmonyKind(part.trackId)) {
                for (int k = std::min(j - 1, GetTrackCount() - 1); k >= 0 && layout == m_bars.get(); --k)
                    if (IsHarmonyKind(GetTrackId(k)))
                        layout = m_tracks[size_t(k)].get();
                for (int k = j; k < GetTrackCount() && layout == m_bars.get(); ++k)
                    if (IsHarmonyKind(GetTrackId(k)))
                        layout = m_tracks[size_t(k)].get();
            }
            const bool styled = !part.styleName.empty();
            // A track added to a style document takes its source's cells, styled or not.
            m_tracks.insert(m_tracks.begin() + j, NewTrackArray(part, *layout, length, styled, styled && m_style == 0));
            m_parts->InsertAt(j, part);
        } else if (current == j) {
            m_parts->SetAt(j, part);
        } else {
            m_parts->RemoveAt(current);
            m_parts->InsertAt(j, part);
            // The array is moved, not rebuilt, so a reordered track keeps its content.
            std::unique_ptr<CRynSegmentArray> moved = std::move(m_tracks[size_t(current)]);
            m_tracks.erase(m_tracks.begin() + current);
            m_tracks.insert(m_tracks.begin() + j, std::move(moved));
        }
    }
    m_style = setup.style;
    m_timingStep = setup.timingStep;
    m_meter = setup.meter;
    m_key = setup.key;
    m_tempo = setup.tempo;
    m_volume = setup.volume;
    m_styleFlags = setup.styleFlags;

    const int32_t newPickup = setup.descriptor->pickupBars;
    const int32_t oldPickup = m_descriptor.pickupBars;
    // Pickup bars lie at the front. Going from 2 to 0 deletes bars 0 to 1, the last index being
    // included; going from 0 to 1 inserts one bar at 0. This runs after m_meter is set, so new
    // bars get the new meter.
    if (newPickup < oldPickup)
        DeleteBars(0, oldPickup - newPickup - 1, false);
    else if (newPickup > oldPickup)
        InsertBars(0, newPickup - oldPickup, m_meter);
    m_descriptor = *setup.descriptor;

    // When the scale has just begun to follow the chords, one follow-up over the whole section
    // brings it in line. The range is ignored because RefreshAll comes next.
    if (followAfresh && !m_batch && GetTrackCount() > 0) {
        EditScope scope;
        SnapshotHarmony(scope.chords, scope.scales, 0, GetTrackCount() - 1);
        RynCellRange ignored = kRynNoneCellRange;
        FinishFollowUp(scope, 0, GetLength(), ignored);
    }
    RefreshAll();
}

void CRynSection::CopyFrom(const CRynSection& other)
{
    CVrxTraceScope trace(kFileId, 4);
    // Without this test a copy onto itself would clear the tracks before reading them.
    if (&other == this)
        return;
    ResetDerived();
    m_bars->RemoveAll();
    m_tracks.clear();
    m_parts->Copy(*other.m_parts);
    m_descriptor = other.m_descriptor;
    m_resolution = other.m_resolution;
    m_timingStep = other.m_timingStep;
    m_meter = other.m_meter;
    m_key = other.m_key;
    m_tempo = other.m_tempo;
    m_volume = other.m_volume;
    m_styleFlags = other.m_styleFlags;
    m_bars->CopyFrom(*other.m_bars);
    for (const auto& track : other.m_tracks) {
        // CreateLike keeps the class of each array, and the content is copied, so the two sections
        // share no cells.
        std::unique_ptr<CRynSegmentArray> copy = track->CreateLike();
        copy->CopyFrom(*track);
        m_tracks.push_back(std::move(copy));
    }
    RefreshAll();
}

// Replaces the whole controller state of one part and leaves the rest of its record alone. An
// unknown track id is ignored.
void CRynSection::SetPartState(uint16_t trackId, const CKepEventState& state)
{
    CVrxTraceScope trace(kFileId, 5);
    const int index = m_parts->Find(trackId);
    if (index == KEP_NONE)
        return;
    RynPartRecord copy = *m_parts->GetAt(index);
    copy.controllerState = state;
    m_parts->SetAt(index, copy);
}
