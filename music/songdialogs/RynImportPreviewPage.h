#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/RynImportRequest.h"
#include "music/songdialogs/RynPageAnchors.h"
#include "music/songdialogs/RynPreviewPlayer.h"

#include <memory>
#include <string>

class CRynSection;
class CRynSectionCtrl;
class CRynSectionRefex;
class CRynSongSettings;
class CRynUndoManager;

// The last step of the Import Midi (mode 0) and Exchange Tracks (mode 1) wizards: the song the
// choices make, in a section grid that plays, and (for an import) its title.
class CRynImportPreviewPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8484;
    static constexpr int kTracks = 11550;
    static constexpr int kTitle = 11552;
    static constexpr int kSummary = 11553;
    static constexpr int kGoToStart = 11516;
    static constexpr int kPlayAll = 11514;
    static constexpr int kPlaySolo = 11405;
    static constexpr int kStop = 11406;
    static constexpr size_t kTitleLimit = 64;

    explicit CRynImportPreviewPage(int mode = 0);
    ~CRynImportPreviewPage() override;

    const CRynSongSettings* GetSongProperties() const { return m_built ? m_settings.get() : nullptr; }
    const CRynSection* GetSection() const { return m_built ? m_section.get() : nullptr; }
    std::string GetSongTitle() const;
    CRynSectionCtrl* GetGrid() const { return m_grid; }
    bool IsPlaying() const { return m_playing; }
    // A rebuild is scheduled: it runs on a timer once the page has been drawn; meanwhile Back
    // and Finish are refused.
    bool IsBusy() const { return m_busy; }
    // Runs a scheduled rebuild now.
    void RunScheduled();

    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    bool OnWizardFinish() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Rebuild();
    void Build();
    void Show();
    void UpdateButtons();
    void Play(bool solo);
    // The cell under the grid cursor: a click (force false) or Enter (force true).
    void PlayCell(bool force);
    void OnStreamMessage(uint32_t message, int64_t second);
    void EndPlay(bool cancelled);

    int m_mode;
    std::unique_ptr<CRynSectionRefex> m_refex;
    std::unique_ptr<CRynUndoManager> m_undo;
    std::unique_ptr<CRynSection> m_section;
    std::unique_ptr<CRynSongSettings> m_settings;
    CRynSectionCtrl* m_grid = nullptr;
    CRynPreviewPlayer m_player;
    std::string m_title;
    int m_revision = 0;
    int m_chordRevision = 0;
    // The requests of the earlier pages the next rebuild takes.
    CRynImportRequest m_request;
    CRynImportRequest m_chordRequest;
    bool m_built = false;
    bool m_busy = false;
    int m_buildTimer = 0;
    bool m_solo = false;
    bool m_playing = false;  // between the started and the stopped message
    int m_pollTimer = 0;
    int m_polls = 0;
    RynPageAnchors m_anchors;
};
