/*
 * Turns pitches into places on a treble or bass staff, where position 0 is the top line and
 * numbers grow downwards by one per line or space. Setup sizes the range and loads the key
 * signature into m_state; PlaceNote then spells a pitch, finds its position and updates that
 * state. Its result thus depends on the notes placed since the last Setup, so they have to be
 * placed in reading order.
 */
#include "music/notation/RynStaffLineMap.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 3102;
constexpr int kScaleSteps[7] = {0, 2, 4, 5, 7, 9, 11};

// The natural note goes in the low byte and the signed accidental count in the high one: F sharp
// is 0x0106.
uint16_t MakeCode(int natural, int accidentals) {
    CVrxTraceScope trace(kFileId, 3);
    return uint16_t((uint8_t(int8_t(accidentals)) << 8) | natural);
}
} // namespace

CRynStaffLineMap::CRynStaffLineMap()
{
    CVrxTraceScope trace(kFileId, 4);
    Setup(kTreble, 0, 0, 0, 0x0001);
}

CRynStaffLineMap::~CRynStaffLineMap() = default;

uint16_t CRynStaffLineMap::KeySpelling(uint16_t key, int note)
{
    CVrxTraceScope trace(kFileId, 5);
    if (FindKey(key) == KEP_NONE || note < 1 || note > 12) return 0;
    const int tonicLetter = NaturalNoteToDegree(key & 0xFF);
    const int tonic = PlainNote(key);
    for (int i = 0; i < 7; ++i) {
        if ((tonic - 1 + kScaleSteps[i]) % 12 + 1 != note) continue;
        const int natural = DegreeToNaturalNote((tonicLetter - 1 + i) % 7 + 1);
        int accidentals = (note - natural) % 12;
        // The difference is folded into -6 to 6: C flat is note 12 on natural 1, so 11 becomes -1.
        if (accidentals > 6) accidentals -= 12;
        if (accidentals < -6) accidentals += 12;
        return MakeCode(natural, accidentals);
    }
    return 0;
}

int CRynStaffLineMap::TopDegree() const {
    CVrxTraceScope trace(kFileId, 6);
    return m_clef == kBass ? 6 : 4;
}

void CRynStaffLineMap::Setup(uint16_t clef, int32_t octaveShift, int32_t ledgersAbove, int32_t ledgersBelow,
                             uint16_t key)
{
    CVrxTraceScope trace(kFileId, 1);
    if (clef != kTreble && clef != kBass) AssertFail(161);
    m_clef = clef;
    m_shift = octaveShift;
    m_above = ledgersAbove;
    m_below = ledgersBelow;
    m_key = key;
    // Five lines, four spaces and the spaces just outside make 11 positions, -1 to 9; each ledger
    // line adds two.
    m_count = 2 * ledgersAbove + 2 * ledgersBelow + 11;
    m_first = -2 * ledgersAbove - 1;
    m_state.assign(size_t(m_count > 0 ? m_count : 0), 0);
    const int n = GetKeySignature(key);
    const int step = n > 0 ? 1 : -1;
    // Walks the signature's accidentals from the first to the nth, upwards for sharps and
    // downwards for flats, and marks each letter in every octave of the range.
    for (int k = step; n != 0 && k != n + step; k += step) {
        const int letter = GetKeyAccidental(k) & 0xFF;
        for (int32_t p = m_first; p < m_first + m_count; ++p)
            if (GetLetterAt(p) == letter) m_state[size_t(p - m_first)] = int8_t(step);
    }
}

int32_t CRynStaffLineMap::GetPosition(int octave, int letter) const
{
    CVrxTraceScope trace(kFileId, 7);
    // Pitches 77 and 57 are the top-line F and A. Middle C, pitch 60, on an unshifted treble staff
    // gives (0 + 6 - 5) * 7 + 4 - 1 = 10.
    const int topOctave = m_clef == kBass ? 57 / 12 : 77 / 12;
    return (m_shift + topOctave - octave) * 7 + TopDegree() - NaturalNoteToDegree(letter);
}

int CRynStaffLineMap::GetLetterAt(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 8);
    int32_t d = TopDegree() - position;
    if (d < 1) d = 7 - ((-d) % 7);
    const int degree = d < 8 ? int(d) : int((d - 8) % 7 + 1);
    return DegreeToNaturalNote(degree);
}

int CRynStaffLineMap::GetState(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 9);
    return position >= m_first && position < m_first + m_count ? m_state[size_t(position - m_first)] : 0;
}

bool CRynStaffLineMap::PlaceNote(int32_t& position, int32_t& accidental, int32_t& displacement, int pitch,
                                 bool allowDisplacement, uint16_t harmonyRoot, const CRynFormula* formula,
                                 uint16_t blackKeys, int noteNames)
{
    CVrxTraceScope trace(kFileId, 2);
    position = 4;
    accidental = 0;
    displacement = 0;
    if (FindKey(m_key) == KEP_NONE) AssertFail(224);
    const int note = pitch % 12 + 1;
    const int octave = pitch / 12;
    uint16_t spelling = 0;
    // The harmony's spelling is tried first, then the key's, then the general one.
    if (formula != nullptr && !IsNoNote(harmonyRoot) && formula->ContainsNote(PlainNote(harmonyRoot), note))
        spelling = formula->SpellDegreeNote(harmonyRoot, note, blackKeys, noteNames);
    if (spelling == 0) spelling = KeySpelling(m_key, note);
    if (spelling == 0) spelling = SpellNote(note, blackKeys);
    int carry = 0;
    if (ApplyAccidentals(spelling, &carry) != note) {
        AssertFail(243);
        spelling = SpellNote(note, blackKeys);
        carry = 0;
    }
    // The carry handles spellings across the octave break: pitch 60 written as B sharp belongs to
    // octave 4, not 5.
    int32_t p = GetPosition(octave - carry, spelling & 0xFF);
    position = p;
    const int32_t end = m_first + m_count;
    if ((p < m_first || p >= end) && !allowDisplacement) return false;
    // With ledger counts of 0 or more the range has at least 11 positions, so steps of 7 cannot
    // jump over it. Middle C at 10, without ledger lines, moves to 3 with displacement -1.
    while (p < m_first) {
        p += 7;
        ++displacement;
    }
    while (p >= end) {
        p -= 7;
        --displacement;
    }
    position = p;
    const int a = GetAccidentals(spelling);
    int8_t& state = m_state[size_t(p - m_first)];
    // An accidental is reported only when it changes the state, and then stays in force: in G
    // major the first F natural gives 0x80, a second one in the same place gives 0.
    if (a != state) {
        state = int8_t(a);
        accidental = a == 0 ? 0x80 : a;
    }
    return true;
}
