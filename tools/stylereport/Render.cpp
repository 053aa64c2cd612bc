#include "tools/stylereport/Render.h"

#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmOfflineRender.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace stylereport {
namespace {

struct Quiet : VrmPlayerListener {
    void OnStreamMessage(uint32_t, uint32_t, uint32_t) override {}
};

} // namespace

Loudness RenderLoudness(const CKepMidiStream& stream)
{
    // One synthesizer for the whole report: loading the SoundFont is the slow part.
    static std::unique_ptr<SoftSynth> synth = SoftSynth::OpenOffline(SoftSynth::DefaultSoundFont(), SoftSynth::kSampleRate);
    Loudness loudness;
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
    render.Run(job, [&](const int16_t* data, int frames) {
        for (int i = 0; i < 2 * frames; ++i) {
            square += double(data[i]) * data[i];
            peak = std::max(peak, std::abs(int(data[i])));
        }
        samples += 2 * frames;
    });
    if (samples > 0 && square > 0)
        loudness.rmsDb = 20 * std::log10(std::sqrt(square / double(samples)) / 32768.0);
    if (peak > 0)
        loudness.peakDb = 20 * std::log10(peak / 32768.0);
    return loudness;
}

} // namespace stylereport
