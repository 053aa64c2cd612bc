#pragma once
#include <cstdint>
#include <string>

// One chord type or scale type: its degrees (the present mask, which is the type's id),
// the degrees a chord must sound, the degrees named by their alternate name, a name and
// an active flag.
class CRynFormula {
public:
    static constexpr int kStandardForm = 0;
    static constexpr int kPlainForm = 2;

    CRynFormula() = default;

    bool IsChord() const { return m_chord != 0; }
    uint32_t GetPresentMask() const { return m_present; }
    uint32_t GetRequiredMask() const { return m_required; }
    uint32_t GetAlternateMask() const { return m_alternate; }
    const std::string& GetName() const { return m_name; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }

    void Set(bool chord, uint32_t present, uint32_t required, uint32_t alternate, const std::string& name);
    void SetName(const std::string& name);
    void Copy(const CRynFormula& other);
    bool IsEqual(const CRynFormula& other) const;
    bool IsSameDefinition(const CRynFormula& other) const;
    bool IsBlank() const;
    int GetNoteCount() const;

    int GetDegreeState(int index) const;
    bool CanRequireDegree(int index, bool wantRequired) const;
    int SetDegreeState(int index, int state);
    int CycleDegreeState(int index, bool keep);
    uint16_t GetDegreeName(int index) const;
    void ToggleAlternateName(int index);
    uint16_t GetIntervalName(int chromaticDegree) const;
    int GetNthDegree(int n) const;
    bool ContainsNote(int rootNote, int note) const;

    uint16_t SpellDegreeNote(uint16_t rootCode, int note, uint16_t preference, int mode) const;
    uint16_t SpellDegreeWithOctave(uint16_t rootCode, int note, int octave, uint16_t preference, int mode,
        int* writtenOctave) const;
    // The pitch as a packed pitch: written octave in the low byte, spelled note code above it.
    uint32_t GetPitchSpelling(uint16_t rootCode, int pitch, uint16_t preference, int mode) const;
    uint16_t GetPitchDegreeName(uint16_t rootCode, int pitch) const;

    bool Validate(std::string& message, bool& nameProblem) const;
    void WriteText(std::string& text, int form) const;
    bool ReadText(const std::string& text, bool chord, int form);

    // The clipboard text of a type with a root: "%hX" of the root, "|", the standard text form.
    std::string WriteClipboardText(int root) const;
    bool ReadClipboardText(const std::string& text, bool chord, int& root);
    // Through the chord-type or scale-type clipboard format (the chord format first); a text
    // that does not read leaves this type blank, the root 0, and answers false.
    bool CopyToClipboard(int root) const;
    bool PasteFromClipboard(int& root);

private:
    int DegreeCount() const;
    uint32_t DegreeBit(int index) const;

    int32_t m_chord = 0;
    uint32_t m_present = 0;
    uint32_t m_required = 0;
    uint32_t m_alternate = 0;
    std::string m_name;
    int32_t m_active = 0;
};
