#pragma once
#include "music/song/RynCell.h"
#include "music/song/RynPasteData.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CRynFormulaSettings;
class CRynSection;
class CRynSegmentArray;
class CRynSongParts;

// Clipboard text of a section turned into a paste that fits a target section: the copied
// tracks matched to the target's parts, the paste modes that are possible, the first
// problem as a message id, and the preparation of the chosen mode.
class CRynPasteClipData : public CRynPasteData {
public:
    // Message ids of the problems.
    static constexpr int32_t kUnknownFormat = 10298;
    static constexpr int32_t kTooLarge = 10299;
    static constexpr int32_t kNoCompatibleTrack = 10300;

    CRynPasteClipData();
    ~CRynPasteClipData() override;

    void Clear() override;
    // Reads the text at the target resolution: 0, or kUnknownFormat with nothing kept.
    int32_t Parse(std::string_view text, int32_t resolution);
    void Load(std::string_view text, const CRynSection& target, bool targetIsStyle, const RynCellRange& range);
    // False when a problem is kept; with show set, the installed message hook shows it first.
    bool CheckFailure(bool show) const;
    int32_t GetFailure() const { return m_failure; }
    bool NeedsOptions() const { return m_needsOptions; }
    bool IsModeAllowed(uint16_t mode) const;
    void SetPasteMode(uint16_t mode, bool resetChoice);
    bool NeedsMeterFit() const;
    void FitToTargetMeter();
    void UseRenderings();
    void ApplyFitChoice();
    bool NeedsFormulas(bool chords) const;

    const CRynFormulaSettings* GetFormulas(bool chords) const { return chords ? m_chords.get() : m_scales.get(); }
    bool HasRepeats() const { return m_hasRepeats; }
    bool HasAutostyles() const { return m_hasAutostyles; }
    bool MeterDiffers() const { return m_meterDiffers; }
    // Stretching or padding needs the copied bars to fit; no alignment needs the length to.
    bool BarsFit() const { return m_barsFit; }
    bool LengthFits() const { return m_lengthFits; }
    bool IsTargetStyle() const { return m_targetIsStyle; }
    const CRynSongParts* GetTargetParts() const { return m_targetParts; }

    // The Paste Special choices.
    uint16_t barFit = 0;
    uint16_t fitChoice = 0;
    bool useRepeatRenderings = false;
    bool useAutostyleRenderings = false;

private:
    int32_t ParseBody(std::string_view text, int32_t resolution);
    void MatchTracks();
    static void PadFront(CRynSegmentArray& array, int32_t front);
    // Where an area that started inside its first bar starts once that bar is fitted.
    int32_t FittedOffset(int32_t front, int32_t newLength, int32_t oldLength, int32_t resolution) const;

    std::unique_ptr<CRynFormulaSettings> m_chords;
    std::unique_ptr<CRynFormulaSettings> m_scales;
    bool m_hasRepeats = false;
    bool m_hasAutostyles = false;
    int32_t m_targetPickup = 0;
    const CRynSongParts* m_targetParts = nullptr;
    const CRynControlArray* m_targetBars = nullptr;
    bool m_targetIsStyle = false;
    RynCellRange m_targetRange;
    bool m_meterDiffers = false;
    bool m_barsFit = false;
    bool m_lengthFits = false;
    bool m_replaceAllowed = false;
    bool m_insertAllowed = false;
    bool m_needsOptions = false;
    int32_t m_failure = 0;
};

// Shows a paste problem (message id) in a message box with the exclamation icon; the
// application installs it.
using RynPasteMessageHook = void (*)(int32_t messageId);
void RynSetPasteMessageHook(RynPasteMessageHook hook);
