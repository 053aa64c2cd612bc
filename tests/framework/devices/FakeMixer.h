/*
 * Plays an audio mixer from memory. The constructor builds the line descriptions that Destinations
 * hands out, while Read and Write work on a separate map of values and accept any id, listed or
 * not. Tests can preset or inspect that map directly.
 */
#pragma once
#include "platform/audio/AudioMixer.h"

#include <map>

// A mixer with the speakers line (wave and synthesizer sources) and a recording line with a
// selector of three inputs; values live in a map by control id.
class FakeMixer : public AudioMixer {
public:
    enum : uint32_t { MainVolume = 1, MainMute, WaveVolume, WaveMute, SynthVolume, SynthMute, InVolume, InMute, InMux,
                      MicVolume, LineVolume, CdVolume };

    explicit FakeMixer(bool withSources = true, bool namedItems = true)
    {
        AudioMixerLine speakers{kMixerDestSpeakers, "Master", 2, {Control(MainVolume, kMixerCtlVolume), Control(MainMute, kMixerCtlMute, true)}, {}};
        if (withSources) {
            speakers.sources.push_back({kMixerSrcWaveOut, "PCM", 2, {Control(WaveVolume, kMixerCtlVolume), Control(WaveMute, kMixerCtlMute, true)}, {}});
            speakers.sources.push_back({kMixerSrcSynthesizer, "Synth", 2, {Control(SynthVolume, kMixerCtlVolume), Control(SynthMute, kMixerCtlMute, true)}, {}});
        }
        AudioMixerControl mux = Control(InMux, kMixerCtlMux, true);
        mux.items = 3;
        // Control marks everything but a mute as Unsigned, so the selector's units are corrected
        // here.
        mux.units = AudioMixerControl::Boolean;
        // Without names the selector still has its three items.
        if (namedItems)
            mux.itemNames = {"Mic", "Line", "CD"};
        // InMute is the one mute that is not uniform.
        AudioMixerLine waveIn{kMixerDestWaveIn, "Capture", 2, {Control(InVolume, kMixerCtlVolume), Control(InMute, kMixerCtlMute), mux}, {}};
        // The sources have the same names and order as the selector's items.
        waveIn.sources.push_back({0, "Mic", 1, {Control(MicVolume, kMixerCtlVolume)}, {}});
        waveIn.sources.push_back({0, "Line", 2, {Control(LineVolume, kMixerCtlVolume)}, {}});
        waveIn.sources.push_back({0, "CD", 2, {Control(CdVolume, kMixerCtlVolume)}, {}});
        m_lines = {speakers, waveIn};
    }

    std::vector<AudioMixerLine> Destinations() const override { return m_lines; }
    // Gives the control units the mixer control cannot read or write.
    void SetCustomUnits(uint32_t id)
    {
        // Searches the controls of the destination lines themselves; the id of a source's control,
        // such as WaveVolume, changes nothing.
        for (AudioMixerLine& line : m_lines)
            for (AudioMixerControl& control : line.controls)
                if (control.id == id)
                    control.units = AudioMixerControl::Custom;
    }
    bool Read(uint32_t id, std::vector<int32_t>& values) override
    {
        // An id that was never written gets an empty entry here and reads as zero on two channels.
        values = values_[id];
        if (values.empty())
            values = {0, 0};
        return true;
    }
    bool Write(uint32_t id, const std::vector<int32_t>& values) override
    {
        values_[id] = values;
        return true;
    }
    // Sets both channels without going through Write. The division rounds down: 50 gives 32767 and
    // 100 gives 65535.
    void SetPercent(uint32_t id, int percent) { values_[id] = {percent * 0xFFFF / 100, percent * 0xFFFF / 100}; }

    std::map<uint32_t, std::vector<int32_t>> values_;

private:
    static AudioMixerControl Control(uint32_t id, uint32_t type, bool uniform = false)
    {
        AudioMixerControl control;
        control.id = id;
        control.type = type;
        control.uniform = uniform;
        control.units = type == kMixerCtlMute ? AudioMixerControl::Boolean : AudioMixerControl::Unsigned;
        return control;
    }
    std::vector<AudioMixerLine> m_lines;
};
