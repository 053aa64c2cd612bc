#pragma once
#include "framework/windows/KepPropertySheet.h"
#include "music/songedits/AdjustChoice.h"
#include "music/songedits/BarSpanChooser.h"

#include <memory>
#include <string>

class CRynAdjustPage;
class CRynAdjustSelectPage;
class CRynSection;

// The adjust sheet of the song grid: the Selection page (all tracks or the current one, and
// a span of bars) and the page of the command's operation. It changes nothing itself; the
// caller applies the choice it hands back.
class CRynAdjustSheet : public CKepPropertySheet {
public:
    explicit CRynAdjustSheet(QWidget* parent = nullptr);
    ~CRynAdjustSheet() override;

    void InitForTracks(
        int command, uint16_t trackId, bool singleTrack, const CRynSection& section, const RynBarSpanSetup& span);
    // False when the operation has nothing to do (or there is none).
    bool GetAdjustChoice(RynAdjustChoice& choice) const;
    bool GetAdjustParams(RynAdjustParams& params) const;
    uint16_t GetOperation() const { return m_operation; }
    std::string GetCaption() const;
    CRynAdjustSelectPage* GetSelectPage() const { return m_select.get(); }
    CRynAdjustPage* GetOperationPage() const { return m_page.get(); }

    void OnPageActivated(CKepPropertyPage* page) override;

protected:
    bool OnInitDialog() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void RefreshFromSelection();

    uint16_t m_operation = 0;
    uint16_t m_trackId = 0;
    const CRynSection* m_section = nullptr;
    std::unique_ptr<CRynAdjustSelectPage> m_select;
    std::unique_ptr<CRynAdjustPage> m_page;
    bool m_allTracks = false;
    int32_t m_firstBar = INT32_MIN;
    int32_t m_lastBar = INT32_MIN;
};
