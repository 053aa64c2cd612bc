#pragma once
#include "framework/printpages/KepReportModeDlg.h"
#include "music/printing/RynReportSpanChoice.h"
#include "music/songedits/BarSpanChooser.h"

#include <cstdint>

class CRynRangeCtrl;

// The report mode dialog of a song zone: the framework's dialog with a bar span in its Extra
// group, limiting the report to a span of bars of the current section. The music report
// manager reads the span after OK.
class CRynReportModeDlg : public CKepReportModeDlg, public CRynReportSpanChoice {
public:
    static constexpr int kSpan = 11706;

    // The span starts from the zone's play range.
    explicit CRynReportModeDlg(const RynBarSpanSetup& playRange, QWidget* parent = nullptr);
    ~CRynReportModeDlg() override;

    // The first bar of the chosen span when first is set, else the last (INT32_MIN for none).
    int32_t GetSpanBound(bool first) const override { return first ? m_first : m_last; }
    CRynRangeCtrl* GetRangeCtrl() const { return m_range; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    // A bar still typed in a bar box counts as chosen: the span is read as the boxes show it.
    void OnOK() override;

private:
    // The span's bars as the control now shows them.
    void OnSpanChanged();
    // Tab, Shift+Tab or an arrow out of the span control.
    void OnSpanTab(uint16_t code);
    // To the dialog's next or previous control in the form's order.
    void FocusPastSpan(bool previous);

    CRynRangeCtrl* m_range;
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
};
