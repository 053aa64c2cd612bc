#pragma once
#include "music/tools/model/RynToolEntry.h"

#include <cstdint>
#include <vector>

class CKepValueMap;
class CRynFormulaSettings;

// How chords and scales relate: the scales (every active type at every root) that contain at
// least one of some chords, weighted by how many they contain, best first; and the chords
// that lie inside at least one of some scales, weighted by how many scales hold them. A
// chord listed twice counts twice.
class CRynRelationFinder {
public:
    // Scales for chords, as the chords-to-scales list shows them: the scale's symbol, a tab
    // and its share of the chords in percent. Synonym removal keeps, of scales with the same
    // notes, only the first.
    static int FindScalesForChords(const std::vector<uint32_t>& chords, bool removeSynonyms,
        const CRynFormulaSettings& scales, uint16_t flats, std::vector<RynToolEntry>& found);
    // The same as a weighted pattern list: scales for chords (chords given) or chords in
    // scales (scales given), for the marks of a chooser.
    static int MarkScalesOfChords(const std::vector<uint32_t>& chords, const CRynFormulaSettings& scales,
        CKepValueMap& marks);
    static int MarkChordsOfScales(const std::vector<uint32_t>& scales, const CRynFormulaSettings& chords,
        CKepValueMap& marks);
};
