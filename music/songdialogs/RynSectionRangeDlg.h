#pragma once
#include "framework/windows/KepDialog.h"
#include "music/songedits/BarSpanChooser.h"

#include <cstdint>
#include <string>

class CRynRangeCtrl;

// Select Range: a span of bars, on all tracks or on the current track only.
class CRynSectionRangeDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8500;
    static constexpr int kAllTracks = 11665;
    static constexpr int kTrackOnly = 11666;
    static constexpr int kSpan = 11706;

    explicit CRynSectionRangeDlg(QWidget* parent = nullptr);
    ~CRynSectionRangeDlg() override;
    void Setup(const RynBarSpanSetup& span, const std::string& trackName, bool trackOnlyAllowed, bool allTracks);
    int32_t GetSpanBar(bool first) const { return first ? m_first : m_last; }
    bool IsAllTracks() const { return m_allTracks; }
    CRynRangeCtrl* GetRangeCtrl() const { return m_range; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;

private:
    CRynRangeCtrl* m_range;
    std::string m_trackName;
    bool m_trackOnlyAllowed = true;
    bool m_allTracks = false;
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
};

// What the span control's owners do with its notifications: read the span, or pass the focus on.
bool RynHandleRangeNotify(CRynRangeCtrl* range, uint16_t code, int32_t& first, int32_t& last);
// The span as OK takes it: a bar label still being typed counts, and its notification need not
// have arrived (Enter closes the dialog at once).
void RynTakeRange(CRynRangeCtrl* range, int32_t& first, int32_t& last);
