// Questions over several tracks of a section.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2169;
} // namespace

int32_t CRynSection::GetTripletFeel(int32_t& count) const
{
    CVrxTraceScope trace(kFileId, 1);
    count = 0;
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
                    sums[k] += h <= grid / 2 ? h : grid - h;
                }
            }
        }
    }
    size_t best = 0;
    for (size_t k = 0; k < sums.size(); ++k) {
        if (sums[k] * divisors[k] < sums[best] * divisors[best])
            best = k;
    }
    return int32_t(best);
}

bool CRynSection::CutsSpecialCell(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 3);
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (track < 0 || track >= GetTrackCount())
            continue;
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        for (int32_t tick : {range.firstPosition, range.lastPosition}) {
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
