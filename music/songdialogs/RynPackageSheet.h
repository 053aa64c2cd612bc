#pragma once
#include "framework/windows/KepPropertySheet.h"
#include "music/songdialogs/RynPackagePreparePage.h"
#include "music/songdialogs/RynPackageProtectPage.h"
#include "music/songdialogs/RynPackagePublishPage.h"

#include <string>

class CRynNetworkSettings;
struct RynPackageOptions;

// The Package Song wizard: preparation, then protection and publisher when the user asks
// for them on the first step.
class CRynPackageSheet : public CKepPropertySheet {
public:
    static constexpr int kGeneralMidiItem = 236;

    explicit CRynPackageSheet(int captionId, QWidget* parent = nullptr);
    ~CRynPackageSheet() override;

    // Network gives the member accounts a publisher is chosen from (the program's without it).
    void Setup(const std::string& documentTitle, const std::string& songTitle, bool isStyle, bool creditsComplete,
               bool generalMidi, uint32_t protectionFlags, uint32_t publisher, uint32_t member,
               const CRynNetworkSettings* network = nullptr);
    // Asks about General MIDI first when the song may not be; IDCANCEL without a sheet on No.
    int DoModal();
    void GetPackageOptions(RynPackageOptions& options) const;
    void SetOptionalPages(bool protect, bool publish);
    CRynPackagePreparePage& GetPreparePage() { return m_prepare; }
    CRynPackageProtectPage& GetProtectPage() { return m_protect; }
    CRynPackagePublishPage& GetPublishPage() { return m_publish; }

    void OnPageActivated(CKepPropertyPage* page) override;
    // The preparation step alone finishes the wizard.
    void SetWizardButtonsFor(CKepPropertyPage* page) override;

protected:
    bool OnInitDialog() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_caption;
    bool m_generalMidi = true;
    CRynPackagePreparePage m_prepare;
    CRynPackageProtectPage m_protect;
    CRynPackagePublishPage m_publish;
};
