#pragma once
#include <cstdint>

// A fixed map from the 128 MIDI values (notes, drum numbers, programs) to another MIDI
// value or to nothing: an entry with bit 7 set (128) is unmapped. Drum-note maps,
// keyboard note maps and pitch or program translations are built, composed and inverted
// with it. Indices must be below 128.
class CKepMidiMap {
public:
    static constexpr int kSize = 128;
    static constexpr uint8_t kUnmapped = 128;

    CKepMidiMap();
    virtual ~CKepMidiMap();
    CKepMidiMap(const CKepMidiMap&) = default;
    CKepMidiMap& operator=(const CKepMidiMap&) = default;

    void Fill(uint8_t value);
    void SetIdentity();
    uint8_t SetAt(uint8_t index, uint8_t value);
    uint8_t GetAt(uint8_t index) const;
    // Entries first..last; nothing when last < first.
    void FillRange(uint8_t first, uint8_t last, uint8_t value);
    // Byte arithmetic: the entry wraps.
    void Offset(uint8_t index, int delta);
    void Copy(const CKepMidiMap& other);
    const uint8_t* GetData() const { return m_entries; }

    // entry i := second[first[i]] where first[i] is mapped, else the default.
    void Compose(const CKepMidiMap& first, const CKepMidiMap& second, uint8_t defaultValue);
    // entry first[i] := second[i] for the lowest i mapping there; the rest the default.
    void Invert(const CKepMidiMap& first, const CKepMidiMap& second, uint8_t defaultValue);

    // The lowest or highest index holding the value, 128 when none.
    uint8_t FindFirst(uint8_t value) const;
    uint8_t FindLast(uint8_t value) const;
    // The sum of entries first..last; 0 when last < first.
    uint16_t SumRange(uint8_t first, uint8_t last) const;

private:
    uint8_t m_entries[kSize];
};
