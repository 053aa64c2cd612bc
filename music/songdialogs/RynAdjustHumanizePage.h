#pragma once
#include "music/songdialogs/RynAdjustPage.h"

// Humanize: random moves within a variance, applied to locations, durations or both, keeping
// the order of starts or the overlaps of notes when asked.
class CRynAdjustHumanizePage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8508;
    static constexpr int kVariance = 11720;
    static constexpr int kLocations = 11721;
    static constexpr int kDurations = 11722;
    static constexpr int kOverlaps = 11723;
    static constexpr int kSequence = 11727;
    static constexpr int kLimitLabel = 11725;
    static constexpr int kLimit = 11726;

    CRynAdjustHumanizePage();
    void Init(bool segmentUse, int32_t gridDivisor);
    bool IsNothingToDo() const override { return !m_locations && !m_durations; }
    void ReadInto(RynAdjustChoice& choice) const override;
    bool OnSetActive() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void UpdateControls();

    bool m_segmentUse = false;
    int32_t m_variance = 0;
    bool m_sequence = false;
    bool m_overlaps = false;
    bool m_locations = false;
    bool m_durations = false;
    RynSegmentLimitMode m_limit = RYN_LIMIT_NONE;
};
