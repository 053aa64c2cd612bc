/*
 * Works on chords and scales packed into one word, as free functions on the raw value and as a
 * class that wraps it. Intervals relative to the root are folded into one octave and rotated to
 * give absolute pitch classes, a 16-bit set with class 0 in bit 15 and class 11 in bit 4. Searches
 * use that set, while spelling reads the unfolded mask so that ninths and above keep their octave.
 * Notes are numbered 1 to 12, pitch 0 being note 1.
 */
#include "music/theory/RynPattern.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/theory/RynPitchArray.h"

#include <bit>

namespace {
constexpr uint16_t kFileId = 2101;

// Roots are notes 1-12; the four root bits can hold 13-15, which name no note.
bool IsNoteRoot(uint32_t root)
{
    CVrxTraceScope trace(kFileId, 23);
    return root >= 1 && root <= 12;
}

uint32_t FoldToOctave(uint32_t mask)
{
    CVrxTraceScope trace(kFileId, 24);
    // Semitones 12 to 23 move up 12 bits onto 0 to 11: a ninth, 14 semitones in bit 17, lands on
    // bit 29 as a second.
    return (mask | (mask << 12)) & 0xFFF00000u;
}

struct ScaleSlot {
    uint32_t bits;
    uint32_t defaultBit;
};

// The six degree slots of an octave (second to seventh) with their default intervals.
constexpr ScaleSlot kSlots[6] = {
    { 0x40000000u | 0x20000000u, 0x20000000u },
    { 0x10000000u | 0x08000000u, 0x08000000u },
    { 0x04000000u | 0x02000000u, 0x04000000u },
    { 0x01000000u | 0x00800000u, 0x01000000u },
    { 0x00400000u, 0x00400000u },
    { 0x00200000u | 0x00100000u, 0x00100000u },
};
} // namespace

uint32_t RynGetPatternRoot(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 1);
    return value & 0xFu;
}

uint32_t RynGetPatternMask(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    return value & 0xFFFFFF00u;
}

// Nothing is masked off: root must fit in four bits and the low byte of mask must be clear, or the
// fields run together.
uint32_t RynMakePattern(uint8_t root, uint32_t mask)
{
    CVrxTraceScope trace(kFileId, 3);
    return mask | root;
}

uint16_t RynGetPatternPitchClasses(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    uint32_t root = value & 0xFu;
    uint32_t mask = value & 0xFFFFFF00u;
    if (!IsNoteRoot(root) || mask == 0)
        return 0;
    // Shifting right by root - 1 turns intervals into pitch classes, and the copy shifted left by
    // 12 wraps those past class 11. Root 8 with intervals 0, 4 and 7 gives classes 7, 11 and 2,
    // that is 0x2110.
    uint32_t m = FoldToOctave(mask) >> (root - 1);
    uint32_t r = ((m << 12) | m) & 0xFFF00000u;
    return uint16_t(r >> 16);
}

// Brings a mask to seven intervals within one octave. Intervals 0, 4, 7 and 10 gain 2, 5 and 9; in
// a set of eight holding both 3 and 4, the 3 is dropped. Without the root bit the result is 0,
// unless there are seven already.
uint32_t RynCompleteScale(uint32_t intervalMask)
{
    CVrxTraceScope trace(kFileId, 5);
    uint32_t m = FoldToOctave(intervalMask);
    int count = std::popcount(m);
    if (count == 7)
        return m;
    if ((m & 0x80000000u) == 0)
        return 0;
    for (const ScaleSlot& slot : kSlots) {
        if (count == 7)
            break;
        if (count < 7 && (m & slot.bits) == 0) {
            m |= slot.defaultBit;
            ++count;
        } else if (count > 7 && (m & slot.bits) == slot.bits && slot.bits != slot.defaultBit) {
            m &= ~(slot.bits & ~slot.defaultBit);
            --count;
        }
    }
    return m;
}

bool RynPatternFitsFilter(uint32_t value, uint32_t filter)
{
    CVrxTraceScope trace(kFileId, 6);
    if (value == 0 || filter == 0)
        return false;
    uint32_t filterRoot = filter & 0xFu;
    uint32_t filterMask = filter & 0xFFFFFF00u;
    // A zero root or mask in the filter matches anything; otherwise the part must be equal, not
    // just contained.
    return (filterRoot == 0 || filterRoot == (value & 0xFu)) && (filterMask == 0 || filterMask == (value & 0xFFFFFF00u));
}

void CRynPattern::Set(uint8_t root, uint32_t mask)
{
    CVrxTraceScope trace(kFileId, 7);
    m_value = mask | root;
}

void CRynPattern::SetValue(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 8);
    m_value = value;
}

uint32_t CRynPattern::GetValue() const
{
    CVrxTraceScope trace(kFileId, 9);
    return m_value;
}

void CRynPattern::SetRoot(uint8_t root)
{
    CVrxTraceScope trace(kFileId, 10);
    m_value = (m_value & 0xFFFFFF00u) | root;
}

int CRynPattern::GetRoot() const
{
    CVrxTraceScope trace(kFileId, 11);
    return int(m_value & 0xFu);
}

uint32_t CRynPattern::GetMask() const
{
    CVrxTraceScope trace(kFileId, 12);
    return m_value & 0xFFFFFF00u;
}

void CRynPattern::Clear()
{
    CVrxTraceScope trace(kFileId, 13);
    m_value = 0;
}

bool CRynPattern::IsNull() const
{
    CVrxTraceScope trace(kFileId, 14);
    return m_value == 0;
}

bool CRynPattern::IsEqual(const CRynPattern& other) const
{
    CVrxTraceScope trace(kFileId, 15);
    return m_value == other.m_value;
}

bool CRynPattern::IsValid() const
{
    CVrxTraceScope trace(kFileId, 16);
    return (m_value & 0xFFFFFF00u) != 0 && IsNoteRoot(m_value & 0xFu);
}

uint16_t CRynPattern::GetPitchClasses() const
{
    CVrxTraceScope trace(kFileId, 17);
    return RynGetPatternPitchClasses(m_value);
}

int CRynPattern::GetNoteCount() const
{
    CVrxTraceScope trace(kFileId, 18);
    return std::popcount(unsigned(GetPitchClasses()));
}

uint32_t CRynPattern::GetMissingDegrees(uint16_t pitchClasses) const
{
    CVrxTraceScope trace(kFileId, 19);
    uint32_t mask = m_value & 0xFFFFFF00u;
    uint32_t r = m_value & 0xFu;
    uint32_t e = uint32_t(RynGetPatternPitchClasses(m_value) & ~pitchClasses) & 0xFFF0u;
    if (e == 0 || r == 0)
        return 0;
    // Rotates the missing classes back to intervals above the root, in the top 12 bits.
    uint32_t f = ((e >> (17 - r)) << 20) | (e << (r + 15));
    // An interval absent from the mask's lower octave is reported an octave higher. For intervals
    // 0, 4, 7 and 14, a missing ninth shows as 14, not 2.
    return (f & mask) | ((f >> 12) & ~(mask >> 12));
}

// Degree counts semitones from 1, so 8 is the fifth: with root 8 it gives note 3. Returns 0 when
// the mask lacks it.
int CRynPattern::GetDegreeNote(int degree) const
{
    CVrxTraceScope trace(kFileId, 20);
    uint32_t root = m_value & 0xFu;
    if (!IsNoteRoot(root) || degree < 1 || degree > 22 || (m_value & (0x80000000u >> (degree - 1)) & 0xFFFFFF00u) == 0)
        return 0;
    return int((root - 1 + unsigned(degree - 1)) % 12 + 1);
}

// Looks strictly beyond pitch, and only the bound in the chosen direction applies. Returns 128
// when nothing is found.
int CRynPattern::FindNextPitch(int pitch, bool upward, int lowBound, int highBound) const
{
    CVrxTraceScope trace(kFileId, 21);
    uint16_t notes = GetPitchClasses();
    if (pitch < 0 || pitch >= 128 || notes == 0)
        return 128;
    if (highBound > 127)
        highBound = 127;
    if (upward) {
        for (int p = pitch + 1; p <= highBound; ++p)
            if (notes & (0x8000u >> (p % 12)))
                return p;
    } else {
        int low = lowBound < 1 ? 1 : lowBound;
        for (int p = pitch - 1; p >= low; --p)
            if (notes & (0x8000u >> (p % 12)))
                return p;
    }
    return 128;
}

int CRynPattern::Spell(CRynPitchArray& pitches, int startPitch, bool octaveRoot) const
{
    CVrxTraceScope trace(kFileId, 22);
    pitches.RemoveAll();
    int root = GetRoot();
    int rootPitch = -1;
    // Takes the first root at or above startPitch: root 8 from 60 gives 67. Root 0 or 13 to 15
    // matches no pitch, leaving the list empty.
    for (int p = startPitch < 0 ? 0 : startPitch; p <= 127; ++p) {
        if (root != 0 && p % 12 + 1 == root) {
            rootPitch = p;
            break;
        }
    }
    if (rootPitch < 0)
        return 0;
    uint32_t mask = GetMask();
    for (int n = 0; n <= 21; ++n)
        if ((mask & (0x80000000u >> n)) && rootPitch + n <= 127)
            pitches.Add(uint8_t(rootPitch + n));
    // Inserted in order, so a doubled root stays below a ninth or above.
    if (octaveRoot && (mask & 0x80000000u) && rootPitch + 12 <= 127 && pitches.Find(uint8_t(rootPitch + 12)) < 0)
        pitches.InsertSorted(uint8_t(rootPitch + 12));
    return pitches.GetCount();
}
