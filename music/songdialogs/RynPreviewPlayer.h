#pragma once
#include "platform/ui/KepMessageTarget.h"

#include <cstdint>
#include <functional>
#include <vector>

class CRynMidiSettings;
class CRynSection;
class CRynSectionCtrl;
class CRynSongSettings;

// What a preview's section compiler is built with.
struct RynPreviewCompilerSetup {
    uint16_t tempo = 0;
    uint16_t volume = 0;
    uint16_t reverb = 40;
    int32_t positionRate = 1;
    int32_t leadIn = 0;
    int16_t cropMode = 1;
    bool pickupLoop = false;
};

// Plays a wizard's private section through the application's MIDI output: some tracks from a
// bar to the end, or one cell as an audition. A page that listens gets the stream's started,
// position and stopped messages of what Play started (the stream messages reach the
// application's main window, which hands them to this player while it plays). Every stream
// tells the same value, so a stream is told by the order of its messages: a start that had to
// wait ends the stream before it first, whose end goes on to the song view that played it.
class CRynPreviewPlayer : public KepMessageTarget {
public:
    // message: 0x140A started, 0x140B position (second: bar in the high, tick in the low 16
    // bits), 0x140D stopped (second: 0 played to its end, else cancelled).
    using Listener = std::function<void(uint32_t message, int64_t second)>;

    CRynPreviewPlayer() = default;
    CRynPreviewPlayer(const CRynPreviewPlayer&) = delete;
    CRynPreviewPlayer& operator=(const CRynPreviewPlayer&) = delete;
    ~CRynPreviewPlayer() override;

    void SetListener(Listener listener) { m_listener = std::move(listener); }
    // False (after the no-output message) when nothing can play, or when the tracks do not compile.
    // With song settings the section plays as the song would (its tempo, volume, reverb, lead-in,
    // note edges and pickup loop); without, at the section's own tempo and volume.
    bool Play(const CRynSection& section, const std::vector<uint16_t>& tracks, int firstBar,
              const CRynSongSettings* song = nullptr);
    // The grid cursor's cell, when its track sounds, and sound actions are on or the audition is
    // forced (Enter); a click on a lyric cell plays nothing.
    bool AuditionCursor(const CRynSection& section, int track, int segment, int bar, bool force,
                        const CRynSongSettings* song = nullptr);
    // The compiler's values for a playback (cell false) or a cell's audition (cell true): a
    // playback reports its position at the MIDI settings' display step, an audition on every tick.
    static RynPreviewCompilerSetup CompilerSetup(const CRynSection& section, const CRynSongSettings* song,
                                                 const CRynMidiSettings* midi, bool cell);
    void Stop();
    // Whether the stream this player started still plays.
    bool IsPlaying() const;
    int GetStartBar() const { return m_startBar; }
    // The stream messages of the stream Play started; those of any other stream go on to the
    // song view, as they would without this player.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // Where the play marker stands for a stream position: with an output latency, the place
    // that sounds now (latency milliseconds earlier), never before the bar playback started at.
    static void MarkerPosition(const CRynSection& section, int32_t latencyMs, int startBar, int& bar, int32_t& tick);
    // Moves the grid's play marker to the place a position message names, less the MIDI
    // settings' output latency.
    void MoveMarker(CRynSectionCtrl& grid, const CRynSection& section, int64_t position) const;

private:
    // Where the stream this player listens to stands: asked for (possibly waiting for the one
    // before to end), playing, cancelled while it played, or cancelled while it still waited.
    enum class Stream { None, Waiting, Playing, Stopping, CancelledWaiting };

    void Release();
    // Hands a message that is not this player's to whom it would have gone without it.
    static LRESULT PassOn(uint32_t message, WPARAM wParam, LPARAM lParam);

    Listener m_listener;
    bool m_started = false;
    int m_startBar = 0;
    Stream m_stream = Stream::None;
    bool m_cancelling = false;  // inside Stop's cancel, which ends a waiting stream at once
};
