#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepIconListBox;
class CKepPropGridCtrl;
class CRynRangeCtrl;
struct RynBarSpanSetup;
struct RynExportOptions;

// Export Song, step 1: what to export to, the span of bars, and the options that shape the
// exported music (trim and loops, transposition, count-off, metronome, muted tracks).
class CRynExportContentPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8492;
    enum : int { kTypes = 11582, kSpan = 11706, kGrid = 11411 };
    enum : int32_t {
        kRowLoops = 101, kRowCountOff = 102, kRowMetronome = 103, kRowMuted = 104, kRowTrim = 105,
        kRowTranspose = 106,
    };

    CRynExportContentPage();
    ~CRynExportContentPage() override;
    void Setup(const RynBarSpanSetup& span, RynExportOptions* options);
    // The first bar (first set) or last bar of the chosen span, as section bar indexes.
    int32_t GetBound(bool first) const;

    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    CRynRangeCtrl* GetRange() const { return m_range; }
    CKepIconListBox* GetTypeList() const { return m_types; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildLists();
    void BuildRows();
    void OnOptionChanged();

    RynExportOptions* m_options = nullptr;
    CRynRangeCtrl* m_range = nullptr;
    CKepIconListBox* m_types = nullptr;
    CKepPropGridCtrl* m_grid = nullptr;
    std::vector<int32_t> m_countOffValues, m_metronomeValues, m_muteValues, m_transposeValues, m_yesNoValues;
    std::vector<std::string> m_countOffTexts, m_metronomeTexts, m_muteTexts, m_transposeTexts, m_yesNoTexts;
};
