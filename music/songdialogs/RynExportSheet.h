#pragma once
#include "framework/windows/KepPropertySheet.h"
#include "music/settings/RynExportSettings.h"
#include "music/songdialogs/RynExportContentPage.h"
#include "music/songdialogs/RynExportFormatPage.h"

#include <string>
#include <vector>

class CRynSection;

// Page request codes of the export wizard.
inline constexpr int kRynAskSpanBound = 1040;
inline constexpr int kRynAskTrackNames = 1041;

// The Export Song wizard: a copy of the song's export options and a bar span of one section,
// edited on its two pages.
class CRynExportSheet : public CKepPropertySheet {
public:
    explicit CRynExportSheet(QWidget* parent = nullptr);
    ~CRynExportSheet() override;

    void Setup(const RynExportOptions& options, const CRynSection& section, int32_t firstBar, int32_t lastBar,
               int32_t manualGain);
    // The pages edit these in place.
    const RynExportOptions& GetOptions() const;
    void GetSpanBars(int32_t& first, int32_t& last) const;
    // The names of the tracks the export will contain, in their order.
    void ListTrackNames(std::vector<std::string>& names) const;
    CRynExportContentPage& GetContentPage() { return m_content; }
    CRynExportFormatPage& GetFormatPage() { return m_format; }

    void OnPageActivated(CKepPropertyPage* page) override;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    RynExportOptions m_options;
    const CRynSection* m_section = nullptr;
    CRynExportContentPage m_content;
    CRynExportFormatPage m_format;
};

// The name of an export type (1 MID File, 2 WAV File, 3 MP3 File).
std::string RynExportTypeName(uint16_t type);
