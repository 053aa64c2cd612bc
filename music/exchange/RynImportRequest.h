#pragma once
#include <cstdint>
#include <vector>

class CRynSection;
class CRynSongSettings;
struct ChordExtractOptions;

// What a destination page asks of the section importer: the source section (the imported
// tracks of a MIDI import, or the song's own section for an exchange) and, one pair per
// destination row, a source item (bits 0-15 the source track id, bits 16-31 a second id such
// as the chord track a rhythm follows) and a destination value (bits 0-15 the destination track
// id, bits 16-31 a further id). A chord request carries only its extraction options and the
// section holding the extracted Chords and Rhythm tracks. Nothing here is owned.
struct CRynImportRequest {
    // The song's settings for an exchange; null for a MIDI import.
    const CRynSongSettings* settings = nullptr;
    // The extraction options of a chord request; null otherwise.
    ChordExtractOptions* options = nullptr;
    CRynSection* section = nullptr;
    std::vector<uint32_t> items;
    std::vector<uint32_t> destinations;
};
