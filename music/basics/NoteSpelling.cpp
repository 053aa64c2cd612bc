/*
 * Works on spelled note codes: reads and applies their accidentals, picks or changes spellings,
 * and looks up and transposes major keys. Most routines split a code into letter and accidental
 * count, move the letter, then recompute the count so that the sounding note stays right. Key
 * functions go through one table running from seven sharps to seven flats, whose index gives the
 * signature directly. Codes are compared only after the 0x80 marker in the high byte has been
 * cleared.
 */
#include "music/basics/NoteSpelling.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2003;

// The order is part of the meaning: index i has signature 7 - i, positive for sharps, so index 2
// (0x000C) has five sharps and index 7 (0x0001) none.
constexpr uint16_t kKeys[15] = { 0x0101, 0x0106, 0x000C, 0x0005, 0x000A, 0x0003, 0x0008, 0x0001,
    0x0006, 0xFF0C, 0xFF05, 0xFF0A, 0xFF03, 0xFF08, 0xFF01 };
// Transposition prefers fewest accidentals, the sharp key of the two with six.
constexpr uint16_t kKeyPreference[15] = { 0x0001, 0x0008, 0x0006, 0x0003, 0xFF0C, 0x000A, 0xFF05, 0x0005,
    0xFF0A, 0x000C, 0xFF03, 0x0106, 0xFF08, 0x0101, 0xFF01 };
constexpr uint8_t kSharpOrder[7] = { 6, 1, 8, 3, 10, 5, 12 };
constexpr uint8_t kFlatOrder[7] = { 12, 5, 10, 3, 8, 1, 6 };

uint16_t MakeCode(int natural, int accidentals)
{
    CVrxTraceScope trace(kFileId, 19);
    // The mask reduces a negative count to one byte: letter 12 with -1 gives 0xFF0C.
    return uint16_t((unsigned(accidentals) & 0xFFu) << 8 | unsigned(natural));
}

// The accidental count that spells pitch class `note` on the letter `natural`, in -6..5.
int AccidentalsFor(int natural, int note)
{
    CVrxTraceScope trace(kFileId, 20);
    int diff = ((note - natural) % 12 + 12) % 12;
    // Takes the shorter way round: 7 semitones up become 5 flats, while 6 stay as sharps.
    return diff > 6 ? diff - 12 : diff;
}

uint16_t Normalized(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 21);
    return (code >> 8) == 0x80 ? uint16_t(code & 0xFF) : code;
}
} // namespace

int GetAccidentals(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 1);
    uint8_t high = uint8_t(code >> 8);
    return high == 0x80 ? 0 : int(int8_t(high));
}

int ApplyAccidentals(uint16_t code, int* carry)
{
    CVrxTraceScope trace(kFileId, 2);
    // Cleared before the early return, so the caller gets a defined carry even for an empty code.
    if (carry)
        *carry = 0;
    int low = code & 0xFF;
    if (low == 0)
        return 0;
    int n = low - 1 + GetAccidentals(code);
    // Rounds toward minus infinity, which plain division would not do for negative n. Code 0xFF01
    // gives n = -1, so the carry is -1 and the note 12; plain division would give octave 0 and
    // note 0.
    int octaves = n >= 0 ? n / 12 : -((11 - n) / 12);
    if (carry)
        *carry = octaves;
    return n - octaves * 12 + 1;
}

int PlainNote(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 3);
    return ApplyAccidentals(code, nullptr);
}

uint16_t SpellNote(int note, uint16_t preference)
{
    CVrxTraceScope trace(kFileId, 4);
    if (note == 0)
        return 0;
    if (note < 0 || note > 12) {
        AssertFail(1531);
        return 0;
    }
    if (IsNaturalNote(note))
        return uint16_t(note);
    // The remaining notes lie between two naturals, so either neighbour is a valid letter. With
    // its bit set in preference, note 2 becomes 0xFF03, otherwise 0x0101.
    if (preference & NoteToMask(note))
        return MakeCode(note + 1, -1);
    return MakeCode(note - 1, 1);
}

uint16_t SpellDegree(uint16_t rootCode, uint16_t degreeCode)
{
    CVrxTraceScope trace(kFileId, 5);
    int rootNatural = rootCode & 0xFF;
    int degree = degreeCode & 0xFF;
    if (!IsNaturalNote(rootNatural) || !IsDiatonicDegree(degree)) {
        AssertFail(1530);
        return 0;
    }
    int number = DegreeNumber(degree, true);
    int letter = (NaturalNoteToDegree(rootNatural) - 1 + number - 1) % 7 + 1;
    int natural = DegreeToNaturalNote(letter);
    int scaleNote = (rootNatural - 1 + NumberToDegree(number) - 1) % 12 + 1;
    // Letter and sound are computed separately from the natural root, and their gap gives the
    // first accidental; those of root and degree are added on top. Root 3 with degree 5 lands on
    // letter note 6 but scale note 7, hence 0x0106.
    int accidentals = AccidentalsFor(natural, scaleNote) + GetAccidentals(rootCode) + GetAccidentals(degreeCode);
    return MakeCode(natural, accidentals);
}

uint16_t RespellNote(uint16_t code, bool downward)
{
    CVrxTraceScope trace(kFileId, 6);
    int natural = code & 0xFF;
    if (!IsNaturalNote(natural)) {
        AssertFail(1532);
        return code;
    }
    int letter = NaturalNoteToDegree(natural);
    // Steps one letter round the circle of seven; adding 5 before the remainder is a step down
    // that never goes negative, so 1 becomes 7.
    letter = downward ? (letter + 5) % 7 + 1 : letter % 7 + 1;
    int target = DegreeToNaturalNote(letter);
    return MakeCode(target, AccidentalsFor(target, PlainNote(code)));
}

uint16_t SimplifySpelling(uint16_t code, int mode, uint16_t preference)
{
    CVrxTraceScope trace(kFileId, 7);
    if (code == 0 || mode < 0 || mode >= 3)
        return code;
    if (!IsNaturalNote(code & 0xFF)) {
        AssertFail(1533);
        return code;
    }
    if (mode == 0)
        return SpellNote(PlainNote(code), preference);
    code = Normalized(code);
    for (;;) {
        int accidentals = GetAccidentals(code);
        // Mode 1 keeps a single accidental only if the sound has no natural of its own, while mode
        // 2 keeps any single one. Code 0x0105 becomes 0x0006 in mode 1 and stays in mode 2.
        bool keep = accidentals == 0 || ((accidentals == 1 || accidentals == -1)
                                            && (mode == 2 || !IsNaturalNote(PlainNote(code))));
        if (keep)
            return code;
        // Sharps move to the next letter up and flats to the next down, which absorbs accidentals:
        // 0x0201 becomes 0x0003.
        code = RespellNote(code, accidentals < 0);
    }
}

bool IsNoNote(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 8);
    return code == 0;
}

bool IsNoDegree(uint16_t degreeCode)
{
    CVrxTraceScope trace(kFileId, 9);
    return degreeCode == 0;
}

int GetAccidentalCount(int8_t accidentals)
{
    CVrxTraceScope trace(kFileId, 10);
    if (accidentals == 0)
        return 0;
    // The marker counts as 1 here, although GetAccidentals reads it as 0, so the two are not
    // interchangeable.
    if (uint8_t(accidentals) == 0x80)
        return 1;
    return accidentals < 0 ? -accidentals : accidentals;
}

uint32_t PackRootCode(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    // Swaps the two low bytes and keeps the upper half. The swap is its own inverse, which is why
    // UnpackRootCode simply calls it.
    return (value & 0xFFFF0000u) | ((value & 0xFFu) << 8) | ((value >> 8) & 0xFFu);
}

uint32_t UnpackRootCode(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 12);
    return PackRootCode(value);
}

uint16_t GetKeyAt(int index)
{
    CVrxTraceScope trace(kFileId, 13);
    return index >= 0 && index < 15 ? kKeys[index] : 0;
}

int32_t FindKey(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 14);
    code = Normalized(code);
    for (int i = 0; i < 15; ++i)
        if (kKeys[i] == code)
            return i;
    return KEP_NONE;
}

int GetKeySignature(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 15);
    int32_t index = FindKey(code);
    // An unknown key answers 0, the same as key 0x0001; use FindKey to tell them apart.
    return index == KEP_NONE ? 0 : 7 - index;
}

uint16_t KeyOfSignature(int signature)
{
    CVrxTraceScope trace(kFileId, 16);
    return signature < -7 || signature > 7 ? 0 : kKeys[7 - signature];
}

uint16_t GetKeyAccidental(int k)
{
    CVrxTraceScope trace(kFileId, 17);
    // k picks the k-th accidental in signature order, not a total: 2 gives 0x0101 and -1 gives
    // 0xFF0C.
    if (k >= 1 && k <= 7)
        return MakeCode(kSharpOrder[k - 1], 1);
    if (k <= -1 && k >= -7)
        return MakeCode(kFlatOrder[-k - 1], -1);
    return 0;
}

uint16_t TransposeKey(uint16_t key, int semitones)
{
    CVrxTraceScope trace(kFileId, 18);
    if (FindKey(key) == KEP_NONE)
        return 0;
    int target = TransposeNote(PlainNote(key), semitones);
    // Three sounds have two keys each, and the first match wins, so the table order decides:
    // 0x0001 up 1 gives 0xFF03, not 0x0101.
    for (uint16_t candidate : kKeyPreference)
        if (PlainNote(candidate) == target)
            return candidate;
    return 0;
}
