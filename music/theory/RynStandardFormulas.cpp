/*
 * Holds the built-in chord and scale tables and looks rows up by index or by present mask. The
 * lookups do not read the two arrays directly: they go through a process-wide record of table
 * pointers and counts, which RynSetStandardFormulaTables fills once. Until that call both counts
 * are zero and the lookups find nothing. A bool picks the kind, true for chords and false for
 * scales, and the rows handed out are pointers into the recorded tables, not copies.
 */
#include "music/theory/RynStandardFormulas.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

namespace {
// Each function here pairs this number with one of its own for tracing, so a new function needs a
// number not yet used in the file.
constexpr uint16_t kFileId = 2104;

// Where the lookups find their rows. Only the pointers are kept, so the arrays passed in must stay
// alive and in place for as long as lookups can happen.
struct Tables {
    int chordCount = 0;
    const RynStandardFormula* chords = nullptr;
    int scaleCount = 0;
    const RynStandardFormula* scales = nullptr;
    // Kept apart from the pointers because a call with two null tables counts as recorded too.
    bool recorded = false;
};

Tables g_tables;
} // namespace

// Name, present mask (the id), required mask, alternate-name mask, active at level 1, at level 2.
const RynStandardFormula g_rynStandardChords[RYN_STANDARD_CHORD_COUNT] = {
    { "maj", 0x89000000, 0x08000000, 0x00000000, 1, 1 },
    { "m", 0x91000000, 0x10000000, 0x00000000, 1, 1 },
    { "dim", 0x92000000, 0x12000000, 0x00000000, 0, 1 },
    { "7", 0x89200000, 0x08200000, 0x00000000, 0, 1 },
    { "m7", 0x91200000, 0x10200000, 0x00000000, 0, 1 },
    { "maj7", 0x89100000, 0x08100000, 0x00000000, 0, 1 },
    { "+", 0x88800000, 0x08800000, 0x00000000, 0, 1 },
    { "6", 0x89400000, 0x08400000, 0x00000000, 0, 1 },
    { "m6", 0x91400000, 0x10400000, 0x00000000, 0, 1 },
    { "add9", 0x89020000, 0x08020000, 0x00000000, 0, 1 },
    { "madd9", 0x91020000, 0x10020000, 0x00000000, 0, 1 },
    { "dim7", 0x92400000, 0x00400000, 0x00400000, 0, 1 },
    { "7sus4", 0x85200000, 0x04200000, 0x00000000, 0, 1 },
    { "7b5", 0x8A200000, 0x0A200000, 0x00000000, 0, 1 },
    { "7#5", 0x88A00000, 0x08A00000, 0x00000000, 0, 1 },
    { "m7b5", 0x92200000, 0x12200000, 0x00000000, 0, 1 },
    { "m(maj7)", 0x91100000, 0x10100000, 0x00000000, 0, 1 },
    { "6add9", 0x89420000, 0x08420000, 0x00000000, 0, 0 },
    { "m6add9", 0x91420000, 0x10420000, 0x00000000, 0, 0 },
    { "majb5", 0x8A000000, 0x0A000000, 0x00000000, 0, 1 },
    { "5", 0x81000000, 0x81000000, 0x00000000, 0, 1 },
    { "sus2", 0xA1000000, 0x20000000, 0x00000000, 0, 1 },
    { "sus4", 0x85000000, 0x04000000, 0x00000000, 0, 1 },
    { "7b9", 0x89240000, 0x08240000, 0x00000000, 0, 0 },
    { "7#9", 0x89210000, 0x08210000, 0x00000000, 0, 0 },
    { "m7b9", 0x91240000, 0x10240000, 0x00000000, 0, 0 },
    { "9", 0x89220000, 0x08220000, 0x00000000, 0, 0 },
    { "9b5", 0x8A220000, 0x0A020000, 0x00000000, 0, 0 },
    { "9#5", 0x88A20000, 0x08820000, 0x00000000, 0, 0 },
    { "m9", 0x91220000, 0x10220000, 0x00000000, 0, 0 },
    { "maj9", 0x89120000, 0x08120000, 0x00000000, 0, 0 },
    { "11", 0x89224000, 0x00224000, 0x00000000, 0, 0 },
    { "m11", 0x91224000, 0x10224000, 0x00000000, 0, 0 },
    { "maj11", 0x89124000, 0x00124000, 0x00000000, 0, 0 },
    { "13", 0x89220400, 0x08200400, 0x00000000, 0, 0 },
    { "m13", 0x91220400, 0x10200400, 0x00000000, 0, 0 },
    { "maj13", 0x89120400, 0x00100400, 0x00000000, 0, 0 },
    { "maj7b5", 0x8A100000, 0x0A100000, 0x00000000, 0, 1 },
    { "maj7#5", 0x88900000, 0x08900000, 0x00000000, 0, 1 },
    { "7b5b9", 0x8A240000, 0x0A240000, 0x00000000, 0, 0 },
    { "7#5b9", 0x88A40000, 0x08A40000, 0x00000000, 0, 0 },
    { "7#5#9", 0x88A10000, 0x08A10000, 0x00000000, 0, 0 },
    { "7add11", 0x89204000, 0x00204000, 0x00000000, 0, 0 },
    { "7#11", 0x89202000, 0x00202000, 0x00000000, 0, 0 },
    { "m7b5b9", 0x92240000, 0x12240000, 0x00000000, 0, 0 },
    { "m7add11", 0x91204000, 0x10204000, 0x00000000, 0, 0 },
    { "maj7#11", 0x89102000, 0x00102000, 0x00000000, 0, 0 },
    { "m9b5", 0x92220000, 0x12220000, 0x00000000, 0, 0 },
    { "m(maj9)", 0x91120000, 0x10120000, 0x00000000, 0, 0 },
    { "maj9#5", 0x88920000, 0x00920000, 0x00000000, 0, 0 },
    { "9#11", 0x89222000, 0x08022000, 0x00000000, 0, 0 },
    { "maj9#11", 0x89122000, 0x00122000, 0x00000000, 0, 0 },
    { "11b9", 0x89244000, 0x00044000, 0x00000000, 0, 0 },
    { "13b5b9", 0x8A240400, 0x0A040400, 0x00000000, 0, 0 },
    { "13b9", 0x89240400, 0x08040400, 0x00000000, 0, 0 },
    { "13#9", 0x89210400, 0x08010400, 0x00000000, 0, 0 },
    { "13#11", 0x89222400, 0x00022400, 0x00000000, 0, 0 },
};

// The columns are those of the chord table. Required masks are zero in this table, and an
// alternate mask only marks bits that are also set in the present mask. From the top bit down,
// each bit is one semitone above the root: Major starts 1010 1101 0101, which gives steps 0, 2, 4,
// 5, 7, 9 and 11. The declared size must match the rows: one too many does not compile, one too
// few leaves a zeroed row with a null name.
const RynStandardFormula g_rynStandardScales[RYN_STANDARD_SCALE_COUNT] = {
    { "Major", 0xAD500000, 0x00000000, 0x00000000, 1, 1 },
    { "Dorian", 0xB5600000, 0x00000000, 0x00000000, 0, 1 },
    { "Phrygian", 0xD5A00000, 0x00000000, 0x00000000, 0, 1 },
    { "Lydian", 0xAB500000, 0x00000000, 0x02000000, 0, 1 },
    { "Mixolydian", 0xAD600000, 0x00000000, 0x00000000, 0, 1 },
    { "Aeolian", 0xB5A00000, 0x00000000, 0x00000000, 1, 1 },
    { "Locrian", 0xD6A00000, 0x00000000, 0x00000000, 0, 1 },
    { "Melodic Minor", 0xB5500000, 0x00000000, 0x00000000, 0, 1 },
    { "Dorian b2", 0xD5600000, 0x00000000, 0x00000000, 0, 0 },
    { "Lydian Augmented", 0xAAD00000, 0x00000000, 0x02800000, 0, 0 },
    { "Lydian b7", 0xAB600000, 0x00000000, 0x02000000, 0, 0 },
    { "Mixolydian b6", 0xADA00000, 0x00000000, 0x00000000, 0, 0 },
    { "Locrian #2", 0xB6A00000, 0x00000000, 0x00000000, 0, 0 },
    { "Super Locrian", 0xDAA00000, 0x00000000, 0x08000000, 0, 0 },
    { "Harmonic Minor", 0xB5900000, 0x00000000, 0x00000000, 0, 1 },
    { "Locrian 6", 0xD6600000, 0x00000000, 0x00000000, 0, 0 },
    { "Ionian #5", 0xACD00000, 0x00000000, 0x00800000, 0, 0 },
    { "Dorian #4", 0xB3600000, 0x00000000, 0x02000000, 0, 0 },
    { "Phrygian 3", 0xCDA00000, 0x00000000, 0x00000000, 0, 0 },
    { "Lydian #2", 0x9B500000, 0x00000000, 0x12000000, 0, 0 },
    { "Locrian b4bb7", 0xDAC00000, 0x00000000, 0x08400000, 0, 0 },
    { "Major Pentatonic", 0xA9400000, 0x00000000, 0x00000000, 0, 1 },
    { "Minor Pentatonic", 0x95200000, 0x00000000, 0x00000000, 0, 1 },
    { "Blues", 0x97200000, 0x00000000, 0x00000000, 0, 1 },
    { "Major Bebop", 0xADD00000, 0x00000000, 0x00000000, 0, 0 },
    { "Dominant Bebop", 0xAD700000, 0x00000000, 0x00000000, 0, 0 },
    { "Whole Tone", 0xAAA00000, 0x00000000, 0x02A00000, 0, 0 },
    { "Diminished", 0xB6D00000, 0x00000000, 0x00400000, 0, 0 },
    { "Double Harmonic", 0xCD900000, 0x00000000, 0x00000000, 0, 0 },
    { "Enigmatic", 0xCAB00000, 0x00000000, 0x02A00000, 0, 0 },
    { "Neapolitan", 0xD5500000, 0x00000000, 0x00000000, 0, 0 },
    { "Neapolitan Minor", 0xD5900000, 0x00000000, 0x00000000, 0, 0 },
    { "Hungarian Minor", 0xB3900000, 0x00000000, 0x02000000, 0, 0 },
    { "Japanese In Sen", 0xC5200000, 0x00000000, 0x00000000, 0, 0 },
    { "Arabian", 0xAEA00000, 0x00000000, 0x00000000, 0, 0 },
    { "Persian", 0xCE900000, 0x00000000, 0x00000000, 0, 0 },
};

// The first call settles both kinds at once: a later call cannot supply scales that the first one
// left null.
void RynSetStandardFormulaTables(int chordCount, const RynStandardFormula* chords, int scaleCount,
    const RynStandardFormula* scales)
{
    CVrxTraceScope trace(kFileId, 1);
    if (g_tables.recorded)
        return;
    // A missing table gets count 0 whatever the caller passed, so a chordCount of 57 with null
    // chords stores 0. The lookups rely on this and do not test the pointer.
    g_tables.chordCount = chords ? chordCount : 0;
    g_tables.chords = chords;
    g_tables.scaleCount = scales ? scaleCount : 0;
    g_tables.scales = scales;
    g_tables.recorded = true;
}

// True after the first recording call, even when that call brought no rows.
bool RynHaveStandardFormulaTables()
{
    CVrxTraceScope trace(kFileId, 2);
    return g_tables.recorded;
}

// Zero before the tables are recorded, so a loop over the count simply does nothing.
int RynGetStandardFormulaCount(bool chord)
{
    CVrxTraceScope trace(kFileId, 3);
    return chord ? g_tables.chordCount : g_tables.scaleCount;
}

// Valid indexes run from 0 to the count less one, which is 0 to 56 with the 57 standard chords;
// others give null.
const RynStandardFormula* RynGetStandardFormula(bool chord, int index)
{
    CVrxTraceScope trace(kFileId, 4);
    // Covers an unrecorded or null table as well, since a count of 0 rejects any index before the
    // pointer is used.
    if (index < 0 || index >= RynGetStandardFormulaCount(chord))
        return nullptr;
    return chord ? &g_tables.chords[index] : &g_tables.scales[index];
}

// Compares the whole 32-bit mask in table order and returns the first equal row. With the standard
// tables recorded, 0x89000000 finds "maj" among the chords but gives null among the scales, so the
// caller must know which kind an id belongs to.
const RynStandardFormula* RynFindStandardFormula(bool chord, uint32_t id)
{
    CVrxTraceScope trace(kFileId, 5);
    int count = RynGetStandardFormulaCount(chord);
    // May be null, but then the count is 0 and the loop does not run.
    const RynStandardFormula* rows = chord ? g_tables.chords : g_tables.scales;
    for (int i = 0; i < count; ++i)
        if (rows[i].present == id)
            return &rows[i];
    return nullptr;
}
