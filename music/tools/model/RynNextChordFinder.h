#pragma once
#include <cstdint>

class CKepValueMap;
class CRynFormulaSettings;

// The chords that may follow a chord: its siblings of a degree n, the chords (every active
// type at every root) that differ from it by exactly n notes. With "same sizes" only chords
// of its own size count, n of their notes being new; otherwise the larger of the notes only
// in the sibling and the notes only in the prior chord is n. The prior chord is always
// among them.
class CRynNextChordFinder {
public:
    static int FindSiblings(uint32_t prior, int degree, bool sameSizes, const CRynFormulaSettings& chords,
        CKepValueMap& siblings);
};
