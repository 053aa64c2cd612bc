#pragma once
#include <cstdint>
#include <vector>

class CRynFormula;

// Where a sounding pitch is written on one staff of one bar: its spelling, its line or
// space, an octave displacement that brings it into the staff's range, and the accidental
// to print. Holds the accidental state of the bar per line and space, starting from the
// key signature; the caller sets the map up again at every bar line.
class CRynStaffLineMap {
public:
    static constexpr uint16_t kTreble = 2;
    static constexpr uint16_t kBass = 3;

    CRynStaffLineMap();
    virtual ~CRynStaffLineMap();

    void Setup(uint16_t clef, int32_t octaveShift, int32_t ledgersAbove, int32_t ledgersBelow, uint16_t key);
    // False when the pitch lies outside the range and may not be displaced.
    bool PlaceNote(int32_t& position, int32_t& accidental, int32_t& displacement, int pitch, bool allowDisplacement,
                   uint16_t harmonyRoot, const CRynFormula* formula, uint16_t blackKeys, int noteNames);

    int32_t GetPosition(int octave, int letter) const;
    int GetLetterAt(int32_t position) const;
    int32_t GetFirstPosition() const { return m_first; }
    int32_t GetPositionCount() const { return m_count; }
    // The accidental count in force on a line or space (0 outside the range).
    int GetState(int32_t position) const;

    // The spelling of a plain note 1-12 in a major key; 0 when the note is outside its
    // scale or the key is not one of the fifteen keys.
    static uint16_t KeySpelling(uint16_t key, int note);

private:
    int TopDegree() const;

    uint16_t m_clef = kTreble;
    int32_t m_shift = 0;
    int32_t m_above = 0;
    int32_t m_below = 0;
    uint16_t m_key = 0x0001;
    int32_t m_count = 11;
    int32_t m_first = -1;
    std::vector<int8_t> m_state;
};
