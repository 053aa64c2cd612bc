#pragma once
#include <cstdint>

class AudioFileOutput;
struct sf_private_tag;
struct SndfileLibrary;

// A PCM WAVE file (8 or 16 bits, mono or stereo) written through libsndfile into an open
// output; the output decides where the finished file goes.
class WaveFileWriter {
public:
    WaveFileWriter() = default;
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    bool Open(AudioFileOutput& output, int sampleRate, int channels, int bits);
    // Interleaved 16-bit frames; 8-bit files get them scaled down.
    bool Write(const int16_t* samples, int64_t frames);
    // Completes the header; false on a write error.
    bool Close();

private:
    const SndfileLibrary* m_library = nullptr; // set with m_file
    sf_private_tag* m_file = nullptr;
    int m_channels = 0;
};
