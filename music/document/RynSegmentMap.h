#pragma once
#include "framework/foundation/KepStringMap.h"

#include <cstdint>

class CRynSegmentArray;

// One track of a song file: keys "%03d" of the segment index, each the segment's text.
void RynWriteSegmentMap(const CRynSegmentArray& array, KepStringMap& map);
// Reads the segments in key order up to the first missing key. dropped counts the events
// of unknown kinds left out; failingIndex is the segment that did not parse (else None).
bool RynReadSegmentMap(CRynSegmentArray& array, int& dropped, int32_t& failingIndex, int32_t resolution,
    const KepStringMap& map);
