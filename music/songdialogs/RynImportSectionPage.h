#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/MidiImportOptions.h"
#include "music/songdialogs/RynPageAnchors.h"
#include "music/songdialogs/RynPreviewPlayer.h"
#include "music/songdialogs/RynTrackKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepPropGridCtrl;
class CRynSection;
class CRynSectionCtrl;
struct KepDrawItemStruct;
class CRynSectionRefex;
class CRynSongSettings;
class CRynUndoManager;
struct CRynImportRequest;

// Import Midi, step 2: the file's tracks as the importer reads them, shown in a section grid
// that can be played, and for each the song track it goes to; the import's options and log;
// the file's comments and copyright.
class CRynImportSectionPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8480;
    static constexpr int kDestinations = 11556;
    static constexpr int kInfo = 12211;
    static constexpr int kComments = 12212;
    static constexpr int kCopyright = 12213;
    static constexpr int kCommentsLabel = 12214;
    static constexpr int kCopyrightLabel = 12215;
    static constexpr int kAutoselect = 11512;
    static constexpr int kGrid = 11550;
    static constexpr int kOptions = 11551;
    static constexpr int kLog = 11554;
    static constexpr int kGoToStart = 11516;
    static constexpr int kPlayAll = 11514;
    static constexpr int kPlaySolo = 11405;
    static constexpr int kStop = 11406;
    static constexpr int kMoveUp = 11545;
    static constexpr int kMoveDown = 11546;
    static constexpr int kStatus = 11708;
    static constexpr int kProgress = 11670;

    CRynImportSectionPage();
    ~CRynImportSectionPage() override;
    // Source items and destinations, one pair per row that goes somewhere; the page's revision.
    int GetSetup(CRynImportRequest& request) const;
    std::string GetCreditText(int index) const;
    int GetRowCount() const { return int(m_rows.size()); }
    // The destination track key of a row (0 for none), and a new one.
    uint32_t GetDestination(int row) const { return m_rows[size_t(row)].destination; }
    void SetDestination(int row, uint32_t key);
    // Every row's destination chosen afresh: drums and lyrics by kind, the most polyphonic
    // melody to the Rhythm track when there are more melodies than Melody tracks, the other
    // melodies by pitch.
    void Autoselect();
    // Moves the grid cursor's track one row up or down, with its destination; false (a beep)
    // at the edge.
    bool MoveTrack(bool down);
    // Events the last import discarded or ignored.
    int GetIgnoredEvents() const { return m_ignored; }
    const MidiImportOptions& GetImportOptions() const { return m_options; }
    // Imports again with these options, and chooses the destinations afresh.
    void SetImportOptions(const MidiImportOptions& options);
    // The import's log of what it left out, made by importing once more into a scratch section.
    std::string GetImportLog();
    const CRynSection* GetSection() const { return m_section.get(); }
    CRynSectionCtrl* GetGrid() const { return m_grid; }
    // The table of destinations, one row beside each track row of the grid.
    CKepPropGridCtrl* GetDestinationGrid() const { return m_destinations; }
    // Whether a stream that Play started is playing, and its bar of the marker.
    bool IsPlaying() const { return m_playing; }
    // An import is scheduled: it runs on a timer once the page has been drawn, with its
    // progress shown; meanwhile every control is off and Back and Next are refused.
    bool IsBusy() const { return m_busy; }
    // Runs a scheduled import now.
    void RunScheduled();

    bool OnSetActive() override;
    bool OnKillActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Row {
        uint16_t source = 0;
        uint32_t destination = 0;
    };
    void Rebuild();
    void Schedule();
    void Import();
    void UpdateWizardButtons(bool fromTimer);
    void ShowRows();
    void ShowSection();
    // Puts the destination table beside the grid's track rows, one row each.
    void PlaceDestinations();
    void DrawDestination(const KepDrawItemStruct& item) const;
    void OnStreamStarted();
    void OnStreamPosition(int64_t packed);
    void OnStreamStopped(bool cancelled);
    void UpdateControls();
    void Play(bool solo);
    // The cell under the grid cursor: a click (force false) or Enter (force true).
    void AuditionCursor(bool force);
    // Ends a playback; atMarker leaves the grid's cursor on the bar where the marker stood.
    void StopPlay(bool atMarker = false);
    void ShowLog();
    void EditOptions();
    // Asks the sheet for the chord page while some track goes to a Rhythm track.
    void UpdateChordPage();

    std::unique_ptr<CRynSectionRefex> m_refex;
    std::unique_ptr<CRynUndoManager> m_undo;
    std::unique_ptr<CRynSection> m_section;
    std::unique_ptr<CRynSongSettings> m_layout;
    std::vector<RynLayoutTrack> m_layoutTracks;
    std::vector<Row> m_rows;
    std::string m_comments;
    std::string m_copyright;
    std::string m_error;
    std::vector<const MidiImportSource*> m_sources;
    int32_t m_division = 0;
    int32_t m_endTick = 0;
    MidiImportOptions m_options;
    int m_ignored = 0;
    int m_sourceRevision = 0;
    int m_revision = 1;
    CRynSectionCtrl* m_grid = nullptr;
    CKepPropGridCtrl* m_destinations = nullptr;
    // The keys an imported melody, drum or lyric track may go to, 0 ("(none)") first, and their names.
    std::vector<int32_t> m_values[3];
    std::vector<std::string> m_texts[3];
    CRynPreviewPlayer m_player;
    int m_pollTimer = 0;
    int m_importTimer = 0;
    bool m_busy = false;
    int m_polls = 0;
    bool m_playing = false;
    bool m_solo = false;
    QRect m_statusRect;
    RynPageAnchors m_anchors;
};
