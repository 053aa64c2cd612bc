#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct lame_global_struct;
struct LameLibrary;

// One MP3 format the encoder writes: constant bit rate at a sample rate and channel count.
struct Mp3Format {
    int sampleRate = 0;
    int channels = 0;
    int kbps = 0;
    bool operator==(const Mp3Format&) const = default;
};

// MPEG layer 3 through LAME: the formats it offers for 44100 Hz stereo 16-bit input, and the
// encoding of such input into a constant-bit-rate stream without container or tag.
class Mp3Encoder {
public:
    Mp3Encoder() = default;
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // "LAME" and its version.
    static std::string EncoderName();
    // Every rate (44100, 22050, 11025), both channel counts (stereo first) and the bit rates
    // of the MPEG version that rate belongs to (highest first), in that order.
    static std::vector<Mp3Format> Formats();

    // The input is 44100 Hz stereo unless given otherwise (PCM already at the format's rate
    // and channels); the encoder resamples and mixes down what differs itself.
    bool Open(const Mp3Format& format, int inputRate = 44100, int inputChannels = 2);
    // Appends the encoded bytes of frames of the input's channels (interleaved when stereo).
    bool Encode(const int16_t* samples, int frames, std::vector<uint8_t>& out);
    // Encodes what the encoder still holds and closes it.
    bool Finish(std::vector<uint8_t>& out);

private:
    void Close();
    const LameLibrary* m_library = nullptr; // set with m_lame
    lame_global_struct* m_lame = nullptr;
    int m_inputChannels = 2;
};
