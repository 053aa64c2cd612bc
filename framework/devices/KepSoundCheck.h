#pragma once
#include <cstdint>

class AudioMixer;
class CKepMixerControl;

// Whether the user will hear the program: the playback volume and mute of the main output,
// the wave output and the synthesizer, and whether a MIDI output is open. Volumes are percent,
// 75 when a line could not be read.
struct KepSoundCheck {
    int32_t problem = 0;
    int32_t warning = 0;
    int32_t mainVolume = 75;
    int32_t mainMuted = 0;
    int32_t wavePresent = 0;
    int32_t waveVolume = 75;
    int32_t waveMuted = 0;
    int32_t synthPresent = 0;
    int32_t synthVolume = 75;
    int32_t synthMuted = 0;
    int32_t noMidiOutput = 0;
};

// The six controls, in this order: main volume, main mute, wave volume, wave mute, synthesizer
// volume, synthesizer mute. True when the two main controls opened.
bool KepOpenSoundControls(AudioMixer* mixer, CKepMixerControl* controls);
// hasMidiOut: whether the application has a MIDI output open.
void KepDiagnoseSound(KepSoundCheck& check, CKepMixerControl* controls, bool hasMidiOut);
// On the system's first mixer; false (the record untouched) when there is none.
bool KepCheckSound(KepSoundCheck& check, bool hasMidiOut);
