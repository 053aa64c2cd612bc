#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/ChordExtractOptions.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynSectionImporter.h"
#include "music/songdialogs/RynPageAnchors.h"
#include "music/songdialogs/RynPreviewPlayer.h"

#include <QRect>

#include <memory>

class CRynSection;
class CRynSectionCtrl;
class CRynSectionRefex;
class CRynUndoManager;

// "Extract Chord Rhythm": the chords and rhythm extracted from the tracks sent to a Rhythm
// track, shown in a section grid beside their sources, played, logged and extracted again with
// other options. Serves the Import Midi wizard (mode 0) and Exchange Tracks (mode 1).
class CRynImportChordPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8516;
    static constexpr int kOptions = 11551;
    static constexpr int kGoToStart = 11516;
    static constexpr int kPlayChords = 11344;
    static constexpr int kPlaySources = 11346;
    static constexpr int kStop = 11406;
    static constexpr int kLog = 11554;
    static constexpr int kGrid = 11550;
    static constexpr int kProgress = 11670;
    static constexpr int kStatus = 11708;

    explicit CRynImportChordPage(int mode);
    ~CRynImportChordPage() override;

    // The extraction for the next page: its section and options; answers the change counter.
    int GetResult(CRynImportRequest& result);
    int GetDroppedNotes() const { return m_dropped; }
    bool IsBusy() const { return m_busy; }
    const CRynSection* GetResultSection() const { return m_shown ? m_result.get() : nullptr; }
    const ChordExtractOptions& GetOptions() const { return m_options; }
    CRynSectionCtrl* GetGrid() const { return m_grid; }
    // Runs a scheduled extraction now (the timer does it otherwise).
    void RunScheduled();

    bool OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool FetchSetup();
    void Schedule();
    void Extract();
    int RunExtraction(CRynSection& into);
    void ShowResult(bool shown);
    void UpdateControls();
    void Play(bool sources);
    // The cell under the grid cursor: a click (force false) or Enter (force true).
    void AuditionCursor(bool force);
    uint16_t MarkerRows() const;
    void ShowLog();
    void EditOptions();

    int m_mode;
    bool m_busy = false;
    CRynImportRequest m_setup;
    int m_setupCounter = 0;
    CRynSectionImporter m_importer;
    ChordExtractOptions m_options;
    std::unique_ptr<CRynSectionRefex> m_refex;
    std::unique_ptr<CRynUndoManager> m_undo;
    std::unique_ptr<CRynSection> m_result;
    bool m_shown = false;
    int m_dropped = 0;
    int m_changes = 0;
    bool m_playSources = false;
    CRynPreviewPlayer m_player;
    CRynSectionCtrl* m_grid = nullptr;
    QRect m_statusRect;
    RynPageAnchors m_anchors;
    int m_timer = 0;
    int m_pollTimer = 0;
    int m_polls = 0;
    // Ends a playback: the grid out of play mode (the cursor at the marker's bar after a cancel).
    void StopPolling(bool cancelled);
};
