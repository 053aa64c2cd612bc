#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/MidiImportOptions.h"

#include <memory>
#include <string>
#include <vector>

// The tracks of a MIDI file chosen for an import, with the file's timing.
struct RynSourceSelection {
    std::vector<const MidiImportSource*> sources;
    int32_t division = 0;
    int32_t endTick = 0;
};

// Import Midi, step 1: the MIDI file's tracks, one source per track and channel, each
// chosen or not.
class CRynImportMidiPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8473;
    static constexpr int kPath = 12200;
    static constexpr int kSources = 12202;
    static constexpr int kInfo = 12203;
    static constexpr int kSelectNone = 11510;
    static constexpr int kSelectAll = 11511;
    static constexpr int kAutoselect = 11512;
    static constexpr int kPlayAll = 11514;
    static constexpr int kPlaySelected = 11404;
    static constexpr int kPlaySolo = 11405;

    CRynImportMidiPage();
    ~CRynImportMidiPage() override;
    // Reads the file; false with the reason in the error text when it is no MIDI file.
    bool SetFilePath(const std::string& path);
    const std::string& GetFilePath() const { return m_path; }
    const std::string& GetError() const { return m_error; }
    // The title the file carries (its first track name), empty when it has none.
    const std::string& GetFileTitle() const { return m_title; }
    int GetSourceCount() const { return int(m_sources.size()); }
    // Fills the selection with the chosen sources; the page's revision.
    int GetSelection(RynSourceSelection& selection) const;
    bool IsChosen(int source) const { return m_chosen[size_t(source)]; }
    // Checks the drum and common parts and as many of the busiest tracks as the song has
    // melody and rhythm tracks.
    void Autoselect();
    // The play button whose playback runs, 0 for none.
    int GetActivePlay() const { return m_playing; }

    bool OnSetActive() override;

    void OnCancel() override;
    LRESULT OnWizardNext() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void ShowSources();
    void SetAll(bool chosen);
    // Plays all, the checked or the highlighted sources (with the common parts), or stops.
    void Play(int button);
    void StopPlay();
    void UpdateButtons();

    std::string m_path;
    std::string m_error;
    std::string m_title;
    int32_t m_division = 0;
    int32_t m_endTick = 0;
    std::vector<std::unique_ptr<MidiImportSource>> m_sources;
    std::vector<bool> m_chosen;
    int m_revision = 1;
    int m_playing = 0;
    int m_pollTimer = 0;
};
