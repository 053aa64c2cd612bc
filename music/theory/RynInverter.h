#pragma once
#include "music/theory/RynPitchArray.h"

#include <cstdint>
#include <string>

class CKepEventKernel;
class CRynFormulaSettings;

// Voices chord symbols: how many voices, which chord tones, where the bass goes and how
// wide the chord spreads, each chord placed near the one before by a continuity percentage.
class CRynInverter {
public:
    CRynInverter() = default;

    // The chord types and a voicing settings event (kind 0x31050000).
    void Setup(const CRynFormulaSettings* types, const CKepEventKernel* settings);
    void Copy(const CRynInverter& other);
    int GetVoiceCount() const;
    const CRynPitchArray& GetVoicing() const;
    void ClearVoicing();
    // Voices a chord event (kind 0x31830001) into the current voicing; null empties it.
    void VoiceChord(const CKepEventKernel* chord);
    // The same from the chord's parts: pattern, bass pitch (128 none), explicit voicing bytes.
    void VoicePattern(uint32_t pattern, uint8_t bass, const uint8_t* voicing, int voicingLength);

    std::string GetVoicingText(uint32_t pattern, uint16_t rootCode, uint16_t preference, int mode,
        bool octaveBase) const;
    std::string GetBassText(uint32_t pattern, uint16_t rootCode, uint16_t preference, int mode,
        bool octaveBase) const;

private:
    void UseExplicitVoicing(uint32_t pattern, uint8_t bass, const uint8_t* voicing, int voicingLength);
    void BuildBetween(uint16_t tones, int bass, int top);
    void EvenOutSpacing();

    const CRynFormulaSettings* m_types = nullptr;
    int32_t m_voiceCount = 0;
    uint8_t m_bassTarget = 128;
    uint8_t m_spanTarget = 0;
    int32_t m_continuity = 0;
    CRynPitchArray m_voicing;
};
