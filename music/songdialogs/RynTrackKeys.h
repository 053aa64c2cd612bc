#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CRynSongSettings;
struct RynPartRecord;

// A track's key in the import and exchange requests: its id, and for a rhythm that follows a
// chord track, that track's id in the upper 16 bits.
uint32_t RynTrackKey(const RynPartRecord& part);

// The song's fixed track layout with each track's key, the links of the layout applied.
struct RynLayoutTrack {
    uint32_t key = 0;
    std::string name;
    // The middle of a Melody track's note range; 128 for other tracks.
    uint8_t middlePitch = 128;
};
std::vector<RynLayoutTrack> RynLayoutTracks(const CRynSongSettings& settings);
