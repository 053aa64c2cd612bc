#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>

class CRynBarComboBox;

// Delete Bars: the span of bars of the section to delete, or to keep with everything else
// deleted. Each end of the span pulls the other so that a main bar survives; the list it
// corrected takes the focus and holds OK back for a moment.
class CRynDeleteBarsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8474;
    static constexpr int kFrom = 11459;
    static constexpr int kTo = 11457;
    static constexpr int kCount = 11461;
    static constexpr int kExcept = 11951;
    static constexpr int kBarLabel = 11565;
    static constexpr int kCountLabel = 11524;
    static constexpr int kCorrectionMs = 1000;

    explicit CRynDeleteBarsDlg(QWidget* parent = nullptr);
    void Setup(int32_t barCount, int32_t pickupBars, int32_t firstBar, int32_t lastBar);
    int32_t GetSpanBar(bool first) const { return first ? m_first : m_last; }
    bool GetExceptSpan() const { return m_except; }
    bool IsCorrectionPending() const { return m_pending != nullptr; }
    CRynBarComboBox* GetList(bool from) const { return from ? m_fromList : m_toList; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowCount();
    void Corrected(CRynBarComboBox* list, int32_t bar);

    CRynBarComboBox* m_fromList = nullptr;
    CRynBarComboBox* m_toList = nullptr;
    CRynBarComboBox* m_pending = nullptr;
    int32_t m_barCount = 0;
    int32_t m_pickupBars = 0;
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
    bool m_except = false;
};
