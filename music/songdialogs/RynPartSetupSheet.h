#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/document/RynSongDialogs.h"
#include "music/theory/RynFormulaSettings.h"

#include <memory>
#include <string>

class CRynFormulaPage;
class CRynPartRangePage;
class CRynPartSetupPage;
class CRynSegment;

// The part setup sheet ("Track Setup - " and the part's name): the Controls page, the range page
// of the part's kind and, for chord and scale parts, their types, chosen by the part's kind. It
// edits nothing itself: a song-bound sheet has the song take its results on OK and Apply
// (command 49411); other callers read them after OK.
class CRynPartSetupSheet : public CKepPropertySheet, public CRynPartSheet {
public:
    // The song's sheet is song-bound with Apply; page-only shows only the Controls page.
    CRynPartSetupSheet(bool songBound, bool pageOnly, QWidget* parent = nullptr);
    ~CRynPartSetupSheet() override;

    void Setup(const RynPartContext& context, const CKepMidiMap& notes, CRynFormulaSettings* formulas, int page,
               int option, bool readOnly) override;
    // The cell being edited, played by Test Bar in place of the song's (before Setup).
    void SetWorkingSegment(const CRynSegment* segment) { m_segment = segment; }
    void DoModal() override;
    int GetResult() const { return m_result; }
    uint16_t GetPartId() const override { return m_partId; }
    void GetRangeEvents(CKepEventKernel& range) const override;
    void GetSetupEvents(CKepEventState& events) const override;
    void GetFormulas(CRynFormulaSettings& formulas) const override;

    std::string GetCaption() const { return m_caption; }
    CRynPartSetupPage* GetSetupPage() const { return m_setupPage.get(); }
    CRynPartRangePage* GetRangePage() const { return m_rangePage.get(); }
    CRynFormulaPage* GetFormulaPage() const { return m_formulaPage.get(); }
    // How often the sheet had the song take its results.
    int GetApplyCount() const { return m_applied; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPageReady();
    void OnApplyNow();
    void OnOK();
    void SendApply();
    LRESULT OnPageQuery(WPARAM code, LPARAM out);

    bool m_songBound;
    bool m_pageOnly;
    std::string m_caption;
    bool m_captionShown = false;
    uint16_t m_partId = 0;
    RynPartRecord* m_part = nullptr;
    const CRynSegment* m_segment = nullptr;
    const CKepEventState* m_followerState = nullptr;
    uint16_t m_values[3] = {0, 0, 0};
    CKepEventKernel m_defaultRange;
    CKepEventState m_defaultSetup{false};
    CKepMidiMap m_notes;
    std::unique_ptr<CRynPartSetupPage> m_setupPage;
    std::unique_ptr<CRynPartRangePage> m_rangePage;
    std::unique_ptr<CRynFormulaPage> m_formulaPage;
    CRynFormulaSettings m_formulas;
    int m_result = 0;
    int m_applied = 0;
};
