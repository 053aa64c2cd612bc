/*
 * Plays a stream through the software synthesizer without a sound device and measures how loud it
 * is. The stream's settings and events are copied into a job, and the renderer hands back blocks
 * of samples to a callback that adds up squares and tracks the peak. The samples themselves are
 * kept just when a WAVE file is asked for. The synthesizer is shared between calls and stays open
 * until the program ends.
 */
#include "tools/stylereport/Render.h"

#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmOfflineRender.h"

#include <cmath>
#include <fstream>
#include <vector>
#include <cstdlib>
#include <memory>

namespace stylereport {
namespace {

// The renderer takes a listener for stream messages; the measurement has no use for them.
struct Quiet : VrmPlayerListener {
    void OnStreamMessage(uint32_t, uint32_t, uint32_t) override {}
};

} // namespace

namespace {

void PutLittle(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

// A plain 16-bit stereo WAVE file of the samples, written whole.
void WriteWave(const std::string& path, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The size field counts what follows it: 36 bytes of headers and then the samples.
    PutLittle(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 2, 2);
    PutLittle(out, SoftSynth::kSampleRate, 4);
    // Bytes a second: two channels of two bytes make 4 a frame.
    PutLittle(out, SoftSynth::kSampleRate * 4, 4);
    PutLittle(out, 4, 2);
    PutLittle(out, 16, 2);
    out.write("data", 4);
    PutLittle(out, bytes, 4);
    for (int16_t sample : samples)
        PutLittle(out, uint16_t(sample), 2);
}

} // namespace

Loudness RenderLoudness(const CKepMidiStream& stream, const std::string& wavePath)
{
    // One synthesizer for the whole report: loading the SoundFont is the slow part.
    static std::unique_ptr<SoftSynth> synth = SoftSynth::OpenOffline(SoftSynth::DefaultSoundFont(), SoftSynth::kSampleRate);
    Loudness loudness;
    // Without a synthesizer the figures stay at -1000, the same as for silence.
    if (!synth)
        return loudness;
    VrmStreamJob job;
    job.ticksPerQuarter = stream.GetTicksPerQuarter();
    job.tempo = stream.GetTempo();
    job.masterVolume = stream.GetMasterVolume();
    job.reverb = stream.GetReverb();
    job.first.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetBufferSize() / 4);
    Quiet quiet;
    VrmOfflineRender render(*synth, SoftSynth::kSampleRate, quiet);
    double square = 0;
    int64_t samples = 0;
    int peak = 0;
    std::vector<int16_t> wave;
    render.Run(job, [&](const int16_t* data, int frames) {
        if (!wavePath.empty())
            wave.insert(wave.end(), data, data + 2 * frames);
        // Left and right samples alternate, and both channels go into one figure.
        for (int i = 0; i < 2 * frames; ++i) {
            square += double(data[i]) * data[i];
            peak = std::max(peak, std::abs(int(data[i])));
        }
        samples += 2 * frames;
    });
    if (!wavePath.empty())
        WriteWave(wavePath, wave);
    // Silence is left out because its logarithm has no finite value. An RMS of 3276.8 is a tenth
    // of full scale and gives -20 dB.
    if (samples > 0 && square > 0)
        loudness.rmsDb = 20 * std::log10(std::sqrt(square / double(samples)) / 32768.0);
    if (peak > 0)
        loudness.peakDb = 20 * std::log10(peak / 32768.0);
    return loudness;
}

} // namespace stylereport
