#pragma once
#include "music/tracks/RynHarmonyArray.h"

class CKepEventKernel;
class CRynInverter;

// The chord track: one chord per cell. It makes no sound of its own; rhythm tracks voice
// its chords.
class CRynChordArray : public CRynHarmonyArray {
public:
    CRynChordArray();
    ~CRynChordArray() override;

    const char* GetClassName() const override { return "CRynChordArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 1; }
    const RynSegmentClass& GetSegmentClass() const override;
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // Re-voices custom voicings when given formula settings and a voicing setting.
    KepRange ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings* formulas) override;

    // Primes the voicer with the chords of cells 0 .. count-1 (repeat cells skipped).
    void VoiceChords(CRynInverter& inverter, int count, const CRynFormulaSettings& formulas,
                     const CKepEventKernel* voicingSetting) const;
    // Re-voices every custom voicing whose pitch count differs from the setting's voice
    // count; with checkOnly, answers the first such cell's range without changing it.
    KepRange Revoice(bool checkOnly, const CRynFormulaSettings& formulas, const CKepEventKernel* voicingSetting);
};
