/*
 * Implements a chained hash whose entries live in one vector and link to each other by index;
 * removed slots are threaded onto a free list through the same next field. Lookups walk a single
 * bucket's chain, while work on the whole map goes through Order(), a cached list of entry indexes
 * rebuilt on demand. Adding or removing a key must clear m_orderValid; changing a value need not,
 * since the order depends on the chains alone.
 */
#include "framework/foundation/KepValueMap.h"

#include "common/VrxTraceScope.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint16_t kFileId = 1038;
}

CKepValueMap::CKepValueMap()
{
    CVrxTraceScope trace(kFileId, 1);
    std::fill(std::begin(m_heads), std::end(m_heads), -1);
}

CKepValueMap::~CKepValueMap() = default;

void CKepValueMap::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 2);
    std::fill(std::begin(m_heads), std::end(m_heads), -1);
    // Swapping with an empty vector also gives the memory back, which clear() would not. The free
    // list must be reset with it, as its indexes would point into a pool that is gone.
    std::vector<Entry>().swap(m_entries);
    m_free = -1;
    m_count = 0;
    m_orderValid = false;
}

const std::vector<int>& CKepValueMap::Order() const
{
    CVrxTraceScope trace(kFileId, 3);
    if (!m_orderValid) {
        m_order.clear();
        m_order.reserve(size_t(m_count));
        for (int head : m_heads) {
            for (int entry = head; entry >= 0; entry = m_entries[size_t(entry)].next)
                m_order.push_back(entry);
        }
        m_orderValid = true;
    }
    return m_order;
}

uint32_t CKepValueMap::GetKeyAt(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= m_count) {
        AssertFail(191);
        return 0;
    }
    return m_entries[size_t(Order()[size_t(index)])].key;
}

int CKepValueMap::FindEntry(uint32_t key) const
{
    CVrxTraceScope trace(kFileId, 5);
    for (int entry = m_heads[BucketOf(key)]; entry >= 0; entry = m_entries[size_t(entry)].next) {
        if (m_entries[size_t(entry)].key == key)
            return entry;
    }
    return -1;
}

bool CKepValueMap::Has(uint32_t key) const
{
    CVrxTraceScope trace(kFileId, 6);
    return FindEntry(key) >= 0;
}

int32_t CKepValueMap::GetValue(uint32_t key) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int entry = FindEntry(key);
    // A missing key reads as 0, so only Has() tells it from a key stored with the value 0.
    return entry >= 0 ? m_entries[size_t(entry)].value : 0;
}

void CKepValueMap::SetAt(uint32_t key, int32_t value)
{
    CVrxTraceScope trace(kFileId, 8);
    const int found = FindEntry(key);
    if (found >= 0) {
        m_entries[size_t(found)].value = value;
        return;
    }
    const int bucket = BucketOf(key);
    int entry = m_free;
    if (entry >= 0) {
        // The next free slot has to be read before the assignment below overwrites this entry's
        // next.
        m_free = m_entries[size_t(entry)].next;
        m_entries[size_t(entry)] = Entry{key, value, m_heads[bucket]};
    } else {
        entry = int(m_entries.size());
        m_entries.push_back(Entry{key, value, m_heads[bucket]});
    }
    // A new key becomes the head of its chain. Keys 16 and 288 both fall in bucket 1 (1 mod 17 and
    // 18 mod 17), so adding 16 and then 288 iterates as 288, 16.
    m_heads[bucket] = entry;
    ++m_count;
    m_orderValid = false;
}

void CKepValueMap::Add(uint32_t key, int32_t delta)
{
    CVrxTraceScope trace(kFileId, 9);
    const int found = FindEntry(key);
    if (found >= 0)
        m_entries[size_t(found)].value = int32_t(uint32_t(m_entries[size_t(found)].value) + uint32_t(delta));
    else
        SetAt(key, delta);
}

void CKepValueMap::Remove(uint32_t key)
{
    CVrxTraceScope trace(kFileId, 10);
    // Points at the index that leads to the current entry, either the bucket head or the previous
    // entry's next, so unlinking is the same single write in both cases. It stays valid because
    // nothing here resizes the pool.
    int* link = &m_heads[BucketOf(key)];
    while (*link >= 0) {
        Entry& entry = m_entries[size_t(*link)];
        if (entry.key == key) {
            const int removed = *link;
            *link = entry.next;
            entry.next = m_free;
            m_free = removed;
            --m_count;
            m_orderValid = false;
            return;
        }
        link = &entry.next;
    }
}

int32_t CKepValueMap::GetExtreme(bool maximum) const
{
    CVrxTraceScope trace(kFileId, 11);
    int32_t extreme = maximum ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    for (int entry : Order()) {
        const int32_t value = m_entries[size_t(entry)].value;
        extreme = maximum ? std::max(extreme, value) : std::min(extreme, value);
    }
    return extreme;
}

int CKepValueMap::GetSortedKeys(std::vector<uint32_t>& keys, bool ascending) const
{
    CVrxTraceScope trace(kFileId, 12);
    // Sorts a copy, because the cached order must keep following the chains.
    std::vector<int> entries = Order();
    // Stable, so keys of equal value keep the iteration order.
    std::stable_sort(entries.begin(), entries.end(), [this, ascending](int a, int b) {
        const int32_t left = m_entries[size_t(a)].value;
        const int32_t right = m_entries[size_t(b)].value;
        return ascending ? left < right : right < left;
    });
    keys.clear();
    keys.reserve(entries.size());
    for (int entry : entries)
        keys.push_back(m_entries[size_t(entry)].key);
    return int(keys.size());
}

void CKepValueMap::RemoveBelow(int32_t threshold)
{
    CVrxTraceScope trace(kFileId, 13);
    std::vector<uint32_t> doomed;
    for (int entry : Order()) {
        if (m_entries[size_t(entry)].value < threshold)
            doomed.push_back(m_entries[size_t(entry)].key);
    }
    for (uint32_t key : doomed)
        Remove(key);
}

void CKepValueMap::KeepCount(int n, bool ascending)
{
    CVrxTraceScope trace(kFileId, 14);
    std::vector<uint32_t> keys;
    const int count = GetSortedKeys(keys, ascending);
    // A negative n counts as 0 and empties the map; a count of n or less removes nothing. With 5
    // keys and n = 2 the first three go: the smallest values when ascending, the largest
    // otherwise.
    for (int i = 0; i < count - std::max(n, 0); ++i)
        Remove(keys[size_t(i)]);
}

void CKepValueMap::Copy(const CKepValueMap& other)
{
    CVrxTraceScope trace(kFileId, 15);
    // Copying a map onto itself must stop here, or RemoveAll would empty the source before it is
    // read.
    if (&other == this)
        return;
    RemoveAll();
    // Each key is added at the head of its chain, so keys sharing a bucket iterate in the reverse
    // of the source's order; the copy constructor keeps that order as it is.
    for (int entry : other.Order())
        SetAt(other.m_entries[size_t(entry)].key, other.m_entries[size_t(entry)].value);
}
