#pragma once
#include "framework/windows/KepDialog.h"
#include "music/songedits/TempoVolumeSteps.h"

#include <QRect>

#include <cstdint>
#include <vector>

class CRynBarComboBox;
class CRynControlArray;
class CVrxEditCtrl;
struct RynChangeGraph;

// Tempo Change and Volume Change: over a span of bars, a step to a value at the first bar, a
// gradient to a value at the end of the span, both or neither, in the units the user knows;
// a graph shows the result. Typed values outside the kind's limits are corrected and hold OK
// back for a moment. The dialog hands back the change of every bar of the span.
class CRynTempoVolumeDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8481;
    static constexpr int kSpanGroup = 11881;
    static constexpr int kFrom = 11563;
    static constexpr int kTo = 11564;
    static constexpr int kKindGroup = 11530;
    static constexpr int kCurrent = 11529;
    static constexpr int kStepCheck = 11544;
    static constexpr int kStep = 11464;
    static constexpr int kGradientCheck = 11879;
    static constexpr int kEnd = 11490;
    static constexpr int kPreview = 11528;
    static constexpr int kCorrectionMs = 10;

    explicit CRynTempoVolumeDlg(QWidget* parent = nullptr);
    ~CRynTempoVolumeDlg() override;
    void Setup(bool tempo, int32_t pickupBars, int32_t firstBar, int32_t lastBar, int32_t baseValue,
        const CRynControlArray& bars);
    void GetSpan(int32_t& firstBar, int32_t& lastBar) const;
    // A bar of the span (a section bar from the first to the last): its change's mode, and
    // its ramp value (ramp set) or step value, INT32_MIN where it has none.
    uint8_t GetBarMode(int32_t bar) const;
    int32_t GetBarValue(int32_t bar, bool ramp) const;
    const std::vector<RynBarChange>& GetBarChanges() const { return m_bars; }
    const RynSpanChange& GetSpanChange() const { return m_change; }
    bool IsCorrectionPending() const { return m_pendingStep || m_pendingEnd; }
    CRynBarComboBox* GetList(bool from) const { return from ? m_fromList : m_toList; }
    QRect GetPreviewRect() const { return m_preview; }
    // The graph as the preview draws it now.
    RynChangeGraph MakeGraph() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void OnTimer(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadChanges();
    void ShowValues();
    void BuildChanges();
    void ReadValue(bool step);
    void SetBoxStates(bool threeState);
    std::vector<int32_t> BarEnds() const;

    RynChangeUnits m_units;
    const CRynControlArray* m_array = nullptr;
    int32_t m_pickupBars = 0;
    int32_t m_barCount = 0;
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
    int32_t m_current = 1000000;
    RynSpanChange m_change;
    std::vector<RynBarChange> m_bars;
    bool m_pendingStep = false;
    bool m_pendingEnd = false;
    bool m_typedStep = false;
    bool m_typedEnd = false;
    QRect m_preview;
    CRynBarComboBox* m_fromList = nullptr;
    CRynBarComboBox* m_toList = nullptr;
    CVrxEditCtrl* m_stepEdit = nullptr;
    CVrxEditCtrl* m_endEdit = nullptr;
};
