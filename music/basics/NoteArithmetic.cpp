/*
 * Converts between MIDI pitches, note numbers and octaves, searches for pitches by note or mask,
 * and does interval and note-mask arithmetic. The work is modulo 12, with a shift by one wherever
 * a note number from 1 to 12 meets a remainder from 0 to 11. Two interval forms occur: plain
 * semitone distances from 0, and interval numbers in which 1 is the unison and 0 means none. The
 * functions keep no state, and several report bad input through AssertFail before answering a
 * neutral value.
 */
#include "music/basics/NoteArithmetic.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteSpelling.h"

#include <bit>

namespace {
constexpr uint16_t kFileId = 2001;

int Mod12(int value)
{
    CVrxTraceScope trace(kFileId, 17);
    int r = value % 12;
    // The C++ remainder takes the sign of the dividend, so -1 gives -1 here and needs the 12 to
    // become 11.
    return r < 0 ? r + 12 : r;
}

bool IsNote(int note)
{
    CVrxTraceScope trace(kFileId, 18);
    return note >= 1 && note <= 12;
}
} // namespace

int PitchToNote(int pitch)
{
    CVrxTraceScope trace(kFileId, 1);
    if (pitch < 0 || pitch > 127) {
        AssertFail(724);
        return 0;
    }
    return pitch % 12 + 1;
}

int PitchToOctave(int pitch)
{
    CVrxTraceScope trace(kFileId, 2);
    if (pitch < 0 || pitch > 127) {
        AssertFail(735);
        return 0;
    }
    return pitch / 12;
}

int MakePitch(int note, int octave)
{
    CVrxTraceScope trace(kFileId, 3);
    int pitch = octave * 12 + note - 1;
    // Only the top is checked: note 8 in octave 10 is 127, note 9 already answers RYN_NO_PITCH.
    return pitch > 127 ? RYN_NO_PITCH : pitch;
}

bool IsPitchByte(uint8_t value, bool allowNone)
{
    CVrxTraceScope trace(kFileId, 4);
    return value < 128 || (value == 128 && allowNone);
}

int PackedPitchToMidi(uint32_t packedPitch)
{
    CVrxTraceScope trace(kFileId, 5);
    int octave = int(packedPitch & 0xFF);
    int carry = 0;
    // An accidental can cross the octave line. Code 0x010C with octave 4 becomes note 1 with carry
    // 1, hence pitch 60; without the carry it would land at 48.
    int note = ApplyAccidentals(uint16_t(packedPitch >> 8), &carry);
    return MakePitch(note, octave + carry);
}

int PitchInWindow(int rootNote, int octave, int startNote, int note)
{
    CVrxTraceScope trace(kFileId, 6);
    int base = MakePitch(rootNote, octave);
    // Any root but note 1 starts an octave lower: root 8 in octave 5 moves from 67 to 55.
    if (rootNote != 1)
        base -= 12;
    if (startNote != 0) {
        base += startNote - rootNote;
        // Keeps the start note at or above the root: root pitch 55 with start note 1 gives 48,
        // then 60.
        if (startNote < rootNote)
            base += 12;
    }
    // Finds the first pitch of the note at or above base, at most 11 semitones up: base 55 and
    // note 1 give 60.
    return base + Mod12(note - (Mod12(base) + 1));
}

int NextPitchOfNote(int note, int pitch, bool upward)
{
    CVrxTraceScope trace(kFileId, 7);
    if (pitch < 0 || pitch > 127) {
        AssertFail(614);
        return RYN_NO_PITCH;
    }
    if (upward) {
        // Starts beside the given pitch, so a pitch that already matches is not returned: note 1
        // upward from 60 is 72.
        for (int p = pitch + 1; p <= 127; ++p)
            if (p % 12 + 1 == note)
                return p;
    } else {
        for (int p = pitch - 1; p >= 0; --p)
            if (p % 12 + 1 == note)
                return p;
    }
    return RYN_NO_PITCH;
}

int StepToMaskPitch(uint16_t noteMask, int pitch, bool upward)
{
    CVrxTraceScope trace(kFileId, 8);
    if (pitch < 0 || pitch > 127) {
        AssertFail(615);
        return RYN_NO_PITCH;
    }
    int step = upward ? 1 : -1;
    // An empty mask accepts every pitch, which makes this a plain semitone step.
    for (int p = pitch + step; p >= 0 && p <= 127; p += step)
        if (noteMask == 0 || (noteMask & (0x8000u >> (p % 12))) != 0)
            return p;
    return RYN_NO_PITCH;
}

int TransposeNote(int note, int semitones)
{
    CVrxTraceScope trace(kFileId, 9);
    // Reduced first: any signed semitone count, up to the ends of the range, is a transposition.
    return Mod12(note % 12 - 1 + semitones % 12) + 1;
}

int NoteInterval(int from, int to)
{
    CVrxTraceScope trace(kFileId, 10);
    if (!IsNote(from) || !IsNote(to)) {
        AssertFail(616);
        return 0;
    }
    return Mod12(to - from);
}

int AddInterval(int interval, int note)
{
    CVrxTraceScope trace(kFileId, 11);
    if (interval == 0)
        return 0;
    if (interval < 1 || interval > 12) {
        AssertFail(617);
        return 0;
    }
    return TransposeNote(note, interval - 1);
}

int IntervalBetween(int note, int base)
{
    CVrxTraceScope trace(kFileId, 12);
    if (note < 0 || note > 12) {
        AssertFail(618);
        return 0;
    }
    if (note == 0)
        return 0;
    // Counts from 1, leaving 0 for no note. Note 3 over base 10 is 6, and AddInterval(6, 10) leads
    // back to 3.
    return Mod12(note - base) + 1;
}

int AddSemitones(int note, int intervalNumber)
{
    CVrxTraceScope trace(kFileId, 13);
    int result = note + intervalNumber - 1;
    // Folds downward only, so the sum must be at least 1 for the result to be a note number.
    while (result > 12)
        result -= 12;
    return result;
}

uint16_t NoteToMask(int note)
{
    CVrxTraceScope trace(kFileId, 14);
    if (!IsNote(note)) {
        AssertFail(821);
        return 0;
    }
    return uint16_t(0x8000u >> (note - 1));
}

int CountNotes(uint16_t noteMask)
{
    CVrxTraceScope trace(kFileId, 15);
    // The low four bits belong to no note and are masked off before counting.
    return std::popcount(unsigned(noteMask & 0xFFF0u));
}

uint16_t RotateNoteMask(uint16_t noteMask, int semitones)
{
    CVrxTraceScope trace(kFileId, 16);
    unsigned shift = unsigned(Mod12(semitones));
    // The twelve notes sit in bits 4-15; moving up a semitone moves a bit right.
    unsigned notes = (noteMask >> 4) & 0xFFFu;
    // Bits pushed off the right end re-enter at the left: note 12 moved up one semitone becomes
    // note 1.
    unsigned rotated = ((notes >> shift) | (notes << (12 - shift))) & 0xFFFu;
    return uint16_t(rotated << 4);
}
