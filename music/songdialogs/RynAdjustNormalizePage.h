/*
 * Holds the normalize settings as one 16-bit mask and one window fraction, which the sheet
 * collects through ReadInto. Init must run before the window is created, since the controls are
 * filled from these members.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"

// Normalize: tidies the durations of notes that sound together.
class CRynAdjustNormalizePage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8538;
    static constexpr int kTruncate = 11923;
    static constexpr int kAlign = 11922;
    static constexpr int kQuantized = 11921;
    static constexpr int kWithinLabel = 11918;
    static constexpr int kWithin = 11920;
    static constexpr int kSegmentLimits = 11919;
    // Each option has a bit of its own, as the four are combined in m_options and tested one by
    // one.
    static constexpr uint16_t kTruncateBit = 0x0080;
    static constexpr uint16_t kAlignBit = 0x0100;
    static constexpr uint16_t kQuantizedBit = 0x8000;
    static constexpr uint16_t kSegmentLimitsBit = 0x0001;

    CRynAdjustNormalizePage();
    void Init(bool segmentUse, int32_t gridDivisor);
    bool IsNothingToDo() const override { return m_options == 0; }
    void ReadInto(RynAdjustChoice& choice) const override;
    bool OnSetActive() override;
    uint16_t GetOptions() const { return m_options; }
    // The window of concurrent events, a note fraction.
    int32_t GetWithin() const { return m_window; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void Load();
    void Save();
    void UpdateControls();

    bool m_segmentUse = false;
    int32_t m_window = 0;
    // Zero means that no box is ticked, which is what IsNothingToDo reports and what disables OK.
    uint16_t m_options = 0;
};
