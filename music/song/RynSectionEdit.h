#pragma once
#include "music/tracks/RynSegmentArray.h"

#include <cstdint>
#include <memory>
#include <vector>

// The bookkeeping of one section edit: the harmony before it, the tracks whose renderings
// it must rebuild, whether a harmony track changed and the followers it wrote itself.
struct RynSectionEdit {
    std::unique_ptr<CRynSegmentArray> chords;
    std::unique_ptr<CRynSegmentArray> scales;
    std::vector<int> autostyleTracks;
    std::vector<int> repeatTracks;
    std::vector<uint16_t> excluded;
    bool harmonyChanged = false;

    bool HasSnapshot() const { return chords || scales; }
    static void AddOnce(std::vector<int>& tracks, int track)
    {
        for (int t : tracks)
            if (t == track)
                return;
        tracks.push_back(track);
    }
};
