#pragma once
#include "music/settings/RynSamplePreview.h"

#include <cstdint>
#include <vector>

class CKepEventState;
class CRynMusicTrack;
class CRynPattern;
class CRynSoundSettings;

// Writes short previews (a chord, a scale, a drum beat, a note, metronome clicks) into a
// music track, from tick 0 of an emptied track. Previews play at 1000 ticks per quarter
// and 60 beats per minute, so a tick lasts a millisecond. Pitch 128 is an empty slot.
class CRynSampleCompiler : public CRynSamplePreview {
public:
    explicit CRynSampleCompiler(CRynMusicTrack* target);
    ~CRynSampleCompiler() override;
    CRynSampleCompiler(const CRynSampleCompiler&) = delete;
    CRynSampleCompiler& operator=(const CRynSampleCompiler&) = delete;

    void CompileChord(const CKepEventState* state, const std::vector<int>& pitches, const CRynSoundSettings& sound);
    // Octave 128 takes the chord sound's octave.
    void CompilePatternChord(const CKepEventState* state, const CRynPattern& pattern, int octave,
                             const CRynSoundSettings& sound);
    // Voice 128 takes the chord sound's voice.
    void CompileChordSample(const std::vector<int>& pitches, const CRynSoundSettings& sound, int voice,
                            int chordStyle);
    void CompileChordNotes(const std::vector<int>& pitches, int32_t length, int32_t spacing, int voice, int reverb,
                           int level, bool upAndBack) override;
    void CompileScale(const CKepEventState* state, const std::vector<int>& pitches, const CRynSoundSettings& sound);
    void CompileScaleSample(const std::vector<int>& pitches, const CRynSoundSettings& sound, int voice);
    void CompileScaleNotes(const std::vector<int>& pitches, int32_t length, int32_t spacing, int voice, int reverb,
                           int level) override;
    void CompileBlock(const CKepEventState* state, const std::vector<int>& pitches, int32_t length, int velocity);
    void CompileNote(const CKepEventState* state, int pitch, int32_t length, int velocity);
    void CompileDrumBeat(const CKepEventState* state);
    void CompileSnare();
    void CompileMetronome(const CKepEventState* state, const CRynSoundSettings& sound, bool subaccent) override;
    // The meter is numerator << 8 | denominator; bit 15 of the accent mask is the first beat.
    void CompileMetronomeBar(uint16_t meter, uint16_t accents, int32_t ticksPerQuarter, int32_t positionInterval,
                             bool silent, int clickPattern, bool useAccents, const CRynSoundSettings& sound);

    // Steps of pitches from start, spacing apart, the last lasting lastLength; held notes
    // all end together. With pairs the list holds two pitches per step.
    void AddNotes(int32_t start, const std::vector<int>& pitches, int32_t lastLength, int32_t spacing, int velocity,
                  bool held, bool pairs);

private:
    void Begin();
    // Default controller state, then the given state's events over it.
    void Finish(const CKepEventState* state);
    void FinishWith(int voice, int reverb);
    void AddClick(int32_t tick, uint32_t click, int32_t length);

    CRynMusicTrack* m_target;
};
