/*
 * Maps the degrees of chord and scale types between table index, mask bit, chromatic number and
 * name code. Two fixed tables hold the degrees in rising order, and the semitone distance from the
 * root ties the forms together: it is the bit's distance from the top of the mask. Lookups by
 * index share one range check. The words for chord and scale come from string resources instead.
 */
#include "music/theory/RynFormulaDegrees.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 2103;

// In each row the low byte of a name, less 1, plus the signed high byte gives the semitones:
// 0xFE0C is 12 - 1 - 2 = 9. An alternate name must keep to the same sum.
struct Degree {
    int semitones;
    uint16_t name;
    uint16_t alternate; // 0 when the degree has no alternate name
};

// Names as degree codes: chromatic degree of the number, accidentals in the high byte.
constexpr Degree kChordDegrees[18] = {
    { 0, 0x0001, 0 },
    { 2, 0x0003, 0 },
    { 3, 0xFF05, 0 },
    { 4, 0x0005, 0 },
    { 5, 0x0006, 0 },
    { 6, 0xFF08, 0x0106 },
    { 7, 0x0008, 0 },
    { 8, 0x0108, 0xFF0A },
    { 9, 0x000A, 0xFE0C },
    { 10, 0xFF0C, 0x010A },
    { 11, 0x000C, 0 },
    { 13, 0xFF0F, 0 },
    { 14, 0x000F, 0 },
    { 15, 0x010F, 0 },
    { 17, 0x0012, 0 },
    { 18, 0x0112, 0 },
    { 20, 0xFF16, 0 },
    { 21, 0x0016, 0 },
};

// Here index and semitones coincide. The chord table skips 1, 12, 16 and 19 semitones, so there
// index 11 is 13 semitones; go through the table and never take one for the other.
constexpr Degree kScaleDegrees[12] = {
    { 0, 0x0001, 0 },
    { 1, 0xFF03, 0x0101 },
    { 2, 0x0003, 0 },
    { 3, 0xFF05, 0x0103 },
    { 4, 0x0005, 0xFF06 },
    { 5, 0x0006, 0 },
    { 6, 0xFF08, 0x0106 },
    { 7, 0x0008, 0 },
    { 8, 0xFF0A, 0x0108 },
    { 9, 0x000A, 0xFE0C },
    { 10, 0xFF0C, 0x010A },
    { 11, 0x000C, 0 },
};

constexpr uint32_t kMsgTypeWords = 10240;
constexpr uint32_t kMsgKindWords = 10269;

// The four words of a "scale|Scale|chord|Chord" list, loaded once and kept.
struct FormulaWords {
    explicit FormulaWords(uint32_t messageId)
    {
        CVrxTraceScope trace(kFileId, 11);
        const std::string list = KepLoadString(messageId);
        for (int i = 0; i < 4; ++i)
            words[i] = VrxListField(list, i);
    }
    std::string words[4];
};

// Answers null after reporting the caller's check number when the index is outside the 18 or 12
// rows; callers turn that into 0 or false.
const Degree* Lookup(int index, bool chord, uint16_t check)
{
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= (chord ? 18 : 12)) {
        AssertFail(check);
        return nullptr;
    }
    return chord ? &kChordDegrees[index] : &kScaleDegrees[index];
}
} // namespace

int RynGetDegreeCount(bool chord)
{
    CVrxTraceScope trace(kFileId, 1);
    return chord ? 18 : 12;
}

uint32_t RynGetDegreeMask(int index, bool chord)
{
    CVrxTraceScope trace(kFileId, 2);
    const Degree* degree = Lookup(index, chord, 192);
    // Chord index 2 is 3 semitones, giving 0x10000000.
    return degree ? 0x80000000u >> degree->semitones : 0;
}

int RynGetDegreeIndex(uint32_t mask, bool chord)
{
    CVrxTraceScope trace(kFileId, 3);
    int count = chord ? 18 : 12;
    const Degree* table = chord ? kChordDegrees : kScaleDegrees;
    // The first row whose bit is set wins, so a mask of several degrees yields the lowest. A mask
    // without a table bit is reported and gives -1: 0x40000000 is index 1 for scales but no chord
    // degree.
    for (int i = 0; i < count; ++i)
        if (mask & (0x80000000u >> table[i].semitones))
            return i;
    AssertFail(206);
    return -1;
}

bool RynHasAlternateName(int index, bool chord)
{
    CVrxTraceScope trace(kFileId, 4);
    const Degree* degree = Lookup(index, chord, 192);
    return degree && degree->alternate != 0;
}

int RynGetDegreeChromatic(int index, bool chord)
{
    CVrxTraceScope trace(kFileId, 5);
    const Degree* degree = Lookup(index, chord, 192);
    // One-based, which leaves 0 free to mean a bad index.
    return degree ? degree->semitones + 1 : 0;
}

int RynGetMaxNameLength(bool chord)
{
    CVrxTraceScope trace(kFileId, 6);
    return chord ? 12 : 20;
}

uint16_t RynGetDegreeNameCode(int index, bool chord, bool alternate)
{
    CVrxTraceScope trace(kFileId, 7);
    const Degree* degree = Lookup(index, chord, 192);
    if (!degree)
        return 0;
    return alternate && degree->alternate != 0 ? degree->alternate : degree->name;
}

std::string RynGetFormulaTypeWord(bool chord, bool capital)
{
    CVrxTraceScope trace(kFileId, 8);
    // Built at the first call rather than at program start, so the string resources need only be
    // available by then.
    static const FormulaWords typeWords(kMsgTypeWords);
    return typeWords.words[(chord ? 2 : 0) + (capital ? 1 : 0)];
}

std::string RynGetFormulaKindWord(bool chord, bool capital)
{
    CVrxTraceScope trace(kFileId, 9);
    static const FormulaWords kindWords(kMsgKindWords);
    return kindWords.words[(chord ? 2 : 0) + (capital ? 1 : 0)];
}
