/*
 * Renders one stream to memory on a worker thread while the owner polls. Run appends each rendered
 * block and its peaks under m_lock, and Poll reads them under the same lock. Cancel raises the
 * atomic m_stop, which the renderer watches, and joins the thread.
 */
#include "platform/vrmulti/VrmRenderJob.h"

#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmOfflineRender.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The render needs no stream notifications: progress is the rendered length.
class QuietListener : public VrmPlayerListener {
public:
    void OnStreamMessage(uint32_t, uint32_t, uint32_t) override {}
};

} // namespace

VrmRenderJob::VrmRenderJob(std::string soundFont, int sampleRate)
    : m_soundFont(std::move(soundFont)), m_sampleRate(sampleRate)
{
}

VrmRenderJob::~VrmRenderJob()
{
    Cancel();
}

bool VrmRenderJob::Start(VrmStreamJob job, int tailMs, int quietMs)
{
    // A finished thread stays joinable until TakeSamples or Cancel joins it, so a new start is
    // refused until then.
    if (m_thread.joinable())
        return false;
    // Cleared before the thread exists, or an earlier Cancel would stop the new render.
    m_stop = false;
    m_thread = std::thread([this, j = std::move(job), tailMs, quietMs]() mutable { Run(std::move(j), tailMs, quietMs); });
    return true;
}

void VrmRenderJob::Cancel()
{
    // Must come before the join, which otherwise waits for the whole render. Samples rendered so
    // far are kept.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

VrmRenderJob::Progress VrmRenderJob::Poll()
{
    std::lock_guard guard(m_lock);
    Progress progress;
    // Two samples make a frame: 88200 samples are 44100 frames.
    progress.frames = int64_t(m_samples.size() / 2);
    progress.peakLeft = m_peakLeft;
    progress.peakRight = m_peakRight;
    progress.done = m_done;
    progress.ok = m_ok;
    // Each poll starts a new peak period, including the poll made inside TakeSamples.
    m_peakLeft = m_peakRight = 0;
    return progress;
}

std::vector<int16_t> VrmRenderJob::TakeSamples()
{
    // Poll takes m_lock itself, so it has to come before the guard below.
    if (m_thread.joinable() && Poll().done)
        m_thread.join();
    std::lock_guard guard(m_lock);
    return m_done ? std::move(m_samples) : std::vector<int16_t>();
}

void VrmRenderJob::Run(VrmStreamJob job, int tailMs, int quietMs)
{
    std::unique_ptr<SoftSynth> synth =
        SoftSynth::OpenOffline(m_soundFont.empty() ? SoftSynth::DefaultSoundFont() : m_soundFont, m_sampleRate);
    QuietListener listener;
    VrmOfflineRender render(*synth, m_sampleRate, listener);
    const bool ok = render.Run(
        std::move(job),
        [this](const int16_t* samples, int frames) {
            // Measured before locking, to keep Poll's wait short. The int arithmetic matters: the
            // magnitude of -32768 is 32768, which 16 bits cannot hold.
            int left = 0, right = 0;
            for (int i = 0; i < frames; ++i) {
                left = std::max(left, std::abs(int(samples[2 * i])));
                right = std::max(right, std::abs(int(samples[2 * i + 1])));
            }
            std::lock_guard guard(m_lock);
            m_samples.insert(m_samples.end(), samples, samples + size_t(frames) * 2);
            m_peakLeft = std::max(m_peakLeft, left);
            m_peakRight = std::max(m_peakRight, right);
        },
        &m_stop, tailMs, quietMs);
    std::lock_guard guard(m_lock);
    // A cancel that arrives just as the render completes still counts as not ok.
    m_ok = ok && !m_stop;
    m_done = true;
}
