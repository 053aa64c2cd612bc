#pragma once
#include "framework/windows/KepPropertySheet.h"
#include "music/songdialogs/RynImportChordPage.h"
#include "music/songdialogs/RynImportMidiPage.h"
#include "music/songdialogs/RynImportPreviewPage.h"
#include "music/songdialogs/RynImportSectionPage.h"

#include <memory>
#include <string>

struct KepSettingsClass;

// Page request codes of the import wizard.
inline constexpr int kRynAskSettingsClass = 1030;
inline constexpr int kRynAskSourceName = 1031;
inline constexpr int kRynAskSelection = 1032;
inline constexpr int kRynAskChordPage = 1033;
inline constexpr int kRynAskRequest = 1034;
inline constexpr int kRynAskChordRequest = 1035;
// Exchange Tracks: add (1) or remove (0) the chord extraction page.
inline constexpr int kRynAskExchangeChordPage = 1036;
// The title the MIDI file carries, empty when it has none.
inline constexpr int kRynAskFileTitle = 1037;

// The Import Midi wizard: source tracks of a MIDI file, the song tracks they go to, the chords
// and rhythm extracted when a track goes to a Rhythm track, and a preview of the song that
// results.
class CRynImportSheet : public CKepPropertySheet {
public:
    explicit CRynImportSheet(QWidget* parent = nullptr);
    ~CRynImportSheet() override;

    void Setup(const std::string& path, const KepSettingsClass& settingsClass);
    const CRynSongSettings* GetSongProperties() const { return m_preview->GetSongProperties(); }
    const CRynSection* GetSection() const { return m_preview->GetSection(); }
    std::string GetSongTitle() const { return m_preview->GetSongTitle(); }
    // The comment text (0) or the copyright credit text (1) read from the file.
    std::string GetCreditText(int index) const { return m_destinations.GetCreditText(index); }
    CRynImportMidiPage& GetSourcePage() { return m_sources; }
    CRynImportSectionPage& GetDestinationPage() { return m_destinations; }
    CRynImportPreviewPage& GetPreviewPage() { return *m_preview; }
    // Null while no track goes to a Rhythm track.
    CRynImportChordPage* GetChordPage() const { return m_chord.get(); }
    // Adds or removes the chord page; the preview starts afresh either way.
    void SetChordPage(bool want);

    void OnPageActivated(CKepPropertyPage* page) override;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    const KepSettingsClass* m_settingsClass = nullptr;
    std::string m_sourceName;
    CRynImportMidiPage m_sources;
    CRynImportSectionPage m_destinations;
    std::unique_ptr<CRynImportChordPage> m_chord;
    std::unique_ptr<CRynImportPreviewPage> m_preview;
};
