#pragma once
#include <cstdint>

class CRynTimeSigArray;

// How strongly the metre accents a tick: a bar line 3, the middle beat of a bar of an even
// number of beats 2, another beat 1, between beats 0. A note a little off its beat
// (played, not quantized) still counts as on it.
int ImportBeatStrength(const CRynTimeSigArray& bars, int32_t tick);
