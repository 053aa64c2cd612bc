#pragma once
#include "framework/settings/KepSettings.h"
#include "music/song/RynSoundElement.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRynSamplePreview;

// How chords, scales and metronome clicks sound when the user auditions something, the
// preview chord style and the global reverb (group 204).
class CRynSoundSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynSoundSettings)
public:
    CRynSoundSettings();

    void Init(uint16_t variant, uint16_t qualifier) override;
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    // Null for id 0.
    CRynSoundElement* GetElement(uint16_t id);
    const CRynSoundElement* GetElement(uint16_t id) const;
    void ResetElement(uint16_t id);
    int GetElementLength(uint16_t id) const;
    int GetElementSpacing(uint16_t id) const;
    uint32_t GetElementClick(uint16_t id) const;
    // Writes the preview of one element (the sounds page's test): a major seventh chord
    // for 101-103, a major scale for 104, a click for 105-107, each from C of the octave.
    // The voice and octave given stand in for fields the element does not have. Answers 1,
    // or 0 for an element without a preview.
    virtual int PlayElement(CRynSamplePreview& compiler, uint16_t id, int voice, int octave) const;
    const std::map<uint16_t, CRynSoundElement>& Elements() const { return m_elements; }

    bool action = true;
    uint16_t globalReverb = 40;
    uint16_t chordStyle = 0;

private:
    std::map<uint16_t, CRynSoundElement> m_elements;
};

// The process-wide list of defined sound elements, given once by the product.
void RynDefineSoundElements(int count, const uint16_t* ids, const char* names);
int RynSoundElementCount();
uint16_t RynSoundElementId(int index);
std::string RynSoundElementName(uint16_t id);
const RynSoundElementDefinition* RynGetSoundElementDef(uint16_t id);
void RynResetSoundElementsForTest();

int RynDurationStepMs(int step);
int RynTimingStepRate(int step);
int RynTimingStepMs(int step);
// Style 0 block, 1 strum (102), 2 arpeggio up and back (103); answers the element id.
int RynArrangeChordPitches(std::vector<int>& target, int chordStyle, const std::vector<int>& source);
