#pragma once
#include <cstdint>
#include <vector>

// A small tally from 32-bit keys (pitches, chord and scale codes, part ids) to signed
// values. A hash of 17 buckets whose iteration order callers rely on: buckets 0 to 16
// in turn, (key >> 4) mod 17 choosing the bucket, and inside a bucket the most recently
// added key first. Changing a value leaves its key in place.
class CKepValueMap {
public:
    CKepValueMap();
    CKepValueMap(const CKepValueMap&) = default;
    CKepValueMap& operator=(const CKepValueMap&) = default;
    virtual ~CKepValueMap();

    void RemoveAll();
    int GetCount() const { return m_count; }
    uint32_t GetKeyAt(int index) const;

    bool Has(uint32_t key) const;
    int32_t GetValue(uint32_t key) const;
    void SetAt(uint32_t key, int32_t value);
    void Add(uint32_t key, int32_t delta);
    void Remove(uint32_t key);

    // The largest (maximum) or smallest value; INT32_MIN or INT32_MAX for an empty map.
    int32_t GetExtreme(bool maximum) const;
    // All keys by value, descending unless ascending is set; equal values keep the
    // iteration order. Answers the count.
    int GetSortedKeys(std::vector<uint32_t>& keys, bool ascending) const;
    void RemoveBelow(int32_t threshold);
    // Sorts as GetSortedKeys and drops keys from the front of that order until at most n remain.
    void KeepCount(int n, bool ascending);
    void Copy(const CKepValueMap& other);

private:
    static constexpr int kBuckets = 17;
    struct Entry {
        uint32_t key;
        int32_t value;
        int next; // the entry after this one in its bucket, or in the free list; -1 ends
    };

    static int BucketOf(uint32_t key) { return int((key >> 4) % kBuckets); }
    int FindEntry(uint32_t key) const;
    const std::vector<int>& Order() const;

    int m_heads[kBuckets];
    std::vector<Entry> m_entries; // one pool: no allocation per key
    int m_free = -1;
    int m_count = 0;
    mutable std::vector<int> m_order; // entries in iteration order, rebuilt after a key comes or goes
    mutable bool m_orderValid = false;
};
