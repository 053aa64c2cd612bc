#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The audio mixer as lines and controls: destination lines (the speakers, the recording
// input) with their source lines (wave output, synthesizer, microphone...), each line with
// controls (volume, mute, recording source selector) whose values are read and written as
// arrays of 32-bit values, one per channel or per item.
struct AudioMixerControl {
    enum Units : uint32_t { Boolean = 1, Signed, Unsigned, Decibels, Percent, Custom };
    uint32_t id = 0;
    uint32_t type = 0;
    Units units = Unsigned;
    // One value for all channels.
    bool uniform = false;
    // Items of a selector (0 for a plain control) and their names when known.
    uint32_t items = 0;
    std::vector<std::string> itemNames;
    int32_t minimum = 0;
    int32_t maximum = 0xFFFF;
};

struct AudioMixerLine {
    uint32_t componentType = 0;
    std::string name;
    uint32_t channels = 1;
    std::vector<AudioMixerControl> controls;
    std::vector<AudioMixerLine> sources;
};

// Component and control types, as the mixer model numbers them.
inline constexpr uint32_t kMixerDestSpeakers = 4;
inline constexpr uint32_t kMixerDestWaveIn = 7;
inline constexpr uint32_t kMixerSrcSynthesizer = 0x1004;
inline constexpr uint32_t kMixerSrcWaveOut = 0x1008;
inline constexpr uint32_t kMixerCtlVolume = 0x50030001;
inline constexpr uint32_t kMixerCtlMute = 0x20010002;
inline constexpr uint32_t kMixerCtlMux = 0x70010001;

class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Mixer n of the system, null when there is none (no sound card is not an error).
    static std::unique_ptr<AudioMixer> Open(int index);

    virtual std::vector<AudioMixerLine> Destinations() const = 0;
    virtual bool Read(uint32_t controlId, std::vector<int32_t>& values) = 0;
    virtual bool Write(uint32_t controlId, const std::vector<int32_t>& values) = 0;
};
