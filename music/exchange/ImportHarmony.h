#pragma once
#include <cstdint>
#include <vector>

class CRynSegmentArray;
class CRynTimeSigArray;

// One chord of the harmony read from imported notes: [start, end), the chord as a pattern
// word (0 for none: nothing sounds, or its pitches are a lone note before the first chord),
// the note (0-11) the bass plays where it begins, and the pitches that sound its tones while
// it lasts, ascending.
struct ImportHarmonySpan {
    int32_t start = 0;
    int32_t end = 0;
    uint32_t chord = 0;
    int bass = -1;
    std::vector<uint8_t> pitches;
    // Without a bass line: the chord is read over another of its notes than the lowest played.
    bool bassUnder = false;
};

// Reads the harmony of the whole piece beat by beat (the beat a musician counts: a dotted
// quarter in 6/8 and 12/8): every chord on every root is scored against the notes sounding
// in each beat, the upper voices and the bass apart, and the sequence that explains the notes
// best with the fewest changes, changes on bar lines and half bars costing least, is chosen
// over the piece at once. The bass is the guide's line where there is one, else the lowest
// notes. Beats before the first note have no chord; a rest keeps the chord before.
std::vector<ImportHarmonySpan> ReadImportHarmony(
    const CRynSegmentArray& melody, const CRynSegmentArray* guide, const CRynTimeSigArray& bars, int32_t end);
