/*
 * Does the arithmetic of musical time: packed fractions and time signatures, bar lengths, beat
 * groups, tick resolutions and rounding to note grids. Time signatures and fractions travel as
 * single packed integers, taken apart and rebuilt by the small accessors at the top. Meter
 * properties come from one constant table, with a plain single group for signatures it does not
 * list. Nothing here keeps state between calls.
 */
#include "music/basics/MusicTime.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2013;

// A time signature has its numerator in the high byte and its denominator in the low byte. In the
// group masks the top bit is beat 0 and each set bit starts a group: 6/8 is 0x0608, and its 0x9000
// starts groups at beats 0 and 3.
struct MeterEntry {
    uint16_t timeSig;
    uint16_t groups;
    uint16_t notationGroups;
};

// The order is visible outside: GetTimeSigAt and FindTimeSig use the position as the index, so
// moving an entry changes its number.
constexpr MeterEntry kMeters[kRynTimeSigCount] = {
    {0x0102, 0x8000, 0x8000}, {0x0202, 0x8000, 0xC000}, {0x0302, 0x8000, 0xE000},
    {0x0104, 0x8000, 0x8000}, {0x0204, 0x8000, 0x8000}, {0x0304, 0x8000, 0x8000},
    {0x0404, 0x8000, 0xA000}, {0x0504, 0x9000, 0x9000}, {0x0604, 0x9000, 0xA800},
    {0x0704, 0x9000, 0x9400}, {0x0208, 0x8000, 0x8000}, {0x0308, 0x8000, 0x8000},
    {0x0408, 0x8000, 0x8000}, {0x0508, 0x9000, 0x9000}, {0x0608, 0x9000, 0x9000},
    {0x0708, 0x9000, 0x9000}, {0x0808, 0x8800, 0x8800}, {0x0908, 0x9200, 0x9200},
    {0x0A08, 0x9480, 0x9480}, {0x0B08, 0x9240, 0x9240}, {0x0C08, 0x9240, 0x9240},
    {0x0D08, 0x9290, 0x9290}, {0x0E08, 0x9120, 0x9120}, {0x0F08, 0x9248, 0x9248},
};

// Must stay ascending, because FindResolution stops at the first entry that is large enough.
constexpr int32_t kResolutions[kRynResolutionCount] = {
    24, 48, 72, 96, 120, 144, 192, 216, 240, 288, 360, 384, 432, 480, 576, 600, 648, 720, 768, 864, 960};

const MeterEntry* LookupMeter(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 23);
    for (const MeterEntry& entry : kMeters) {
        if (entry.timeSig == timeSig)
            return &entry;
    }
    return nullptr;
}
} // namespace

// Packs the numerator into the high and the denominator into the low 16 bits, so 3/4 is
// 0x00030004. Both are read back as signed 16-bit values; anything outside -32768 to 32767 loses
// its upper bits.
int32_t MakeFraction(int32_t numerator, int32_t denominator)
{
    CVrxTraceScope trace(kFileId, 1);
    return int32_t(uint32_t(numerator) << 16 | (uint32_t(denominator) & 0xFFFF));
}

int32_t FractionNumerator(int32_t fraction)
{
    CVrxTraceScope trace(kFileId, 2);
    return int16_t(uint32_t(fraction) >> 16);
}

int32_t FractionDenominator(int32_t fraction)
{
    CVrxTraceScope trace(kFileId, 3);
    return int16_t(uint32_t(fraction) & 0xFFFF);
}

int32_t ScaleByFraction(int32_t fraction, int32_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    return MulDiv(value, FractionNumerator(fraction), FractionDenominator(fraction));
}

// Cancels only the factors 2 and 3: 12/18 becomes 6/9 and then 2/3, while 10/15 stays as it is.
int32_t ReduceFraction(int32_t fraction)
{
    CVrxTraceScope trace(kFileId, 5);
    int32_t numerator = FractionNumerator(fraction);
    int32_t denominator = FractionDenominator(fraction);
    // A zero denominator would never stop halving; leave such a fraction alone.
    if (denominator == 0)
        return fraction;
    while (numerator % 2 == 0 && denominator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    while (numerator % 3 == 0 && denominator % 3 == 0) {
        numerator /= 3;
        denominator /= 3;
    }
    return MakeFraction(numerator, denominator);
}

uint16_t MakeTimeSigWord(int32_t numerator, int32_t denominator)
{
    CVrxTraceScope trace(kFileId, 6);
    return uint16_t(uint32_t(numerator) << 8 | (uint32_t(denominator) & 0xFF));
}

int32_t TimeSigNumerator(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 7);
    return timeSig >> 8;
}

int32_t TimeSigDenominator(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 8);
    return timeSig & 0xFF;
}

// The resolution is in ticks per quarter note. At 960, a bar of 6/8 is 960 * 24 / 8 = 2880 ticks.
int32_t GetBarTicks(uint16_t timeSig, int32_t resolution)
{
    CVrxTraceScope trace(kFileId, 9);
    // Four quarters folded into the numerator (at most 4 x 255): the product is formed in 64 bits.
    return MulDiv(resolution, 4 * TimeSigNumerator(timeSig), TimeSigDenominator(timeSig));
}

uint16_t GetTimeSigAt(int32_t index)
{
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= kRynTimeSigCount)
        return 0;
    return kMeters[index].timeSig;
}

int32_t FindTimeSig(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 11);
    const MeterEntry* entry = LookupMeter(timeSig);
    return entry != nullptr ? int32_t(entry - kMeters) : KEP_NONE;
}

// An unlisted signature answers 0x8000, a single group starting at beat 0.
uint16_t GetTimeSigGroups(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 12);
    const MeterEntry* entry = LookupMeter(timeSig);
    return entry != nullptr ? entry->groups : 0x8000;
}

uint16_t GetNotationGroups(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 13);
    const MeterEntry* entry = LookupMeter(timeSig);
    return entry != nullptr ? entry->notationGroups : 0x8000;
}

// Gives the signature counted in groups of three eighths: 6/8 becomes 2/4 and 12/8 becomes 4/4.
// The limit of 4 keeps 3/8 out, and 0 means not compound, which IsCompoundTimeSig relies on.
uint16_t GetCompoundTimeSig(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 14);
    const int32_t numerator = TimeSigNumerator(timeSig);
    if (TimeSigDenominator(timeSig) != 8 || numerator < 4 || numerator % 3 != 0)
        return 0;
    return MakeTimeSigWord(numerator / 3, 4);
}

bool IsCompoundTimeSig(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 15);
    return GetCompoundTimeSig(timeSig) != 0;
}

// Splits the bar where the mask starts a group or the running group has reached longestGroup. For
// 7/8 with mask 0x9000, a limit of 4 gives 3 and 4, while a limit of 3 gives 3, 3 and 1. A zero
// numerator leaves the list empty.
int32_t GetBeatGroups(std::vector<int32_t>& groups, uint16_t timeSig, uint16_t groupMask, int32_t longestGroup)
{
    CVrxTraceScope trace(kFileId, 16);
    groups.clear();
    const int32_t numerator = TimeSigNumerator(timeSig);
    if (numerator == 0)
        return 0;
    int32_t running = 1; // beat 0 always starts the first group
    for (int32_t beat = 1; beat < numerator; ++beat) {
        // The mask has 16 bits, so from beat 16 on only longestGroup starts new groups.
        const bool maskStarts = beat < 16 && (groupMask & (0x8000u >> beat)) != 0;
        if (maskStarts || running >= longestGroup) {
            groups.push_back(running);
            running = 0;
        }
        ++running;
    }
    groups.push_back(running);
    int32_t total = 0;
    for (int32_t length : groups)
        total += length;
    if (total != numerator)
        AssertFail(1);
    return int32_t(groups.size());
}

std::string FormatTimeSig(uint16_t timeSig)
{
    CVrxTraceScope trace(kFileId, 17);
    char text[16];
    std::snprintf(text, sizeof text, "%d/%d", TimeSigNumerator(timeSig), TimeSigDenominator(timeSig));
    return text;
}

int32_t GetResolutionAt(int32_t index)
{
    CVrxTraceScope trace(kFileId, 18);
    // KEP_NONE asks for the number of entries, so it has to be tested before the range check.
    if (index == KEP_NONE)
        return kRynResolutionCount;
    if (index < 0 || index >= kRynResolutionCount) {
        AssertFail(2);
        return 0;
    }
    return kResolutions[index];
}

// Finds the smallest resolution not below ticks: 100 gives index 4, which is 120. Values above 960
// give the last index.
int32_t FindResolution(int32_t ticks)
{
    CVrxTraceScope trace(kFileId, 19);
    for (int32_t index = 0; index < kRynResolutionCount; ++index) {
        if (kResolutions[index] >= ticks)
            return index;
    }
    return kRynResolutionCount - 1;
}

// Answers how many grid steps make a whole note. From n = 0 on these are 2, 4, 6, 8, 12, 16, 24
// and so on: beyond the first two, odd n are the straight and even n the triplet divisions, and a
// larger n is always at least as fine.
int32_t GridDivision(int32_t n)
{
    CVrxTraceScope trace(kFileId, 20);
    if (n < 0) {
        AssertFail(3);
        return 0;
    }
    if (n < 2)
        return n == 0 ? 2 : 4;
    const int32_t base = n % 2 == 0 ? 6 : 8;
    const int32_t exponent = (n % 2 == 0 ? n / 2 : (n - 1) / 2) - 1;
    // Grids this fine are finer than any tick; saturate instead of overflowing.
    if (exponent > 27)
        return std::numeric_limits<int32_t>::max();
    return base << exponent;
}

// Lengths above a half note go up to a multiple of half notes, shorter ones to the smallest
// fitting grid no finer than finestIndex. With 3840 ticks to the whole note, 2000 becomes 3840;
// 500 with finestIndex 5 tries 240, 320 and 480 and takes 640. A negative finestIndex turns
// rounding off.
int32_t RoundUpToGrid(int32_t length, int32_t wholeNoteTicks, int32_t finestIndex)
{
    CVrxTraceScope trace(kFileId, 21);
    if (length < 0 || wholeNoteTicks < 0) {
        AssertFail(4);
        return length;
    }
    if (finestIndex < 0)
        return length;
    const int32_t half = wholeNoteTicks / 2;
    if (length > half) {
        if (half == 0)
            return length;
        const int64_t steps = (int64_t {length} + half - 1) / half;
        const int64_t rounded = steps * half;
        // A multiple that no longer fits 32 bits leaves the length unrounded.
        return rounded > std::numeric_limits<int32_t>::max() ? length : int32_t(rounded);
    }
    // Runs from the finest grid to the coarsest, so the first that is long enough is also the
    // shortest.
    for (int32_t n = finestIndex; n >= 0; --n) {
        const int32_t grid = wholeNoteTicks / GridDivision(n);
        if (grid >= length)
            return grid;
    }
    return length;
}

// Rounds to the nearest multiple with ties away from zero: for step 4, 6 gives 8 and -6 gives -8.
// The sign of the step does not matter. A zero step, or a result outside 32 bits, returns the
// value unchanged.
int32_t RoundToMultiple(int32_t value, int32_t step)
{
    CVrxTraceScope trace(kFileId, 22);
    // Widened before taking the magnitude, because that of INT32_MIN does not fit 32 bits.
    const int64_t magnitude = std::llabs(int64_t {value});
    const int64_t unit = std::llabs(int64_t {step});
    if (unit == 0)
        return value;
    int64_t rounded = magnitude / unit * unit;
    if ((magnitude % unit) * 2 >= unit)
        rounded += unit;
    const int64_t result = value < 0 ? -rounded : rounded;
    if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
        return value;
    return int32_t(result);
}
