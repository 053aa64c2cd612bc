#pragma once
#include <cstdint>
#include <functional>

class CRynPattern;

// What auditioning a chord or scale type asks of the program around it; tests replace it.
struct RynAuditionHooks {
    // The sound settings' switch for interactive sounds.
    std::function<bool()> soundAction;
    // Whether an output device is open; with report the user is told when none is.
    std::function<bool(bool report)> hasOutput;
    // The root pitch class (1-12) that previews start from.
    std::function<int()> root;
    // Plays the pattern: in the workspace as a chord or scale sample, in a song with the
    // part's voice at the preview octave (128: the chord sound's octave).
    std::function<void(const CRynPattern& pattern, bool scale, bool song, uint16_t partId, uint8_t octave)> play;
};
const RynAuditionHooks& RynGetAuditionHooks();
// Empty members keep the program's own answers.
void RynSetAuditionHooks(RynAuditionHooks hooks);

// Auditions degrees of a chord or scale type the way the type pages and the type editor do.
struct RynFormulaAudition {
    bool chord = true;
    bool song = false;
    uint16_t partId = 0;
    uint8_t octave = 128;
    bool pending = false;

    // Plays the mask from the root when interactive sounds are on (or forced). A device change
    // not yet applied is refused with a message; without an output nothing sounds.
    void Play(uint32_t mask, bool forced) const;
};
