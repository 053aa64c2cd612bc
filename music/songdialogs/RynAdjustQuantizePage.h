/*
 * Keeps the quantize settings apart from the controls that show them, so the sheet can read a
 * choice at any time after Init. Strength plays no part in whether there is something to do; only
 * the two check boxes decide that.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"

class CVrxEditCtrl;

// Quantize: a grid and a strength, applied to locations, durations or both, with a rule for
// events moved out of their segment.
class CRynAdjustQuantizePage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8509;
    static constexpr int kGrid = 11720;
    static constexpr int kStrength = 11724;
    static constexpr int kLocations = 11721;
    static constexpr int kDurations = 11722;
    static constexpr int kLimitLabel = 11725;
    static constexpr int kLimit = 11726;

    CRynAdjustQuantizePage();
    void Init(bool segmentUse, int32_t gridDivisor);
    bool IsNothingToDo() const override { return !m_locations && !m_durations; }
    void ReadInto(RynAdjustChoice& choice) const override;
    bool OnSetActive() override;
    int32_t GetStrength() const { return m_strength; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();
    void ReadStrength();

    bool m_segmentUse = false;
    int32_t m_grid = 0;
    int32_t m_strength = 0;
    bool m_locations = false;
    bool m_durations = false;
    RynSegmentLimitMode m_limit = RYN_LIMIT_NONE;
    // Set while the edit holds typing that m_strength does not reflect yet.
    bool m_typed = false;
    // Null until OnInitDialog creates it, so the strength has to be read from m_strength and not
    // from the edit.
    CVrxEditCtrl* m_strengthEdit = nullptr;
};
