#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

class CRynSectionArray;

// Where one fragment of a style lies: a span of one section, in style ticks.
struct RynStyleFragment {
    int32_t section = 0;
    int32_t start = 0;
    int32_t length = 0;
    int32_t placedLength = 0;
};

// The fragments of a style (Main, Fill In, Intro, Ending of a substyle in one meter), found
// once from the sections' marker labels and meter changes. Keyed by
// marker code << 16 | meter; the first fragment of a key wins.
class CRynStyleFragIndex {
public:
    CRynStyleFragIndex() = default;
    virtual ~CRynStyleFragIndex() = default;

    static uint32_t MakeKey(uint16_t code, uint16_t meter) { return uint32_t(code) << 16 | meter; }

    void Clear();
    void Build(const CRynSectionArray& sections);
    void Add(int32_t kind, int32_t first, int32_t second, uint16_t meter, int32_t section, int32_t start,
             int32_t length);
    const RynStyleFragment* Lookup(uint32_t key) const;
    int GetCount() const { return int(m_keys.size()); }
    // Fragment i in the order found; null outside.
    const RynStyleFragment* GetAt(uint32_t& key, int index) const;
    // The first key found with the marker code, 0 when none.
    uint32_t FindKeyForMarker(uint16_t code) const;
    int32_t GetResolution() const { return m_resolution; }
    int GetMeterCount() const { return int(m_meters.size()); }
    // Meter i in the order found, or in the order of the meter table when sorted.
    uint16_t GetMeterAt(int index, bool sorted) const;
    int GetSubstyleCount() const { return int(m_substyles.size()); }
    int32_t GetSubstyleAt(int index, bool sorted) const;

private:
    int32_t m_resolution = INT32_MIN;
    std::vector<uint32_t> m_keys;
    std::unordered_map<uint32_t, RynStyleFragment> m_fragments;
    std::vector<uint16_t> m_meters;
    std::vector<int32_t> m_substyles;
};
