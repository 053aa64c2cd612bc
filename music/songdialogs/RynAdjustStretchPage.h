/*
 * Keeps the ratio as two whole numbers and its targets as flags, and packs the ratio into a
 * fraction only when GetRatio is called. Clicks and finished typing update the fields, from which
 * ReadInto fills the caller's choice.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"

class CVrxEditCtrl;

// Stretch: locations and durations scaled by a ratio To:From, the events after the span
// following the span's change of length when asked.
class CRynAdjustStretchPage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8506;
    static constexpr int kTo = 11728;
    static constexpr int kFrom = 11729;
    static constexpr int kColon = 11736;
    static constexpr int kLocations = 11721;
    static constexpr int kDurations = 11722;
    static constexpr int kShiftTail = 11735;
    static constexpr int kLimitLabel = 11725;
    static constexpr int kLimit = 11726;

    CRynAdjustStretchPage();
    void Init(bool segmentUse, int32_t ticksPerQuarter);
    void SetHarmony(bool harmony) override;
    // Without a target the ratio has no effect, and equal sides such as 3:3 change nothing
    // whatever the targets are.
    bool IsNothingToDo() const override { return (!m_locations && !m_durations) || m_to == m_from; }
    void ReadInto(RynAdjustChoice& choice) const override;
    bool OnSetActive() override;
    // To over From, packed as a note fraction.
    int32_t GetRatio() const;
    // One getter serves both flags: true asks about locations, false about durations.
    bool GetApplyTo(bool locations) const { return locations ? m_locations : m_durations; }
    bool GetShiftTail() const { return m_shiftTail; }
    RynSegmentLimitMode GetLimitMode() const { return m_limit; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();
    void ReadRatio(int index);

    bool m_segmentUse = false;
    bool m_harmony = false;
    int32_t m_to = 0;
    int32_t m_from = 0;
    bool m_locations = false;
    bool m_durations = false;
    bool m_shiftTail = false;
    // Reset to none whenever locations are switched off or harmony is switched on.
    RynSegmentLimitMode m_limit = RYN_LIMIT_NONE;
    // Indexed like m_edits, 0 for To and 1 for From; set by typing and cleared by ReadRatio.
    bool m_typed[2] = { false, false };
    CVrxEditCtrl* m_edits[2] = { nullptr, nullptr };
};
