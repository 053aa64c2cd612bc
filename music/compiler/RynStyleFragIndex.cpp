/*
 * Scans the bars of a style's sections once and records each fragment under a key of marker code
 * and meter. Build walks the bars and hands each finished span to Add, which also collects the
 * distinct substyles and meters. Lookups then read the map, while m_keys keeps the order of
 * discovery that the unordered map cannot give. Build expects an empty index and clears a filled
 * one after an assertion.
 */
#include "music/compiler/RynStyleFragIndex.h"

#include "common/VrxTrace.h"
#include "music/basics/MusicTime.h"
#include "music/basics/StyleFragment.h"
#include "music/document/RynSectionArray.h"
#include "music/tracks/RynControlArray.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2325;
}  // namespace

void CRynStyleFragIndex::Clear()
{
    CVrxTraceScope trace(kFileId, 1);
    m_resolution = INT32_MIN;
    m_keys.clear();
    m_fragments.clear();
    m_meters.clear();
    m_substyles.clear();
}

void CRynStyleFragIndex::Add(int32_t kind, int32_t first, int32_t second, uint16_t meter, int32_t section,
                             int32_t start, int32_t length)
{
    CVrxTraceScope trace(kFileId, 2);
    const uint32_t key = MakeKey(MakeFragmentCode(kind, first, second), meter);
    // A repeated key is dropped whole, so it leaves no second entry in m_keys and the first span
    // stays.
    if (m_fragments.count(key) != 0)
        return;
    // Source and placed length start out equal, which means the fragment is not stretched.
    m_fragments.emplace(key, RynStyleFragment {section, start, length, length});
    m_keys.push_back(key);
    if (first >= 1 && first <= 4 && std::find(m_substyles.begin(), m_substyles.end(), first) == m_substyles.end())
        m_substyles.push_back(first);
    // Only meters that FindTimeSig knows are listed; the fragment itself is stored either way.
    if (FindTimeSig(meter) >= 0 && std::find(m_meters.begin(), m_meters.end(), meter) == m_meters.end())
        m_meters.push_back(meter);
}

void CRynStyleFragIndex::Build(const CRynSectionArray& sections)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!m_keys.empty()) {
        AssertFail(85);
        Clear();
    }
    // The first section's ticks per quarter stand for the whole style.
    if (sections.GetCount() > 0)
        m_resolution = sections.GetAt(0)->GetTicksPerQuarter();
    for (int s = 0; s < sections.GetCount(); ++s) {
        const CRynSection& section = *sections.GetAt(s);
        const CRynControlArray& bars = section.GetBarArray();
        const int n = section.GetBarCount();
        bool open = false;
        int32_t kind = 0, first = 0, second = 0, start = 0;
        uint16_t meter = 0;
        int32_t position = 0;
        // The loop runs one step past the last bar so that a fragment still open there is added
        // with the section's end as its end.
        for (int i = 0; i <= n; ++i) {
            if (i == n) {
                if (open)
                    Add(kind, first, second, meter, s, start, position - start);
                break;
            }
            const uint16_t m = bars.GetTimeSig(i);
            const std::string label = bars.GetMarkerLabel(i);
            // Without a label the candidate stays the current fragment, so a meter change alone
            // continues the same marker as a new fragment in the new meter.
            int32_t candKind = kind, candFirst = first, candSecond = second;
            if (!label.empty())
                candKind = MatchFragmentName(label, candFirst, candSecond);
            // With bars of 1920 ticks, Main A on bar 0 and Fill In AB on bar 2, bar 2 closes Main
            // A with start 0 and length 3840, then opens the fill at 3840. Closing must come
            // first, because Add still needs the old kind, meter and start. While the meter stays
            // the same, a label that matches as kind 0 neither closes nor opens anything.
            const bool closes = (m != meter || !label.empty()) && meter != 0 && candKind != 0;
            const bool opens = (m != meter && m != 0) || (!label.empty() && candKind != 0);
            if (closes && open) {
                Add(kind, first, second, meter, s, start, position - start);
                // A bar without a meter closes its fragment; what follows starts afresh.
                open = false;
                kind = first = second = 0;
                meter = 0;
            }
            if (opens) {
                kind = candKind;
                first = candFirst;
                second = candSecond;
                meter = m;
                start = position;
                open = true;
            }
            position += bars.GetLength(i);
        }
    }
}

const RynStyleFragment* CRynStyleFragIndex::Lookup(uint32_t key) const
{
    CVrxTraceScope trace(kFileId, 4);
    // The pointer leads into the map and holds until Clear; later inserts do not move the entries.
    const auto found = m_fragments.find(key);
    return found == m_fragments.end() ? nullptr : &found->second;
}

const RynStyleFragment* CRynStyleFragIndex::GetAt(uint32_t& key, int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount()) {
        AssertFail(206);
        return nullptr;
    }
    key = m_keys[size_t(index)];
    return Lookup(key);
}

uint32_t CRynStyleFragIndex::FindKeyForMarker(uint16_t code) const
{
    CVrxTraceScope trace(kFileId, 6);
    for (uint32_t key : m_keys)
        if (uint16_t(key >> 16) == code)
            return key;
    return 0;
}

uint16_t CRynStyleFragIndex::GetMeterAt(int index, bool sorted) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetMeterCount()) {
        AssertFail(287);
        return 0;
    }
    if (!sorted)
        return m_meters[size_t(index)];
    // Sorting works on a copy, so m_meters keeps the order found for unsorted calls.
    std::vector<uint16_t> meters = m_meters;
    std::sort(meters.begin(), meters.end(), [](uint16_t a, uint16_t b) { return FindTimeSig(a) < FindTimeSig(b); });
    return meters[size_t(index)];
}

int32_t CRynStyleFragIndex::GetSubstyleAt(int index, bool sorted) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetSubstyleCount()) {
        AssertFail(333);
        return 0;
    }
    if (!sorted)
        return m_substyles[size_t(index)];
    std::vector<int32_t> substyles = m_substyles;
    std::sort(substyles.begin(), substyles.end());
    return substyles[size_t(index)];
}
