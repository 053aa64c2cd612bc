#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <memory>
#include <string>

class CRynSection;
class CRynSectionRefex;
class CRynSongSettings;
class CRynUndoManager;

// The last step of the import wizard: the song the choices make, and its title.
class CRynImportPreviewPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8484;
    static constexpr int kTracks = 11550;
    static constexpr int kTitle = 11552;
    static constexpr int kSummary = 11553;
    static constexpr size_t kTitleLimit = 64;

    CRynImportPreviewPage();
    ~CRynImportPreviewPage() override;

    const CRynSongSettings* GetSongProperties() const { return m_built ? m_settings.get() : nullptr; }
    const CRynSection* GetSection() const { return m_built ? m_section.get() : nullptr; }
    std::string GetSongTitle() const;

    bool OnSetActive() override;
    bool OnWizardFinish() override;

private:
    void Rebuild();
    void Show();

    std::unique_ptr<CRynSectionRefex> m_refex;
    std::unique_ptr<CRynUndoManager> m_undo;
    std::unique_ptr<CRynSection> m_section;
    std::unique_ptr<CRynSongSettings> m_settings;
    std::string m_title;
    int m_revision = 0;
    bool m_built = false;
};
