/*
 * Wraps one byte vector as a list of pitches and declares the operations on it: editing by index,
 * ordering, transposing, comparing and naming. Pitch classes pass in and out as 16-bit masks
 * rather than as lists. The vector is the only state, so the implicit copy and assignment
 * duplicate the whole list, and the const queries leave it as it was.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Enough for the pointer parameter of GetNoteText, which needs no full definition here.
class CRynFormula;

// A small list of MIDI pitches (0-127; 128 marks an empty slot): a voiced chord,
// a custom voicing, captured notes, the pitches of a sample.
class CRynPitchArray {
public:
    CRynPitchArray() = default;

    // The bytes as they are attached to an event's data.
    const std::vector<uint8_t>& GetByteArray() const { return m_pitches; }
    void SetBytes(const std::vector<uint8_t>& bytes);
    void SetFromBuffer(const uint8_t* bytes, int length);
    void Copy(const CRynPitchArray& other);

    void RemoveAll();
    bool IsEmpty() const;
    int GetCount() const;
    int CountEmpty() const;
    uint8_t GetAt(int index) const;
    uint8_t GetLast() const;
    void Add(uint8_t pitch);
    void InsertAt(int index, uint8_t pitch);
    void RemoveAt(int index);
    void RemoveEmpty();
    void Fill(uint8_t pitch, int count);
    int32_t Find(uint8_t pitch) const;
    bool ContainsAll(const CRynPitchArray& other) const;
    bool IsEqual(const CRynPitchArray& other) const;
    bool IsNotEqual(const CRynPitchArray& other) const;

    uint8_t GetLowest() const;
    uint8_t GetHighest() const;
    bool IsAscending() const;
    uint16_t GetPitchClasses() const;
    bool AllInPitchClasses(uint16_t pitchClasses, bool skipEmpty) const;
    void Transpose(int semitones);
    void Sort();
    void MirrorAppend(bool pairs);
    int GetSpacingDeviation() const;

    void InsertSorted(uint8_t pitch);
    void MergeSorted(const CRynPitchArray& other, bool skipEmpty);
    uint8_t AddNoteNear(int note, bool preferBelow);

    void SetFromPitchClasses(uint16_t pitchClasses, int firstNote, int startPitch);
    void SetFromPattern(uint16_t pitchClasses, uint32_t pattern, int startPitch);

    std::string GetNoteText(const CRynFormula* formula, uint16_t rootCode, uint16_t preference, int mode,
        bool octaveBase, bool compact) const;

private:
    bool HasEmpty() const;

    // GetByteArray hands this out by reference, so a caller that keeps the reference sees later
    // edits, while pointers into the data may dangle once the vector grows.
    std::vector<uint8_t> m_pitches;
};
