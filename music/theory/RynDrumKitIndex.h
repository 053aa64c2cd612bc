#pragma once
#include <cstdint>
#include <vector>

class CKepEventKernel;
class CKepMidiMap;

// The rows of a drum part: its kit's drums in order, with a pitch-to-row table for lookup.
class CRynDrumKitIndex {
public:
    CRynDrumKitIndex();

    void Clear();
    int32_t GetRow(int pitch) const;
    int GetCount() const;
    int GetPitch(int row) const;
    const std::vector<uint8_t>& GetPitches() const;
    void Add(int pitch);
    void InsertAt(int row, int pitch);
    void RemoveAt(int row);
    void Move(int row, bool up);
    // Rows from a kit setting event (kind 0x35800000), then every drum the map marks with
    // exactly 1 that the kit lacks; true when the map added rows.
    bool Build(const CKepEventKernel* kit, const CKepMidiMap* used);

private:
    void Reindex(int fromRow);

    std::vector<uint8_t> m_rows;
    uint8_t m_rowOfPitch[128];
};
