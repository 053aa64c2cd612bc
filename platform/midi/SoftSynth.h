#pragma once
#include "platform/midi/MidiOutput.h"

#include <cstdint>
#include <memory>
#include <string>

struct SoftSynthState;

// The built-in General MIDI software synthesizer. Live, it plays through whatever audio the
// desktop has; offline, the caller pulls the rendered samples. Without a SoundFont or an
// audio device it stays silent: never an error.
class SoftSynth : public MidiOutput {
public:
    static constexpr int kSampleRate = 44100;
    // Debian's General MIDI SoundFont.
    static const char* DefaultSoundFont();
    // Whether path is a regular file that reads as a SoundFont (a RIFF "sfbk" file): what the
    // synthesizer can load, checked before playing so silence is never the only answer.
    static bool IsSoundFontFile(const std::string& path);

    // Live synthesizer; audio false makes it render nowhere (a machine without sound).
    static std::unique_ptr<SoftSynth> OpenLive(const std::string& soundFont, bool audio);
    // Offline synthesizer rendering 16-bit stereo at the given rate.
    static std::unique_ptr<SoftSynth> OpenOffline(const std::string& soundFont, int sampleRate);
    ~SoftSynth() override;

    // Whether a SoundFont is loaded, and whether live audio reaches a device.
    bool HasSoundFont() const;
    bool HasAudio() const;
    // Whether the sound device is held now: it is let go while nothing sounds.
    bool IsAudioOpen() const;

    void Send(const uint8_t* bytes, size_t count) override;
    void SetMasterVolume(uint16_t volume) override;
    void SetReverb(uint16_t percent) override;
    void Silence() override;
    // Live with a sound device: the levels of what it plays.
    bool SetLevelTap(Levels levels) override;
    void SetSongBuffering(bool on, bool now) override;
    // See SoftSynthDriver::GetBufferMs.
    int GetAudioBufferMs() const;
    // See SoftSynthDriver::GetDropCount.
    int GetAudioDropCount() const;

    // Back to the state it was opened in (voices, controllers, gain and reverb), the
    // SoundFont kept.
    void Reset();

    // Offline: writes frames of interleaved 16-bit stereo samples.
    void Render(int16_t* samples, int frames);

private:
    explicit SoftSynth(std::unique_ptr<SoftSynthState> state);
    std::unique_ptr<SoftSynthState> m_state;
};
