#pragma once
#include "music/tools/model/RynToolEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class CRynFormulaSettings;

// The chords or scales that contain a set of notes (a 12-note mask, C = 0x8000), best first.
// Chords read their symbol and, when some of their tones are missing, a tab, "no " and the
// missing notes; scales read their symbol, a tab and the share of their tones the notes
// cover. The switch means "enforce required degrees" for chords and "hide synonym scales"
// for scales.
class CRynNotesToPatterns {
public:
    // lead is the text before a chord's missing notes (the string table's "\tno ").
    static int FindMatches(uint16_t notes, bool chords, bool switchOn, const CRynFormulaSettings& types,
        uint16_t flats, int namingStyle, std::vector<RynToolEntry>& found, const std::string& lead = "\tno ");
    // The note at position 1-12 of a row that starts at the first note (1-12).
    static int NoteAtPosition(int position, int firstNote);
    // The label under a note button: the degree the note is of the pattern, empty otherwise.
    static std::string DegreeLabel(uint32_t pattern, int note, const CRynFormulaSettings& types);
};
