/*
 * Turns chord symbols into MIDI pitches. Setup takes the chord types and targets, VoiceChord
 * unpacks an event, and VoicePattern either uses explicit pitches or picks bass, tones and top for
 * BuildBetween and EvenOutSpacing to work out. The current voicing is both the result and the
 * starting point of the next chord, so the order of calls affects the outcome and ClearVoicing
 * breaks the link. The chord types are held by pointer and must outlive their use here.
 */
#include "music/theory/RynInverter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2109;

constexpr uint32_t kVoicingSettingsKind = 0x31050000;
constexpr uint32_t kChordKind = 0x31830001;
constexpr uint8_t kEmpty = 128;
constexpr int kMaxVoices = 128;

// Bit 15 stands for C and bit 4 for B: pitch 64 gives 64 % 12 = 4 and tests 0x0800. Pitches
// outside 0 to 127 fail, so searches may step past either end.
bool InSet(uint16_t tones, int pitch)
{
    CVrxTraceScope trace(kFileId, 13);
    return pitch >= 0 && pitch <= 127 && (tones & (0x8000u >> (pitch % 12))) != 0;
}

bool HasPitch(const CRynPitchArray& voicing)
{
    CVrxTraceScope trace(kFileId, 14);
    return voicing.GetLowest() != kEmpty;
}
} // namespace

// Null settings or another kind of event assert and keep the earlier numbers, but by then the
// types are replaced and the voicing is emptied.
void CRynInverter::Setup(const CRynFormulaSettings* types, const CKepEventKernel* settings)
{
    CVrxTraceScope trace(kFileId, 1);
    m_types = types;
    m_voicing.RemoveAll();
    if (settings == nullptr || settings->GetType() != kVoicingSettingsKind) {
        AssertFail(94);
        return;
    }
    m_voiceCount = int32_t(settings->GetDword(0));
    m_bassTarget = settings->GetByte(1);
    // Kept in 8 bits; unsigned so that any stored voice count wraps instead of overflowing.
    m_spanTarget = uint8_t((uint32_t(m_voiceCount) - 1u) * settings->GetByte(2));
    m_continuity = int32_t(settings->GetDword(3));
}

void CRynInverter::Copy(const CRynInverter& other)
{
    CVrxTraceScope trace(kFileId, 2);
    m_types = other.m_types;
    m_voiceCount = other.m_voiceCount;
    m_bassTarget = other.m_bassTarget;
    m_spanTarget = other.m_spanTarget;
    m_continuity = other.m_continuity;
    m_voicing.Copy(other.m_voicing);
}

int CRynInverter::GetVoiceCount() const
{
    CVrxTraceScope trace(kFileId, 3);
    return m_voiceCount;
}

const CRynPitchArray& CRynInverter::GetVoicing() const
{
    CVrxTraceScope trace(kFileId, 4);
    return m_voicing;
}

void CRynInverter::ClearVoicing()
{
    CVrxTraceScope trace(kFileId, 5);
    m_voicing.RemoveAll();
}

// A null chord empties the voicing, while missing types or an event of another kind leave the
// previous one standing.
void CRynInverter::VoiceChord(const CKepEventKernel* chord)
{
    CVrxTraceScope trace(kFileId, 6);
    if (chord == nullptr) {
        m_voicing.RemoveAll();
        return;
    }
    // Without chord types nothing can be voiced, whatever the event is.
    if (m_types == nullptr) {
        AssertFail(254);
        return;
    }
    if (chord->GetType() != kChordKind) {
        AssertFail(255);
        return;
    }
    VoicePattern(chord->GetDword(0), chord->GetByte(2), chord->GetData(), chord->GetDataSize());
}

// An unknown type leaves the previous voicing in place; a voice count below 1, or a root outside 1
// to 12, empties it.
void CRynInverter::VoicePattern(uint32_t pattern, uint8_t bass, const uint8_t* voicing, int voicingLength)
{
    CVrxTraceScope trace(kFileId, 7);
    if (m_types == nullptr) {
        AssertFail(254);
        return;
    }
    if (pattern == 0 && voicingLength <= 0) {
        AssertFail(256);
        return;
    }
    if (m_voiceCount < 1) {
        m_voicing.RemoveAll();
        return;
    }
    if (voicingLength > 0 && voicing != nullptr) {
        UseExplicitVoicing(pattern, bass, voicing, voicingLength);
        return;
    }
    const CRynFormula* formula = m_types->FindById(RynGetPatternMask(pattern));
    if (formula == nullptr) {
        AssertFail(270);
        return;
    }
    int root = int(RynGetPatternRoot(pattern));
    if (root < 1 || root > 12) {
        // A stored chord whose pattern names no root has no tones to place.
        AssertFail(256);
        m_voicing.RemoveAll();
        return;
    }
    int voices = m_voiceCount;

    // Targets: from the settings alone, or drawn toward the previous chord by the continuity.
    int bassTarget = m_bassTarget;
    int spanTarget = m_spanTarget;
    if (HasPitch(m_voicing)) {
        int lo = m_voicing.GetLowest();
        int hi = m_voicing.GetHighest();
        // 64-bit, so that a continuity outside 0-100 read from a file cannot overflow.
        int64_t c = m_continuity;
        // With continuity 60, a bass target of 48 and a previous lowest pitch of 60 give (60 * 60
        // + 48 * 40) / 100 = 55. The span is blended the same way.
        bassTarget = uint8_t((lo * c + m_bassTarget * (100 - c)) / 100);
        spanTarget = uint8_t((m_spanTarget * (100 - c) + (hi - lo) * c) / 100);
    }

    // Chord tones: the bass note, required degrees from the root up, then the others from the top down.
    uint16_t tones = 0;
    // Counts distinct pitch classes, not voices. If they run short of the voice count,
    // BuildBetween doubles them in other octaves.
    int count = 0;
    int bassPitch = bass < 128 ? bass : kEmpty;
    if (bassPitch != kEmpty) {
        tones = uint16_t(0x8000u >> (bassPitch % 12));
        count = 1;
    }
    auto addDegree = [&](int index) {
        int semitones = RynGetDegreeChromatic(index, true) - 1;
        uint16_t bit = uint16_t(0x8000u >> ((root - 1 + semitones) % 12));
        if ((tones & bit) == 0) {
            tones |= bit;
            ++count;
        }
    };
    for (int index = 0; index < 18 && count < voices; ++index)
        if (formula->GetDegreeState(index) == 2)
            addDegree(index);
    for (int index = 17; index >= 0 && count < voices; --index)
        if (formula->GetDegreeState(index) == 1)
            addDegree(index);

    if (bassPitch == kEmpty) {
        // Searches outward for the chord tone nearest the target, the upper one winning a tie:
        // target 50 with C, E and G takes 52, not 48. Six steps each way reach all twelve pitch
        // classes.
        for (int k = 0; k <= 6 && bassPitch == kEmpty; ++k) {
            if (InSet(tones, bassTarget + k))
                bassPitch = bassTarget + k;
            else if (InSet(tones, bassTarget - k))
                bassPitch = bassTarget - k;
        }
        if (bassPitch == kEmpty) {
            AssertFail(348);
            m_voicing.RemoveAll();
            return;
        }
    }
    // Keeps the bass within 9 to 87 by moving to the nearest chord tone inside, which need not be
    // the same note.
    if (bassPitch < 9) {
        for (int p = 9; p <= 127; ++p)
            if (InSet(tones, p)) {
                bassPitch = p;
                break;
            }
    } else if (bassPitch > 87) {
        for (int p = 87; p >= 0; --p)
            if (InSet(tones, p)) {
                bassPitch = p;
                break;
            }
    }

    // Finds the top of the closest stacking: from bass 48 with C, E, G and four voices, 48 52 55
    // 60 gives 60.
    int closeTop = bassPitch;
    for (int p = bassPitch, found = 0; p <= 127; ++p) {
        if (InSet(tones, p)) {
            closeTop = p;
            if (++found == voices)
                break;
        }
    }
    int wide = spanTarget < 127 - bassPitch ? spanTarget : 127 - bassPitch;
    int top = -1;
    // Looks for a chord tone near bass plus span, upper first: bass 48 and span 15 aim at 63,
    // which is not in C, E, G, and settle on 64.
    for (int k = 0; k <= 6 && top < 0; ++k) {
        int up = bassPitch + wide + k;
        int down = bassPitch + wide - k;
        if (up <= 127 && InSet(tones, up))
            top = up;
        else if (down <= 127 && InSet(tones, down))
            top = down;
    }
    if (top < 0) {
        AssertFail(387);
        top = closeTop;
    }
    // The order matters: the top first rises far enough to hold the voices, then the limits of 45
    // and 4 semitones above the bass prevail. It is a bound for BuildBetween and need not be a
    // chord tone.
    if (top < closeTop)
        top = closeTop;
    if (top > bassPitch + 45)
        top = bassPitch + 45;
    if (top < bassPitch + 4)
        top = bassPitch + 4;

    BuildBetween(tones, bassPitch, top);
    EvenOutSpacing();
}

// Takes the chord tones from bass to top, going on past top while voices are lacking, then thins
// them out. The caller ensures a voice count of at least 1.
void CRynInverter::BuildBetween(uint16_t tones, int bass, int top)
{
    CVrxTraceScope trace(kFileId, 8);
    m_voicing.RemoveAll();
    int perNote[13] = {};
    for (int p = bass; p <= 127; ++p) {
        if (p > top && m_voicing.GetCount() >= m_voiceCount)
            break;
        if (InSet(tones, p)) {
            m_voicing.Add(uint8_t(p));
            ++perNote[p % 12];
        }
    }
    // Too many pitches: drop doubled inner notes where the gap they leave is smallest.
    while (m_voicing.GetCount() > m_voiceCount) {
        int count = m_voicing.GetCount();
        int best = -1;
        int bestGap = 0;
        // The outer pitches are passed over, and a pitch class must sound twice to lose a note
        // here. From 48 52 55 60 64 for four voices, 52 would leave a gap of 7 and 60 one of 9, so
        // 52 goes.
        for (int i = 1; count > 2 && i < count - 1; ++i) {
            if (perNote[m_voicing.GetAt(i) % 12] < 2)
                continue;
            int gap = m_voicing.GetAt(i + 1) - m_voicing.GetAt(i - 1);
            if (best < 0 || gap < bestGap) {
                best = i;
                bestGap = gap;
            }
        }
        if (best < 0)
            best = count - 1;
        --perNote[m_voicing.GetAt(best) % 12];
        m_voicing.RemoveAt(best);
    }
}

void CRynInverter::EvenOutSpacing()
{
    CVrxTraceScope trace(kFileId, 9);
    int n = m_voicing.GetCount();
    if (n < 3)
        return;
    int lo = m_voicing.GetLowest();
    int hi = m_voicing.GetHighest();
    // Wide inner gaps close by exchanging octaves; never onto a pitch already sounding.
    for (int i = 1; i <= n - 3; ++i) {
        int lower = m_voicing.GetAt(i);
        int upper = m_voicing.GetAt(i + 1);
        if (upper - lower <= 12)
            continue;
        // Both pitches stay inside the old gap and keep their pitch classes: 50 and 69 become 62
        // and 57, so a gap of 19 shrinks to 5.
        int raised = lower + 12;
        int dropped = upper - 12;
        if (raised == dropped || m_voicing.Find(uint8_t(raised)) >= 0 || m_voicing.Find(uint8_t(dropped)) >= 0)
            continue;
        // The higher index goes first, so that i still points at the lower pitch.
        m_voicing.RemoveAt(i + 1);
        m_voicing.RemoveAt(i);
        m_voicing.InsertSorted(uint8_t(raised));
        m_voicing.InsertSorted(uint8_t(dropped));
    }
    // Single octave moves of inner pitches while they make the spacing more even.
    bool improved = true;
    // Ends because an accepted move strictly lowers the deviation. The scan restarts after a move,
    // as the indices may have shifted.
    while (improved) {
        improved = false;
        int deviation = m_voicing.GetSpacingDeviation();
        for (int i = 1; i < m_voicing.GetCount() - 1 && !improved; ++i) {
            int pitch = m_voicing.GetAt(i);
            for (int move : { -12, 12 }) {
                int moved = pitch + move;
                // Moves stay strictly between the lowest and highest pitch, so the bass and the
                // span are kept.
                if ((move < 0 && moved <= lo) || (move > 0 && moved >= hi) || m_voicing.Find(uint8_t(moved)) >= 0)
                    continue;
                CRynPitchArray candidate;
                candidate.Copy(m_voicing);
                candidate.RemoveAt(i);
                candidate.InsertSorted(uint8_t(moved));
                if (candidate.GetSpacingDeviation() < deviation) {
                    m_voicing.Copy(candidate);
                    improved = true;
                    break;
                }
            }
        }
    }
}

// Pitches foreign to the pattern raise an assertion but are still used, in the order given and up
// to the voice count.
void CRynInverter::UseExplicitVoicing(uint32_t pattern, uint8_t bass, const uint8_t* voicing, int voicingLength)
{
    CVrxTraceScope trace(kFileId, 10);
    uint16_t notes = RynGetPatternPitchClasses(pattern);
    if (notes != 0) {
        for (int i = 0; i < voicingLength; ++i)
            if (voicing[i] < kEmpty && !InSet(notes, voicing[i])) {
                AssertFail(454);
                break;
            }
    }
    m_voicing.RemoveAll();
    for (int i = 0; i < voicingLength && i < m_voiceCount; ++i)
        m_voicing.Add(voicing[i] <= kEmpty ? voicing[i] : kEmpty);
    bool fill = notes != 0 && bass < kEmpty;
    // A voicing has at most one voice per MIDI pitch, however large a stored voice count is.
    int voices = m_voiceCount < kMaxVoices ? m_voiceCount : kMaxVoices;
    // Missing voices climb the chord tones above the last one: 48 52 with C, E and G continue with
    // 55 and 60. Without a bass or pitch classes they stay empty.
    while (m_voicing.GetCount() < voices) {
        int last = m_voicing.GetLast();
        int next = kEmpty;
        if (fill && last < kEmpty) {
            for (int p = last + 1; p <= 127; ++p)
                if (InSet(notes, p)) {
                    next = p;
                    break;
                }
        }
        m_voicing.Add(uint8_t(next));
    }
}

std::string CRynInverter::GetVoicingText(uint32_t pattern, uint16_t rootCode, uint16_t preference, int mode,
    bool octaveBase) const
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynFormula* formula = m_types ? m_types->FindById(RynGetPatternMask(pattern)) : nullptr;
    if (m_voicing.IsEmpty() || formula == nullptr)
        return std::string();
    // A zero low byte means no root was given, so the pattern's own root is spelled instead.
    if ((rootCode & 0xFF) == 0)
        rootCode = SpellNote(int(RynGetPatternRoot(pattern)), preference);
    return m_voicing.GetNoteText(formula, rootCode, preference, mode, octaveBase, true);
}

std::string CRynInverter::GetBassText(uint32_t pattern, uint16_t rootCode, uint16_t preference, int mode,
    bool octaveBase) const
{
    CVrxTraceScope trace(kFileId, 12);
    const CRynFormula* formula = m_types ? m_types->FindById(RynGetPatternMask(pattern)) : nullptr;
    if (m_voicing.IsEmpty() || !m_voicing.IsAscending() || m_voicing.CountEmpty() > 0 || formula == nullptr)
        return std::string();
    if ((rootCode & 0xFF) == 0)
        rootCode = SpellNote(int(RynGetPatternRoot(pattern)), preference);
    int pitch = m_voicing.GetLowest();
    uint16_t code = formula->SpellDegreeNote(rootCode, PitchToNote(pitch), preference, mode);
    int carry = 0;
    ApplyAccidentals(code, &carry);
    // The octave follows the written note: pitch 60 spelled as B sharp, with a carry of 1, gives
    // 60 / 12 - 1 = 4, or 3 with octaveBase.
    return GetNoteName(code) + std::to_string(pitch / 12 - carry - (octaveBase ? 1 : 0));
}
