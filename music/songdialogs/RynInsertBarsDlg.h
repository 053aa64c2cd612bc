#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>

class CRynBarComboBox;
class CVrxEditCtrl;

// Insert Bars: how many bars of which time signature go before which bar of the section.
// A typed count outside its limits is corrected, shown, and holds OK back for a moment.
class CRynInsertBarsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8475;
    static constexpr int kCount = 11461;
    static constexpr int kTimeSig = 11321;
    static constexpr int kAtBar = 11463;
    static constexpr int kLocation = 11466;
    static constexpr int kAtEnd = 11465;
    static constexpr int kCountLabel = 11527;
    static constexpr int kCorrectionMs = 100;

    explicit CRynInsertBarsDlg(QWidget* parent = nullptr);
    // False when the section is full; the user has been told.
    bool Setup(int32_t barCount, int32_t pickupBars, int32_t firstBar, int32_t lastBar, uint16_t timeSig);
    // The bar before which the bars go (the bar count for the end), their count and meter.
    void GetInsertion(int32_t& location, int32_t& count, uint16_t& timeSig) const;
    bool IsCorrectionPending() const { return m_pending; }
    CRynBarComboBox* GetLocationList() const { return m_location; }
    CVrxEditCtrl* GetCountEdit() const { return m_countEdit; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void OnTimer(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowValues();
    void ReadCount();

    CRynBarComboBox* m_location = nullptr;
    CVrxEditCtrl* m_countEdit = nullptr;
    bool m_pending = false;
    bool m_typed = false;
    int32_t m_maxCount = 0;
    int32_t m_barCount = 0;
    int32_t m_pickupBars = 0;
    int32_t m_defaultLocation = 0;
    int32_t m_locationBar = 0;
    int32_t m_count = 1;
    uint16_t m_timeSig = 0;
};
