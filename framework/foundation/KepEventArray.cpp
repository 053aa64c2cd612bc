/*
 * Keeps events sorted by tick in two parallel arrays, the ticks in m_times and pointers to
 * pool-made records in m_events, where one index names the same event in both. FindTime and
 * FindAfter bound the events of a tick by binary search; FindInsertIndex turns those bounds into a
 * place, and Insert puts a copy there, which FromText, InsertRange and MoveEvent build on. Removal
 * runs through RemoveAt or FreeRecords, which keep arrays and pool in step. SetKindMap has to run
 * before the first list is built.
 */
#include "framework/foundation/KepEventArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr uint16_t kFileId = 1001;
// The event count from which Insert doubles the arrays instead of growing them fourfold.
constexpr size_t kQuickGrowth = size_t(1) << 16;

// Shared by all lists and held by pointer, so the map has to outlive every list that still
// inserts.
const KepEventKindMap* g_kindMap = nullptr;

// Tick arithmetic wraps like the 32-bit words it stands for instead of overflowing.
int32_t AddTicks(int32_t time, int32_t offset)
{
    CVrxTraceScope trace(kFileId, 54);
    // Unsigned addition handles negative offsets too: 100 with offset -10 adds 4294967286 and
    // wraps to 90. The same addition in int32_t would be undefined on overflow.
    return int32_t(uint32_t(time) + uint32_t(offset));
}
} // namespace

CKepEventArray::CKepEventArray(bool ordered)
    : m_ordered(ordered)
{
    CVrxTraceScope trace(kFileId, 1);
    if (g_kindMap == nullptr)
        AssertFail(41);
}

CKepEventArray::~CKepEventArray()
{
    CVrxTraceScope trace(kFileId, 2);
    FreeRecords();
}

// The records stay where they are: the pool's blocks move with them.
CKepEventArray::CKepEventArray(CKepEventArray&& other) noexcept
    : m_ordered(other.m_ordered)
    , m_times(std::exchange(other.m_times, {}))
    , m_events(std::exchange(other.m_events, {}))
    , m_pool(std::move(other.m_pool))
{
    CVrxTraceScope trace(kFileId, 38);
}

CKepEventArray& CKepEventArray::operator=(CKepEventArray&& other) noexcept
{
    CVrxTraceScope trace(kFileId, 39);
    if (&other != this) {
        // The own records lie in the own pool's blocks, so they are destroyed before m_pool is
        // replaced. The self test above keeps this step from destroying the very records that are
        // to be moved.
        FreeRecords();
        m_ordered = other.m_ordered;
        m_times = std::exchange(other.m_times, {});
        m_events = std::exchange(other.m_events, {});
        m_pool = std::move(other.m_pool);
    }
    return *this;
}

void CKepEventArray::FreeRecords()
{
    CVrxTraceScope trace(kFileId, 40);
    // Records are destroyed while their blocks still exist; m_pool.Clear comes last because it
    // releases those blocks.
    for (CKepEventKernel* record : m_events)
        CKepEventPool::Destroy(record);
    m_events.clear();
    m_events.shrink_to_fit();
    m_times.clear();
    m_times.shrink_to_fit();
    m_pool.Clear();
}

void CKepEventArray::SetKindMap(const KepEventKindMap* map)
{
    CVrxTraceScope trace(kFileId, 3);
    // The first map stays for good: a second call asserts and changes nothing, so order keys
    // cannot change under lists that are already sorted by them.
    if (g_kindMap != nullptr) {
        AssertFail(48);
        return;
    }
    g_kindMap = map;
}

int32_t CKepEventArray::OrderKey(uint32_t type) const
{
    CVrxTraceScope trace(kFileId, 4);
    // Without a map every kind gets key 0, so an ordered list then places events of one tick as an
    // unordered one does.
    return g_kindMap != nullptr ? KepGetEventOrderKey(*g_kindMap, type) : 0;
}

int CKepEventArray::Insert(int32_t time, const CKepEventKernel* kernel, bool before)
{
    CVrxTraceScope trace(kFileId, 5);
    if (kernel == nullptr) {
        AssertFail(171);
        return KEP_NONE;
    }
    // The place is found before anything is changed. The two inserts below use the same index,
    // which keeps tick and record paired.
    const int index = FindInsertIndex(time, kernel, before);
    // Growing by four while the list is short halves the memory that the copies of the two
    // arrays touch as a list is built from nothing; only the pages in use cost anything.
    if (m_times.size() == m_times.capacity()) {
        const size_t count = m_times.size();
        // An empty list takes room for 16 events, then 64, 256 and so on; from 65536 events on the
        // room doubles. Only the capacity of m_times is tested, so both arrays are reserved
        // together.
        const size_t grown = count < kQuickGrowth ? std::max<size_t>(16, count * 4) : count * 2;
        m_times.reserve(grown);
        m_events.reserve(grown);
    }
    CKepEventKernel* record = m_pool.Make(*kernel);
    m_times.insert(m_times.begin() + index, time);
    m_events.insert(m_events.begin() + index, record);
    return index;
}

void CKepEventArray::InsertAfterAll(std::span<const int32_t> times, std::span<const CKepEventKernel* const> kernels)
{
    CVrxTraceScope trace(kFileId, 53);
    if (times.size() != kernels.size()) {
        AssertFail(171);
        return;
    }
    // Ordered lists also place by kind within a tick: that is Insert's work.
    if (m_ordered) {
        for (size_t i = 0; i < times.size(); ++i)
            Insert(times[i], kernels[i], false);
        return;
    }
    // Sorts indices rather than the batch itself, since ticks and kernels come in two separate
    // spans. The sort is stable, so records of one tick keep their batch order.
    std::vector<size_t> order(times.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&times](size_t a, size_t b) { return times[a] < times[b]; });
    std::vector<int32_t> mergedTimes;
    std::vector<CKepEventKernel*> mergedEvents;
    mergedTimes.reserve(m_times.size() + order.size());
    mergedEvents.reserve(m_times.size() + order.size());
    size_t kept = 0;
    for (const size_t i : order) {
        if (kernels[i] == nullptr) {
            AssertFail(171);
            continue;
        }
        // The <= lets events already at the tick go first. With a list at 10, 20 and a batch at
        // 20, 5, 20 the order is 1, 0, 2 and the result 5, 10, 20, 20, 20, the old 20 ahead of the
        // two new ones.
        for (; kept < m_times.size() && m_times[kept] <= times[i]; ++kept) {
            mergedTimes.push_back(m_times[kept]);
            mergedEvents.push_back(m_events[kept]);
        }
        mergedTimes.push_back(times[i]);
        mergedEvents.push_back(m_pool.Make(*kernels[i]));
    }
    // What remains of the old list lies after the last batch event. Only pointers to the old
    // records are carried over, so those records keep their addresses.
    mergedTimes.insert(mergedTimes.end(), m_times.begin() + std::ptrdiff_t(kept), m_times.end());
    mergedEvents.insert(mergedEvents.end(), m_events.begin() + std::ptrdiff_t(kept), m_events.end());
    m_times = std::move(mergedTimes);
    m_events = std::move(mergedEvents);
}

void CKepEventArray::Reserve(int count)
{
    CVrxTraceScope trace(kFileId, 52);
    if (count <= GetCount())
        return;
    m_times.reserve(size_t(count));
    m_events.reserve(size_t(count));
    // The arrays are sized for the whole list, the pool only for the events still to come, as the
    // present ones already have their records.
    m_pool.Reserve(size_t(count - GetCount()));
}

void CKepEventArray::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!IndexOk(index)) {
        AssertFail(188);
        return;
    }
    // The record goes back to the pool first, while m_events still holds its pointer.
    m_pool.Free(m_events[size_t(index)]);
    m_times.erase(m_times.begin() + index);
    m_events.erase(m_events.begin() + index);
    // A list emptied one event at a time gives its blocks back as RemoveAll does.
    if (m_events.empty())
        FreeRecords();
}

void CKepEventArray::SetAt(int index, const CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IndexOk(index) || kernel == nullptr) {
        AssertFail(204);
        return;
    }
    CKepEventKernel& record = *m_events[size_t(index)];
    // Another kind could have another order key and break the ascending order within the tick, so
    // an ordered list refuses it. An unordered list takes any kind; the tick stays as it is in
    // both cases.
    if (m_ordered && record.GetType() != kernel->GetType()) {
        AssertFail(208);
        return;
    }
    record.Copy(*kernel);
}

void CKepEventArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 8);
    FreeRecords();
}

void CKepEventArray::Copy(const CKepEventArray& source, bool keepFlags)
{
    CVrxTraceScope trace(kFileId, 9);
    if (&source == this) {
        // Copying onto itself must not empty the source first.
        if (!keepFlags)
            SetFlagsAll(0xFFFF, false);
        return;
    }
    RemoveAll();
    const size_t count = source.m_times.size();
    m_times.reserve(count);
    m_events.reserve(count);
    m_pool.Reserve(count);
    for (size_t i = 0; i < count; ++i) {
        CKepEventKernel* record = m_pool.Make(*source.m_events[i]);
        if (!keepFlags)
            record->ClearFlags();
        m_times.push_back(source.m_times[i]);
        m_events.push_back(record);
    }
}

void CKepEventArray::ScaleTime(int32_t denominator, int32_t numerator)
{
    CVrxTraceScope trace(kFileId, 10);
    if (denominator == 0) {
        // MulDiv would answer -1 for every tick: the list would be lost.
        AssertFail(262);
        return;
    }
    for (size_t i = 0; i < m_times.size(); ++i) {
        // The denominator comes first in this method's parameters but last in MulDiv: with
        // denominator 96 and numerator 192, tick 48 becomes 96.
        m_times[i] = MulDiv(m_times[i], numerator, denominator);
        m_events[i]->ScaleInts(denominator, numerator, std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max());
    }
}

void CKepEventArray::AppendItem(std::string& text, int index) const
{
    CVrxTraceScope trace(kFileId, 11);
    // A negative tick is written as its unsigned bit pattern, -1 as FFFFFFFF, and SplitItem casts
    // it back. The index is not checked here; ToText and ToTextOf pass only valid ones.
    AppendHex32(text, uint32_t(m_times[size_t(index)]));
    text.push_back(',');
    m_events[size_t(index)]->AppendText(text);
}

void CKepEventArray::ToText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 12);
    text.clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            text.push_back('|');
        AppendItem(text, i);
    }
}

void CKepEventArray::ToTextOf(std::string& text, std::span<const int> indices) const
{
    CVrxTraceScope trace(kFileId, 13);
    text.clear();
    // A flag rather than the position decides on the separator, because a skipped index at the
    // front must not leave a leading "|".
    bool first = true;
    for (int index : indices) {
        if (!IndexOk(index)) {
            AssertFail(301);
            continue;
        }
        if (!first)
            text.push_back('|');
        first = false;
        AppendItem(text, index);
    }
}

namespace {
// An item of a list text: its tick and where its record text lies.
struct TextItem {
    int32_t time;
    uint32_t length;
    // Counted from the start of the whole text, not of the item, so FromText can cut the record
    // text out again later.
    size_t start;
};

// Splits off the next non-empty "|"-separated item at or after the cursor; false at the end.
bool NextItem(std::string_view text, size_t& cursor, size_t& start, std::string_view& item)
{
    CVrxTraceScope trace(kFileId, 55);
    // The cursor ends one past the text size, which stops the next call. In "a||b" the items start
    // at 0 and 3, the empty part between them is skipped, and the cursor finishes at 5.
    while (cursor <= text.size()) {
        size_t end = text.find('|', cursor);
        if (end == std::string_view::npos)
            end = text.size();
        start = cursor;
        item = text.substr(cursor, end - cursor);
        cursor = end + 1;
        if (!item.empty())
            return true;
    }
    return false;
}

// The tick of an item and where its record text lies (empty when there is no comma).
bool SplitItem(std::string_view item, size_t start, TextItem& split)
{
    CVrxTraceScope trace(kFileId, 56);
    const size_t comma = item.find(',');
    uint32_t time = 0;
    // Without a comma, substr up to npos takes the whole item as the tick. For "1E0,..." starting
    // at 10 the tick is 480 and the record text starts at 14.
    if (!ScanHex32(item.substr(0, comma), time))
        return false;
    split.time = int32_t(time);
    split.start = comma == std::string_view::npos ? start + item.size() : start + comma + 1;
    split.length = comma == std::string_view::npos ? 0 : uint32_t(item.size() - comma - 1);
    return true;
}
} // namespace

bool CKepEventArray::FromText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 14);
    RemoveAll();
    // One item per "|"-separated part: size the arrays and the pool once instead of growing them.
    const size_t items = size_t(std::count(text.begin(), text.end(), '|')) + 1;
    m_times.reserve(items);
    m_events.reserve(items);
    m_pool.Reserve(items);
    CKepEventKernel kernel;
    // A text out of time order would move the list's tail for every item, quadratic in its
    // length. From the first item that goes back in time on, only where each item lies is
    // kept (with the items already read); once the text is read, the items are sorted by time,
    // text order breaking ties, and read again into the list in that order, so the list comes
    // out as if each item had been inserted in turn.
    std::vector<TextItem> sorted;
    bool sorting = false;
    bool readAll = true;
    size_t cursor = 0;
    size_t start = 0;
    std::string_view item;
    while (NextItem(text, cursor, start, item)) {
        TextItem split{};
        // Each item is read here even while sorting, so the text is judged in its own order and
        // reading stops at the first bad item; the items before it still reach the list.
        if (!SplitItem(item, start, split) || !kernel.FromText(text.substr(split.start, split.length))) {
            readAll = false;
            break;
        }
        // An equal tick still counts as in order, since Insert places it after the events already
        // there.
        if (!sorting && (m_times.empty() || split.time >= m_times.back())) {
            Insert(split.time, &kernel, false);
            continue;
        }
        if (!sorting) {
            // The items before this one were read: find where they lie again.
            sorting = true;
            sorted.reserve(items);
            size_t again = 0;
            size_t from = 0;
            std::string_view earlier;
            // The second scan has its own cursor, so the outer loop goes on where it was. It stops
            // before the current item, and the result of SplitItem needs no test because these
            // items were split successfully before. For ticks 10, 30, 20 it collects 10 and 30
            // when 20 turns up.
            while (NextItem(text, again, from, earlier) && from < start) {
                TextItem read{};
                SplitItem(earlier, from, read);
                sorted.push_back(read);
            }
            RemoveAll();
        }
        sorted.push_back(split);
    }
    if (sorting) {
        // No two items share a start, so the comparison leaves no ties and a plain sort gives a
        // definite order.
        std::sort(sorted.begin(), sorted.end(), [](const TextItem& a, const TextItem& b) {
            return a.time != b.time ? a.time < b.time : a.start < b.start;
        });
        // RemoveAll gave the storage back when sorting began, so room is taken anew.
        m_times.reserve(sorted.size());
        m_events.reserve(sorted.size());
        m_pool.Reserve(sorted.size());
        for (const TextItem& each : sorted) {
            kernel.FromText(text.substr(each.start, each.length));
            Insert(each.time, &kernel, false);
        }
    }
    return readAll;
}

int32_t CKepEventArray::GetFirstTime() const
{
    CVrxTraceScope trace(kFileId, 18);
    return m_times.empty() ? KEP_NONE : m_times.front();
}

int32_t CKepEventArray::GetLastTime() const
{
    CVrxTraceScope trace(kFileId, 19);
    return m_times.empty() ? KEP_NONE : m_times.back();
}

int CKepEventArray::FindTime(int32_t time) const
{
    CVrxTraceScope trace(kFileId, 20);
    const int count = GetCount();
    if (count == 0 || time <= m_times.front())
        return 0;
    if (time > m_times.back())
        return count;
    // The first time is below and the last at or above the time: search 1 .. count-1.
    int low = 1;
    // Halves the range until one index is left, keeping the answer within low..high. For ticks 0,
    // 10, 10, 20 and time 10 the range goes from 1..3 to 1..2 to 1..1, the first of the two tens.
    int high = count - 1;
    while (low != high) {
        const int middle = (low + high) / 2;
        if (m_times[size_t(middle)] < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int CKepEventArray::FindAfter(int32_t time) const
{
    CVrxTraceScope trace(kFileId, 21);
    // The first tick above time is the first at or above time + 1. The largest int32_t has no
    // successor, and no tick can exceed it, so the count is the answer there.
    return time == std::numeric_limits<int32_t>::max() ? GetCount() : FindTime(time + 1);
}

int CKepEventArray::FindInsertIndex(int32_t time, const CKepEventKernel* kernel, bool before) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (m_times.empty())
        return 0;
    // Lists are mostly built in time order: an event after the last tick goes at the end.
    if (time > m_times.back() || (time == m_times.back() && !before && !m_ordered))
        return GetCount();
    int first = FindTime(time);
    int last = FindAfter(time);
    if (first == last || !m_ordered || kernel == nullptr)
        return before ? first : last;
    // Narrows first..last to the events of the tick that share the new kind's key. With keys 1, 3,
    // 3, 5 and a new key 3, first moves up to the first 3 and last down to the 5, so the record
    // goes before or after both threes. When no event has that key the bounds meet at the one
    // fitting place.
    const int32_t key = OrderKey(kernel->GetType());
    while (first < last && OrderKey(m_events[size_t(first)]->GetType()) < key)
        ++first;
    if (first == last)
        return last;
    while (last > first && OrderKey(m_events[size_t(last - 1)]->GetType()) > key)
        --last;
    if (last == first)
        return first;
    return before ? first : last;
}

int CKepEventArray::CountRange(int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 23);
    const int first = from == KEP_NONE ? 0 : FindTime(from);
    const int last = to == KEP_NONE ? GetCount() : FindTime(to);
    // A start bound above the end bound gives 0 rather than a negative count.
    return last > first ? last - first : 0;
}

int CKepEventArray::CountAt(int32_t time) const
{
    CVrxTraceScope trace(kFileId, 24);
    return FindAfter(time) - FindTime(time);
}

int CKepEventArray::FindType(uint32_t type, int start, bool forward) const
{
    CVrxTraceScope trace(kFileId, 25);
    if (!IndexOk(start))
        return KEP_NONE;
    // The start index itself is tested first; the loop ends when i leaves the list at either end.
    const int step = forward ? 1 : -1;
    for (int i = start; IndexOk(i); i += step) {
        if (m_events[size_t(i)]->GetType() == type)
            return i;
    }
    return KEP_NONE;
}

int CKepEventArray::FindFlags(uint16_t mask, int start, bool forward) const
{
    CVrxTraceScope trace(kFileId, 26);
    if (!IndexOk(start))
        return KEP_NONE;
    const int step = forward ? 1 : -1;
    for (int i = start; IndexOk(i); i += step) {
        if (m_events[size_t(i)]->TestFlags(mask))
            return i;
    }
    return KEP_NONE;
}

bool CKepEventArray::TestFlagsAt(int index, uint16_t mask) const
{
    CVrxTraceScope trace(kFileId, 27);
    // An index outside the list answers false without an assertion, unlike SetFlagsAt.
    return IndexOk(index) && m_events[size_t(index)]->TestFlags(mask);
}

void CKepEventArray::SetFlagsAt(int index, uint16_t mask, bool set)
{
    CVrxTraceScope trace(kFileId, 28);
    if (!IndexOk(index)) {
        AssertFail(469);
        return;
    }
    m_events[size_t(index)]->SetFlags(mask, set);
}

void CKepEventArray::SetFlagsAll(uint16_t mask, bool set)
{
    CVrxTraceScope trace(kFileId, 29);
    for (auto& record : m_events)
        record->SetFlags(mask, set);
}

void CKepEventArray::ReplaceFlags(uint16_t oldMask, uint16_t newMask)
{
    CVrxTraceScope trace(kFileId, 30);
    for (auto& record : m_events) {
        if (record->TestFlags(oldMask)) {
            // Clearing first keeps the bits that both masks share: flags 3 with old mask 3 and new
            // mask 6 become 6, while setting first would leave 4.
            record->SetFlags(oldMask, false);
            record->SetFlags(newMask, true);
        }
    }
}

void CKepEventArray::InsertRange(const CKepEventArray& source, int32_t from, int32_t to, int32_t offset)
{
    CVrxTraceScope trace(kFileId, 31);
    if (&source == this) {
        // Inserting a list into itself would walk events it is adding; work from a copy.
        CKepEventArray copy(m_ordered);
        // Flags are kept in the working copy, so the inserted events carry them as they would from
        // another list.
        copy.Copy(*this, true);
        InsertRange(copy, from, to, offset);
        return;
    }
    const int first = from == KEP_NONE ? 0 : source.FindTime(from);
    const int last = to == KEP_NONE ? source.GetCount() : source.FindTime(to);
    // Walking forward and inserting after equal ticks keeps the source order within a tick. From
    // 100 to 200 with offset 50, the events land on 150 to 249.
    for (int i = first; i < last; ++i)
        Insert(AddTicks(source.m_times[size_t(i)], offset), source.m_events[size_t(i)], false);
}

int CKepEventArray::MoveEvent(int index, int32_t time, bool before)
{
    CVrxTraceScope trace(kFileId, 32);
    if (!IndexOk(index)) {
        AssertFail(521);
        return KEP_NONE;
    }
    const int target = FindInsertIndex(time, m_events[size_t(index)], before);
    // The event would land directly before or after itself, so its neighbours stay the same and a
    // new tick is enough. In 0, 10, 20, moving index 1 to 15 gives target 2 and rewrites the tick
    // in place.
    if (target == index || target == index + 1) {
        m_times[size_t(index)] = time;
        return index;
    }
    // Insert takes a copy, so the record stays valid until it is removed below.
    const int inserted = Insert(time, m_events[size_t(index)], before);
    if (inserted == KEP_NONE)
        return KEP_NONE;
    // A copy put at or before the old place pushes the old record up by one. In 0, 10, 20, 30,
    // moving index 3 to 5 inserts at 1 and removes 4; moving index 1 to 25 inserts at 3, removes 1
    // and answers 2.
    if (inserted <= index) {
        RemoveAt(index + 1);
        return inserted;
    }
    RemoveAt(index);
    return inserted - 1;
}

void CKepEventArray::RemoveType(uint32_t type)
{
    CVrxTraceScope trace(kFileId, 33);
    // Runs from the end so that a removal shifts only events already visited. RemoveAt is virtual,
    // so the count is compared again before each access.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (i < GetCount() && m_events[size_t(i)]->GetType() == type)
            RemoveAt(i);
    }
}

void CKepEventArray::RemoveByFlags(uint16_t mask, bool state)
{
    CVrxTraceScope trace(kFileId, 34);
    for (int i = GetCount() - 1; i >= 0; --i) {
        // TestFlags asks for all bits of the mask, so with state false an event holding only some
        // of them is removed too.
        if (i < GetCount() && m_events[size_t(i)]->TestFlags(mask) == state)
            RemoveAt(i);
    }
}

bool CKepEventArray::RemoveRangeOfType(int32_t from, int32_t to, uint32_t type, bool allBut)
{
    CVrxTraceScope trace(kFileId, 35);
    if (m_times.empty())
        return false;
    const int64_t low = from == KEP_NONE ? m_times.front() : from;
    // The open end is one past the last tick, which does not fit int32_t when that tick is the
    // largest value; 64 bits hold it, and the search below is then replaced by the count.
    const int64_t high = to == KEP_NONE ? int64_t{m_times.back()} + 1 : to;
    if (low >= high)
        return false;
    const int first = FindTime(int32_t(low));
    const int last = high > std::numeric_limits<int32_t>::max() ? GetCount() : FindTime(int32_t(high));
    bool removed = false;
    for (int i = last - 1; i >= first; --i) {
        if (i >= GetCount())
            continue;
        const uint32_t kind = m_events[size_t(i)]->GetType();
        // With type 5 and allBut false, only kind 5 passes; with allBut true, 5 stays and 7 goes.
        // Type 0 passes every kind, whatever allBut says, and RemoveRange relies on that.
        if (type == 0 || (kind == type) != allBut) {
            RemoveAt(i);
            removed = true;
        }
    }
    return removed;
}

bool CKepEventArray::RemoveRange(int32_t from, int32_t to)
{
    CVrxTraceScope trace(kFileId, 36);
    return RemoveRangeOfType(from, to, 0, false);
}

void CKepEventArray::ShiftTimes(int32_t offset)
{
    CVrxTraceScope trace(kFileId, 37);
    // Each tick moves by the same amount, so the order holds as long as no sum wraps. The records
    // are not touched, whereas ScaleTime also scales their int values.
    for (int32_t& time : m_times)
        time = AddTicks(time, offset);
}
