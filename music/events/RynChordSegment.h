#pragma once
#include "music/events/RynSegment.h"

#include <string>
#include <vector>

class CRynFormulaSettings;
class CRynInverter;
class CRynPitchArray;

// The cell of a chord track: at most one chord event at tick 0 holding the chord's
// pattern, its spelled root, its bass and its custom voicing.
class CRynChordSegment : public CRynSegment {
public:
    static constexpr uint32_t kChord = 0x31830001;
    static constexpr uint8_t kNoPitch = 128;

    CRynChordSegment();
    ~CRynChordSegment() override;

    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 1; }
    int GetEventKindCount() const override { return 1; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;
    bool Validate() const override;
    // The range is ignored; false for a repeat cell.
    bool Transpose(int32_t from, int32_t to, int32_t semitones) override;
    uint32_t GetPattern() const override;
    uint16_t GetRoot() const override;
    uint16_t GetPitchClasses() const override;
    void SetPattern(uint32_t pattern) override;
    void SetRoot(uint16_t noteCode) override;
    void DrawPreview(const RynCellRunContext& context) const override;
    int32_t MeasureLabel(const RynCellDrawRequest& request) const override;
    std::string GetLabel(const RynCellDrawRequest& request) const override;

    void SetBass(uint8_t pitch);
    // Null or empty removes the custom voicing.
    void SetVoicing(const CRynPitchArray* voicing);
    uint8_t GetBass() const;
    // The custom voicing's pitch bytes; null when empty or without voicing.
    const std::vector<uint8_t>* GetVoicing() const;
    // Voices the chord into the inverter's current voicing; answers its pitch count.
    int VoiceInto(CRynInverter& inverter, bool reset) const;

    // The three pieces of the label that names the cell: "=" for a custom voicing
    // without bass; root and chord type; "/" and the bass or the voicing's degrees.
    std::string GetLabelPrefix() const;
    std::string GetLabelName(const CRynFormulaSettings& formulas, uint16_t preference) const;
    std::string GetLabelSuffix(const CRynFormulaSettings& formulas, uint16_t preference, uint16_t optionA,
                               uint32_t optionC) const;

private:
    // The spelled root, or the pattern's root spelled by the preference.
    uint16_t GetNamingRoot(uint16_t preference) const;
    // A chord given only by its voicing moves its pitches; false when one would leave 0-127.
    bool TransposeVoicingOnly(int32_t semitones);
    // Replaces event 0 by a chord with these values.
    void ReplaceChord(uint32_t pattern, uint16_t root, uint8_t bass, const std::vector<uint8_t>* voicing);
};
