#pragma once
#include "framework/foundation/KepEventState.h"
#include "music/tracks/RynControlArray.h"

class CRynSoundSettings;

// How the metronome and count-in sound: the set-up events the metronome channel starts
// from and the three click values, taken from the sound settings.
struct RynMetronomeSetup {
    CKepEventState state {false};
    RynMetronomeClicks clicks;
};

// Default controller state, full channel volume and expression, the voice of the
// metronome sound and the global reverb.
void RynPrepareMetronomeState(CKepEventState& state, const CRynSoundSettings& sound);
void RynPrepareMetronome(RynMetronomeSetup& setup, const CRynSoundSettings& sound);
