#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "music/theory/RynPitchArray.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CRynFormula;
class CRynFormulaSettings;
class CRynSegment;
class CRynSegmentArray;
struct RynSegmentClass;

// The harmony a linked track follows over one tick span: items, each the harmony segment
// that sounds from its start offset until the next item, with the chord voiced for it
// when voicing settings were given. Offsets are relative to the span start. The context
// borrows the segments of the array it was built from.
class CRynLinkContext {
public:
    struct Item {
        int32_t start = 0;
        int32_t cell = 0;
        const CRynSegment* segment = nullptr;
        CRynPitchArray pitches;
    };

    CRynLinkContext();
    virtual ~CRynLinkContext();
    CRynLinkContext(const CRynLinkContext&) = delete;
    CRynLinkContext& operator=(const CRynLinkContext&) = delete;

    void Reset();
    void Link(uint16_t trackId, const CKepEventKernel* rangeEvent, const CRynSegmentArray& harmony,
              const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles, int32_t start, int32_t length,
              const CRynFormulaSettings* formulas);
    void LinkSegment(uint16_t trackId, int32_t start, int32_t length, const CRynSegment* segment,
                     const CRynPitchArray* pitches);
    void CopyFrom(const CRynLinkContext& other);
    void AddItem(int32_t start, int32_t cell, const CRynSegment* segment, const CRynPitchArray* pitches);
    void ClearItems();

    uint16_t GetTrackId() const { return m_trackId; }
    bool IsEmpty() const { return m_trackId == 0; }
    int32_t GetStart() const { return m_start; }
    int32_t GetLength() const { return m_length; }
    // The span start, in section ticks.
    int32_t GetSpanStart() const { return m_start; }
    const CKepEventKernel* GetRangeEvent() const { return m_rangeEvent ? &*m_rangeEvent : nullptr; }
    int GetItemCount() const { return int(m_items.size()); }
    const Item& GetItem(int index) const;
    int32_t GetItemStart(int index) const;
    int32_t GetItemEnd(int index) const;
    int FindItem(int32_t offset) const;
    int32_t GetEndAt(int32_t offset) const;
    int FindFirstVoiced() const;
    int GetPatterns(std::vector<uint32_t>& patterns) const;
    int GetPatternMasks(std::vector<uint32_t>& masks) const;
    const CRynSegment* GetSingleHarmony() const;
    const CRynFormula* GetSingleFormula(uint16_t& rootSpelling, uint16_t preference,
                                        const CRynFormulaSettings& formulas) const;
    uint16_t GetCombinedClasses() const;
    void GetPitchWindow(CRynPitchArray& pitches, const CRynLinkContext* other) const;
    void SetLinkFlags(uint16_t flags) { m_linkFlags = flags; }
    bool TestLinkFlags(uint16_t bits) const { return (m_linkFlags & bits) == bits; }
    void SetLinkValues(uint16_t value1, uint16_t value2);
    // The display elements of the linked track: its text colour (first) and its cells' (second).
    void SetColorElements(uint16_t first, uint16_t second)
    {
        m_colorElement1 = first;
        m_colorElement2 = second;
    }
    uint16_t GetColorElement(bool first) const { return first ? m_colorElement1 : m_colorElement2; }
    uint16_t GetLinkValue(bool first) const { return first ? m_linkValue1 : m_linkValue2; }

private:
    uint16_t m_trackId = 0;
    std::optional<CKepEventKernel> m_rangeEvent;
    int32_t m_start;
    int32_t m_length;
    int32_t m_harmony = 0;
    std::unique_ptr<CRynSegment> m_partial;
    const RynSegmentClass* m_partialClass = nullptr;
    std::vector<Item> m_items;
    uint16_t m_linkFlags = 0;
    uint16_t m_linkValue1 = 0;
    uint16_t m_linkValue2 = 0;
    uint16_t m_colorElement1 = 0;
    uint16_t m_colorElement2 = 0;
};
