/*
 * Keeps a shift as a size in ticks and a separate direction, joined into one signed number only
 * when GetOffset is read.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"

class CVrxEditCtrl;

// Shift: events earlier or later by a note unit or a number of ticks.
class CRynAdjustShiftPage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8507;
    static constexpr int kUnitRadio = 11730;
    static constexpr int kTicksRadio = 11731;
    static constexpr int kUnit = 11732;
    static constexpr int kTicks = 11737;
    static constexpr int kAdvance = 11733;
    static constexpr int kDelay = 11734;
    static constexpr int kLimitLabel = 11725;
    static constexpr int kLimit = 11726;

    CRynAdjustShiftPage();
    void Init(bool segmentUse, int32_t ticksPerQuarter, int32_t gridDivisor);
    void SetHarmony(bool harmony) override;
    bool IsNothingToDo() const override { return m_amount == 0; }
    void ReadInto(RynAdjustChoice& choice) const override;
    bool OnSetActive() override;
    // Earlier is negative: 120 ticks give -120 when advancing and 120 when delaying.
    int32_t GetOffset() const { return m_advance ? -m_amount : m_amount; }
    RynSegmentLimitMode GetLimitMode() const { return m_limit; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();
    void ReadTicks();

    bool m_segmentUse = false;
    // Set by Init; the unit lengths and the ceiling for typed ticks are both worked out from it.
    int32_t m_ticksPerQuarter = INT32_MIN;
    bool m_harmony = false;
    bool m_advance = true;
    // Holds the size without a sign; 0 means there is nothing to do.
    int32_t m_amount = 0;
    RynSegmentLimitMode m_limit = RYN_LIMIT_NONE;
    // True from the user's first keystroke until UpdateControls rewrites the box.
    bool m_typed = false;
    // Null until OnInitDialog, so code that uses it has to wait for the window.
    CVrxEditCtrl* m_ticksEdit = nullptr;
};
