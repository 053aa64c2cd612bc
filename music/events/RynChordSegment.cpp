/*
 * Keeps one chord as a single event and edits it mostly by building a replacement. SetPattern,
 * SetBass and SetVoicing store their result through ReplaceChord, while SetRoot writes into the
 * event in place. Between them they keep the parts in agreement: with a pattern present, bass and
 * voicing use its tones, and a bass is the lowest tone of its voicing. Transpose copies the values
 * out first and then goes through the same setters; Validate tests a chord that may have come from
 * a file. The label methods turn the stored values into text with the help of a formula set.
 */
#include "music/events/RynChordSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynSegmentEvent.h"
#include "music/basics/NoteNames.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2046;

// The pitch-class bit of a MIDI pitch.
uint16_t PitchClassBit(uint8_t pitch) {
    CVrxTraceScope trace(kFileId, 22);
    // Class 0 (C) is the top bit and class 11 the bit 0x0010, so the low four bits stay clear.
    // Pitch 64 has class 4 and gives 0x0800.
    return uint16_t(0x8000u >> (pitch % 12));
}

// Callers must sort out kNoPitch and larger values first: 128 % 12 is 8, so the marker would pass
// for a real tone of class 8.
bool InClasses(uint8_t pitch, uint16_t classes) {
    CVrxTraceScope trace(kFileId, 23);
    return (classes & PitchClassBit(pitch)) != 0;
}

uint16_t ClassesOf(const std::vector<uint8_t>& pitches) {
    CVrxTraceScope trace(kFileId, 24);
    uint16_t classes = 0;
    for (uint8_t pitch : pitches)
        if (pitch < 128)
            classes |= PitchClassBit(pitch);
    return classes;
}

uint8_t LowestOf(const std::vector<uint8_t>& pitches) {
    CVrxTraceScope trace(kFileId, 25);
    // 128 equals kNoPitch, so an empty list, or one holding only that marker, answers "no pitch".
    uint8_t lowest = 128;
    for (uint8_t pitch : pitches)
        if (pitch < lowest)
            lowest = pitch;
    return lowest;
}
}  // namespace

CRynChordSegment::CRynChordSegment() {
    CVrxTraceScope trace(kFileId, 1);
    RemoveAll();
}

CRynChordSegment::~CRynChordSegment() {
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
}

void CRynChordSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 3);
    iconId = 0;
    kind = kChord;
    if (index != 0) {
        AssertFail(1);
        kind = 0;
    }
}

uint32_t CRynChordSegment::GetPattern() const {
    CVrxTraceScope trace(kFileId, 4);
    // 0 has two meanings: the cell is empty, or its chord is given by its voicing alone.
    return IsEmpty() ? 0 : GetEvent(0)->GetDword(0);
}

uint16_t CRynChordSegment::GetRoot() const {
    CVrxTraceScope trace(kFileId, 5);
    return IsEmpty() ? 0 : uint16_t(UnpackRootCode(GetEvent(0)->GetWord(1)));
}

uint16_t CRynChordSegment::GetPitchClasses() const {
    CVrxTraceScope trace(kFileId, 6);
    if (IsEmpty())
        return 0;
    const uint32_t pattern = GetPattern();
    if (pattern != 0)
        return RynGetPatternPitchClasses(pattern);
    // A chord without a pattern is defined by its voicing, so its classes are collected from the
    // stored pitches.
    return ClassesOf(GetEvent(0)->GetDataArray());
}

uint8_t CRynChordSegment::GetBass() const {
    CVrxTraceScope trace(kFileId, 7);
    return IsEmpty() ? kNoPitch : GetEvent(0)->GetByte(2);
}

const std::vector<uint8_t>* CRynChordSegment::GetVoicing() const {
    CVrxTraceScope trace(kFileId, 8);
    if (IsEmpty() || GetEvent(0)->GetDataSize() == 0)
        return nullptr;
    // The pointer leads into the event's own data. Copy the pitches before calling a setter that
    // replaces the event.
    return &GetEvent(0)->GetDataArray();
}

void CRynChordSegment::ReplaceChord(uint32_t pattern, uint16_t root, uint8_t bass,
                                    const std::vector<uint8_t>* voicing) {
    CVrxTraceScope trace(kFileId, 9);
    CRynSegmentEvent chord;
    CKepEventKernel* record = chord.MakeChord(int32_t(pattern), root, bass, nullptr);
    // The pitches go into the new record before the old event is replaced, and a null or empty
    // voicing leaves the record without data.
    if (voicing != nullptr && !voicing->empty())
        record->SetData(int(voicing->size()), voicing->data());
    // Only an empty cell gets an insertion; otherwise event 0 is overwritten, which keeps the cell
    // at one chord.
    if (IsEmpty())
        Insert(0, record, false);
    else
        SetAt(0, record);
}

void CRynChordSegment::SetPattern(uint32_t pattern) {
    CVrxTraceScope trace(kFileId, 10);
    // The cell becomes an event cell even when the pattern turns out invalid; it is then an empty
    // one.
    SetFillMode(kFillEvents);
    const CRynPattern value(pattern);
    if (!value.IsValid()) {
        RemoveAll();
        return;
    }
    if (IsEmpty()) {
        ReplaceChord(pattern, 0, kNoPitch, nullptr);
        return;
    }
    const uint16_t classes = value.GetPitchClasses();
    uint16_t root = GetRoot();
    // A spelling is kept only while it names the new pattern's root; 0 leaves the spelling to the
    // preference in GetNamingRoot.
    if (PlainNote(root) != value.GetRoot())
        root = 0;
    uint8_t bass = GetBass();
    // The bass survives if the new chord contains it: 52 (E) stays when C major becomes A minor
    // and is dropped for G major. The custom voicing is dropped in every case, as the call below
    // passes null.
    if (bass != kNoPitch && (bass > kNoPitch || !InClasses(bass, classes)))
        bass = kNoPitch;
    ReplaceChord(pattern, root, bass, nullptr);
}

void CRynChordSegment::SetRoot(uint16_t noteCode) {
    CVrxTraceScope trace(kFileId, 11);
    // The code must be "no note" or a spelling of the pattern's own root. Anything else asserts
    // and leaves the chord as it was.
    if (IsEmpty() || (!IsNoNote(noteCode) && PlainNote(noteCode) != int(RynGetPatternRoot(GetPattern())))) {
        AssertFail(2);
        return;
    }
    GetEvent(0)->SetWord(1, uint16_t(PackRootCode(noteCode)));
}

void CRynChordSegment::SetBass(uint8_t pitch) {
    CVrxTraceScope trace(kFileId, 12);
    if (IsEmpty()) {
        if (pitch != kNoPitch)
            AssertFail(237);
        return;
    }
    if (pitch != kNoPitch && (pitch > kNoPitch || !InClasses(pitch, RynGetPatternPitchClasses(GetPattern())))) {
        AssertFail(245);
        return;
    }
    const CKepEventKernel* old = GetEvent(0);
    const uint8_t oldBass = old->GetByte(2);
    // A copy is needed because ReplaceChord puts a new event in place of the one that owns these
    // pitches.
    std::vector<uint8_t> voicing = old->GetDataArray();
    // The voicing stays only if there was a bass before, there is one now, and it equals the first
    // voicing pitch. With 48, 52, 55 over bass 48, setting 48 again keeps it; setting 52 or
    // kNoPitch clears it.
    if (!voicing.empty() && (oldBass == kNoPitch || pitch == kNoPitch || pitch != voicing.front()))
        voicing.clear();
    ReplaceChord(old->GetDword(0), GetRoot(), pitch, &voicing);
}

void CRynChordSegment::SetVoicing(const CRynPitchArray* voicing) {
    CVrxTraceScope trace(kFileId, 13);
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t>& pitches = voicing != nullptr ? voicing->GetByteArray() : empty;
    if (IsEmpty()) {
        SetFillMode(kFillEvents);
        ReplaceChord(0, 0, kNoPitch, &pitches);
        return;
    }
    const CKepEventKernel* old = GetEvent(0);
    const uint32_t pattern = old->GetDword(0);
    // One pitch outside the chord refuses the whole voicing and changes nothing. Without a pattern
    // there is no chord to compare with, so this test is skipped.
    if (!pitches.empty() && pattern != 0) {
        const uint16_t classes = RynGetPatternPitchClasses(pattern);
        for (uint8_t pitch : pitches)
            if (pitch != kNoPitch && (pitch > kNoPitch || !InClasses(pitch, classes))) {
                AssertFail(307);
                return;
            }
    }
    uint8_t bass = old->GetByte(2);
    const uint8_t lowest = LowestOf(pitches);
    // A bass that is set follows the voicing: bass 48 with the pitches 52, 55, 60 becomes 52. A
    // chord without bass stays without one.
    if (bass != kNoPitch && !pitches.empty() && lowest != bass)
        bass = lowest;
    ReplaceChord(pattern, GetRoot(), bass, &pitches);
}

bool CRynChordSegment::Validate() const {
    CVrxTraceScope trace(kFileId, 14);
    if (IsEmpty())
        return true;
    const CKepEventKernel* chord = GetEvent(0);
    const uint32_t pattern = chord->GetDword(0);
    // Root bits of 13-15 name no note: such a chord is refused wherever it comes from.
    if (RynGetPatternRoot(pattern) > 12)
        return false;
    const CRynPattern value(pattern);
    // An invalid pattern has no classes, so the tests below then refuse a spelled root or a bass,
    // but still accept a voicing standing alone.
    const uint16_t classes = value.IsValid() ? value.GetPitchClasses() : 0;
    const uint16_t root = uint16_t(UnpackRootCode(chord->GetWord(1)));
    if (!IsNoNote(root)) {
        const int note = PlainNote(root);
        // The spelled root has only to be a tone of the chord here, not its root; GetNamingRoot
        // copes with the difference.
        if (!value.IsValid() || note < 1 || note > 12 || (classes & NoteToMask(note)) == 0)
            return false;
    }
    const uint8_t bass = chord->GetByte(2);
    // A stored pitch above 128 is no pitch at all: such a file is refused.
    if (bass > kNoPitch || (bass != kNoPitch && (!value.IsValid() || !InClasses(bass, classes))))
        return false;
    const std::vector<uint8_t>& voicing = chord->GetDataArray();
    for (uint8_t pitch : voicing)
        if (pitch > kNoPitch || (pitch != kNoPitch && value.IsValid() && !InClasses(pitch, classes)))
            return false;
    // Together with a bass the pitches must rise strictly and start on it: 48, 52, 55 over 48
    // passes, 48, 55, 52 does not. Without a bass their order is free.
    if (!voicing.empty() && bass != kNoPitch) {
        for (size_t i = 1; i < voicing.size(); ++i)
            if (voicing[i] <= voicing[i - 1])
                return false;
        if (LowestOf(voicing) != bass)
            return false;
    }
    return CRynSegment::Validate();
}

bool CRynChordSegment::Transpose(int32_t, int32_t, int32_t semitones) {
    CVrxTraceScope trace(kFileId, 15);
    if (GetFillMode() != kFillEvents)
        return false;
    if (IsEmpty())
        return true;
    const CKepEventKernel* chord = GetEvent(0);
    uint32_t pattern = chord->GetDword(0);
    if (pattern == 0)
        return TransposeVoicingOnly(semitones);
    const int root = int(RynGetPatternRoot(pattern));
    // Only the root moves; the mask is carried over unchanged. A pattern with root 0 keeps its
    // value.
    if (root != 0)
        pattern = RynMakePattern(uint8_t(TransposeNote(root, semitones)), RynGetPatternMask(pattern));
    // A chord whose pattern names no chord (read from a damaged file) is left as it is rather
    // than emptied.
    if (!CRynPattern(pattern).IsValid())
        return false;
    std::vector<uint8_t> voicing = chord->GetDataArray();
    bool keepVoicing = !voicing.empty();
    uint8_t bass = chord->GetByte(2);
    if (bass != kNoPitch) {
        // The sum is taken in 64 bits so that an extreme semitone count cannot overflow. A bass
        // leaving 9 to 87 is given up together with the voicing, while the chord still moves: 85
        // raised by 5 would be 90.
        const int64_t moved = int64_t(bass) + semitones;
        if (moved >= 9 && moved <= 87) {
            bass = uint8_t(moved);
        } else {
            bass = kNoPitch;
            keepVoicing = false;
        }
    }
    // A stored bass outside the chord (from a damaged file) is dropped too, with its voicing.
    if (bass != kNoPitch && !InClasses(bass, RynGetPatternPitchClasses(pattern))) {
        bass = kNoPitch;
        keepVoicing = false;
    }
    if (keepVoicing) {
        int lowest = 128;
        int highest = -1;
        for (uint8_t pitch : voicing)
            if (pitch < 128) {
                lowest = std::min<int>(lowest, pitch);
                highest = std::max<int>(highest, pitch);
            }
        // A voicing with a tone outside its chord (read from a damaged file) is not kept either.
        const uint16_t classes = RynGetPatternPitchClasses(pattern);
        const bool outside = std::any_of(voicing.begin(), voicing.end(), [&](uint8_t pitch) {
            // Adding 120, a multiple of 12, keeps the operand positive without changing the pitch
            // class. Pitch 2 lowered by 3 gives 119, which is class 11. Whether the pitch stays in
            // range is tested separately below.
            return pitch > kNoPitch ||
                   (pitch < kNoPitch && !InClasses(uint8_t((pitch + 120 + semitones % 12) % 120), classes));
        });
        // The voicing moves whole or not at all: a highest pitch of 120 raised by 8 would be 128.
        // highest stays -1 when the voicing holds no real pitch, and the range test is then
        // skipped.
        if (outside || (highest >= 0 && (int64_t(highest) + semitones > 127 || int64_t(lowest) + semitones < 0))) {
            keepVoicing = false;
        } else {
            for (uint8_t& pitch : voicing)
                if (pitch < 128)
                    pitch = uint8_t(pitch + semitones);
        }
    }
    // The order matters. SetPattern discards the voicing, SetBass checks against the pattern now
    // stored, and SetVoicing comes last so that neither can drop the pitches again. The event
    // pointer taken above must not be used from here on.
    SetPattern(pattern);
    SetBass(bass);
    if (keepVoicing) {
        CRynPitchArray kept;
        kept.SetBytes(voicing);
        SetVoicing(&kept);
    }
    return true;
}

bool CRynChordSegment::TransposeVoicingOnly(int32_t semitones) {
    CVrxTraceScope trace(kFileId, 26);
    // The pitches are moved in a copy, so a failure halfway leaves the stored chord untouched: 60,
    // 64, 127 raised by 1 changes nothing.
    std::vector<uint8_t> voicing = GetEvent(0)->GetDataArray();
    for (uint8_t& pitch : voicing) {
        if (pitch == kNoPitch)
            continue;
        const int64_t moved = int64_t(pitch) + semitones;
        // Emptying the chord would lose it: one that cannot move whole stays where it is.
        if (pitch > kNoPitch || moved < 0 || moved > 127)
            return false;
        pitch = uint8_t(moved);
    }
    CRynPitchArray moved;
    moved.SetBytes(voicing);
    SetVoicing(&moved);
    return true;
}

int CRynChordSegment::VoiceInto(CRynInverter& inverter, bool reset) const {
    CVrxTraceScope trace(kFileId, 16);
    if (reset)
        inverter.ClearVoicing();
    if (IsEmpty()) {
        if (GetFillMode() != kFillRepeat)
            inverter.ClearVoicing();
    } else if (GetFillMode() != kFillRepeat) {
        // A repeat cell reaches neither this call nor the clearing above, so without reset the
        // inverter keeps the voicing it already had. An empty event cell clears it.
        inverter.VoiceChord(GetEvent(0));
    }
    return inverter.GetVoicing().GetCount();
}

uint16_t CRynChordSegment::GetNamingRoot(uint16_t preference) const {
    CVrxTraceScope trace(kFileId, 17);
    const int patternRoot = int(RynGetPatternRoot(GetPattern()));
    const uint16_t root = GetRoot();
    // A spelling that names another chord tone cannot name the root.
    if (!IsNoNote(root) && PlainNote(root) == patternRoot)
        return root;
    return patternRoot == 0 ? 0 : SpellNote(patternRoot, preference);
}

std::string CRynChordSegment::GetLabelPrefix() const {
    CVrxTraceScope trace(kFileId, 18);
    // A chord with pattern 0 gets no prefix, because GetLabelSuffix puts the "=" before its
    // pitches.
    if (!IsEmpty() && GetPattern() != 0 && GetVoicing() != nullptr && GetBass() == kNoPitch)
        return "=";
    return std::string();
}

std::string CRynChordSegment::GetLabelName(const CRynFormulaSettings& formulas, uint16_t preference) const {
    CVrxTraceScope trace(kFileId, 19);
    const CRynPattern pattern(GetPattern());
    // A valid pattern whose mask the formula set does not know has no name, and GetLabelSuffix
    // then answers empty too.
    if (IsEmpty() || !pattern.IsValid() || formulas.FindById(pattern.GetMask()) == nullptr)
        return std::string();
    return formulas.FormatScaleName(pattern.GetValue(), GetNamingRoot(preference));
}

std::string CRynChordSegment::GetLabelSuffix(const CRynFormulaSettings& formulas, uint16_t preference,
                                             uint16_t optionA, uint32_t optionC) const {
    CVrxTraceScope trace(kFileId, 20);
    if (IsEmpty())
        return std::string();
    const CRynPattern pattern(GetPattern());
    const CRynFormula* type = pattern.IsValid() ? formulas.FindById(pattern.GetMask()) : nullptr;
    if (pattern.IsValid() && type == nullptr)
        return std::string();
    std::string text;
    // A voicing takes precedence over the bass, so the bass is written only when there is no
    // voicing. The bass also needs a known chord type to be spelled.
    if (const std::vector<uint8_t>* voicing = GetVoicing()) {
        CRynPitchArray pitches;
        pitches.SetBytes(*voicing);
        text = pitches.GetNoteText(type, GetNamingRoot(preference), preference, optionA, optionC != 0, true);
    } else if (GetBass() != kNoPitch && type != nullptr) {
        const uint32_t spelled = type->GetPitchSpelling(GetNamingRoot(preference), GetBass(), preference, optionA);
        text = FormatPitchCode(spelled, optionC != 0);
    }
    if (text.empty())
        return text;
    return (pattern.IsValid() ? "/" : "=") + text;
}

CRynSegment* CRynChordSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 21);
    return new CRynChordSegment;
}
