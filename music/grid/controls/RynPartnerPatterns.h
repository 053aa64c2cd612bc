#pragma once
#include <cstdint>

class CKepValueMap;
class CRynFormulaSettings;
class CRynSection;

// The chords (or scales) of a type set that fit the other harmony track over a cell: the
// chooser marks them. Both the grid's drop-down chooser and the Track view's chooser use it.
struct RynPartnerMarks {
    bool found = false;
    // The root alone (a pattern without a type) when the partner holds one pattern there.
    uint32_t reference = 0;
    // Display element of the marks: 208 for chords, 204 for scales.
    uint16_t colour = 0;
};

// Fills counts for the cell's span of the chord (chords) or scale track at the track index,
// when that part links the other harmony track (link flags with any of mask) and the other
// track holds harmony there.
RynPartnerMarks RynFindPartnerPatterns(const CRynSection& section, int track, int segment, bool chords,
                                       uint16_t linkMask, const CRynFormulaSettings& types, CKepValueMap& counts);
