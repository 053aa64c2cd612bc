#pragma once
#include "framework/windows/KepPropertySheet.h"
#include "music/songedits/AdjustChoice.h"
#include "music/songedits/BarSpanChooser.h"

#include <memory>
#include <string>
#include <vector>

class CRynAdjustEventsPage;
class CRynAdjustPage;
class CRynAdjustSelectPage;
class CRynSection;
class CRynSegment;

// The adjust sheet of the song grid: the Selection page (all tracks or the current one, and
// a span of bars) and the page of the command's operation. It changes nothing itself; the
// caller applies the choice it hands back.
class CRynAdjustSheet : public CKepPropertySheet {
public:
    explicit CRynAdjustSheet(QWidget* parent = nullptr);
    ~CRynAdjustSheet() override;

    void InitForTracks(
        int command, uint16_t trackId, bool singleTrack, const CRynSection& section, const RynBarSpanSetup& span);
    // The segment editor's use: the Operation page, then the page of the operation picked there,
    // for the selected events of one segment; the grid divisor is the editor's Qtn/n.
    void InitForSegment(
        uint16_t trackId, const CRynSegment& segment, const std::vector<int32_t>& selection, int32_t gridDivisor);
    bool IsSegmentUse() const { return m_segment != nullptr; }
    CRynAdjustEventsPage* GetEventsPage() const { return m_events.get(); }
    // False when the operation has nothing to do (or there is none).
    bool GetAdjustChoice(RynAdjustChoice& choice) const;
    bool GetAdjustParams(RynAdjustParams& params) const;
    uint16_t GetOperation() const { return m_operation; }
    std::string GetCaption() const;
    CRynAdjustSelectPage* GetSelectPage() const { return m_select.get(); }
    CRynAdjustPage* GetOperationPage() const { return m_page ? m_page.get() : m_shown; }

    void OnPageActivated(CKepPropertyPage* page) override;

protected:
    bool OnInitDialog() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    // A page's notice: 1070 the Operation page's pick, 1071 the Selection page's scope.
    LRESULT OnAdjustNotify(WPARAM code);
    void RefreshFromSelection();
    void RebuildOperationPage();

    uint16_t m_operation = 0;
    uint16_t m_trackId = 0;
    const CRynSection* m_section = nullptr;
    std::unique_ptr<CRynAdjustSelectPage> m_select;
    std::unique_ptr<CRynAdjustPage> m_page;
    bool m_allTracks = false;
    int32_t m_firstBar = INT32_MIN;
    int32_t m_lastBar = INT32_MIN;
    // The segment use: each operation's page is made once and keeps its values while the pick
    // changes.
    const CRynSegment* m_segment = nullptr;
    std::vector<int32_t> m_selection;
    int32_t m_gridDivisor = 0;
    std::unique_ptr<CRynAdjustEventsPage> m_events;
    std::unique_ptr<CRynAdjustPage> m_segmentPages[9];
    CRynAdjustPage* m_shown = nullptr;
};
