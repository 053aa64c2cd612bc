/*
 * Builds display text for spelled notes, pitches, degrees and intervals. Pitch formatters first
 * reduce their input to a spelled code and an octave, then share the same name and octave
 * routines; degree and interval texts rest on the degree helpers in the same way. An empty code
 * yields empty text rather than an error.
 */
#include "music/basics/NoteNames.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "common/VrxFormat.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 2004;

constexpr uint32_t kMsgNone = 6144;
constexpr uint32_t kMsgIntervalFormat = 10483;
constexpr const char* kRomanNumerals[7] = { "I", "II", "III", "IV", "V", "VI", "VII" };

void AppendAccidentals(std::string& text, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 9);
    int accidentals = GetAccidentals(code);
    for (int i = 0; i < accidentals; ++i)
        text += '#';
    // Only one of the two loops runs, depending on the sign; a count of -2 appends two flats.
    for (int i = 0; i > accidentals; --i)
        text += 'b';
}
} // namespace

std::string GetNoteName(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 1);
    std::string text;
    if (code == 0)
        return text;
    int low = code & 0xFF;
    if (IsNaturalNote(low))
        text += "CDEFGAB"[NaturalNoteToDegree(low) - 1];
    // Notes carry their accidentals after the letter, whereas the degree texts below put them in
    // front.
    AppendAccidentals(text, code);
    return text;
}

std::string FormatNoteName(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 2);
    return GetNoteName(code);
}

std::string FormatNoteOctave(uint16_t code, int octave, bool lower)
{
    CVrxTraceScope trace(kFileId, 3);
    return GetNoteName(code) + std::to_string(lower ? octave - 1 : octave);
}

std::string FormatPitchCode(uint32_t packedPitch, bool lower)
{
    CVrxTraceScope trace(kFileId, 4);
    // The octave byte is read as signed, so 0xFF prints as -1 and not 255.
    return FormatNoteOctave(uint16_t(packedPitch >> 8), int(int8_t(packedPitch & 0xFF)), lower);
}

std::string FormatPitch(int pitch, uint16_t preference, bool lower)
{
    CVrxTraceScope trace(kFileId, 5);
    // Pitch 60 is note 1 in octave 5, so it reads C5, or C4 when lower is set.
    return FormatNoteOctave(SpellNote(PitchToNote(pitch), preference), PitchToOctave(pitch), lower);
}

std::string GetDegreeText(uint16_t degreeCode)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string text;
    if (degreeCode == 0)
        return text;
    AppendAccidentals(text, degreeCode);
    int degree = degreeCode & 0xFF;
    if (IsDiatonicDegree(degree))
        text += std::to_string(DegreeNumber(degree, false));
    return text;
}

std::string GetRomanNumeral(uint16_t degreeCode)
{
    CVrxTraceScope trace(kFileId, 7);
    std::string text;
    if (degreeCode == 0)
        return text;
    AppendAccidentals(text, degreeCode);
    int degree = degreeCode & 0xFF;
    // The table index relies on DegreeNumber answering 1 to 7 for a diatonic degree.
    if (IsDiatonicDegree(degree))
        text += kRomanNumerals[DegreeNumber(degree, true) - 1];
    return text;
}

std::string FormatInterval(int semitones)
{
    CVrxTraceScope trace(kFileId, 8);
    if (semitones == 0)
        return KepLoadString(kMsgNone);
    int size = semitones < 0 ? -semitones : semitones;
    if (size > 21) {
        AssertFail(1116);
        return std::string();
    }
    // Degrees count from 1, so the size is raised by one: -7 gives the minus sign and the text for
    // degree 8. Zero was handled earlier and never gets a sign.
    return VrxFormatText(KepLoadString(kMsgIntervalFormat),
                         {semitones < 0 ? "(-)" : "(+)", GetDegreeText(MakeDegreeCode(size + 1, true))});
}
