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
    // One cell of a track that sounds; a forced audition plays even with sound actions off.
    bool Audition(const CRynSection& section, uint16_t trackId, int segment, int bar);
    void Stop();
    // Whether the stream this player started still plays.
    bool IsPlaying() const;
    int GetStartBar() const { return m_startBar; }

private:
    bool m_started = false;
    int m_startBar = 0;
};
