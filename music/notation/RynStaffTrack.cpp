/*
 * Keeps the layout of one track: up to two staves, each with its items, an index of time points
 * and a column record per time point. SetupStaves clears everything and computes the vertical
 * geometry with 10 units to a staff space, and the getters scale that to the space the caller
 * passes. Items go in and out through AddItem and RemoveItem, which keep the time index in step,
 * and the range and time queries search these structures.
 */
#include "music/notation/RynStaffTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/notation/RynStaffSettings.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 3103;
} // namespace

CRynStaffTrack::CRynStaffTrack()
{
    CVrxTraceScope trace(kFileId, 8);
    Reset();
}

CRynStaffTrack::~CRynStaffTrack()
{
    CVrxTraceScope trace(kFileId, 9);
    Reset();
}

void CRynStaffTrack::Reset()
{
    CVrxTraceScope trace(kFileId, 1);
    m_trackId = 0;
    m_notation = false;
    m_resolution = KEP_NONE;
    m_name.clear();
    m_shortName.clear();
    m_staffCount = 0;
    m_height = 0;
    m_ledgersAbove = 0;
    m_ledgersBelow = 0;
    m_octaveShift = 0;
    m_ignored = 0;
    m_octaved = 0;
    m_fitMode = 3;
    m_length = 0;
    for (int staff = 0; staff < 2; ++staff) {
        m_clefs[size_t(staff)] = 0;
        m_tops[size_t(staff)] = 0;
        m_items[size_t(staff)].RemoveAll();
        m_times[size_t(staff)].RemoveAll();
        m_columns[size_t(staff)].clear();
    }
}

void CRynStaffTrack::SetupStaves(uint16_t trackId, int32_t resolution, int32_t length, uint16_t clefCode,
                                 int32_t ledgersAbove, int32_t ledgersBelow, int32_t octaveShift)
{
    CVrxTraceScope trace(kFileId, 2);
    Reset();
    m_trackId = trackId;
    m_notation = true;
    m_resolution = resolution;
    m_length = length;
    m_ledgersAbove = ledgersAbove;
    m_ledgersBelow = ledgersBelow;
    m_octaveShift = octaveShift;
    // Each side gets room for at least one ledger line plus one more space: 3 ledger lines above
    // give 40, and none or one below gives 20.
    const int32_t top = 10 * (std::max(ledgersAbove, 1) + 1);
    const int32_t bottom = 10 * (std::max(ledgersBelow, 1) + 1);
    switch (clefCode) {
    case 1:
        m_staffCount = 2;
        // The second staff starts 80 below the first, 40 for the staff itself and 40 between them.
        // With 40 above and 20 below, the tops are 40 and 120 and the height is 180.
        m_clefs = {kTreble, kBass};
        m_tops = {top, top + 80};
        m_height = top + 120 + bottom;
        break;
    case 2:
    case 3:
        m_staffCount = 1;
        m_clefs = {clefCode == 2 ? kTreble : kBass, 0};
        m_tops = {top, 0};
        m_height = top + 40 + bottom;
        break;
    default:
        // m_staffCount stays 0 from Reset, and LayoutNotes then skips its passes.
        AssertFail(551);
        break;
    }
}

// Tests against the two array slots, not m_staffCount, so staff 1 of a single-staff track passes.
// The caller supplies its own assertion number in check.
bool CRynStaffTrack::StaffOk(int staff, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (staff < 0 || staff > 1) {
        AssertFail(check);
        return false;
    }
    return true;
}

int32_t CRynStaffTrack::GetHeight(int32_t space) const {
    CVrxTraceScope trace(kFileId, 10);
    return MulDiv(m_height, space, 10);
}

int32_t CRynStaffTrack::GetMargin(bool top, int32_t space) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_staffCount < 0 || m_staffCount > 2) return KEP_NONE;
    if (m_staffCount == 0) return 0;
    // The bottom margin is what remains under the last staff: a height of 180 less its top of 120
    // and its 40 leaves 20.
    const int32_t value = top ? m_tops[0] : m_height - m_tops[size_t(m_staffCount - 1)] - 40;
    return MulDiv(value, space, 10);
}

uint16_t CRynStaffTrack::GetClef(int staff) const {
    CVrxTraceScope trace(kFileId, 12);
    return StaffOk(staff, 1040) ? m_clefs[size_t(staff)] : 0;
}

int32_t CRynStaffTrack::GetStaffTop(int staff, int32_t space) const
{
    CVrxTraceScope trace(kFileId, 13);
    return StaffOk(staff, 1051) ? MulDiv(m_tops[size_t(staff)], space, 10) : 0;
}

const CKepSortIndex& CRynStaffTrack::GetTimeIndex(int staff) const
{
    CVrxTraceScope trace(kFileId, 14);
    // A reference has to be returned, so a bad staff falls back to the index of staff 0.
    return m_times[StaffOk(staff, 1062) ? size_t(staff) : 0];
}

// The tick from is included and to is not, while last is the index of the final item itself. The
// preset 0 and -1 make a loop from first to last run zero times for a bad staff.
bool CRynStaffTrack::GetItemRange(int& first, int& last, int staff, int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 4);
    first = 0;
    last = -1;
    if (staff < 0 || staff >= m_staffCount) {
        AssertFail(1074);
        return false;
    }
    const CKepEventArray& items = m_items[size_t(staff)];
    first = items.FindTime(from);
    last = items.FindTime(to) - 1;
    return first <= last;
}

bool CRynStaffTrack::GetItemsAt(int& first, int& last, int staff, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 15);
    return GetItemRange(first, last, staff, tick, tick + 1);
}

int CRynStaffTrack::GetItemCount(int staff) const
{
    CVrxTraceScope trace(kFileId, 16);
    return staff >= 0 && staff < 2 ? m_items[size_t(staff)].GetCount() : 0;
}

const CKepEventKernel* CRynStaffTrack::GetItem(int staff, int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (!StaffOk(staff, 1100)) return nullptr;
    const CKepEventArray& items = m_items[size_t(staff)];
    if (index < 0 || index >= items.GetCount()) {
        AssertFail(1101);
        return nullptr;
    }
    return items.GetEvent(index);
}

int32_t CRynStaffTrack::GetItemTime(int staff, int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (!StaffOk(staff, 1112)) return KEP_NONE;
    const CKepEventArray& items = m_items[size_t(staff)];
    if (index < 0 || index >= items.GetCount()) {
        AssertFail(1113);
        return KEP_NONE;
    }
    return items.GetTime(index);
}

const StaffColumn* CRynStaffTrack::GetColumn(int staff, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (!StaffOk(staff, 1150)) return nullptr;
    int index = 0;
    // A time point and its column share a position, so the columns match only while m_times is as
    // it was when they were built. Until then the list is empty and the answer is null.
    if (!m_times[size_t(staff)].Find(tick, index)) return nullptr;
    const auto& columns = m_columns[size_t(staff)];
    return index < int(columns.size()) ? columns[size_t(index)].get() : nullptr;
}

void CRynStaffTrack::GetTimes(std::vector<int32_t>& times, int staff, int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 18);
    times.clear();
    if (!StaffOk(staff, 1130)) return;
    const CKepSortIndex& index = m_times[size_t(staff)];
    int start = 0;
    // The loop needs only the position that Find puts in start, so from need not be a time point
    // itself. The tick to is excluded.
    index.Find(from, start);
    for (int i = start; i < index.GetCount() && index.GetAt(i) < to; ++i)
        times.push_back(index.GetAt(i));
}

int CRynStaffTrack::AddItem(int staff, int32_t tick, const CKepEventKernel& item, bool before)
{
    CVrxTraceScope trace(kFileId, 19);
    if (!StaffOk(staff, 1952)) return KEP_NONE;
    m_times[size_t(staff)].Insert(tick);
    return m_items[size_t(staff)].Insert(tick, &item, before);
}

void CRynStaffTrack::RemoveItem(int staff, int index)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!StaffOk(staff, 1971)) return;
    CKepEventArray& items = m_items[size_t(staff)];
    if (index < 0 || index >= items.GetCount()) {
        AssertFail(1972);
        return;
    }
    // The tick is read before the removal, as the index no longer means this item afterwards. It
    // leaves the time index only when no other item, such as another chord note, starts there.
    const int32_t tick = items.GetTime(index);
    items.RemoveAt(index);
    if (!items.HasTime(tick)) m_times[size_t(staff)].Remove(tick);
}
