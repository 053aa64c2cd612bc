#pragma once
#include "framework/app/KepView.h"
#include "music/views/RynSongSelection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CKepMidiStream;
class CRynSection;
class CRynSegment;
class CRynSong;
class CRynSongZone;
class CRynUndoManager;

// What the Play Special dialog is given, and what it chooses.
struct RynPlaySpecialRequest {
    int32_t pickupBars = 0;
    int32_t barCount = 0;
    std::string markers;
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    std::string trackName;
    bool trackHasNotes = false;
    int32_t loopChoice = 0;
    int32_t transpose = 0;
};
struct RynPlaySpecialChoice {
    bool allTracks = true;
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    // 0 continuously, 1 none, 2 once, k (3..10) k - 1 times.
    int32_t loopChoice = 1;
    int32_t transpose = 0;
};

// The music layer's view over the song document: the zones show and edit the song; the view
// drives playback (Play, Play Special with its loops, Play Solo, Play Bar, Pause, Stop),
// receives the stream messages, runs undo and redo of song edits, writes the playback
// location and status texts and keeps a zone's selection while another zone is shown.
class CRynSongView : public CKepView {
public:
    static constexpr int32_t kNone = INT32_MIN;

    explicit CRynSongView(CKepDoc* document, QWidget* parent = nullptr);
    ~CRynSongView() override;

    CRynSong* GetSong() const { return song_; }
    CRynSection* GetSection(uint16_t sectionId) const;
    CRynUndoManager* GetUndoManager() const;
    // The current zone as a song zone, null when it is another kind of zone.
    CRynSongZone* GetSongZone() const;

    // Shows the section in the view's controls; the song view has no section to show.
    virtual bool ShowSection(uint16_t sectionId);
    // The song's structure changed (replaced: New or Open gave it new contents).
    virtual void OnSongChanged(bool replaced);
    virtual void OnPlayStarted(bool restart);
    virtual void OnPlayPosition();
    virtual void OnPlayLevels(int left, int right);
    virtual void OnPlayStopped(int reason, int command);

    // Playback.
    void StartPlayback(uint16_t sectionId, int trackIndex, int startBar, int firstBar, int lastBar, bool special,
                       bool solo);
    void PlayBar(uint16_t sectionId, int trackIndex, int segmentIndex, int bar, bool fromCommand, int command);
    void TogglePause();
    void StopPlayback();
    void SendTrackLevels(uint16_t trackId, bool force);
    void ResetPlayState();
    // Whether a play can be heard: an output device, and for the software synthesizer its
    // SoundFont. Says why not, once, when it cannot.
    bool CheckOutput() const;

    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    int GetPlayCommand() const { return playCommand_; }
    uint16_t GetSoloTrack() const { return soloTrack_; }
    int GetFirstBar() const { return firstBar_; }
    int GetLastBar() const { return lastBar_; }
    int GetLoopRestartBar() const { return loopRestartBar_; }
    uint16_t GetPositionSection() const { return positionSection_; }
    int GetPositionBar() const { return positionBar_; }
    int32_t GetPositionTick() const { return positionTick_; }
    int GetPlays() const { return plays_; }
    int GetLoopChoice() const { return loopChoice_; }
    // The played track's cells rendered into one segment while a Play, Play Solo or Play
    // Special runs (none for a harmony track), and the id of that track.
    const CRynSegment* GetRenderedTrack() const { return renderedTrack_.get(); }
    uint16_t GetRenderedTrackId() const { return renderedTrack_ != nullptr ? renderedTrackId_ : 0; }

    // The Play Special dialog: whoever provides it installs it here; without one the
    // command stays disabled. False from it is Cancel.
    using PlaySpecialChooser = std::function<bool(const RynPlaySpecialRequest&, RynPlaySpecialChoice&)>;
    static void SetPlaySpecialChooser(PlaySpecialChooser chooser);
    static bool HasPlaySpecialChooser();
    static bool ChoosePlaySpecial(const RynPlaySpecialRequest& request, RynPlaySpecialChoice& choice);

    // Selection hand-over between zones.
    bool TakeSavedSelection(RynSongSelection& selection);

    // "bar.beat.tick" (or minutes, seconds and hundredths) of the play position while playing,
    // else of the bar; empty outside the section.
    std::string GetLocationText(uint16_t sectionId, int bar) const;
    std::string GetStatusText() const;

    void UndoRedo(bool undo);

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;
    // The stream messages, the audio levels and the zone query; WM_COMMAND as the base.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool CanActivate(int group, int entry) override;

protected:
    // The system's millisecond clock, for the elapsed time of a Play Special.
    virtual uint32_t TickCount() const;
    // An Escape that no control of the view took becomes the Escape command of the main window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnStreamStarted();
    void OnStreamPosition(uint16_t sectionId, int64_t packed);
    void OnStreamNotice(uint64_t value);
    void OnStreamEnded(int64_t reason);
    void OnAudioLevels(uint64_t levels);
    void UpdatePlayPosition(uint16_t sectionId, int bar, int32_t tick);
    int32_t OutputLatency() const;
    int32_t MeterPercent() const;
    bool CompileAndStart(CRynSection& section, int trackIndex, bool solo, bool special, int32_t transpose);
    // A chord cell alone: the chord as the section voices it, as a block chord on its part's set-up.
    void PlayChordCell(const CRynSection& section, uint16_t trackId, int segmentIndex) const;

    CRynSong* song_ = nullptr;
    std::unique_ptr<CKepMidiStream> loopStream_;
    std::unique_ptr<CRynSegment> renderedTrack_;
    uint16_t renderedTrackId_ = 0;
    int playCommand_ = 0;
    uint16_t soloTrack_ = 0;
    int firstBar_ = kNone;
    int lastBar_ = kNone;
    int loopRestartBar_ = kNone;
    bool playing_ = false;
    bool paused_ = false;
    uint16_t positionSection_ = 0;
    int positionBar_ = kNone;
    int32_t positionTick_ = kNone;
    int32_t elapsed_ = 0;
    uint32_t resumeTime_ = 0;
    int plays_ = 0;
    int loopChoice_ = 0;
    RynSongSelection savedSelection_;
};
