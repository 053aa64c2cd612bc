// Questions over several tracks of a section.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/NoteArithmetic.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2169;
} // namespace

// Averages the triplet percentage over the tracks that carry no harmony, weighting each cell by
// the count it reports. A cell with 50 percent over 4 and one with 100 percent over 2 give (200 +
// 200) / 6, cut to 66. The total weight goes out through count, and a total of 0 gives 0 instead
// of a division by zero.
int32_t CRynSection::GetTripletFeel(int32_t& count) const
{
    CVrxTraceScope trace(kFileId, 1);
    count = 0;
    // The sum is kept in 64 bits because percent times count, added up over a long section, could
    // pass the 32-bit range.
    int64_t weighted = 0;
    for (int track = 0; track < GetTrackCount(); ++track) {
        if (IsHarmonyTrack(track))
            continue;
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        for (int i = 0; i < array.GetCount(); ++i) {
            int off = 0;
            const int percent = array.GetAt(i)->GetTripletFeel(off);
            count += off;
            weighted += int64_t(percent) * off;
        }
    }
    return count < 1 ? 0 : int32_t(weighted / count);
}

// Finds the divisor whose grid lies closest to the events of the given tracks and returns its
// index in the list, not the divisor itself. An empty list gives KEP_NONE, and track ids the
// section lacks are passed over.
int32_t CRynSection::FindBestGrid(const std::vector<uint16_t>& trackIds, const std::vector<int32_t>& divisors) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (divisors.empty())
        return KEP_NONE;
    std::vector<int64_t> sums(divisors.size(), 0);
    for (uint16_t id : trackIds) {
        const int track = FindTrack(id);
        if (track == KEP_NONE)
            continue;
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        for (int i = 0; i < array.GetCount(); ++i) {
            const CRynSegment& cell = *array.GetAt(i);
            const int32_t start = array.GetStart(i);
            for (int e = 0; e < cell.GetCount(); ++e) {
                const int32_t tick = start + cell.GetTime(e);
                for (size_t k = 0; k < divisors.size(); ++k) {
                    const int32_t grid = divisors[k] > 0 ? m_resolution / divisors[k] : 0;
                    if (grid <= 0)
                        continue;
                    const int32_t h = tick % grid;
                    // Adds the distance to the nearer grid line. With a resolution of 480 and
                    // divisor 4 the grid is 120, so tick 110 is 10 away from the next line; with
                    // divisor 3 the grid is 160 and the same tick is 50 away from it.
                    sums[k] += h <= grid / 2 ? h : grid - h;
                }
            }
        }
    }
    size_t best = 0;
    for (size_t k = 0; k < sums.size(); ++k) {
        // A finer grid gives smaller distances by nature, so each sum is multiplied by its divisor
        // before comparing. The tick 110 above scores 10 * 4 = 40 against 50 * 3 = 150, and
        // divisor 4 wins. Ties keep the earlier entry, so a list of usable divisors with no events
        // gives index 0.
        if (sums[k] * divisors[k] < sums[best] * divisors[best])
            best = k;
    }
    return int32_t(best);
}

// Tells whether an end of the range falls inside a cell that should not be cut unnoticed: a repeat
// or autostyle cell, or whichever cell of a harmony track. Only the two end ticks matter; special
// cells lying wholly inside the range do not count.
bool CRynSection::CutsSpecialCell(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 3);
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (track < 0 || track >= GetTrackCount())
            continue;
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        for (int32_t tick : {range.firstPosition, range.lastPosition}) {
            // An end on a cell boundary cuts nothing.
            if (array.IsBoundary(tick))
                continue;
            const int cell = array.IndexAt(tick);
            if (cell == KEP_NONE)
                continue;
            const uint16_t mode = array.GetAt(cell)->GetFillMode();
            if (mode == CRynSegment::kFillRepeat || mode == CRynSegment::kFillAutostyle || IsHarmonyTrack(track))
                return true;
        }
    }
    return false;
}

// Counts the events in the range on tracks whose kind can have an autostyle. A trackId of 0 takes
// all such tracks, another value just the track with that id.
int CRynSection::CountStyleEvents(uint16_t trackId, const KepRange& range) const
{
    CVrxTraceScope trace(kFileId, 4);
    int count = 0;
    for (int track = 0; track < GetTrackCount(); ++track) {
        const uint16_t id = GetTrackId(track);
        if ((trackId != 0 && id != trackId) || !KindHasAutostyle(GetKindTraits(RynTrackKind(id))))
            continue;
        count += m_tracks[size_t(track)]->CountEvents(range);
    }
    return count;
}

// Points the context at one track with its part setting, its repeat and autostyle arrays and the
// range. The row found for the track also indexes m_parts, so parts and tracks must stay in the
// same order.
bool CRynSection::LinkTrack(CRynLinkContext& context, uint16_t trackId, const KepRange& range) const
{
    CVrxTraceScope trace(kFileId, 5);
    const int track = FindTrack(trackId);
    if (track == KEP_NONE) {
        // The reset keeps a reused context from still describing the track of an earlier call.
        context.Reset();
        return false;
    }
    context.Link(trackId, &m_parts->GetAt(track)->rangeSetting, *m_tracks[size_t(track)], GetRepeatArray(track),
                 GetAutostyleArray(track), range.first, range.Length(), GetFormulaSet(true));
    return true;
}

// Feeds the inverter from the first chord track found (kind 1). True means that a chord array was
// there: without a formula set the inverter is left as it came, and the answer is still true.
bool CRynSection::PrimeInverter(CRynInverter& inverter, int count) const
{
    CVrxTraceScope trace(kFileId, 6);
    const int track = m_parts->FindKind(1);
    if (track == KEP_NONE)
        return false;
    const auto* chords = dynamic_cast<const CRynChordArray*>(m_tracks[size_t(track)].get());
    const CRynFormulaSettings* formulas = GetFormulaSet(true);
    if (chords == nullptr) {
        AssertFail(3736);
        return false;
    }
    if (formulas != nullptr)
        chords->VoiceChords(inverter, count, *formulas, &m_parts->GetAt(track)->rangeSetting);
    return true;
}

// Voices the chord tracks anew and returns the changed cells. A chordTrackId of 0 takes each track
// whose id has 1 in its high byte, as 0x0100 does. Without a formula set the loop never starts and
// the result is the none range.
RynCellRange CRynSection::RevoiceChords(uint16_t chordTrackId)
{
    CVrxTraceScope trace(kFileId, 7);
    RynCellRange result = kRynNoneCellRange;
    const CRynFormulaSettings* formulas = GetFormulaSet(true);
    for (int track = 0; track < GetTrackCount() && formulas != nullptr; ++track) {
        const uint16_t id = GetTrackId(track);
        if ((id >> 8) != 1 || (chordTrackId != 0 && id != chordTrackId))
            continue;
        auto* chords = dynamic_cast<CRynChordArray*>(m_tracks[size_t(track)].get());
        if (chords == nullptr) {
            AssertFail(3848);
            continue;
        }
        const CKepEventKernel* setting = &m_parts->GetAt(track)->rangeSetting;
        // As in FollowHarmony, a test call comes first, so only a track that will really change is
        // recorded, and that happens before the writing call.
        if (chords->Revoice(true, *formulas, setting).IsNone())
            continue;
        RecordTrack(track);
        IncludeSpanOnTrack(result, chords->Revoice(false, *formulas, setting), track);
    }
    return result;
}

// Fills the map from the chord tracks (kind 1) or the scale tracks (kind 3) inside the range.
// Earlier content of the map is dropped, unlike in CollectHarmonyMasks. Rows beyond the section
// are left out by the loop bounds.
void CRynSection::CollectHarmonyUse(CKepValueMap& map, const RynCellRange& range, bool chords) const
{
    CVrxTraceScope trace(kFileId, 8);
    map.RemoveAll();
    for (int track = std::max(range.firstTrack, 0); track <= range.lastTrack && track < GetTrackCount(); ++track) {
        if (RynTrackKind(GetTrackId(track)) == (chords ? 1 : 3))
            m_tracks[size_t(track)]->CollectHarmonyUse(map, {range.firstPosition, range.lastPosition});
    }
}

// Returns the pitch classes of the melody tracks in the range as one bit mask. The classes are
// gathered in a map first and then joined with OR, so a class used by several tracks does no harm.
// Without melody events the mask is 0.
uint16_t CRynSection::GetMelodyPitchMask(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 9);
    CKepValueMap classes;
    for (int track = std::max(range.firstTrack, 0); track <= range.lastTrack && track < GetTrackCount(); ++track) {
        if (RynTrackKind(GetTrackId(track)) == 4)
            m_tracks[size_t(track)]->CollectPitchClasses(classes, {range.firstPosition, range.lastPosition}, false);
    }
    uint16_t mask = 0;
    for (int k = 0; k < classes.GetCount(); ++k)
        mask = uint16_t(mask | NoteToMask(int(classes.GetKeyAt(k))));
    return mask;
}

// Adds to the map without clearing it, so a caller can gather several sections or both kinds of
// harmony. Note that the flag works the other way round from the one of CollectHarmonyUse: true
// picks the scales here.
void CRynSection::CollectHarmonyMasks(CKepValueMap& map, bool scales) const
{
    CVrxTraceScope trace(kFileId, 10);
    for (int track = 0; track < GetTrackCount(); ++track) {
        if (RynTrackKind(GetTrackId(track)) == (scales ? 3 : 1))
            m_tracks[size_t(track)]->CollectHarmonyMasks(map);
    }
}

// Collects the ticks where the track conflicts with the chord track and returns their number. The
// list is emptied first, so a missing chord track or target gives 0 and no ticks left from before.
int CRynSection::FindHarmonyConflicts(std::vector<int32_t>& ticks, uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 11);
    ticks.clear();
    const int chord = FindTrack(0x0100);
    const int track = FindTrack(trackId);
    if (chord == KEP_NONE || track == KEP_NONE)
        return 0;
    m_tracks[size_t(track)]->CollectConflicts(ticks, trackId == 0x0300, *m_tracks[size_t(chord)]);
    return int(ticks.size());
}

// Tells whether the range holds something a style can play. With autostyleOnly a cell must already
// be in autostyle mode; otherwise the part must name a style. Melody tracks also need harmony
// under the cell.
bool CRynSection::HasStyleContent(bool autostyleOnly, const RynCellRange& given) const
{
    CVrxTraceScope trace(kFileId, 12);
    RynCellRange range = given;
    // One missing bound widens the whole pair: if just the first track is KEP_NONE, all rows are
    // taken. The positions are treated the same way.
    if (range.firstTrack == KEP_NONE || range.lastTrack == KEP_NONE) {
        range.firstTrack = 0;
        range.lastTrack = GetTrackCount() - 1;
    }
    if (range.firstPosition == KEP_NONE || range.lastPosition == KEP_NONE) {
        range.firstPosition = 0;
        range.lastPosition = GetLength();
    }
    // The scale track is preferred and the chord track is the fallback. With neither, harmony
    // stays null and melody tracks are skipped below, which is what allows the later use of the
    // pointer.
    const CRynSegmentArray* harmony = nullptr;
    if (const int scale = FindTrack(0x0300); scale != KEP_NONE)
        harmony = m_tracks[size_t(scale)].get();
    else if (const int chord = FindTrack(0x0100); chord != KEP_NONE)
        harmony = m_tracks[size_t(chord)].get();
    for (int track = std::max(range.firstTrack, 0); track <= range.lastTrack && track < GetTrackCount(); ++track) {
        const RynPartRecord& part = *m_parts->GetAt(track);
        const uint32_t traits = GetKindTraits(RynTrackKind(part.trackId));
        const bool melody = RynTrackKind(part.trackId) == 4;
        if (!KindHasNotes(traits) || !KindHasAutostyle(traits) || (melody && harmony == nullptr))
            continue;
        if (!autostyleOnly && part.styleName.empty())
            continue;
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        const int first = array.IndexAt(range.firstPosition);
        // The end of the range is exclusive, so the last cell is looked up one tick earlier.
        // Without the -1 a range ending at 1920 would also take the cell that starts there.
        const int last = array.IndexAt(range.lastPosition - 1);
        for (int i = first; i != KEP_NONE && i <= last; ++i) {
            if (autostyleOnly && array.GetAt(i)->GetFillMode() != CRynSegment::kFillAutostyle)
                continue;
            if (!melody)
                return true;
            // The map is made new for each cell, so harmony found under one cell cannot speak for
            // the next.
            CKepValueMap used;
            harmony->CollectHarmonyUse(used, array.GetRange(i));
            if (used.GetCount() > 0)
                return true;
        }
    }
    return false;
}

// Lists the harmony tracks tied to the chord track by a second link, in both directions: first the
// chord and scale parts whose second link names 0x0100, then the track the chord part itself
// names. In both cases bit 0x08 of the link flags must be set.
int CRynSection::ListSecondLinkedHarmony(std::vector<uint16_t>& ids) const
{
    CVrxTraceScope trace(kFileId, 13);
    ids.clear();
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const RynPartRecord& part = *m_parts->GetAt(i);
        const int32_t kind = RynTrackKind(part.trackId);
        if ((kind == 1 || kind == 3) && part.secondLink == 0x0100 && (part.linkFlags & 0x08) != 0)
            ids.push_back(part.trackId);
    }
    const RynPartRecord* chord = m_parts->Lookup(0x0100);
    if (chord != nullptr && (chord->linkFlags & 0x08) != 0 && chord->secondLink != 0 &&
        std::find(ids.begin(), ids.end(), chord->secondLink) == ids.end())
        ids.push_back(chord->secondLink);
    return int(ids.size());
}
