#pragma once
#include <cstdint>
#include <vector>

class CRynSection;

// A song track an imported track may go to: its key, and for a Melody track the middle of its
// note range (128 for none and for other kinds).
struct RynImportDestination {
    uint32_t key = 0;
    uint8_t middlePitch = 128;
};

// Chooses the destination of every track of an imported section, in track order (0 for none):
// drum and lyric tracks to the next free track of their kind (the last one shared when they run
// out); every chord accompaniment (two and a half notes or more sounding on average) to the
// first Rhythm track, or without one the most polyphonic melody when there are more melodies
// than Melody tracks; every line in the bass register to the lowest Melody track when that is a
// bass track; the other melodies, lowest first, to the Melody tracks, lowest range first, the
// melodies with the fewest notes left out when there are too many.
std::vector<uint32_t> RynAutoselectDestinations(const CRynSection& imported,
                                                const std::vector<RynImportDestination>& destinations);
