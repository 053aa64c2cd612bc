#pragma once
#include "framework/windows/KepPropertySheet.h"
#include "music/songdialogs/RynExchangePage.h"
#include "music/songdialogs/RynImportChordPage.h"
#include "music/songdialogs/RynImportPreviewPage.h"

#include <memory>
#include <string>

class CRynSection;
class CRynSongSettings;

// The Exchange Tracks wizard: the tracks of a song's only section moved into other tracks,
// chords and rhythm extracted when a melody goes to a Rhythm track, and the preview.
class CRynExchangeSheet : public CKepPropertySheet {
public:
    explicit CRynExchangeSheet(QWidget* parent = nullptr);
    ~CRynExchangeSheet() override;

    void Setup(const CRynSection& section, const CRynSongSettings& settings, const std::string& title);
    const CRynSongSettings* GetSongProperties() const { return m_preview->GetSongProperties(); }
    const CRynSection* GetSection() const { return m_preview->GetSection(); }
    CRynExchangePage& GetDestinationPage() { return m_destinations; }
    CRynImportChordPage* GetChordPage() const { return m_chord.get(); }
    CRynImportPreviewPage& GetPreviewPage() { return *m_preview; }
    void SetChordPage(bool want);

    void OnPageActivated(CKepPropertyPage* page) override;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    const CRynSection* m_section = nullptr;
    const CRynSongSettings* m_settings = nullptr;
    std::string m_title;
    CRynExchangePage m_destinations;
    std::unique_ptr<CRynImportChordPage> m_chord;
    std::unique_ptr<CRynImportPreviewPage> m_preview;
};
