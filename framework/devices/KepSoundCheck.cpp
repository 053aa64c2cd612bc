/*
 * Reads the playback levels and mutes through six mixer controls and sums them up as a problem, a
 * warning or neither. KepCheckSound opens the mixer and runs the other two steps in order: opening
 * the controls, then diagnosing.
 */
#include "framework/devices/KepSoundCheck.h"

#include "common/VrxTraceScope.h"
#include "framework/devices/KepMixerControl.h"
#include "platform/core/MulDiv.h"

namespace {

constexpr uint16_t kFileId = 1172;

// Leaves a value as it was when its control is closed or cannot be read, so the record's defaults
// survive. The first channel stands for the line: 65535 becomes 100 percent.
void ReadLine(CKepMixerControl& volume, CKepMixerControl& mute, int32_t& percent, int32_t& muted)
{
    CVrxTraceScope trace(kFileId, 4);
    if (volume.IsOpen() && volume.Read())
        percent = MulDiv(volume.GetValue(0), 100, 0xFFFF);
    if (mute.IsOpen() && mute.Read())
        muted = mute.GetValue(0);
}

} // namespace

bool KepOpenSoundControls(AudioMixer* mixer, CKepMixerControl* controls)
{
    CVrxTraceScope trace(kFileId, 1);
    const bool mainVolume =
        controls[0].Open(mixer, kMixerDestSpeakers, CKepMixerControl::kDestinationItself, kMixerCtlVolume);
    const bool mainMute = controls[1].Open(mixer, kMixerDestSpeakers, CKepMixerControl::kDestinationItself, kMixerCtlMute);
    // The results for wave and synthesizer are ignored, as a mixer may lack these lines;
    // KepDiagnoseSound tests them with IsOpen.
    controls[2].Open(mixer, kMixerDestSpeakers, kMixerSrcWaveOut, kMixerCtlVolume);
    controls[3].Open(mixer, kMixerDestSpeakers, kMixerSrcWaveOut, kMixerCtlMute);
    controls[4].Open(mixer, kMixerDestSpeakers, kMixerSrcSynthesizer, kMixerCtlVolume);
    controls[5].Open(mixer, kMixerDestSpeakers, kMixerSrcSynthesizer, kMixerCtlMute);
    return mainVolume && mainMute;
}

void KepDiagnoseSound(KepSoundCheck& check, CKepMixerControl* controls, bool hasMidiOut)
{
    CVrxTraceScope trace(kFileId, 2);
    check = KepSoundCheck{};
    ReadLine(controls[0], controls[1], check.mainVolume, check.mainMuted);
    if (controls[2].IsOpen() && controls[3].IsOpen()) {
        check.wavePresent = 1;
        ReadLine(controls[2], controls[3], check.waveVolume, check.waveMuted);
    }
    if (controls[4].IsOpen() && controls[5].IsOpen()) {
        check.synthPresent = 1;
        ReadLine(controls[4], controls[5], check.synthVolume, check.synthMuted);
    }
    check.noMidiOutput = hasMidiOut ? 0 : 1;
    const bool anyMuted = check.mainMuted || check.waveMuted || check.synthMuted;
    // A missing line keeps its default of 75 and so passes these limits. Main 60, wave 30,
    // synthesizer 75 gives a warning; with main 40 instead, neither half of loudEnough holds and
    // it is a problem.
    const bool allAudible = check.mainVolume > 20 && check.waveVolume > 20 && check.synthVolume > 20;
    const bool loudEnough = check.mainVolume > 45 || (check.waveVolume > 45 && check.synthVolume > 45);
    if (!anyMuted && !check.noMidiOutput && allAudible && loudEnough)
        check.warning = check.mainVolume <= 45 || check.waveVolume <= 45 || check.synthVolume <= 45 ? 1 : 0;
    else
        check.problem = 1;
}

bool KepCheckSound(KepSoundCheck& check, bool hasMidiOut)
{
    CVrxTraceScope trace(kFileId, 3);
    auto mixer = AudioMixer::Open(0);
    if (!mixer)
        return false;
    // Declared after the mixer and so destroyed before it, since the controls keep a plain pointer
    // to it.
    CKepMixerControl controls[6];
    if (!KepOpenSoundControls(mixer.get(), controls))
        return false;
    KepDiagnoseSound(check, controls, hasMidiOut);
    return true;
}
