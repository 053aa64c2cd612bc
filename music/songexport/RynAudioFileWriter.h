#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioFileOutput;
class WaveFileWriter;

// Writes a rendered recording (as a WAVE file) or an encoded stream with its trailer (an
// MP3 file and its tag) in portions that a window timer drives. The file takes its name only
// when it is complete; a failure or an abort leaves the target as it was.
class CRynAudioFileWriter {
public:
    static constexpr size_t kPortionBytes = 200000;

    CRynAudioFileWriter();
    ~CRynAudioFileWriter();

    // Interleaved 16-bit samples of the channel count, written as PCM of the given bits.
    bool OpenWave(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, int channels,
                  int bits);
    bool OpenBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::vector<uint8_t> trailer);
    bool IsOpen() const;
    // Writes one portion; true when the step is done: finished (percent above 0) or failed
    // (percent 0). The source must stay unchanged until then.
    bool Step(int& percent);
    // After a finished step: gives the file its name. False when that fails.
    bool Close();
    void Abort();

private:
    std::unique_ptr<AudioFileOutput> m_output;
    std::unique_ptr<WaveFileWriter> m_wave;
    const std::vector<int16_t>* m_samples = nullptr;
    const std::vector<uint8_t>* m_bytes = nullptr;
    std::vector<uint8_t> m_trailer;
    int m_channels = 0;
    int m_bytesPerSample = 2;
    size_t m_position = 0;
};
