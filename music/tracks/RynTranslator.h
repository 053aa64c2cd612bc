#pragma once
#include "framework/foundation/KepMidiMap.h"
#include "framework/foundation/KepRange.h"
#include "framework/foundation/KepSortIndex.h"

#include <cstdint>
#include <vector>

class CRynSegment;
class CRynSegmentArray;

// Carries a melody from one harmony line to another: the range is cut into slots at every
// harmony change of either line, and each slot keeps a 128-entry pitch map that moves a
// source pitch onto the target harmony.
class CRynTranslator {
public:
    struct Slot {
        int32_t start = 0;
        int32_t end = 0;
        uint32_t sourceValue = 0;
        uint32_t targetValue = 0;
        CKepMidiMap map;
    };

    CRynTranslator();
    virtual ~CRynTranslator();

    void Clear();
    void Build(int32_t start, int32_t end, const CRynSegmentArray& source, uint8_t sourceLow, uint8_t sourceHigh,
               const CRynSegmentArray& target, uint8_t targetLow, uint8_t targetHigh);
    void AddSlot(int32_t start, int32_t end, uint32_t sourceValue, uint32_t targetValue, const CKepMidiMap& map);
    int GetSlotCount() const { return int(m_slots.size()); }
    const Slot& GetSlot(int index) const;
    int SlotAt(int32_t tick) const;
    // The pitch a source pitch takes in a slot (outside the slots: itself); -1 when the
    // drop flag leaves it out there.
    int32_t MapPitch(int slot, int32_t pitch, bool drop) const;
    // True when no slot maps a harmony onto a different one.
    bool IsNeutral() const;
    const KepRange& GetRange() const { return m_range; }
    // Copies the source melody's notes into the target through the slot maps; a target
    // tick plus the offset is a translator tick.
    void Apply(CRynSegment& target, int32_t offset, const CRynSegment& source, int changeMode, bool drop,
               bool join) const;

private:
    KepRange m_range;
    std::vector<Slot> m_slots;
    CKepSortIndex m_index;
};

// Fills the map that carries pitches of the source harmony and range onto the target's.
void RynBuildPitchMap(CKepMidiMap& map, uint32_t targetValue, uint8_t targetLow, uint8_t targetHigh,
                      uint32_t sourceValue, uint8_t sourceLow, uint8_t sourceHigh);
