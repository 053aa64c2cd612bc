#include "music/tracks/RynSegmentArray.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepRange.h"
#include "music/events/RynSegment.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr uint16_t kFileId = 2060;

// "%03d" without the formatter: a song's load looks up one key per cell.
std::string SegmentKey(int index)
{
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index > 999999999) {
        char key[16];
        std::snprintf(key, sizeof key, "%03d", index);
        return key;
    }
    char digits[10];
    int count = 0;
    for (unsigned value = unsigned(index); value != 0 || count < 3; value /= 10)
        digits[count++] = char('0' + value % 10);
    return std::string(std::make_reverse_iterator(digits + count), std::make_reverse_iterator(digits));
}

} // namespace

void CRynSegmentArray::WriteMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 1);
    map.clear();
    std::string text;
    for (int i = 0; i < GetCount(); ++i) {
        m_segments[size_t(i)]->ToText(text);
        map.emplace(SegmentKey(i), text);
    }
}

bool CRynSegmentArray::ReadMap(int& dropped, int32_t& failingIndex, int32_t resolution, const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
    dropped = 0;
    failingIndex = KEP_NONE;
    // The map's own size bounds the loop; a cell must have a length and the track must fit.
    // Each cell is read into a segment of its own, which the array then keeps.
    for (int i = 0;; ++i) {
        const auto it = map.find(SegmentKey(i));
        if (it == map.end())
            return true;
        int droppedHere = 0;
        std::unique_ptr<CRynSegment> working = CreateSegment();
        working->SetLength(0, resolution);
        if (!working->FromText(droppedHere, it->second) || working->GetLength() <= 0
            || GetTotalLength() > INT32_MAX - working->GetLength()) {
            failingIndex = i;
            return false;
        }
        dropped += droppedHere;
        Add(std::move(working));
    }
}
