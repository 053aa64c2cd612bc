#pragma once
#include <cstdint>

class CRynFormulaSettings;

// The chord of an active type that a musician would write for a chord whose type is not
// active at the user's level (G7 is G where sevenths are not offered, Dm7 Dm, Cmaj7 C, m7b5
// dim, or m without dim, sus4 major): on the same root, the active type that holds the most
// of the chord's notes, its third and then its fifth first among equals, the first of the set
// among those. 0 when no active type holds the chord's third or fifth.
uint32_t ImportSimplerChord(uint32_t chord, const CRynFormulaSettings& formulas);
