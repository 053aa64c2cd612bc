#pragma once
#include <cstdint>

class CKepValueMap;
class CRynImportMap;
class CRynMelodyArray;
class CRynSegmentArray;

// Melody notes in the two forms chord extraction reads them.

// Fills the map with a slice at every tick where the sounding notes change: the notes
// still held and those attacked there, as the track's own note sweep hears them (a note
// never outlasts its segment; a pitch struck again is released by its new note).
void FillImportMap(const CRynMelodyArray& melody, CRynImportMap& map);
// Adds, for each note sounding within [from, to), its overlap (times velocity / 127 when
// weighted) to the weight of its note 1-12. Answers the duration-weighted mean velocity
// (127 when not weighted, 0 when no note sounds).
int32_t CollectNoteWeights(const CRynSegmentArray& melody, CKepValueMap& weights, int32_t from, int32_t to,
                           bool weighted);
// The seven melody note kinds.
bool IsMelodyNoteKind(uint32_t kind);
