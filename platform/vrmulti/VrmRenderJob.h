#pragma once
#include "platform/vrmulti/VrmStreamPlayer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stream rendered through the software synthesizer into memory on a thread of its own,
// faster than real time: 16-bit stereo at the given rate. The owner polls it for progress
// and levels from its window timers and takes the samples once it is done.
class VrmRenderJob {
public:
    struct Progress {
        int64_t frames = 0;  // rendered so far
        int peakLeft = 0;    // loudest sample since the last poll, 0-32768
        int peakRight = 0;
        bool done = false;   // the thread has finished (rendered, refused or cancelled)
        bool ok = false;     // with done: the whole stream was rendered
    };

    // An empty SoundFont path takes the system's General MIDI SoundFont.
    VrmRenderJob(std::string soundFont, int sampleRate);
    ~VrmRenderJob();
    VrmRenderJob(const VrmRenderJob&) = delete;
    VrmRenderJob& operator=(const VrmRenderJob&) = delete;

    // False when a render runs already. The tail renders on after the stream's end, at most
    // tailMs, with quietMs until the sound has died away (VrmOfflineRender::Run).
    bool Start(VrmStreamJob job, int tailMs, int quietMs = 0);
    void Cancel();
    Progress Poll();
    // Once done: the interleaved samples, moved out.
    std::vector<int16_t> TakeSamples();

private:
    void Run(VrmStreamJob job, int tailMs, int quietMs);

    std::string m_soundFont;
    int m_sampleRate;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<int16_t> m_samples;
    int m_peakLeft = 0, m_peakRight = 0;
    bool m_done = false, m_ok = false;
};
