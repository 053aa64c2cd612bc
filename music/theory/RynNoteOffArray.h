#pragma once
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <vector>

// Pending note-offs {pitch, off tick} in ascending tick order; equal ticks keep the order
// in which they were added.
class CRynNoteOffArray {
public:
    CRynNoteOffArray();
    virtual ~CRynNoteOffArray();

    int GetCount() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    void Add(uint8_t pitch, int32_t tick);
    // The first entry of the pitch, or KEP_NONE.
    int FindPitch(uint8_t pitch) const;
    void RemoveAt(int index);
    int32_t GetTick(int index) const;
    uint8_t GetPitch(int index) const;
    // KEP_NONE when empty.
    int32_t GetFirstTick() const;
    // 128 when empty.
    uint8_t GetFirstPitch() const;
    void RemoveFirst();
    void RemoveAll();

private:
    struct Entry {
        uint32_t pitch;
        int32_t tick;
    };
    // Kept reversed (earliest last) so that taking the earliest is cheap.
    std::vector<Entry> m_entries;
    int Physical(int index) const { return int(m_entries.size()) - 1 - index; }
};
