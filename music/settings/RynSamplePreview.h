#pragma once
#include <cstdint>
#include <vector>

class CKepEventState;
class CRynSoundSettings;

// What the sound settings write a preview of one of their elements with: the notes of a
// chord or scale and a metronome click. The sample compiler is the one writer.
class CRynSamplePreview {
public:
    virtual ~CRynSamplePreview() = default;
    virtual void CompileChordNotes(const std::vector<int>& pitches, int32_t length, int32_t spacing, int voice,
                                   int reverb, int level, bool upAndBack) = 0;
    virtual void CompileScaleNotes(const std::vector<int>& pitches, int32_t length, int32_t spacing, int voice,
                                   int reverb, int level) = 0;
    virtual void CompileMetronome(const CKepEventState* state, const CRynSoundSettings& sound, bool subaccent) = 0;
};
