/*
 * Holds a list of pitches 0 to 127 in which 128 marks an empty slot, so positions can be kept
 * where nothing sounds. Some methods accept any order and skip empty slots; the sorted insertions
 * instead require a strictly ascending list without them, and assert and leave it unchanged
 * otherwise. Pitch-class sets have class 0 in bit 15, and notes are numbered 1 to 12. The list can
 * also be built from such sets, transposed, mirrored, measured for even spacing or written out as
 * note names.
 */
#include "music/theory/RynPitchArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2100;
constexpr uint8_t kEmpty = 128;

bool NoteInSet(uint16_t pitchClasses, int pitch)
{
    CVrxTraceScope trace(kFileId, 35);
    return (pitchClasses & (0x8000u >> (pitch % 12))) != 0;
}
} // namespace

// Takes the bytes as they are; unlike Add, it does not reject values above 128.
void CRynPitchArray::SetBytes(const std::vector<uint8_t>& bytes)
{
    CVrxTraceScope trace(kFileId, 1);
    m_pitches = bytes;
}

void CRynPitchArray::SetFromBuffer(const uint8_t* bytes, int length)
{
    CVrxTraceScope trace(kFileId, 2);
    m_pitches.clear();
    if (bytes != nullptr && length > 0)
        m_pitches.assign(bytes, bytes + length);
}

void CRynPitchArray::Copy(const CRynPitchArray& other)
{
    CVrxTraceScope trace(kFileId, 3);
    m_pitches = other.m_pitches;
}

void CRynPitchArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 4);
    m_pitches.clear();
}

bool CRynPitchArray::IsEmpty() const
{
    CVrxTraceScope trace(kFileId, 5);
    return m_pitches.empty();
}

int CRynPitchArray::GetCount() const
{
    CVrxTraceScope trace(kFileId, 6);
    return int(m_pitches.size());
}

int CRynPitchArray::CountEmpty() const
{
    CVrxTraceScope trace(kFileId, 7);
    return int(std::count(m_pitches.begin(), m_pitches.end(), kEmpty));
}

// A bad index returns the same 128 as an empty slot, so the result alone does not tell them apart.
uint8_t CRynPitchArray::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetCount()) {
        AssertFail(147);
        return kEmpty;
    }
    return m_pitches[size_t(index)];
}

uint8_t CRynPitchArray::GetLast() const
{
    CVrxTraceScope trace(kFileId, 9);
    return m_pitches.empty() ? kEmpty : m_pitches.back();
}

void CRynPitchArray::Add(uint8_t pitch)
{
    CVrxTraceScope trace(kFileId, 10);
    if (pitch > kEmpty) {
        AssertFail(307);
        return;
    }
    m_pitches.push_back(pitch);
}

void CRynPitchArray::InsertAt(int index, uint8_t pitch)
{
    CVrxTraceScope trace(kFileId, 11);
    // The index must name an existing entry; appending goes through Add.
    if (index < 0 || index >= GetCount()) {
        AssertFail(269);
        return;
    }
    if (pitch > kEmpty) {
        AssertFail(270);
        return;
    }
    m_pitches.insert(m_pitches.begin() + index, pitch);
}

void CRynPitchArray::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= GetCount()) {
        AssertFail(319);
        return;
    }
    m_pitches.erase(m_pitches.begin() + index);
}

void CRynPitchArray::RemoveEmpty()
{
    CVrxTraceScope trace(kFileId, 13);
    m_pitches.erase(std::remove(m_pitches.begin(), m_pitches.end(), kEmpty), m_pitches.end());
}

void CRynPitchArray::Fill(uint8_t pitch, int count)
{
    CVrxTraceScope trace(kFileId, 14);
    // A negative count gives an empty list.
    m_pitches.assign(size_t(std::max(count, 0)), pitch);
}

int32_t CRynPitchArray::Find(uint8_t pitch) const
{
    CVrxTraceScope trace(kFileId, 15);
    auto it = std::find(m_pitches.begin(), m_pitches.end(), pitch);
    return it == m_pitches.end() ? KEP_NONE : int32_t(it - m_pitches.begin());
}

// Order and repeats do not matter, and an empty other is always contained. An empty slot in other
// needs one here too, since Find treats 128 like any value.
bool CRynPitchArray::ContainsAll(const CRynPitchArray& other) const
{
    CVrxTraceScope trace(kFileId, 16);
    for (uint8_t pitch : other.m_pitches)
        if (Find(pitch) == KEP_NONE)
            return false;
    return true;
}

bool CRynPitchArray::IsEqual(const CRynPitchArray& other) const
{
    CVrxTraceScope trace(kFileId, 17);
    return m_pitches == other.m_pitches;
}

bool CRynPitchArray::IsNotEqual(const CRynPitchArray& other) const
{
    CVrxTraceScope trace(kFileId, 18);
    return !IsEqual(other);
}

uint8_t CRynPitchArray::GetLowest() const
{
    CVrxTraceScope trace(kFileId, 19);
    uint8_t lowest = kEmpty;
    // 128 is above any pitch, so empty slots never win here; GetHighest has to skip them
    // explicitly.
    for (uint8_t pitch : m_pitches)
        if (pitch < lowest)
            lowest = pitch;
    return lowest;
}

uint8_t CRynPitchArray::GetHighest() const
{
    CVrxTraceScope trace(kFileId, 20);
    int highest = -1;
    for (uint8_t pitch : m_pitches)
        if (pitch != kEmpty && pitch > highest)
            highest = pitch;
    return highest < 0 ? kEmpty : uint8_t(highest);
}

// Strict, so a repeated pitch fails. A single 128 at the end passes, which is why the sorted
// operations test HasEmpty as well.
bool CRynPitchArray::IsAscending() const
{
    CVrxTraceScope trace(kFileId, 21);
    for (size_t i = 1; i < m_pitches.size(); ++i)
        if (m_pitches[i] <= m_pitches[i - 1])
            return false;
    return true;
}

// Pitches 60, 64 and 67 give 0x8900, and octave doublings add nothing.
uint16_t CRynPitchArray::GetPitchClasses() const
{
    CVrxTraceScope trace(kFileId, 22);
    unsigned set = 0;
    for (uint8_t pitch : m_pitches)
        if (pitch < kEmpty)
            set |= 0x8000u >> (pitch % 12);
    return uint16_t(set);
}

bool CRynPitchArray::AllInPitchClasses(uint16_t pitchClasses, bool skipEmpty) const
{
    CVrxTraceScope trace(kFileId, 23);
    for (uint8_t pitch : m_pitches) {
        if (pitch >= kEmpty) {
            if (!skipEmpty)
                return false;
        } else if (!NoteInSet(pitchClasses, pitch)) {
            return false;
        }
    }
    return true;
}

void CRynPitchArray::Transpose(int semitones)
{
    CVrxTraceScope trace(kFileId, 24);
    for (uint8_t& pitch : m_pitches) {
        if (pitch >= kEmpty)
            continue;
        int moved = pitch + semitones;
        // A pitch pushed out of range becomes an empty slot, so the others keep their positions.
        // Transposing back does not restore it.
        pitch = moved < 0 || moved > 127 ? kEmpty : uint8_t(moved);
    }
}

void CRynPitchArray::Sort()
{
    CVrxTraceScope trace(kFileId, 25);
    // Sorting would move empty slots to the end and lose their positions, so such a list is
    // refused. Repeated pitches survive, and the sorted insertions then still refuse the list.
    if (HasEmpty()) {
        AssertFail(862);
        return;
    }
    std::stable_sort(m_pitches.begin(), m_pitches.end());
}

void CRynPitchArray::MirrorAppend(bool pairs)
{
    CVrxTraceScope trace(kFileId, 26);
    size_t unit = pairs ? 2 : 1;
    if (pairs && m_pitches.size() % 2 != 0) {
        AssertFail(890);
        return;
    }
    size_t items = m_pitches.size() / unit;
    if (items < 2)
        return;
    // Starts at the last item but one, so the turning point is not doubled: 1 2 3 becomes 1 2 3 2
    // 1. With pairs, each pair keeps its inner order.
    for (size_t item = items - 1; item-- > 0;)
        for (size_t k = 0; k < unit; ++k)
            m_pitches.push_back(m_pitches[item * unit + k]);
}

// Mean distance of the steps from an even spacing, in hundredths of a semitone. For 60, 64, 67, 72
// the even step is 400; the steps 400, 300 and 500 deviate by 200 together, and 200 / 3 gives 66.
int CRynPitchArray::GetSpacingDeviation() const
{
    CVrxTraceScope trace(kFileId, 27);
    if (m_pitches.empty()) {
        AssertFail(147);
        return 0;
    }
    int count = GetCount();
    // A single entry has no step, and count - 1 would be a zero divisor below.
    if (count == 1)
        return 0;
    int lowest = GetLowest();
    int highest = GetHighest();
    int average = lowest == kEmpty ? 0 : MulDiv(highest - lowest, 100, count - 1);
    int sum = 0;
    int previous = m_pitches[0];
    for (size_t i = 1; i < m_pitches.size(); ++i) {
        int current = m_pitches[i];
        // Empty slots are bridged, so the step runs between the pitches around them, yet they
        // still count in the divisor.
        if (current == kEmpty)
            continue;
        if (previous != kEmpty)
            sum += std::abs(average - (current - previous) * 100);
        previous = current;
    }
    return sum / (count - 1);
}

void CRynPitchArray::InsertSorted(uint8_t pitch)
{
    CVrxTraceScope trace(kFileId, 28);
    if (HasEmpty() || !IsAscending()) {
        AssertFail(287);
        return;
    }
    // A pitch already present goes in a second time, and the list is then no longer strictly
    // ascending. MergeSorted checks Find first for that reason.
    m_pitches.insert(std::upper_bound(m_pitches.begin(), m_pitches.end(), pitch), pitch);
}

void CRynPitchArray::MergeSorted(const CRynPitchArray& other, bool skipEmpty)
{
    CVrxTraceScope trace(kFileId, 29);
    // Checked before the first insertion, so a refused merge leaves the list untouched. The other
    // list need not be sorted.
    if (HasEmpty() || !IsAscending() || (!skipEmpty && other.HasEmpty())) {
        AssertFail(838);
        return;
    }
    for (uint8_t pitch : other.m_pitches)
        if (pitch != kEmpty && Find(pitch) == KEP_NONE)
            InsertSorted(pitch);
}

uint8_t CRynPitchArray::AddNoteNear(int note, bool preferBelow)
{
    CVrxTraceScope trace(kFileId, 30);
    if (m_pitches.empty() || HasEmpty() || !IsAscending()) {
        AssertFail(698);
        return kEmpty;
    }
    // Searches down from the lowest pitch and up from the highest. The side not preferred is used
    // only when the preferred one yields 128.
    int below = NextPitchOfNote(note, m_pitches.front(), false);
    int above = NextPitchOfNote(note, m_pitches.back(), true);
    int found = preferBelow ? (below != kEmpty ? below : above) : (above != kEmpty ? above : below);
    if (found == kEmpty)
        return kEmpty;
    InsertSorted(uint8_t(found));
    return uint8_t(found);
}

// Lists the set upward from the first firstNote at or above startPitch, over twelve semitones, so
// no class comes twice. Classes 0, 4 and 7 with firstNote 5 and startPitch 60 give 64, 67, 72.
void CRynPitchArray::SetFromPitchClasses(uint16_t pitchClasses, int firstNote, int startPitch)
{
    CVrxTraceScope trace(kFileId, 31);
    m_pitches.clear();
    int pitch = startPitch;
    if (pitch % 12 + 1 != firstNote)
        pitch = NextPitchOfNote(firstNote, pitch, true);
    if (pitch > 127)
        return;
    for (int step = 0; step < 12; ++step, ++pitch)
        if (pitch <= 127 && NoteInSet(pitchClasses, pitch))
            m_pitches.push_back(uint8_t(pitch));
}

// Only the root is read from pattern; the notes come from pitchClasses. The list is cleared first,
// so a root outside 1 to 12 leaves it empty.
void CRynPitchArray::SetFromPattern(uint16_t pitchClasses, uint32_t pattern, int startPitch)
{
    CVrxTraceScope trace(kFileId, 32);
    m_pitches.clear();
    int root = int(pattern & 0xF);
    int pitch = startPitch;
    if (root < 1 || root > 12)
        return;
    if (pitch % 12 + 1 != root)
        pitch = NextPitchOfNote(root, pitch, true);
    unsigned remaining = pitchClasses;
    for (int n = 0; n <= 21 && pitch + n <= 127; ++n) {
        unsigned bit = 0x8000u >> ((pitch + n) % 12);
        if (remaining & bit) {
            m_pitches.push_back(uint8_t(pitch + n));
            // Clearing the bit keeps a class from being added again an octave up.
            remaining &= ~bit;
        }
    }
}

std::string CRynPitchArray::GetNoteText(const CRynFormula* formula, uint16_t rootCode, uint16_t preference, int mode,
    bool octaveBase, bool compact) const
{
    CVrxTraceScope trace(kFileId, 33);
    bool useCompact = compact && IsAscending();
    std::string text;
    int previous = kEmpty;
    for (size_t i = 0; i < m_pitches.size(); ++i) {
        if (i > 0)
            text += ',';
        int pitch = m_pitches[i];
        if (pitch >= kEmpty) {
            text += 'x';
            previous = kEmpty;
            continue;
        }
        uint16_t code = formula != nullptr ? formula->SpellDegreeNote(rootCode, PitchToNote(pitch), preference, mode)
                                           : SpellNote(PitchToNote(pitch), preference);
        text += GetNoteName(code);
        // Compact text leaves out the octave while each pitch lies at most 12 above the one
        // before: in 60, 64, 67 only the first has a number. After an x the number returns,
        // because previous was reset.
        if (!(useCompact && previous != kEmpty && previous < pitch && pitch <= previous + 12)) {
            int carry = 0;
            ApplyAccidentals(code, &carry);
            // Carry adjusts the octave for the accidentals in the spelling. With no carry, pitch
            // 60 gives 5, or 4 with octaveBase.
            text += std::to_string(pitch / 12 - carry - (octaveBase ? 1 : 0));
        }
        previous = pitch;
    }
    return text;
}

bool CRynPitchArray::HasEmpty() const
{
    CVrxTraceScope trace(kFileId, 34);
    return std::find(m_pitches.begin(), m_pitches.end(), kEmpty) != m_pitches.end();
}
