/*
 * Holds a chord or scale type as bit masks of degrees plus a name, and edits, spells, checks and
 * serialises it. In the masks the top bit is the root and each lower bit is one semitone higher.
 * Methods that take a degree index turn it into a bit through DegreeBit, while those that take a
 * note get a chromatic degree counted from 1 out of GetChordDegree and name it with
 * GetIntervalName. ReadText ends in Validate, so text is accepted only when masks and name agree
 * with the rules there.
 */
#include "music/theory/RynFormula.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormulaDegrees.h"
#include "platform/core/HexText.h"

#include <bit>

namespace {
constexpr uint16_t kFileId = 2102;

// Semitone pairs a chord type never holds both of: (2, 9), (b3, #9), (4, 11), (b5, #11), (#5, b13), (6, 13).
constexpr int kOctavePairs[6][2] = { { 2, 14 }, { 3, 15 }, { 5, 17 }, { 6, 18 }, { 8, 20 }, { 9, 21 } };

constexpr uint32_t kInvalid = 10241;
constexpr uint32_t kNotEnoughNotes = 10242;
constexpr uint32_t kTooManyNotes = 10243;
constexpr uint32_t kNoRoot = 10244;
constexpr uint32_t kBlankName = 10245;
constexpr uint32_t kAmbiguousName = 10246;

uint32_t Bit(int semitones)
{
    CVrxTraceScope trace(kFileId, 28);
    // Semitone 0 is the top bit and semitone 14 gives 0x00020000. The argument must stay within 0
    // to 31, since a wider shift is undefined.
    return 0x80000000u >> semitones;
}

// Every "%s" of the message becomes the word.
std::string FormatWithWord(uint32_t messageId, const std::string& word)
{
    CVrxTraceScope trace(kFileId, 29);
    const std::string format = KepLoadString(messageId);
    std::string text;
    // The result is built apart from the format, so a "%s" inside the word itself is not expanded
    // again.
    for (const char* p = format.c_str(); *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            text += word;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

// The index-th field between separators; false when the text has fewer fields.
bool ExtractField(const std::string& text, int index, char separator, std::string& field)
{
    CVrxTraceScope trace(kFileId, 30);
    size_t start = 0;
    // Empty fields count: in "a,,b" field 1 is found and is empty. The last field needs no closing
    // separator.
    for (int i = 0; i < index; ++i) {
        size_t next = text.find(separator, start);
        if (next == std::string::npos)
            return false;
        start = next + 1;
    }
    size_t end = text.find(separator, start);
    field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

std::string HexToText(const std::string& hex)
{
    CVrxTraceScope trace(kFileId, 31);
    std::string text;
    // An odd length or a character that is not a hex digit gives an empty string, which ReadText
    // rejects as a blank name.
    if (hex.size() % 2 != 0)
        return text;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigitValue(hex[i]);
        int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::string();
        text += char(high << 4 | low);
    }
    return text;
}

bool ParseMask(const std::string& field, uint32_t allowed, uint32_t& value)
{
    CVrxTraceScope trace(kFileId, 32);
    // The value may have been written even when the result is false, so callers copy it to a
    // member only on true.
    return ScanHex32(field, value) && (value & ~allowed) == 0;
}
} // namespace

void CRynFormula::Set(bool chord, uint32_t present, uint32_t required, uint32_t alternate, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 1);
    if (!chord && required != 0) {
        AssertFail(491);
        required = 0;
    }
    m_chord = chord ? 1 : 0;
    m_present = present;
    m_required = required;
    m_alternate = alternate;
    // SetName comes after m_chord is set, because the length limit depends on the type.
    SetName(name);
}

void CRynFormula::SetName(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 2);
    m_name = name.substr(0, size_t(RynGetMaxNameLength(IsChord())));
}

// Takes over everything, the active flag included, then drops the required bits that a scale must
// not carry.
void CRynFormula::Copy(const CRynFormula& other)
{
    CVrxTraceScope trace(kFileId, 3);
    if (other.m_chord == 0 && other.m_required != 0)
        AssertFail(473);
    *this = other;
    if (m_chord == 0)
        m_required = 0;
}

// Differs from IsSameDefinition only in comparing the active flag too.
bool CRynFormula::IsEqual(const CRynFormula& other) const
{
    CVrxTraceScope trace(kFileId, 4);
    return IsSameDefinition(other) && m_active == other.m_active;
}

bool CRynFormula::IsSameDefinition(const CRynFormula& other) const
{
    CVrxTraceScope trace(kFileId, 5);
    return m_chord == other.m_chord && m_present == other.m_present && m_required == other.m_required
        && m_alternate == other.m_alternate && m_name == other.m_name;
}

bool CRynFormula::IsBlank() const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_present == 0 && m_name.empty();
}

int CRynFormula::GetNoteCount() const
{
    CVrxTraceScope trace(kFileId, 7);
    // The shift by 12 folds the second octave onto the first, so distinct notes are counted.
    // Semitones 0, 4, 7 and 14 make 4; adding semitone 2 still makes 4, because 2 and 14 fall on
    // the same bit.
    return std::popcount((m_present | (m_present << 12)) & 0xFFF00000u);
}

int CRynFormula::GetDegreeState(int index) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= DegreeCount()) {
        AssertFail(540);
        return 0;
    }
    uint32_t bit = DegreeBit(index);
    if ((m_present & bit) == 0)
        return 0;
    // The states are 0 for absent, 1 for present and 2 for present and required.
    return (m_required & bit) != 0 ? 2 : 1;
}

bool CRynFormula::CanRequireDegree(int index, bool wantRequired) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (index < 0 || index >= DegreeCount()) {
        AssertFail(556);
        return false;
    }
    if (!wantRequired)
        return true;
    // A degree has to be present before it can be required; Validate refuses a required bit
    // without its present bit.
    return IsChord() && (m_present & DegreeBit(index)) != 0;
}

// Returns the index of another degree that had to be switched off, or -1 when there was none or an
// argument was bad. State 2 on a scale is stored as 1.
int CRynFormula::SetDegreeState(int index, int state)
{
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= DegreeCount()) {
        AssertFail(1469);
        return -1;
    }
    if (state < 0 || state > 2) {
        AssertFail(1470);
        return -1;
    }
    uint32_t bit = DegreeBit(index);
    if (state == 0) {
        m_present &= ~bit;
        m_required &= ~bit;
    } else {
        m_present |= bit;
        if (state == 2 && IsChord())
            m_required |= bit;
        else
            m_required &= ~bit;
    }
    // The pair rule holds for chords only, and removing a degree cannot create a clash.
    if (!IsChord() || state == 0)
        return -1;
    // Chromatic degrees count from 1, while Bit and kOctavePairs count semitones from 0.
    int semitones = RynGetDegreeChromatic(index, true) - 1;
    // A semitone stands in one pair at most, so the first hit is the only one. Adding semitone 14
    // to a chord that holds 2 finds the pair {2, 14}, clears 2 from both masks and returns the
    // index of that degree.
    for (const auto& pair : kOctavePairs) {
        int other = pair[0] == semitones ? pair[1] : pair[1] == semitones ? pair[0] : -1;
        if (other < 0 || (m_present & Bit(other)) == 0)
            continue;
        m_present &= ~Bit(other);
        m_required &= ~Bit(other);
        return RynGetDegreeIndex(Bit(other), true);
    }
    return -1;
}

int CRynFormula::CycleDegreeState(int index, bool keep)
{
    CVrxTraceScope trace(kFileId, 11);
    int state = GetDegreeState(index);
    int next;
    // A chord degree steps through 0, 1, 2 and back to 0; with keep it goes from 2 to 1 instead,
    // so it never drops out. A scale degree just toggles.
    if (IsChord())
        next = state == 0 ? 1 : state == 1 ? 2 : (keep ? 1 : 0);
    else
        next = state == 0 ? 1 : 0;
    return SetDegreeState(index, next);
}

uint16_t CRynFormula::GetDegreeName(int index) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= DegreeCount()) {
        AssertFail(192);
        return 0;
    }
    return RynGetDegreeNameCode(index, IsChord(), (m_alternate & DegreeBit(index)) != 0);
}

void CRynFormula::ToggleAlternateName(int index)
{
    CVrxTraceScope trace(kFileId, 13);
    if (index < 0 || index >= DegreeCount()) {
        AssertFail(192);
        return;
    }
    // This works on absent degrees too, and SetDegreeState leaves the mask alone, so the choice
    // outlasts removing a degree and adding it again.
    m_alternate ^= DegreeBit(index);
}

uint16_t CRynFormula::GetIntervalName(int chromaticDegree) const
{
    CVrxTraceScope trace(kFileId, 14);
    // The range counts from 1 for the root to 22 for semitone 21. A degree is named whether or not
    // the formula holds it.
    if (chromaticDegree >= 1 && chromaticDegree <= 22) {
        for (int i = 0; i < DegreeCount(); ++i)
            if (RynGetDegreeChromatic(i, IsChord()) == chromaticDegree)
                return GetDegreeName(i);
    }
    AssertFail(206);
    return 0;
}

int CRynFormula::GetNthDegree(int n) const
{
    CVrxTraceScope trace(kFileId, 15);
    return GetKthDegree(n, m_present);
}

bool CRynFormula::ContainsNote(int rootNote, int note) const
{
    CVrxTraceScope trace(kFileId, 16);
    // GetChordDegree gives 0 for a note outside the mask, which cannot clash with a real degree
    // because those start at 1.
    return GetChordDegree(rootNote, note, m_present) != 0;
}

uint16_t CRynFormula::SpellDegreeNote(uint16_t rootCode, int note, uint16_t preference, int mode) const
{
    CVrxTraceScope trace(kFileId, 17);
    int degree = GetChordDegree(PlainNote(rootCode), note, m_present);
    // A note outside the formula has no interval to spell from, so only the preference decides.
    if (degree == 0) {
        AssertFail(725);
        return SpellNote(note, preference);
    }
    // The spelling follows the interval name, so ToggleAlternateName can change it;
    // SimplifySpelling then has the last word according to the mode.
    uint16_t spelled = SpellDegree(rootCode, GetIntervalName(degree));
    return SimplifySpelling(spelled, mode, preference);
}

uint16_t CRynFormula::SpellDegreeWithOctave(uint16_t rootCode, int note, int octave, uint16_t preference, int mode,
    int* writtenOctave) const
{
    CVrxTraceScope trace(kFileId, 18);
    uint16_t code = SpellDegreeNote(rootCode, note, preference, mode);
    int carry = 0;
    // Only the carry is wanted here. Accidentals can cross the octave boundary: sounding octave 4
    // with a carry of 1 is written as 3, as for a B sharp that sounds as C.
    ApplyAccidentals(code, &carry);
    if (writtenOctave)
        *writtenOctave = octave - carry;
    return code;
}

uint32_t CRynFormula::GetPitchSpelling(uint16_t rootCode, int pitch, uint16_t preference, int mode) const
{
    CVrxTraceScope trace(kFileId, 19);
    int octave = 0;
    uint16_t code = SpellDegreeWithOctave(rootCode, PitchToNote(pitch), PitchToOctave(pitch), preference, mode, &octave);
    // The low 8 bits hold the octave and the spelling code sits above them. Octave -1 is stored as
    // 0xFF, so a reader must extend the sign.
    return (uint32_t(octave) & 0xFFu) | uint32_t(code) << 8;
}

uint16_t CRynFormula::GetPitchDegreeName(uint16_t rootCode, int pitch) const
{
    CVrxTraceScope trace(kFileId, 20);
    int degree = GetChordDegree(PlainNote(rootCode), PitchToNote(pitch), m_present);
    if (degree == 0) {
        AssertFail(788);
        return 0;
    }
    return GetIntervalName(degree);
}

// Reports the first rule broken. The message is empty on success, and nameProblem is true only for
// a blank or ambiguous name, not for a fault in the degrees.
bool CRynFormula::Validate(std::string& message, bool& nameProblem) const
{
    CVrxTraceScope trace(kFileId, 21);
    std::string word = RynGetFormulaTypeWord(IsChord(), false);
    // Required bits are joined in so that a stray one is caught by the pair and range tests as
    // well.
    uint32_t degrees = m_present | m_required;
    uint32_t failure = 0;
    bool name = false;
    int notes = GetNoteCount();
    bool pairClash = false;
    if (IsChord()) {
        for (const auto& pair : kOctavePairs)
            if ((degrees & Bit(pair[0])) && (degrees & Bit(pair[1])))
                pairClash = true;
    }
    // The order of the tests decides which message appears: a formula without any degrees reports
    // too few notes, not a missing root.
    if (pairClash)
        failure = kInvalid;
    else if ((degrees & ~(IsChord() ? RYN_CHORD_DEGREE_BITS : RYN_SCALE_DEGREE_BITS)) != 0)
        failure = kInvalid;
    else if (notes > (IsChord() ? 8 : 12))
        failure = kTooManyNotes;
    else if (notes < 2)
        failure = kNotEnoughNotes;
    else if ((m_required & ~m_present) != 0)
        failure = kInvalid;
    else if ((m_present & 0x80000000u) == 0)
        failure = kNoRoot;
    else if (m_name.empty())
        failure = kBlankName, name = true;
    else if (m_name[0] == 'b' || m_name[0] == '#')
        failure = kAmbiguousName, name = true;
    message = failure != 0 ? FormatWithWord(failure, word) : std::string();
    nameProblem = name;
    return failure == 0;
}

// Writes five fields: present, required, alternate, name and active. The chord flag is not among
// them, so ReadText has to be told the type.
void CRynFormula::WriteText(std::string& text, int form) const
{
    CVrxTraceScope trace(kFileId, 22);
    char separator = form == kPlainForm ? '\t' : ',';
    text.clear();
    AppendHex32(text, m_present);
    text += separator;
    AppendHex32(text, m_required);
    text += separator;
    AppendHex32(text, m_alternate);
    text += separator;
    if (form == kPlainForm) {
        text += m_name;
    } else {
        // Hex keeps a comma or bar in the name from being taken for a separator; the name "69"
        // becomes 3639. The cast keeps bytes above 0x7F from turning negative.
        for (char c : m_name)
            AppendHexByte(text, uint8_t(c));
    }
    text += separator;
    AppendHex32(text, uint32_t(m_active & 0xFFFF));
}

// Members are stored field by field, so after false the object can hold a mix of old and new
// values; use it only after true. Text beyond the fifth field is ignored.
bool CRynFormula::ReadText(const std::string& text, bool chord, int form)
{
    CVrxTraceScope trace(kFileId, 23);
    char separator = form == kPlainForm ? '\t' : ',';
    m_chord = chord ? 1 : 0;
    uint32_t degreeBits = chord ? RYN_CHORD_DEGREE_BITS : RYN_SCALE_DEGREE_BITS;
    uint32_t alternateBits = chord ? RYN_CHORD_ALTERNATE_BITS : RYN_SCALE_ALTERNATE_BITS;
    std::string field;
    uint32_t value = 0;
    if (!ExtractField(text, 0, separator, field) || !ParseMask(field, degreeBits, value))
        return false;
    m_present = value;
    // Outside input: a scale type never carries required degrees.
    if (!ExtractField(text, 1, separator, field) || !ParseMask(field, degreeBits, value) || (!chord && value != 0))
        return false;
    m_required = value;
    if (!ExtractField(text, 2, separator, field) || !ParseMask(field, alternateBits, value))
        return false;
    m_alternate = value;
    if (!ExtractField(text, 3, separator, field))
        return false;
    std::string name = form == kPlainForm ? field : HexToText(field);
    if (name.empty())
        return false;
    m_name = name;
    if (!ExtractField(text, 4, separator, field) || !ScanHex32(field, value))
        return false;
    m_active = value != 0 ? 1 : 0;
    std::string message;
    bool nameProblem = false;
    // The message is dropped, since callers here need only the verdict.
    return Validate(message, nameProblem);
}

std::string CRynFormula::WriteClipboardText(int root) const
{
    CVrxTraceScope trace(kFileId, 24);
    // A root of -1 is written as 65535 in hex, which ReadClipboardText refuses because it is above
    // 12.
    std::string text = FormatHex32(uint32_t(root) & 0xFFFFu);
    std::string body;
    WriteText(body, kStandardForm);
    return text + "|" + body;
}

// The object is reset first, so a failed read does not keep its former contents. The root stays 0
// when its prefix is refused, but keeps the value read when only the body fails.
bool CRynFormula::ReadClipboardText(const std::string& text, bool chord, int& root)
{
    CVrxTraceScope trace(kFileId, 25);
    *this = CRynFormula();
    root = 0;
    // The first bar ends the root; the body holds hex fields and commas, so it adds no bar of its
    // own.
    size_t bar = text.find('|');
    uint32_t value = 0;
    if (bar == std::string::npos || !ScanHex32(text.substr(0, bar), value) || value > 12)
        return false;
    root = int(value);
    return ReadText(text.substr(bar + 1), chord, kStandardForm);
}

int CRynFormula::DegreeCount() const
{
    CVrxTraceScope trace(kFileId, 26);
    return RynGetDegreeCount(IsChord());
}

// The index is not checked here; callers test it against DegreeCount first. The bit depends on the
// type as well, so an index is good only for the type it was taken from.
uint32_t CRynFormula::DegreeBit(int index) const
{
    CVrxTraceScope trace(kFileId, 27);
    return RynGetDegreeMask(index, IsChord());
}
