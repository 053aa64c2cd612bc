#pragma once
#include "platform/vrmulti/VrmStreamPlayer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class SoftSynth;

// Renders a stream through the software synthesizer as fast as it can: 16-bit stereo at
// the synthesizer's rate, handed out in chunks. Stream notifications go to the listener as
// the stream time reaches them. A second stream plays once. Stops early when asked.
class VrmOfflineRender {
public:
    using Chunk = std::function<void(const int16_t* samples, int frames)>;

    VrmOfflineRender(SoftSynth& synth, int sampleRate, VrmPlayerListener& listener);
    // Magnitude of a 16-bit sample (about -60 dBFS) below which the sound has died away.
    static constexpr int kQuietFloor = 32;

    // False when the stream is refused; the listener heard nothing then. After the stream's
    // end the rendering goes on for tailMs; with quietMs, it ends sooner once the sound has
    // stayed under the quiet floor that long (counted back into the stream), so that a
    // release is heard to its end without a long silence after it.
    bool Run(VrmStreamJob job, const Chunk& chunk, const std::atomic<bool>* stop = nullptr, int tailMs = 1000,
             int quietMs = 0);

private:
    SoftSynth& m_synth;
    int m_sampleRate;
    VrmPlayerListener& m_listener;
};
