#pragma once
#include "framework/foundation/KepTempoArray.h"
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/MidiImportOptions.h"
#include "music/songdialogs/RynPageAnchors.h"

#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

class CKepPositionCtrl;
class QTreeWidget;
class CRynMidiFile;

// The tracks of a MIDI file chosen for an import, with the file's timing.
struct RynSourceSelection {
    std::vector<const MidiImportSource*> sources;
    int32_t division = 0;
    int32_t endTick = 0;
};

// Import Midi, step 1: the MIDI file's tracks, one source per track and channel, each
// chosen or not; the sources can be heard, their events and the file's map looked at.
class CRynImportMidiPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8473;
    static constexpr int kOpenFile = 11508;
    static constexpr int kFileName = 11425;
    static constexpr int kSources = 11453;
    static constexpr int kInfo = 11507;
    static constexpr int kViewEvents = 11513;
    static constexpr int kMap = 11519;
    static constexpr int kSelectNone = 11510;
    static constexpr int kSelectAll = 11511;
    static constexpr int kAutoselect = 11512;
    static constexpr int kPlayAll = 11514;
    static constexpr int kPlaySelected = 11404;
    static constexpr int kPlaySolo = 11405;
    static constexpr int kPosition = 11515;
    static constexpr int kSlider = 11509;
    static constexpr int kTotal = 11517;

    CRynImportMidiPage();
    ~CRynImportMidiPage() override;
    // Reads the file the wizard opens with; what went wrong is told once the page shows.
    // False when it gave no sources.
    bool SetFilePath(const std::string& path);
    // Reads another file, asking for it without a path; false when none was loaded.
    bool OpenFile(const std::string* path);
    const std::string& GetFilePath() const { return m_path; }
    // The title the file carries (its first track name), empty when it has none.
    const std::string& GetFileTitle() const { return m_title; }
    int GetSourceCount() const { return int(m_sources.size()); }
    // Fills the selection with the chosen sources; the page's revision.
    int GetSelection(RynSourceSelection& selection) const;
    bool IsChosen(int source) const { return m_chosen[size_t(source)]; }
    // Checks the drum and common parts and as many of the busiest tracks as the song has
    // melody and rhythm tracks.
    void Autoselect();
    // The play button whose playback runs (or is seeking), 0 for none.
    int GetActivePlay() const { return m_active; }
    // The file's length and the playback position, in milliseconds.
    int32_t GetTotalMs() const;
    int32_t GetPositionMs() const;
    // The file map (read again when not yet read) and the event listing of a source.
    const std::string& GetMapText();
    std::string GetEventText(int source) const;

    // The work of the page's first timer: tells what went wrong reading the wizard's file,
    // or asks for a file when there was none.
    void RunScheduled();

    bool OnSetActive() override;
    void OnCancel() override;
    LRESULT OnWizardNext() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // 0 loaded, 1 bad track data, 2 not opened or not read. Without a path and with a map,
    // the current file is read again for its map and the sources stay.
    int LoadFile(const std::string* path, std::string* map);
    void ReportLoad(int result);
    void BuildSources(const std::vector<CKepMidiTrack>& tracks);
    void ClearSources();
    void FillTrackList();
    void ShowFileName();
    static void SetColumnWidths(QTreeWidget& list);
    void UpdateControls();
    std::vector<bool> Highlighted() const;
    void SetAll(bool chosen);
    void ShowLog(int captionId, const std::string& heading, const std::string& text, int columns, int rows);

    // Audition: starts the button's playback from the tick, or stops the running one.
    void StartPlay(int button, int32_t startTick);
    void PlayButton(int button);
    void OnStreamStarted();
    void OnStreamStopped();
    void OnSlider(int action);
    void EndSeek();
    void ShowPosition(bool current, int32_t ms, bool moveSlider);

    std::string m_path;
    std::string m_title;
    std::unique_ptr<CRynMidiFile> m_file;
    std::string m_mapText;
    int m_format = -1;
    int m_trackChunks = 0;
    int32_t m_division = 0;
    int32_t m_endTick = 0;
    CKepTempoArray m_tempoMap;
    std::vector<std::unique_ptr<MidiImportSource>> m_sources;
    std::vector<bool> m_chosen;
    int m_revision = 1;
    bool m_openPending = false;
    bool m_busy = false;
    // What went wrong reading the file the wizard opened with, told when the page shows.
    int m_presetResult = 0;
    std::string m_loadMessage;
    std::string m_loadPath;
    int m_loadMessageId = 0;

    bool m_playing = false;
    bool m_seeking = false;
    bool m_restartPending = false;
    bool m_endPressed = false;
    int m_active = 0;
    int32_t m_positionBase = 0;
    QElapsedTimer m_clock;
    int m_openTimer = 0;
    int m_positionTimer = 0;
    CKepPositionCtrl* m_position = nullptr;
    CKepPositionCtrl* m_total = nullptr;
    RynPageAnchors m_anchors;
};
