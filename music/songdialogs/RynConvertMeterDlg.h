#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <vector>

// Convert Meter: the time signatures the song's meter converts into cleanly, the bar ratio,
// and the master tempo at which the converted song keeps its speed.
class CRynConvertMeterDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8526;
    static constexpr int kNewMeter = 11805;
    static constexpr int kNewBars = 11806;
    static constexpr int kOldBars = 11807;
    static constexpr int kCurrentMeter = 11808;
    static constexpr int kOldTempo = 11820;
    static constexpr int kNewTempo = 11821;
    static constexpr int kLowestTempo = 30;
    static constexpr int kHighestTempo = 240;

    explicit CRynConvertMeterDlg(QWidget* parent = nullptr);
    // The song's meter, its master tempo in tenths of a beat per minute and its most pickup bars.
    void Setup(uint16_t meter, int32_t tempoTenths, int32_t pickupBars);
    const std::vector<uint16_t>& GetChoices() const { return m_choices; }
    void SelectMeter(uint16_t meter);
    uint16_t GetTimeSignature() const { return m_newMeter; }
    // Tenths of a beat per minute, held to 300..2400.
    uint16_t GetTempo() const;
    int32_t GetNewTempo() const { return m_newTempo; }
    bool IsBarsHalved() const { return m_oldBars == 2; }
    bool IsBarsDoubled() const { return m_newBars == 2; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Compute();
    void ShowTempo(int id, int32_t tempo);

    uint16_t m_meter = 0;
    int32_t m_tempo = 0;
    int32_t m_pickupBars = 0;
    std::vector<uint16_t> m_choices;
    uint16_t m_newMeter = 0;
    int32_t m_oldBars = 1;
    int32_t m_newBars = 1;
    int32_t m_newTempo = 0;
};
