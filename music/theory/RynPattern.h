#pragma once
#include <cstdint>

class CRynPitchArray;

// A chord or scale with its root in one word: root note 1-12 in bits 0-3, interval mask
// in bits 8-31 (bit 31 - n for n semitones above the root).

uint32_t RynGetPatternRoot(uint32_t value);
uint32_t RynGetPatternMask(uint32_t value);
uint32_t RynMakePattern(uint8_t root, uint32_t mask);
uint16_t RynGetPatternPitchClasses(uint32_t value);
uint32_t RynCompleteScale(uint32_t intervalMask);
bool RynPatternFitsFilter(uint32_t value, uint32_t filter);

class CRynPattern {
public:
    CRynPattern() = default;
    explicit CRynPattern(uint32_t value) : m_value(value) { }

    void Set(uint8_t root, uint32_t mask);
    void SetValue(uint32_t value);
    uint32_t GetValue() const;
    void SetRoot(uint8_t root);
    int GetRoot() const;
    uint32_t GetMask() const;
    void Clear();
    bool IsNull() const;
    bool IsEqual(const CRynPattern& other) const;
    bool IsValid() const;
    uint16_t GetPitchClasses() const;
    int GetNoteCount() const;
    uint32_t GetMissingDegrees(uint16_t pitchClasses) const;
    int GetDegreeNote(int degree) const;
    int FindNextPitch(int pitch, bool upward, int lowBound, int highBound) const;
    int Spell(CRynPitchArray& pitches, int startPitch, bool octaveRoot) const;

private:
    uint32_t m_value = 0;
};
