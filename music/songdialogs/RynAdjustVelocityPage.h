/*
 * Holds one velocity operation as a mode number and two byte-sized values, next to the count,
 * highest, average and lowest figures of the notes concerned. The figures come in through
 * SetStats, and ReadInto hands the page's state out through its choice argument without changing
 * the page. Commands, filtered events and painting arrive through the overridden handlers.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"

#include <QString>

class CVrxEditCtrl;

// Velocitize: figures about the affected velocities, and one of four velocity operations with
// one or two values, shown in percent or as MIDI values as the options say.
class CRynAdjustVelocityPage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8505;
    static constexpr int kRescale = 11710;
    static constexpr int kGradient = 11523;
    static constexpr int kQuantize = 11292;
    static constexpr int kHumanize = 11293;
    static constexpr int kCount = 11711;
    static constexpr int kHighest = 11712;
    static constexpr int kAverage = 11713;
    static constexpr int kLowest = 11714;
    static constexpr int kValue1 = 11715;
    static constexpr int kValue2 = 11716;
    static constexpr int kValues = 11717;

    CRynAdjustVelocityPage();
    bool IsNothingToDo() const override;
    void ReadInto(RynAdjustChoice& choice) const override;
    void SetStats(const RynAdjustStats& stats) override;
    bool OnSetActive() override;
    uint16_t GetMode() const { return m_mode; }
    // True gives the first value and false the second; there is no third state.
    uint8_t GetValue(bool first) const { return first ? m_value1 : m_value2; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ChooseMode(int radio, bool clicked);
    void ShowStats();
    void UpdateControls();
    void CheckEntry(bool first);
    QString Shown(uint8_t velocity) const;

    int32_t m_count = 0;
    // One past the highest MIDI velocity, 127, so the figures and both values start outside the
    // range a note can have.
    uint8_t m_highest = 128;
    uint8_t m_lowest = 128;
    uint8_t m_average = 128;
    uint16_t m_mode = 0;
    uint8_t m_value1 = 128;
    uint8_t m_value2 = 128;
    bool m_percent = true;
    bool m_updating = false;
    bool m_modified[2] = { false, false };
    QString m_saved[2];
    CVrxEditCtrl* m_edits[2] = { nullptr, nullptr };
};
