/*
 * Fills one music track with a short sample: a chord, scale, single note, drum figure or metronome
 * clicks. Most Compile methods follow the same path: Begin empties the track, AddNotes or AddClick
 * writes the notes, and Finish or FinishWith puts the starting controller state at tick 0. The
 * sound settings supply lengths, spacings, levels and voices to the variants that do not receive
 * them as numbers. The methods share the target track, so each sample replaces the one before it.
 */
#include "music/compiler/RynSampleCompiler.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteArithmetic.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynTrackWriter.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2320;
}  // namespace

namespace {

constexpr uint16_t kChord = 101;
constexpr uint16_t kStrum = 102;
constexpr uint16_t kArpeggio = 103;
constexpr uint16_t kScale = 104;
constexpr uint16_t kClick = 105;
constexpr uint16_t kAccent = 106;
constexpr uint16_t kSubaccent = 107;

// The member pointer chooses which byte of the element to read. A missing element asserts and
// reads as 0.
uint8_t Field(const CRynSoundSettings& sound, uint16_t id, uint8_t CRynSoundElement::*field)
{
    CVrxTraceScope trace(kFileId, 1);
    const CRynSoundElement* element = sound.GetElement(id);
    if (element == nullptr) {
        AssertFail(1180);
        return 0;
    }
    return element->*field;
}

// Only strums and arpeggios spread their notes over time; with a spacing of 0 the notes of other
// arrangements start together.
int32_t SpacingFor(const CRynSoundSettings& sound, int element)
{
    CVrxTraceScope trace(kFileId, 2);
    return element == kStrum || element == kArpeggio ? sound.GetElementSpacing(uint16_t(element)) : 0;
}

} // namespace

// The track is borrowed: the destructor does not delete it, so it must outlive this object.
CRynSampleCompiler::CRynSampleCompiler(CRynMusicTrack* target)
    : m_target(target)
{
    CVrxTraceScope trace(kFileId, 3);
    if (m_target == nullptr)
        AssertFail(50);
}

CRynSampleCompiler::~CRynSampleCompiler() = default;

void CRynSampleCompiler::Begin()
{
    CVrxTraceScope trace(kFileId, 4);
    m_target->Clear(false);
}

void CRynSampleCompiler::Finish(const CKepEventState* state)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepEventState initial(false);
    RynSetDefaultControllerState(initial);
    if (state != nullptr)
        initial.Append(*state);
    m_target->InsertState(0, &initial);
}

void CRynSampleCompiler::FinishWith(int voice, int reverb)
{
    CVrxTraceScope trace(kFileId, 6);
    CKepEventState initial(false);
    RynSetDefaultControllerState(initial);
    CKepEventKernel e;
    e.SetType(RYN_MUSIC_VOICE);
    e.SetLong(0, voice);
    initial.SetEvent(&e);
    e.SetType(RYN_MUSIC_REVERB);
    e.SetLong(0, reverb);
    initial.SetEvent(&e);
    m_target->InsertState(0, &initial);
}

// Walks the list one step at a time, where a step is one pitch, or two sounding together with
// pairs. An odd count with pairs asserts and writes nothing; an empty list also writes nothing.
void CRynSampleCompiler::AddNotes(int32_t start, const std::vector<int>& pitches, int32_t lastLength,
                                  int32_t spacing, int velocity, bool held, bool pairs)
{
    CVrxTraceScope trace(kFileId, 7);
    if (pairs && pitches.size() % 2 != 0) {
        AssertFail(521);
        return;
    }
    const int per = pairs ? 2 : 1;
    const int steps = int(pitches.size()) / per;
    CRynTrackWriter out(*m_target);
    for (int i = 0; i < steps; ++i) {
        const int32_t t = start + i * spacing;
        int32_t end = 0;
        // With start 0, three pitches, spacing 50 and last length 1000, held notes start at 0, 50
        // and 100 and all end at 1100. Otherwise each note ends where the next starts, giving
        // lengths 50, 50 and 1000.
        if (held)
            end = start + spacing * (steps - 1) + lastLength;
        else
            end = i == steps - 1 ? t + lastLength : t + spacing;
        for (int k = 0; k < per; ++k) {
            const int pitch = pitches[size_t(i * per + k)];
            // An empty slot writes no note but still uses up its step, so the later pitches keep
            // their times.
            if (pitch != 128)
                out.Note(t, uint8_t(pitch), uint8_t(velocity), end - t);
        }
    }
}

void CRynSampleCompiler::CompileChord(const CKepEventState* state, const std::vector<int>& pitches,
                                      const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 8);
    Begin();
    std::vector<int> arranged;
    // The arranging call answers which sound element the style plays as, and that element decides
    // the spacing; the length comes from the chord element in each case.
    const int element = RynArrangeChordPitches(arranged, sound.chordStyle, pitches);
    AddNotes(0, arranged, sound.GetElementLength(kChord), SpacingFor(sound, element), 100, true, false);
    Finish(state);
}

void CRynSampleCompiler::CompilePatternChord(const CKepEventState* state, const CRynPattern& pattern, int octave,
                                             const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 9);
    if (octave == 128)
        octave = Field(sound, kChord, &CRynSoundElement::octave);
    CRynPitchArray spelled;
    pattern.Spell(spelled, MakePitch(1, octave), false);
    std::vector<int> pitches;
    for (int i = 0; i < spelled.GetCount(); ++i)
        pitches.push_back(spelled.GetAt(i));
    CompileChord(state, pitches, sound);
}

void CRynSampleCompiler::CompileChordSample(const std::vector<int>& pitches, const CRynSoundSettings& sound,
                                            int voice, int chordStyle)
{
    CVrxTraceScope trace(kFileId, 10);
    Begin();
    std::vector<int> arranged;
    const int element = RynArrangeChordPitches(arranged, chordStyle, pitches);
    // The velocity is the chord element's level, where CompileChord uses a fixed 100.
    AddNotes(0, arranged, sound.GetElementLength(kChord), SpacingFor(sound, element),
             Field(sound, kChord, &CRynSoundElement::level), true, false);
    FinishWith(voice == 128 ? Field(sound, kChord, &CRynSoundElement::voice) : voice,
               PercentToVelocity(sound.globalReverb));
}

void CRynSampleCompiler::CompileChordNotes(const std::vector<int>& pitches, int32_t length, int32_t spacing,
                                           int voice, int reverb, int level, bool upAndBack)
{
    CVrxTraceScope trace(kFileId, 11);
    Begin();
    std::vector<int> list = pitches;
    // Starting one before the last pitch keeps the top from sounding twice: 60, 64, 67 becomes 60,
    // 64, 67, 64, 60. The size test matters for an empty list, where rbegin() + 1 would step past
    // the end.
    if (upAndBack && pitches.size() > 1)
        list.insert(list.end(), pitches.rbegin() + 1, pitches.rend());
    AddNotes(0, list, length, spacing, level, true, false);
    FinishWith(voice, reverb);
}

void CRynSampleCompiler::CompileScale(const CKepEventState* state, const std::vector<int>& pitches,
                                      const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 12);
    Begin();
    // Not held, so each scale note stops as the next one starts.
    AddNotes(0, pitches, sound.GetElementLength(kScale), sound.GetElementSpacing(kScale), 100, false, false);
    Finish(state);
}

void CRynSampleCompiler::CompileScaleSample(const std::vector<int>& pitches, const CRynSoundSettings& sound,
                                            int voice)
{
    CVrxTraceScope trace(kFileId, 13);
    Begin();
    AddNotes(0, pitches, sound.GetElementLength(kScale), sound.GetElementSpacing(kScale),
             Field(sound, kScale, &CRynSoundElement::level), false, false);
    FinishWith(voice == 128 ? Field(sound, kScale, &CRynSoundElement::voice) : voice,
               PercentToVelocity(sound.globalReverb));
}

void CRynSampleCompiler::CompileScaleNotes(const std::vector<int>& pitches, int32_t length, int32_t spacing,
                                           int voice, int reverb, int level)
{
    CVrxTraceScope trace(kFileId, 14);
    Begin();
    AddNotes(0, pitches, length, spacing, level, false, false);
    FinishWith(voice, reverb);
}

void CRynSampleCompiler::CompileBlock(const CKepEventState* state, const std::vector<int>& pitches, int32_t length,
                                      int velocity)
{
    CVrxTraceScope trace(kFileId, 15);
    Begin();
    AddNotes(0, pitches, length, 0, velocity, false, false);
    Finish(state);
}

void CRynSampleCompiler::CompileNote(const CKepEventState* state, int pitch, int32_t length, int velocity)
{
    CVrxTraceScope trace(kFileId, 16);
    // With a single pitch the first step is also the last, so the note gets the full length.
    CompileBlock(state, {pitch}, length, velocity);
}

void CRynSampleCompiler::CompileDrumBeat(const CKepEventState* state)
{
    CVrxTraceScope trace(kFileId, 17);
    Begin();
    // Three layers share the first 2000 ticks: pitch 35 at 0, 500, 1000 and 1500, pitch 38 at 500
    // and 1500, and pitch 42 every 250. The length of 100 applies to the last note of each layer;
    // earlier ones last until the next.
    AddNotes(0, std::vector<int>(4, 35), 100, 500, 100, false, false);
    AddNotes(500, std::vector<int>(2, 38), 100, 1000, 100, false, false);
    AddNotes(0, std::vector<int>(8, 42), 100, 250, 100, false, false);
    Finish(state);
}

void CRynSampleCompiler::CompileSnare()
{
    CVrxTraceScope trace(kFileId, 18);
    Begin();
    AddNotes(0, {38}, 100, 0, 127, false, false);
    Finish(nullptr);
}

void CRynSampleCompiler::AddClick(int32_t tick, uint32_t click, int32_t length)
{
    CVrxTraceScope trace(kFileId, 19);
    CRynTrackWriter out(*m_target);
    out.Note(tick, uint8_t(click >> 8), uint8_t(click & 0xFF), length);
}

void CRynSampleCompiler::CompileMetronome(const CKepEventState* state, const CRynSoundSettings& sound,
                                          bool subaccent)
{
    CVrxTraceScope trace(kFileId, 20);
    Begin();
    for (int i = 0; i < 6; ++i) {
        uint16_t element = kClick;
        if (i == 0)
            element = kAccent;
        else if (i == 3 && subaccent)
            element = kSubaccent;
        // Six clicks 300 ticks apart run from 0 to 1500; the subaccent, when asked for, falls on
        // the fourth, at 900.
        AddClick(i * 300, sound.GetElementClick(element), 50);
    }
    Finish(state);
}

void CRynSampleCompiler::CompileMetronomeBar(uint16_t meter, uint16_t accents, int32_t ticksPerQuarter,
                                             int32_t positionInterval, bool silent, int clickPattern,
                                             bool useAccents, const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 21);
    Begin();
    m_target->SetInitialState(nullptr);
    const int numerator = meter >> 8;
    const int denominator = meter & 0xFF;
    if (numerator == 0 || denominator == 0)
        return;
    // For 6/8, meter 0x0608, at 480 ticks per quarter a beat is 480 * 4 / 8 = 240 ticks and a
    // click lasts 40.
    const int32_t beat = MulDiv(ticksPerQuarter, 4, denominator);
    const int32_t clickLength = beat / 6;
    CRynTrackWriter out(*m_target);
    for (int i = 0; i < numerator; ++i) {
        const int32_t start = i * beat;
        // Positions are written before the click tests, so silent beats still carry them; the grid
        // starts afresh on each beat.
        if (positionInterval > 0) {
            for (int32_t p = 0; p < beat; p += positionInterval)
                out.Position(start + p, 0, 0, uint16_t(start + p));
        }
        // Patterns 1 and 2 click on beats 0, 2, 4 and 1, 3, 5, counted from 0, pattern 3 on every
        // third beat from 0, and any other value on all beats.
        bool clicks = true;
        if (clickPattern == 1)
            clicks = i % 2 == 0;
        else if (clickPattern == 2)
            clicks = i % 2 == 1;
        else if (clickPattern == 3)
            clicks = i % 3 == 0;
        if (!clicks || silent)
            continue;
        uint16_t element = kClick;
        // The mask has 16 bits, so beats past the sixteenth get the plain click. In 6/8 a mask of
        // 0x9000 marks beats 0 and 3: the first takes the accent, the other the subaccent.
        if (useAccents && i < 16 && (accents & (1u << (15 - i))) != 0)
            element = i == 0 ? kAccent : kSubaccent;
        out.Note(start, uint8_t(sound.GetElementClick(element) >> 8), uint8_t(sound.GetElementClick(element) & 0xFF),
                 clickLength);
    }
}
