#pragma once
#include <cstdint>
#include <vector>

class CRynSection;
class CRynSegment;

// Plays a wizard's private section through the application's MIDI output: some tracks from a
// bar to the end, or one cell as an audition. The wizard's pages poll whether it still plays.
class CRynPreviewPlayer {
public:
    // False (after the no-output message) when nothing can play, or when the tracks do not compile.
    bool Play(const CRynSection& section, const std::vector<uint16_t>& tracks, int firstBar);
    // The grid cursor's cell, when its track sounds, and sound actions are on or the audition is
    // forced (Enter); a click on a lyric cell plays nothing.
    bool AuditionCursor(const CRynSection& section, int track, int segment, int bar, bool force);
    void Stop();
    // Whether the stream this player started still plays.
    bool IsPlaying() const;
    int GetStartBar() const { return m_startBar; }

private:
    bool m_started = false;
    int m_startBar = 0;
};
