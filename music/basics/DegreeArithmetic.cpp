/*
 * Converts between chromatic degrees, diatonic numbers, natural notes and degree masks by
 * arithmetic and two small tables. Masks are left-aligned, with degree 1 in the top bit, so a
 * shift by degree - 1 reaches a degree and counting leading zeros finds the lowest. The functions
 * keep no state; those that answer a degree or number use 0 for none, which is never a valid one.
 */
#include "music/basics/DegreeArithmetic.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <bit>

namespace {
constexpr uint16_t kFileId = 2002;

// The top 22 bits, one for each degree; the low 10 bits of a mask are ignored.
constexpr uint32_t kAllDegrees = 0xFFFFFC00u;
// Major-scale steps as semitones + 1. The position plus one is the diatonic number, so degree 15
// at index 8 is number 9.
constexpr int kDiatonicDegrees[13] = { 1, 3, 5, 6, 8, 10, 12, 13, 15, 17, 18, 20, 22 };
constexpr int kNaturals[7] = { 1, 3, 5, 6, 8, 10, 12 };

int DiatonicIndex(int degree)
{
    CVrxTraceScope trace(kFileId, 16);
    for (int i = 0; i < 13; ++i)
        if (kDiatonicDegrees[i] == degree)
            return i;
    return -1;
}
} // namespace

uint32_t DegreeToMask(int degree)
{
    CVrxTraceScope trace(kFileId, 1);
    if (degree < 1 || degree > 22) {
        AssertFail(832);
        return 0;
    }
    return 0x80000000u >> (degree - 1);
}

int CountDegrees(uint32_t degreeMask)
{
    CVrxTraceScope trace(kFileId, 2);
    return std::popcount(degreeMask & kAllDegrees);
}

int LowestDegree(uint32_t degreeMask)
{
    CVrxTraceScope trace(kFileId, 3);
    uint32_t degrees = degreeMask & kAllDegrees;
    // 0x08000000 has 4 leading zeros, which makes degree 5.
    return degrees == 0 ? 0 : std::countl_zero(degrees) + 1;
}

// A negative n never counts down to 0, so it gives 0 as well.
int GetNthDegree(uint32_t degreeMask, int n)
{
    CVrxTraceScope trace(kFileId, 4);
    uint32_t degrees = degreeMask & kAllDegrees;
    for (int degree = 1; degree <= 22; ++degree) {
        if (degrees & (0x80000000u >> (degree - 1))) {
            if (n == 0)
                return degree;
            --n;
        }
    }
    return 0;
}

int GetKthDegree(int k, uint32_t degreeMask)
{
    CVrxTraceScope trace(kFileId, 5);
    return k < 1 ? 0 : GetNthDegree(degreeMask, k - 1);
}

// With degrees 1, 5 and 8 set and a limit of 10 the count is 3 and the gap 2. A limit below 1
// gives 0 for both; gap may be null.
int CountDegreesUpTo(int* gap, int limit, uint32_t degreeMask)
{
    CVrxTraceScope trace(kFileId, 6);
    if (limit > 22)
        limit = 22;
    int count = 0;
    int unset = 0;
    for (int degree = 1; degree <= limit; ++degree) {
        if (degreeMask & (0x80000000u >> (degree - 1))) {
            ++count;
            unset = 0;
        } else {
            ++unset;
        }
    }
    if (gap)
        *gap = unset;
    return count;
}

int GetChordDegree(int rootNote, int note, uint32_t degreeMask)
{
    CVrxTraceScope trace(kFileId, 7);
    // The second modulo lifts negative differences into 0-11: root 9 and note 2 give -7, then 5,
    // so d is 6.
    int d = ((note - rootNote) % 12 + 12) % 12 + 1;
    if (degreeMask & (0x80000000u >> (d - 1)))
        return d;
    // The lower octave wins when both are set. Degrees 11 and 12 have no upper partner, since 23
    // and 24 lie past the range.
    if (d + 12 <= 22 && (degreeMask & (0x80000000u >> (d + 11))))
        return d + 12;
    return 0;
}

bool IsDiatonicDegree(int degree)
{
    CVrxTraceScope trace(kFileId, 8);
    return DiatonicIndex(degree) >= 0;
}

int DegreeNumber(int degree, bool fold)
{
    CVrxTraceScope trace(kFileId, 9);
    int index = DiatonicIndex(degree);
    if (index < 0) {
        AssertFail(1112);
        return 0;
    }
    int number = index + 1;
    // Folding brings the second octave back to 1-7: degree 15 is number 9, folded 2.
    return fold && number > 7 ? number - 7 : number;
}

int NumberToDegree(int number)
{
    CVrxTraceScope trace(kFileId, 10);
    if (number < 1 || number > 13) {
        AssertFail(1111);
        return 0;
    }
    return kDiatonicDegrees[number - 1];
}

bool IsNaturalNote(int note)
{
    CVrxTraceScope trace(kFileId, 11);
    for (int natural : kNaturals)
        if (natural == note)
            return true;
    return false;
}

int NaturalNoteToDegree(int natural)
{
    CVrxTraceScope trace(kFileId, 12);
    for (int i = 0; i < 7; ++i)
        if (kNaturals[i] == natural)
            return i + 1;
    AssertFail(1113);
    return 0;
}

int DegreeToNaturalNote(int letter)
{
    CVrxTraceScope trace(kFileId, 13);
    if (letter < 1 || letter > 7) {
        AssertFail(1114);
        return 0;
    }
    return kNaturals[letter - 1];
}

// Notes 1 and 6 (C and F) have no black key below, 5 and 12 (E and B) none above; the other
// naturals have both. Anything that is not a natural answers false.
bool NaturalHasBlackKey(int natural, bool below)
{
    CVrxTraceScope trace(kFileId, 14);
    switch (natural) {
    case 1:
    case 6:
        return !below;
    case 5:
    case 12:
        return below;
    case 3:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// The low byte is a diatonic degree, the high byte the accidental as a signed offset: 0xFF lowers
// by one semitone, 0x01 raises by one. Degree 4 becomes 0xFF05 on the flat side and 0x0103
// otherwise. This works because each non-diatonic degree in 1-22 lies between two diatonic ones.
uint16_t MakeDegreeCode(int degree, bool flatSide)
{
    CVrxTraceScope trace(kFileId, 15);
    if (degree < 1 || degree > 22) {
        AssertFail(1115);
        return 0;
    }
    if (DiatonicIndex(degree) >= 0)
        return uint16_t(degree);
    if (flatSide)
        return uint16_t(0xFF00u | unsigned(degree + 1));
    return uint16_t(0x0100u | unsigned(degree - 1));
}
